/*
 * Decodes UTF-8 one code point at a time and checks whole texts with the same decoder. The lead
 * byte fixes the sequence length and the smallest value allowed for it, and each continuation byte
 * adds six bits. is_utf8 steps by the returned length and stops at the first malformed sequence.
 */
#include "util/Utf8.h"

namespace util {

// The caller must keep i below text.size(), since the lead byte is read unchecked.
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t i, std::size_t* length) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    *length = 1;
    if (lead < 0x80) return lead;
    std::size_t n = 0;
    char32_t cp = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2, cp = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3, cp = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4, cp = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (i + n > text.size()) return std::nullopt;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return std::nullopt;
        // C3 A9 starts with 0x03 and becomes (0x03 << 6) | 0x29 = 0xE9.
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Some bad sequences pass the byte checks and are caught only here: E0 80 80 gives 0, below
    // 0x800, and F4 90 80 80 gives 0x110000.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    *length = n;
    return cp;
}

bool is_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        // Plain ASCII is most of what a terminal or a file carries.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        if (!decode_utf8(text, i, &length)) return false;
        i += length;
    }
    return true;
}

}  // namespace util
