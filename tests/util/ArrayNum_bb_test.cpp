/*
 * Exercises a number list through its public vector m_vecNum: each test fills a list with make,
 * runs operations on it and mostly compares the whole vector, so order and duplicates count as
 * much as content. Null and self arguments, missing values and the empty list are covered beside
 * the ordinary cases.
 */
#include "util/ArrayNum_bb.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Ints = std::vector<int>;

ArrayNum_bb<int> make(const Ints& values) {
    ArrayNum_bb<int> a;
    a.m_vecNum = values;
    return a;
}

TEST(ArrayNum, UniqueAddSkipsPresentValues) {
    ArrayNum_bb<int> a = make({1, 2});
    a.Add_One(2, true);
    a.Add_One(2, false);
    a.Add_One(3, true);
    EXPECT_EQ(a.m_vecNum, Ints({1, 2, 2, 3}));
}

TEST(ArrayNum, AddArrayAppendsInOrderHonouringUnique) {
    ArrayNum_bb<int> a = make({1});
    ArrayNum_bb<int> source = make({3, 1, 3, 4});
    // Uniqueness is judged against the list as it grows, not as it was at the start: 3 is added, 1
    // and the second 3 are skipped, 4 is added.
    a.Add_array(&source, true);
    EXPECT_EQ(a.m_vecNum, Ints({1, 3, 4}));
    a.Add_array(&source, false);
    EXPECT_EQ(a.m_vecNum, Ints({1, 3, 4, 3, 1, 3, 4}));
    a.Add_array(nullptr, false);
    EXPECT_EQ(a.m_vecNum.size(), 7u);
}

TEST(ArrayNum, AddArrayOfItselfDoublesIt) {
    ArrayNum_bb<int> a = make({1, 2});
    // Source and destination are one vector, so the call must not chase its own growing end: two
    // elements become exactly four.
    a.Add_array(&a, false);
    EXPECT_EQ(a.m_vecNum, Ints({1, 2, 1, 2}));
}

TEST(ArrayNum, CopyFromKeepsDuplicates) {
    ArrayNum_bb<int> a = make({9});
    ArrayNum_bb<int> source = make({5, 5});
    // The flag means clear first, not unique: false appends both 5s after 9, true replaces the
    // contents.
    a.Copy_from(&source, false);
    EXPECT_EQ(a.m_vecNum, Ints({9, 5, 5}));
    a.Copy_from(&source, true);
    EXPECT_EQ(a.m_vecNum, Ints({5, 5}));
    // Clearing before the source is read would lose everything here, as the source is the list
    // itself.
    a.Copy_from(&a, true);
    EXPECT_EQ(a.m_vecNum, Ints({5, 5}));
}

TEST(ArrayNum, GetAtOutsideTheListIsZero) {
    ArrayNum_bb<int> a = make({7, 8});
    EXPECT_EQ(a.GetAT(0), 7);
    EXPECT_EQ(a.GetAT(1), 8);
    // A caller cannot tell this zero from a stored 0.
    EXPECT_EQ(a.GetAT(2), 0);
    EXPECT_EQ(a.GetAT(-1), 0);
}

TEST(ArrayNum, RemoveValueRemovesEveryOccurrenceKeepingOrder) {
    ArrayNum_bb<int> a = make({1, 2, 3, 2});
    a.RemoveValue(2);
    EXPECT_EQ(a.m_vecNum, Ints({1, 3}));
    a.RemoveValue(42);
    EXPECT_EQ(a.m_vecNum, Ints({1, 3}));
    EXPECT_TRUE(a.isContain(3));
    EXPECT_FALSE(a.isContain(2));
}

TEST(ArrayNum, PopFromHeadTakesFirstAndGivesZeroWhenEmpty) {
    ArrayNum_bb<int> a = make({4, 5});
    EXPECT_EQ(a.PopOne_fromHead(), 4);
    EXPECT_EQ(a.PopOne_fromHead(), 5);
    EXPECT_EQ(a.PopOne_fromHead(), 0);
    EXPECT_TRUE(a.m_vecNum.empty());
}

}  // namespace
