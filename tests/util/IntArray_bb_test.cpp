/*
 * Checks the text form of a number list, in which neighbours that rise by exactly one are joined
 * as first~last and the other parts are separated by commas. The list is read in its stored order
 * and never sorted.
 */
#include "util/IntArray_bb.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

struct TipCase {
    std::vector<int> numbers;
    const char* tip;
};

class TipString : public ::testing::TestWithParam<TipCase> {};

TEST_P(TipString, WritesRunsAsRanges) {
    IntArray_bb a;
    a.m_vecNum = GetParam().numbers;
    EXPECT_EQ(a.getTipString(), GetParam().tip);
    // Building the text must leave the list itself untouched.
    EXPECT_EQ(a.m_vecNum, GetParam().numbers);
}

// {1, 2, 3, 5, 7, 8, 9} breaks after 3 and after 5, giving three parts. A falling step starts a
// new part, and a repeat at the end adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, TipString,
    ::testing::Values(TipCase{{}, ""}, TipCase{{7}, "7"}, TipCase{{0}, "0"},
                      TipCase{{1, 2, 3, 5, 7, 8, 9}, "1~3,5,7~9"}, TipCase{{1, 3}, "1,3"},
                      TipCase{{3, 1}, "3,1"}, TipCase{{4, 5}, "4~5"}, TipCase{{2, 2}, "2"},
                      TipCase{{10, 11, 13, 14, 15}, "10~11,13~15"}, TipCase{{5, 4, 3}, "5,4,3"},
                      TipCase{{1, 2, 2}, "1~2"}, TipCase{{1, 2, 3, 2}, "1~3,2"},
                      TipCase{{1, 1, 2}, "1,1~2"}, TipCase{{-1, 0, 1}, "-1~1"},
                      TipCase{{INT_MAX - 1, INT_MAX}, "2147483646~2147483647"},
                      // The number after INT_MAX is not INT_MIN.
                      TipCase{{INT_MAX, INT_MIN}, "2147483647,-2147483648"},
                      TipCase{{INT_MAX, INT_MIN, 5}, "2147483647,-2147483648,5"}));

}  // namespace
