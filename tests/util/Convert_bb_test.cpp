/*
 * Checks conversion between integers and decimal text in both directions. Writing covers the zero
 * option and the limits of int. Reading takes the leading integer of a text and accumulates in 64
 * bits, stopping at the limits of that width; the result is then cut down to the requested type.
 * The tables therefore test the two widths separately, and a last group tests both effects
 * together.
 */
#include "util/Convert_bb.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

struct IntTextCase {
    int value;
    // Matters only when the value is 0: true writes "0", false writes an empty text. Other values
    // come out the same either way.
    bool zeroAsDigit;
    const char* text;
};

class IntToString : public ::testing::TestWithParam<IntTextCase> {};

TEST_P(IntToString, WritesPlainDecimal) {
    const IntTextCase& c = GetParam();
    EXPECT_EQ(Convert_bb::int_2_string<int>(c.value, c.zeroAsDigit), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, IntToString,
                         ::testing::Values(IntTextCase{0, true, "0"}, IntTextCase{0, false, ""},
                                           IntTextCase{-7, true, "-7"},
                                           IntTextCase{-7, false, "-7"},
                                           IntTextCase{42, false, "42"},
                                           IntTextCase{21, true, "21"},
                                           IntTextCase{INT_MAX, true, "2147483647"},
                                           IntTextCase{INT_MIN, true, "-2147483648"}));

struct AtoiCase {
    const char* text;
    int expected;
};

class AtoiToInt : public ::testing::TestWithParam<AtoiCase> {};

TEST_P(AtoiToInt, ReadsLeadingInteger) {
    const AtoiCase& c = GetParam();
    EXPECT_EQ(Convert_bb::atoi<int>(c.text, 0), c.expected) << "text: \"" << c.text << "\"";
}

// White space is skipped, then one optional sign is taken, then digits up to the first other
// character. With no digit directly after the sign the result is 0, so "- 5", "--5" and "+-5" all
// give 0. In the cut cases, 2147483648 has only bit 31 set, which reads as INT_MIN, and 4294967297
// is 2 to the power 32 plus 1, which leaves 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, AtoiToInt,
    ::testing::Values(AtoiCase{"", 0}, AtoiCase{" 42", 42}, AtoiCase{"-3x", -3},
                      AtoiCase{"12ab", 12}, AtoiCase{"abc", 0}, AtoiCase{"+5", 5},
                      AtoiCase{"\t\n\v\f\r 7", 7}, AtoiCase{"0042", 42}, AtoiCase{"- 5", 0},
                      AtoiCase{"--5", 0}, AtoiCase{"+-5", 0}, AtoiCase{"x12", 0},
                      AtoiCase{"1 2", 1}, AtoiCase{"-0", 0}, AtoiCase{"2147483647", INT_MAX},
                      AtoiCase{"-2147483648", INT_MIN},
                      // Past the int range the 64-bit value is cut to its low 32 bits.
                      AtoiCase{"2147483648", INT_MIN}, AtoiCase{"4294967296", 0},
                      AtoiCase{"4294967297", 1}));

TEST(Atoi, TypeTagOnlySelectsTheResultType) {
    // The second argument is deliberately unlike the expected value, so a result that came from it
    // would show.
    EXPECT_EQ(Convert_bb::atoi<int>("17", 999), 17);
    // Nine billion does not fit in 32 bits, so this fails if the value passes through an int.
    EXPECT_EQ(Convert_bb::atoi<long long>("9000000000", 0LL), 9000000000LL);
}

struct OverflowCase {
    const char* text;
    long long expected;
};

class AtoiOverflow : public ::testing::TestWithParam<OverflowCase> {};

TEST_P(AtoiOverflow, SaturatesAtTheSixtyFourBitLimits) {
    const OverflowCase& c = GetParam();
    EXPECT_EQ(Convert_bb::atoi<long long>(c.text, 0LL), c.expected) << "text: " << c.text;
}

// The first two rows are the exact limits and must be read as ordinary numbers; the next two lie
// one past them and must stay at the limit instead of wrapping to the opposite sign.
INSTANTIATE_TEST_SUITE_P(Cases, AtoiOverflow,
                         ::testing::Values(OverflowCase{"9223372036854775807", LLONG_MAX},
                                           OverflowCase{"-9223372036854775808", LLONG_MIN},
                                           OverflowCase{"9223372036854775808", LLONG_MAX},
                                           OverflowCase{"-9223372036854775809", LLONG_MIN},
                                           OverflowCase{"99999999999999999999999999", LLONG_MAX},
                                           OverflowCase{"-99999999999999999999999999x",
                                                        LLONG_MIN}));

TEST(Atoi, OverflowIntoIntIsTheSaturatedValueCutToThirtyTwoBits) {
    // LLONG_MAX has all low bits set, LLONG_MIN none.
    EXPECT_EQ(Convert_bb::atoi<int>("99999999999999999999", 0), -1);
    EXPECT_EQ(Convert_bb::atoi<int>("-99999999999999999999", 0), 0);
}

TEST(Atoi, VeryLongDigitRunEndsWithoutOverflow) {
    // The digits after the limit is reached must still be consumed without being accumulated, as
    // signed overflow is undefined behaviour. The letters then end the number as usual.
    std::string digits(100000, '9');
    EXPECT_EQ(Convert_bb::atoi<long long>(digits + "abc", 0LL), LLONG_MAX);
}

}  // namespace
