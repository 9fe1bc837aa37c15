#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Breaks text into lines that fit a width. Latin text breaks at spaces (a
// word longer than the width breaks between letters); Chinese, Japanese and
// Korean text breaks between any two characters, except that closing
// punctuation never starts a line and opening punctuation never ends one.
// An explicit '\n' always breaks, and an empty paragraph is an empty line.
class TextLayout {
public:
    // Width in pixels of a run of text on one line.
    using Measure = std::function<int(std::string_view)>;

    // max_width <= 0 wraps only at '\n'. Spaces at a wrap are dropped; the
    // spaces that begin a paragraph are kept (titles are indented that way).
    static std::vector<std::string> wrap(std::string_view text, int max_width,
                                         const Measure& measure);

    // Characters between which a line may break without a space.
    static bool breaks_anywhere(char32_t cp);
};

}  // namespace engine
