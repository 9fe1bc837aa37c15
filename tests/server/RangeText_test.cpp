#include "server/RangeText.h"

#include <gtest/gtest.h>

using server::RangeText;
using Ranges = std::vector<std::pair<int, int>>;

TEST(RangeText, ReadsWhatTheClearInputDialogWrites) {
    EXPECT_EQ(RangeText::parse("7"), Ranges({{7, 7}}));
    EXPECT_EQ(RangeText::parse("1~3,5,7~9"), Ranges({{1, 3}, {5, 5}, {7, 9}}));
    EXPECT_EQ(RangeText::parse("3,1"), Ranges({{3, 3}, {1, 1}}));
    EXPECT_EQ(RangeText::parse(" 4 ~ 5 "), Ranges({{4, 5}}));
}

TEST(RangeText, RefusesAnythingElse) {
    for (const char* text : {"", ",", "1,", "~3", "3~", "3~1", "0", "-2", "1~2~3", "a", "1;2",
                             "9999999999", "1~1e9"}) {
        EXPECT_FALSE(RangeText::parse(text).has_value()) << text;
    }
}
