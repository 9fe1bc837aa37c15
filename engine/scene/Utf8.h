#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Just enough UTF-8 for text layout and editing. Malformed bytes are taken
// one at a time as U+FFFD so that no input can make a caller loop or read
// past the end.
class Utf8 {
public:
    static constexpr char32_t kReplacement = 0xFFFD;

    // Decodes the code point that starts at `pos` and advances `pos` past it.
    static char32_t next(std::string_view s, std::size_t& pos);

    // Byte offset where the last code point of `s` starts (0 for "").
    static std::size_t last_start(std::string_view s);

    // Removes the last whole code point; false when `s` was empty.
    static bool pop_back(std::string& s);

    static std::size_t length(std::string_view s);

    static void append(std::string& out, char32_t cp);
};

}  // namespace engine
