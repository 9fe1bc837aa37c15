/*
 * Checks a list of strings through its public vector m_vecString: adding, copying, lookup, and
 * filling the list by splitting a text. Uniqueness and searching ignore letter case, but the
 * stored spelling is kept as given. Several tests pass the list to itself or pass null, where the
 * order of clearing and reading decides the result.
 */
#include "util/StringArray_bb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

StringArray_bb make(const Texts& texts) {
    StringArray_bb a;
    a.m_vecString = texts;
    return a;
}

TEST(StringArray, UniqueAddIgnoresCase) {
    StringArray_bb a = make({"ABC"});
    a.AddOne("abc", true);
    EXPECT_EQ(a.m_vecString, Texts({"ABC"}));
    a.AddOne("abc", false);
    a.AddOne("abd", true);
    EXPECT_EQ(a.m_vecString, Texts({"ABC", "abc", "abd"}));
}

TEST(StringArray, CopyFromArrayClearsOrAppendsAndHonoursUnique) {
    StringArray_bb source = make({"x", "Y", "x"});
    StringArray_bb a = make({"y"});
    // The flags are clear first, then unique. "x" is added, "Y" matches the existing "y" without
    // regard to case, and the second "x" is already there.
    a.Copy_fromArray(&source, false, true);
    EXPECT_EQ(a.m_vecString, Texts({"y", "x"}));
    a.Copy_fromArray(&source, true, false);
    EXPECT_EQ(a.m_vecString, Texts({"x", "Y", "x"}));
    // A null source still honours the clear flag, so the list ends up empty rather than unchanged.
    a.Copy_fromArray(nullptr, true, false);
    EXPECT_TRUE(a.m_vecString.empty());
}

TEST(StringArray, CopyFromItselfKeepsItsTexts) {
    StringArray_bb a = make({"a", "b"});
    a.Copy_fromArray(&a, false, false);
    EXPECT_EQ(a.m_vecString, Texts({"a", "b", "a", "b"}));
    // The texts must be taken before the list is cleared, since it is its own source. The four
    // entries then shrink to two because of the unique flag.
    a.Copy_fromArray(&a, true, true);
    EXPECT_EQ(a.m_vecString, Texts({"a", "b"}));
}

TEST(StringArray, GetAtOutsideTheListIsEmpty) {
    StringArray_bb a = make({"a", "b"});
    EXPECT_EQ(a.getAT(0), "a");
    EXPECT_EQ(a.getAT(1), "b");
    EXPECT_EQ(a.getAT(2), "");
    EXPECT_EQ(a.getAT(-1), "");
    EXPECT_EQ(StringArray_bb().getAT(0), "");
}

TEST(StringArray, ContainsIgnoringCase) {
    StringArray_bb a = make({"North", "确定"});
    EXPECT_TRUE(a.isContain_NoCase("NORTH"));
    EXPECT_TRUE(a.isContain_NoCase("确定"));
    // The whole text must match; a prefix is not enough.
    EXPECT_FALSE(a.isContain_NoCase("Nort"));
    EXPECT_FALSE(StringArray_bb().isContain_NoCase(""));
}

struct SplitCase {
    const char* text;
    bool skipEmpty;
    Texts fields;
};

class StringToArray : public ::testing::TestWithParam<SplitCase> {};

TEST_P(StringToArray, ReplacesListWithFields) {
    const SplitCase& c = GetParam();
    // Starts with an entry so that a split which appended instead of replacing would fail.
    StringArray_bb a = make({"old"});
    a.string_2_ThisArray(c.text, ";", c.skipEmpty);
    EXPECT_EQ(a.m_vecString, c.fields) << "text: " << c.text;
}

// A separator closes a field rather than opening a new one, so a trailing one adds no empty field:
// "a;b;" gives two fields and "a;b;;" gives three. With skipEmpty set, empty fields are dropped
// wherever they occur.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringToArray,
    ::testing::Values(SplitCase{";a;;b", false, {"", "a", "", "b"}},
                      SplitCase{";a;;b", true, {"a", "b"}}, SplitCase{"a;b;", false, {"a", "b"}},
                      SplitCase{"a;b;;", false, {"a", "b", ""}}, SplitCase{"", false, {}},
                      SplitCase{";", false, {""}}, SplitCase{";", true, {}},
                      SplitCase{"abc", false, {"abc"}}, SplitCase{"1S;2H;", true, {"1S", "2H"}}));

TEST(StringToArray, SeparatorOfTwoBytesIsCutWhole) {
    StringArray_bb a;
    // Only the full pair counts as a separator, so the single bar in "b|c" stays part of the
    // field, while four bars in a row enclose an empty one.
    a.string_2_ThisArray("||a||||b|c||", "||", false);
    EXPECT_EQ(a.m_vecString, Texts({"", "a", "", "b|c"}));
}

TEST(StringToArray, EmptySeparatorGivesTheWholeTextAsOneField) {
    StringArray_bb a;
    a.string_2_ThisArray("a;b", "", false);
    EXPECT_EQ(a.m_vecString, Texts({"a;b"}));
    // An empty text gives no field at all, even though a non-empty text with this separator gives
    // one.
    a.string_2_ThisArray("", "", false);
    EXPECT_TRUE(a.m_vecString.empty());
}

}  // namespace
