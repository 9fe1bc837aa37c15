// The deal notation both programs read and write, and the hand record the
// server sends a table.
#include "bridge/Deal_brg.h"

#include <gtest/gtest.h>

#include "bridge/HandRecord_toPad.h"
#include "support/WireValues.h"

namespace {

using test_support::k;
using test_support::hand::kTricks;

// A published board: North J8.AK985.AJ6.AJ8 and so on clockwise.
constexpr const char* kBoard1 =
    "N:J8.AK985.AJ6.AJ8 QT4.Q2.9874.9753 A5.JT74.KT32.KQ2 K97632.63.Q5.T64";

}  // namespace

// Each row spoils one thing in a good deal and names a part of the message expected. An added club
// jack gives West 14 cards, yet the answer must name the duplicate card, which tells the user more
// than the count would.
TEST(Deal_brg, MalformedDealsAreRefusedWithTheReason) {
    struct Case {
        const char* text;
        // Only a fragment of the message, so the wording around it may change. An empty reason
        // marks a deal that must be accepted, as in the last row, where a trailing space does no
        // harm.
        const char* reason;
    } cases[] = {
        {"N:J8.AK985.AJ6.AJ QT4.Q2.9874.9753 A5.JT74.KT32.KQ2 K97632.63.Q5.T64",
         "North has 12 cards, not 13"},
        {"N:J8.AK985.AJ6.AJ8 QT4.Q2.9874.9753 A5.JT74.KT32.KQ2 K97632.63.Q5.T6",
         "West has 12 cards, not 13"},
        {"N:J8.AK985.AJ6.AJ8 QT4.Q2.9874.9753 A5.JT74.KT32.KQ2 K97632.63.Q5.T64J",
         "CJ is in both North's and West's hands"},
        {"N:J8.AK985.AJ6.AJ8 QT4.Q2.9874.9753 A5.JT74.KT32.KQ2 K97632.63.Q5.T4.6",
         "West's hand has more than four suits"},
        {"N:J8.AK985.AJ6.AJ8 QT4.Q2.9874.9753 A5.JT74.KT32.KQ2 K97632.63.Q5",
         "West's hand has fewer than four suits"},
        {"X:J8.AK985.AJ6.AJ8 QT4.Q2.9874.9753 A5.JT74.KT32.KQ2 K97632.63.Q5.T64",
         "first seat, N, E, S or W"},
        {"J8.AK985.AJ6.AJ8 QT4.Q2.9874.9753 A5.JT74.KT32.KQ2 K97632.63.Q5.T64",
         "first seat, N, E, S or W"},
        {"N:J8.AK985.AJ6.AJ8 QT4.Q2.9874.9753 A5.JT74.KT32.KQ2", "four hands, this one 3"},
        {"N:J8.AK985.AJ6.AJ8 QT4.Q2.9874.9753 A5.JT74.KT32.KQ2 - ", "West's hand is not given"},
        {"N:J8.AK985.AJ6.AJ8 QT4.Q2.9874.9753 A5.JT74.KT32.KQ2 K97632.63.Q5.T64 AK.2.3.4",
         "four hands, this one more"},
        {"N:J8.AK985.AJ6.AJ8 QT4.Q2.9874.9753 A5.JT74.KT32.KQ2 K97632.63.Q5.T61", "no rank"},
        {"N:J8.AK985.AJ6.AJ8 QT4.Q2.9874.9753 A5.JT74.KT32.KQ2 K97632.63.Q5.T64 ", ""},
    };
    for (const auto& c : cases) {
        Deal_brg deal;
        const std::string reason = Deal_brg::from_pbn(c.text, &deal);
        // Accepted deals need their own check: searching for an empty string succeeds in any text,
        // so the branch below would pass even when the deal was refused.
        if (std::string(c.reason).empty()) {
            EXPECT_EQ(reason, "") << c.text;
        } else {
            EXPECT_NE(reason.find(c.reason), std::string::npos) << c.text << " -> " << reason;
        }
    }
}

