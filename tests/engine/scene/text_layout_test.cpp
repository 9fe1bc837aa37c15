/*
 * These tests pin down where TextLayout::wrap breaks lines in English, Chinese and mixed text. The
 * measuring function is passed in, so a fake one of 10 pixels per character replaces a font and
 * the expected breaks can be counted by hand.
 */
#include <gtest/gtest.h>

#include "engine/scene/TextLayout.h"
#include "engine/scene/Utf8.h"

namespace engine {
namespace {

using Lines = std::vector<std::string>;

// Every character is 10 pixels wide: Latin, Chinese and spaces alike.
int fixed_width(std::string_view s) {
    // Counts characters, not bytes: "确定" measures 20 although it takes six bytes.
    return static_cast<int>(Utf8::length(s)) * 10;
}

Lines wrap(std::string_view text, int width) {
    return TextLayout::wrap(text, width, fixed_width);
}

TEST(TextLayout, EnglishBreaksAtSpacesAndDropsThem) {
    EXPECT_EQ(wrap("the quick brown fox", 100), (Lines{"the quick", "brown fox"}));
    EXPECT_EQ(wrap("one two", 70), (Lines{"one two"}));
    EXPECT_EQ(wrap("one two", 60), (Lines{"one", "two"}));
    // The whole run of spaces at a break disappears, not just one of them.
    EXPECT_EQ(wrap("one   two", 40), (Lines{"one", "two"}));
}

TEST(TextLayout, ChineseBreaksBetweenAnyTwoCharacters) {
    EXPECT_EQ(wrap("请输入裁判密码", 30), (Lines{"请输入", "裁判密", "码"}));
    EXPECT_EQ(wrap("确定", 100), (Lines{"确定"}));
}

TEST(TextLayout, ClosingPunctuationNeverStartsALine) {
    // Four characters would fit, but "。" must not begin the second line,
    // so "码" goes down with it.
    EXPECT_EQ(wrap("输入密码。好", 40), (Lines{"输入密", "码。好"}));
    // "南（北" would fit in 30, but "）" may not start a line and "（" may not end one, so the
    // bracketed group moves down whole.
    EXPECT_EQ(wrap("南（北）南", 30), (Lines{"南", "（北）", "南"}));
}

TEST(TextLayout, MixedChineseAndEnglish) {
    EXPECT_EQ(wrap("南北 NS:12 东西", 60), (Lines{"南北", "NS:12", "东西"}));
    // A break is allowed between "桌" and "t" without a space, while "table" stays whole.
    EXPECT_EQ(wrap("第3桌table", 60), (Lines{"第3桌", "table"}));
}

TEST(TextLayout, WordWiderThanTheLineBreaksBetweenLetters) {
    EXPECT_EQ(wrap("abcdefgh ij", 30), (Lines{"abc", "def", "gh", "ij"}));
}

TEST(TextLayout, NewlinesAlwaysBreakAndEmptyParagraphsStay) {
    EXPECT_EQ(wrap("a\n\nb", 100), (Lines{"a", "", "b"}));
    // Width 0 turns wrapping off, yet newlines still break.
    EXPECT_EQ(wrap("a\nb", 0), (Lines{"a", "b"}));
    EXPECT_EQ(wrap("line one\r\nline two", 0), (Lines{"line one", "line two"}));
    EXPECT_EQ(wrap("", 50), (Lines{""}));
}

TEST(TextLayout, NoWidthMeansNoWrapping) {
    EXPECT_EQ(wrap("a long line of text that would wrap", 0),
              (Lines{"a long line of text that would wrap"}));
}

TEST(TextLayout, LeadingSpacesOfAParagraphAreKept) {
    EXPECT_EQ(wrap("  Title", 100), (Lines{"  Title"}));
    EXPECT_EQ(wrap("ab cd", 20), (Lines{"ab", "cd"}));
}

TEST(TextLayout, SuitSymbolsStayWithTheirLevel) {
    EXPECT_EQ(wrap("1♠ 2♥ 3NT", 50), (Lines{"1♠ 2♥", "3NT"}));
}

TEST(TextLayout, ATinyWidthStillAdvancesOneCharacterPerLine) {
    // No character fits in 1 pixel; taking one per line anyway keeps the loop from standing still.
    EXPECT_EQ(wrap("ab中", 1), (Lines{"a", "b", "中"}));
}

}  // namespace
}  // namespace engine
