/*
 * Checks the free-standing text helpers: cutting the first field off a text, picking a field by
 * index, lower-casing, and comparison without regard to case. Fields are separated by a string
 * that may be longer than one byte. The texts are treated as bytes, and only ASCII letters change
 * case, so UTF-8 content passes through intact.
 */
#include "util/StringFunc_bb.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PopCase {
    const char* text;
    const char* separator;
    const char* field;
    // What remains in the caller's string after the call: the separator is removed together with
    // the field.
    const char* rest;
};

class PopStr0 : public ::testing::TestWithParam<PopCase> {};

TEST_P(PopStr0, CutsTheFirstField) {
    const PopCase& c = GetParam();
    // A named copy is needed because pop_str0 shortens the string it is given.
    std::string text = c.text;
    EXPECT_EQ(StringFunc_bb::pop_str0(text, c.separator), c.field);
    EXPECT_EQ(text, c.rest);
}

// Without a separator the whole text is the field and nothing remains, as with "abc". A single bar
// does not match "||", so "a|b" also comes back whole.
INSTANTIATE_TEST_SUITE_P(Cases, PopStr0,
                         ::testing::Values(PopCase{"", ";", "", ""}, PopCase{"abc", ";", "abc", ""},
                                           PopCase{"a;b;c", ";", "a", "b;c"},
                                           PopCase{";x", ";", "", "x"}, PopCase{"a;", ";", "a", ""},
                                           PopCase{";", ";", "", ""},
                                           PopCase{"a||b||c", "||", "a", "b||c"},
                                           PopCase{"a|b", "||", "a|b", ""},
                                           PopCase{"确定||OK", "||", "确定", "OK"},
                                           // An empty separator must not shorten the text, or a
                                           // caller's loop would never end.
                                           PopCase{"abc", "", "", "abc"}));

TEST(PopStr0, RepeatedCallsWalkTheFields) {
    std::string text = "a;b;c";
    EXPECT_EQ(StringFunc_bb::pop_str0(text, ";"), "a");
    EXPECT_EQ(StringFunc_bb::pop_str0(text, ";"), "b");
    EXPECT_EQ(StringFunc_bb::pop_str0(text, ";"), "c");
    // The emptied text marks the end of the walk. An empty result does not, since ";x" also gives
    // an empty first field while "x" is still waiting.
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(StringFunc_bb::pop_str0(text, ";"), "");
}

struct FieldCase {
    const char* text;
    int index;
    const char* field;
};

class GetStringN : public ::testing::TestWithParam<FieldCase> {};

TEST_P(GetStringN, PicksFieldByIndex) {
    const FieldCase& c = GetParam();
    EXPECT_EQ(StringFunc_bb::Get_string_N(c.text, c.index, "||"), c.field)
        << "text: " << c.text << " index " << c.index;
}

// An empty field and an index outside the text give the same result: index 1 of "a||" and index 2
// of "a||b" are both empty, so callers cannot tell them apart. A negative index is treated as out
// of range.
INSTANTIATE_TEST_SUITE_P(Cases, GetStringN,
                         ::testing::Values(FieldCase{"确认||OK||<其它>", 0, "确认"},
                                           FieldCase{"确认||OK||<其它>", 1, "OK"},
                                           FieldCase{"确认||OK||<其它>", 2, "<其它>"},
                                           FieldCase{"确认||OK||<其它>", 3, ""},
                                           FieldCase{"a||b", 1, "b"}, FieldCase{"a||b", 2, ""},
                                           FieldCase{"", 0, ""}, FieldCase{"", 1, ""},
                                           FieldCase{"", -1, ""}, FieldCase{"a||b", -1, ""},
                                           FieldCase{"||b", 0, ""}, FieldCase{"||b", 1, "b"},
                                           FieldCase{"a||||c", 1, ""}, FieldCase{"a||||c", 2, "c"},
                                           FieldCase{"a||", 1, ""}, FieldCase{"plain", 0, "plain"},
                                           FieldCase{"plain", 1, ""}));

TEST(GetStringN, EmptySeparatorGivesEmptyField) {
    // Unlike pop_str0 with no separator present, an empty separator does not give the whole text
    // back, even for index 0.
    EXPECT_EQ(StringFunc_bb::Get_string_N("abc", 0, ""), "");
}

TEST(StrToLower, LowersAsciiLettersOnly) {
    EXPECT_EQ(StringFunc_bb::StrToLower("ABC xyZ 09_!"), "abc xyz 09_!");
    EXPECT_EQ(StringFunc_bb::StrToLower("确定OK"), "确定ok");
    // 0xC0 and 0xC9 are capital letters in Latin-1. Changing them by locale would damage
    // multi-byte UTF-8 characters, so bytes above 0x7F must stay as they are.
    const std::string high = "\xC0\xC9\xFF";
    EXPECT_EQ(StringFunc_bb::StrToLower(high), high);
    EXPECT_EQ(StringFunc_bb::StrToLower(""), "");
}

struct CompareCase {
    const char* a;
    const char* b;
    int sign;
};

class CompareNoCase : public ::testing::TestWithParam<CompareCase> {};

// Reduces a comparison result to -1, 0 or 1, because the tests rely only on its sign: 5 gives 1 -
// 0 = 1, and -3 gives 0 - 1 = -1.
int sign_of(int v) {
    return (v > 0) - (v < 0);
}

TEST_P(CompareNoCase, ComparesLowerCasedBytes) {
    const CompareCase& c = GetParam();
    EXPECT_EQ(sign_of(StringFunc_bb::CompareNoCase_rint(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
    // The bool form answers whether the texts are equal, so it is true exactly where the int form
    // is 0.
    EXPECT_EQ(StringFunc_bb::CompareNoCase_rbool(c.a, c.b), c.sign == 0);
}

// "a" against "B" shows that case is folded before ordering: as raw bytes 'B' (0x42) comes before
// 'a' (0x61), but lower-cased 'a' comes before 'b'. When one text is the start of the other, the
// shorter sorts first.
INSTANTIATE_TEST_SUITE_P(Cases, CompareNoCase,
                         ::testing::Values(CompareCase{"abc", "ABC", 0}, CompareCase{"", "", 0},
                                           CompareCase{"a", "B", -1}, CompareCase{"b", "A", 1},
                                           CompareCase{"ab", "a", 1}, CompareCase{"", "a", -1},
                                           CompareCase{"确定", "确定", 0},
                                           // Bytes compare unsigned: UTF-8 sorts after ASCII.
                                           CompareCase{"\xE7", "z", 1}));

}  // namespace
