#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace server {

// Reads the board range text the clear-input dialog sends ("1~3,5,7~9").
class RangeText {
public:
    // The (first, last) pairs in text order; nullopt for a text that is not
    // a list of positive numbers and ascending ranges. Ranges are kept as
    // pairs so that "1~2000000000" costs nothing to read.
    static std::optional<std::vector<std::pair<int, int>>> parse(const std::string& text);
};

}  // namespace server
