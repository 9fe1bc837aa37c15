/*
 * Reads and writes UTF-8 one code point at a time. next() is the one decoder: last_start(),
 * pop_back() and length() all step through it, so they agree on where characters begin, even in
 * malformed text.
 */
#include "engine/scene/Utf8.h"

namespace engine {

namespace {

bool is_continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

}  // namespace

// A malformed sequence yields kReplacement and moves `pos` by a single byte, so the bytes after it
// are tried on their own and loops always advance. At the end it returns 0 without moving; a NUL
// byte gives 0 too, so callers test `pos`.
char32_t Utf8::next(std::string_view s, std::size_t& pos) {
    if (pos >= s.size()) {
        return 0;
    }
    auto c0 = static_cast<unsigned char>(s[pos]);
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (c0 < 0x80) {
        ++pos;
        return c0;
    } else if ((c0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = c0 & 0x1F;
        min = 0x80;
    } else if ((c0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = c0 & 0x0F;
        min = 0x800;
    } else if ((c0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = c0 & 0x07;
        min = 0x10000;
    } else {
        ++pos;
        return kReplacement;
    }
    // The sequence is cut off by the end of the text.
    if (pos + extra >= s.size()) {
        ++pos;
        return kReplacement;
    }
    for (int i = 1; i <= extra; ++i) {
        auto c = static_cast<unsigned char>(s[pos + i]);
        if (!is_continuation(c)) {
            ++pos;
            return kReplacement;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (c & 0x3F);
    }
    // Rejects overlong forms, surrogates and values past the Unicode range. C0 80 decodes to 0,
    // below the minimum of 0x80, and so comes out as two replacements.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kReplacement;
    }
    pos += extra + 1;
    return cp;
}

std::size_t Utf8::last_start(std::string_view s) {
    if (s.empty()) {
        return 0;
    }
    // Walk forward rather than backward: a malformed tail must come apart
    // exactly as next() would take it, byte by byte.
    std::size_t pos = 0;
    std::size_t start = 0;
    while (pos < s.size()) {
        start = pos;
        next(s, pos);
    }
    return start;
}

bool Utf8::pop_back(std::string& s) {
    if (s.empty()) {
        return false;
    }
    s.erase(last_start(s));
    return true;
}

// Counts code points, with each malformed step as one.
std::size_t Utf8::length(std::string_view s) {
    std::size_t n = 0;
    std::size_t pos = 0;
    while (pos < s.size()) {
        next(s, pos);
        ++n;
    }
    return n;
}

// Values that next() would refuse are written as kReplacement, so the output stays decodable.
void Utf8::append(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        cp = kReplacement;
    }
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace engine