// Hands follow clockwise from the seat before the colon, so the same board starting at East lists
// East, South, West, North. Both readings must end in the same stored deal, with the starting seat
// not remembered.
TEST(Deal_brg, ADealReadFromAnySeatIsWrittenFromNorthAndBack) {
    Deal_brg from_north, from_east;
    // ASSERT, because the checks further down mean nothing if either deal was refused.
    ASSERT_EQ(Deal_brg::from_pbn(kBoard1, &from_north), "");
    ASSERT_EQ(
        Deal_brg::from_pbn("E:QT4.Q2.9874.9753 A5.JT74.KT32.KQ2 K97632.63.Q5.T64 J8.AK985.AJ6.AJ8",
                           &from_east),
        "");
    EXPECT_TRUE(from_north == from_east);
    EXPECT_EQ(from_east.to_pbn(0), kBoard1);
    // Seat 3 is West, so the list wraps round to North after the first hand.
    EXPECT_EQ(from_north.to_pbn(3),
              "W:K97632.63.Q5.T64 J8.AK985.AJ6.AJ8 QT4.Q2.9874.9753 A5.JT74.KT32.KQ2");
    EXPECT_TRUE(from_north.complete());
    EXPECT_EQ(from_north.suit_text(0, 2), "AK985");  // North's hearts
    EXPECT_EQ(from_north.suit_text(1, 2), "Q2");
    // With ace 4, king 3, queen 2 and jack 1, each suit holds 10 points, so a complete deal holds
    // 40. North has 1 + 7 + 5 + 5 = 18.
    EXPECT_EQ(
        from_north.points(0) + from_north.points(1) + from_north.points(2) + from_north.points(3),
        40);
    EXPECT_EQ(from_north.points(0), 18);
    EXPECT_EQ(from_north.holder(99), 2);  // the spade ace is South's
    // 47 is one below the lowest card code, 48 for the club two, so no hand can hold it.
    EXPECT_EQ(from_north.holder(47), Deal_brg::kNobody);
}

// Sends one record through JSON, then damages only the trick table and reads again into the same
// object.
TEST(HandRecord_toPad, TravelsWithItsAnalysisAndDropsAFaultyOne) {
    HandRecord_toPad sent;
    sent.iBoardNum = 7;
    sent.strDeal = kBoard1;
    sent.iVul = 3;
    for (int seat = 0; seat < 4; ++seat) {
        // The formula gives varied values within 0 to 13: seat 3 in strain 4 takes 3 + 8 = 11,
        // while seat 0 in strain 0 takes a real 0, which must not be confused with "no analysis".
        for (int strain = 0; strain < 5; ++strain) sent.set_tricks(seat, strain, seat + strain * 2);
    }
    sent.iParScore = -500;
    sent.strParContract = "EW 5DX-2";
    sent.strTableResult = "S 4♥ =";
    sent.iTableScore = 620;
    Json::Value wire;
    sent.Data_x_Json(&wire, true);
    HandRecord_toPad got;
    got.Data_x_Json(&wire, false);
    EXPECT_EQ(got.iBoardNum, 7);
    EXPECT_EQ(got.strDeal, kBoard1);
    EXPECT_EQ(got.iVul, 3);
    ASSERT_TRUE(got.analysed());
    EXPECT_EQ(got.tricks(3, 4), 11);
    EXPECT_EQ(got.tricks(0, 0), 0);
    EXPECT_EQ(got.iParScore, -500);
    EXPECT_EQ(got.strParContract, "EW 5DX-2");
    EXPECT_EQ(got.iTableScore, 620);
    EXPECT_FALSE(got.bCancelled);

    // "0123" has four characters where the table needs twenty values, four seats by five strains.
    // The other two are longer but hold characters that are not accepted as trick counts.
    for (const char* faulty : {"0123", "zzzzzzzzzzzzzzzzzzzz", "eeeeeeeeeeeeeeeeeeee"}) {
        wire[k(kTricks)] = faulty;
        got.Data_x_Json(&wire, false);
        EXPECT_FALSE(got.analysed()) << faulty;
        // got still held a good table from the first read, where this cell was 0. The -1 shows
        // that a refused table clears the old one instead of leaving stale figures beside the new
        // record.
        EXPECT_EQ(got.tricks(0, 0), -1);
    }
}
