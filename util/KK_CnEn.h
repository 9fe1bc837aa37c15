#pragma once

#include <string>

// Picks one language out of a bilingual text "中文||English||<其它>".
class KK_CnEn {
public:
    // 0 Chinese, 1 English. An empty or missing part shows the whole text, so
    // that a text never disappears from the screen.
    static std::string pickupText_byLag(const std::string& text, int languageCode);
};
