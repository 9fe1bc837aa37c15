/*
 * Checks UTF-8 validation of whole texts and decoding of a single code point at a byte offset. The
 * table places valid sequences at the edges of their ranges next to overlong, surrogate,
 * out-of-range and cut ones.
 */
#include "util/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Utf8Case {
    const char* name;
    std::string text;
    bool well_formed;
};

// The edges of each sequence length, and each way a sequence goes wrong.
const Utf8Case kCases[] = {
    {"empty", "", true},
    {"ascii with a control byte", "N 4\x01S", true},
    {"two, three and four bytes", "\xC2\x80\xE5\x8C\x97\xF0\x9F\x82\xA1", true},
    {"highest code point", "\xF4\x8F\xBF\xBF", true},
    {"last before the surrogates", "\xED\x9F\xBF", true},
    {"stray continuation byte", "a\x80", false},
    {"overlong two bytes", "\xC1\xBF", false},
    {"overlong three bytes", "\xE0\x9F\xBF", false},
    {"overlong four bytes", "\xF0\x8F\xBF\xBF", false},
    {"surrogate", "\xED\xA0\x80", false},
    {"past U+10FFFF", "\xF4\x90\x80\x80", false},
    {"cut at the end", "\xE5\x8C", false},
    {"cut by ascii", "\xE5\x8C!", false},
    {"latin-1 byte", "Caf\xE9", false},
};

TEST(Utf8, TellsWellFormedTextFromEveryKindOfBrokenSequence) {
    for (const Utf8Case& c : kCases) EXPECT_EQ(util::is_utf8(c.text), c.well_formed) << c.name;
}

TEST(Utf8, DecodesACodePointAndStepsOneByteOverABrokenOne) {
    const std::string text = "\xE5\x8C\x97\xFF!";
    std::size_t length = 0;
    // The three bytes carry the bits 0x5, 0x0C and 0x17: 0x5000 + 0x300 + 0x17 = 0x5317.
    EXPECT_EQ(util::decode_utf8(text, 0, &length), U'\u5317');
    EXPECT_EQ(length, 3u);
    // 0xFF can never occur in UTF-8. The reported length of 1 lets a caller step over it and
    // resume at the "!" at offset 4.
    EXPECT_EQ(util::decode_utf8(text, 3, &length), std::nullopt);
    EXPECT_EQ(length, 1u);
    EXPECT_EQ(util::decode_utf8(text, 4, &length), U'!');
}

}  // namespace
