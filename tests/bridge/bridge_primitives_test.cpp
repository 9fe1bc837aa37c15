/*
 * Pins the small number codes the rest of the program shares: calls, suits, ranks, cards, seats
 * and vulnerability. Calls and cards are both single chars and their ranges overlap, so a code
 * means nothing without knowing which kind it is: 50 is 4S as a call but the club four as a card.
 * The tests first fix the arithmetic of each code, then the text shown for it. Text functions
 * never refuse a value: a bad code gives an error text or the bare number.
 */
#include <gtest/gtest.h>

#include <string>

#include "bridge/CBid_static.h"
#include "bridge/CCard_brg.h"
#include "bridge/CSeat_const.h"
#include "bridge/Vul_bridge.h"

namespace {

struct BuildCase {
    int level;
    int suit;
    int code;
};

// A bid code is 32 + 5 x (level - 1) + suit, so 3NT is 32 + 10 + 4 = 46. The range checks matter
// because bad input would otherwise land on another valid call: level 1 with suit 5 would be 37,
// which is 2C, and level 8 with suit 0 would be 67, a pass.
TEST(BidCode, BuildBidCoversTheLadderAndRefusesImpossibleCalls) {
    const BuildCase cases[] = {
        {1, 0, 32}, {1, 4, 36}, {2, 0, 37}, {3, 4, 46}, {4, 2, 49}, {4, 3, 50},
        {6, 4, 61}, {7, 4, 66}, {0, 0, 0},  {8, 0, 0},  {1, 5, 0},  {1, -1, 0},
    };
    for (const BuildCase& c : cases) {
        EXPECT_EQ(CBid_static::BuildBid(c.level, c.suit), static_cast<char>(c.code))
            << c.level << "/" << c.suit;
    }
}

// Covers all 35 bids, so building and splitting cannot drift apart.
TEST(BidCode, EveryBuiltBidSplitsBackIntoItsLevelAndDenomination) {
    for (int level = 1; level <= 7; ++level) {
        for (int suit = 0; suit <= 4; ++suit) {
            char bid = CBid_static::BuildBid(level, suit);
            EXPECT_TRUE(CBid_static::IsBid_LevelSuit(bid));
            EXPECT_EQ(CBid_static::GetLevel_fromBid(bid), level);
            EXPECT_EQ(CBid_static::GetSuitID_fromBid(bid), suit);
        }
    }
}

TEST(BidCode, OnlyCodes32To66AreLevelDenominationBids) {
    // The counter is an int because a char could never reach 128 and the loop would not end.
    for (int code = -128; code < 128; ++code) {
        bool expected = code >= 32 && code <= 66;
        EXPECT_EQ(CBid_static::IsBid_LevelSuit(static_cast<char>(code)), expected) << code;
        if (!expected) {
            EXPECT_EQ(CBid_static::GetSuitID_fromBid(static_cast<char>(code)), -1) << code;
        }
    }
}

// Codes 67 to 69 fall in the next group of five after 7NT: (67 - 32) / 5 + 1 = 8. A level above 7
// therefore does not mean a bid, and callers need IsBid_LevelSuit to tell.
TEST(BidCode, LevelOfPassDoubleAndRedoubleIsEight) {
    EXPECT_EQ(CBid_static::GetLevel_fromBid(36), 1);
    EXPECT_EQ(CBid_static::GetSuitID_fromBid(36), 4);
    for (char call : {char(67), char(68), char(69)})
        EXPECT_EQ(CBid_static::GetLevel_fromBid(call), 8);
}

struct BidTextCase {
    int code;
    int language;
    std::string text;
};

TEST(BidCode, ShowTextOfEveryKindOfCode) {
    // Codes outside the known calls still go through the level sum and then the suit error text.
    // For code 0, -32 / 5 is cut towards zero to -6, plus 1 gives -5; for 72, 40 / 5 + 1 gives 9.
    const BidTextCase cases[] = {
        {32, 1, "1C"},
        {46, 0, "3NT"},
        {50, 1, "4S"},
        {66, 0, "7NT"},
        {66, 1, "7NT"},
        {67, 0, "Pass"},
        {68, 1, "X"},
        {69, 0, "XX"},
        {70, 0, "取消"},
        {70, 1, "Cancel"},
        {71, 0, "TD取消"},
        {71, 1, "TD Cancel"},
        // The language picker shows the whole text when the part is missing.
        {70, 5, "取消||Cancel||<其它>"},
        {0, 1, "-5err suitID"},
        {72, 1, "9err suitID"},
        {-1, 0, "-5err suitID"},
    };
    for (const BidTextCase& c : cases) {
        EXPECT_EQ(CBid_static::GetShowText_bid(static_cast<char>(c.code), c.language), c.text)
            << c.code << " in language " << c.language;
    }
}

TEST(BidCode, FixedCallTexts) {
    EXPECT_EQ(CBid_static::strc_Double(), "X");
    EXPECT_EQ(CBid_static::strc_Redouble(), "XX");
    EXPECT_EQ(CBid_static::getContractText_Pass(), "Pass");
}

TEST(Suit, TextsWithSymbolsAndLetters) {
    const char* const symbols[] = {"♣", "♦", "♥", "♠", "NT"};
    const char* const letters[] = {"C", "D", "H", "S", "NT"};
    for (int suit = 0; suit <= 4; ++suit) {
        EXPECT_EQ(CCard_brg::SuitID::GetText_suit(suit, true), symbols[suit]);
        EXPECT_EQ(CCard_brg::SuitID::GetText_suit(suit, false), letters[suit]);
    }
    // 47 is among the bad values since it is the code just below the first card, easily passed
    // where a suit is expected.
    for (int bad : {-1, 5, 47}) {
        EXPECT_EQ(CCard_brg::SuitID::GetText_suit(bad, true), "err suitID");
        EXPECT_EQ(CCard_brg::SuitID::GetText_suit(bad, false), "err suitID");
    }
}

TEST(Rank, HonoursAreLettersAndTheTenIsDigits) {
    EXPECT_EQ(CCard_brg::Rank_card::Rank_to_Text(2), "2");
    EXPECT_EQ(CCard_brg::Rank_card::Rank_to_Text(10), "10");
    EXPECT_EQ(CCard_brg::Rank_card::Rank_to_Text(11), "J");
    EXPECT_EQ(CCard_brg::Rank_card::Rank_to_Text(12), "Q");
    EXPECT_EQ(CCard_brg::Rank_card::Rank_to_Text(13), "K");
    EXPECT_EQ(CCard_brg::Rank_card::Rank_to_Text(14), "A");
    // Numbers that are no rank are printed as they are, with no error text.
    EXPECT_EQ(CCard_brg::Rank_card::Rank_to_Text(0), "0");
    EXPECT_EQ(CCard_brg::Rank_card::Rank_to_Text(-3), "-3");
}

struct CardCase {
    int code;
    bool symbol;
    std::string text;
};

TEST(Card, ShowTextOfCardCodes) {
    // Codes just outside 48 to 99 must not show as a neighbouring card. They all give the same
    // text, the suit error followed by rank 2.
    const CardCase cases[] = {
        {48, false, "C2"},          {56, false, "C10"},         {60, false, "CA"},
        {61, true, "♦2"},           {82, false, "H10"},         {86, true, "♥A"},
        {99, false, "SA"},          {99, true, "♠A"},           {96, false, "SJ"},
        {47, false, "err suitID2"}, {100, true, "err suitID2"}, {-1, false, "err suitID2"},
    };
    for (const CardCase& c : cases)
        EXPECT_EQ(CCard_brg::card_2_ShowText(static_cast<char>(c.code), c.symbol), c.text)
            << c.code;
}

TEST(Card, EveryCardCodeShowsItsSuitAndRank) {
    for (int suit = 0; suit < 4; ++suit) {
        for (int rank = 2; rank <= 14; ++rank) {
            // Thirteen codes to a suit, with rank starting at 2: the heart ten is 46 + 26 + 10 =
            // 82.
            char card = static_cast<char>(46 + 13 * suit + rank);
            // The expected text is joined from the suit and rank functions, which have their own
            // tests above, so this one checks only how a code is split.
            EXPECT_EQ(CCard_brg::card_2_ShowText(card, false),
                      CCard_brg::SuitID::GetText_suit(suit, false) +
                          CCard_brg::Rank_card::Rank_to_Text(rank));
        }
    }
}

TEST(Seat, NamesAndInvalidSeats) {
    EXPECT_EQ(CSeat_const::GetSeatName(0, false), "N");
    EXPECT_EQ(CSeat_const::GetSeatName(1, false), "E");
    EXPECT_EQ(CSeat_const::GetSeatName(2, false), "S");
    EXPECT_EQ(CSeat_const::GetSeatName(3, false), "W");
    // The flag asks for the lower-case letter; the error text ignores it.
    EXPECT_EQ(CSeat_const::GetSeatName(3, true), "w");
    EXPECT_EQ(CSeat_const::GetSeatName(0, true), "n");
    for (int bad : {4, -1}) {
        EXPECT_EQ(CSeat_const::GetSeatName(bad, false), "seat err");
        EXPECT_EQ(CSeat_const::GetSeatName(bad, true), "seat err");
    }
}

// The flag changes only the text for a contract made exactly. Overtricks carry a written plus
// sign, which plain number printing would leave out.
TEST(Seat, ResultTexts) {
    EXPECT_EQ(CSeat_const::GetText_Result_Contract(0, false), "=");
    EXPECT_EQ(CSeat_const::GetText_Result_Contract(0, true), "make");
    EXPECT_EQ(CSeat_const::GetText_Result_Contract(2, false), "+2");
    EXPECT_EQ(CSeat_const::GetText_Result_Contract(2, true), "+2");
    EXPECT_EQ(CSeat_const::GetText_Result_Contract(1, true), "+1");
    EXPECT_EQ(CSeat_const::GetText_Result_Contract(-3, true), "-3");
}

TEST(Vulnerability, EachCodeAgainstEverySeat) {
    // Rows: vulnerability code; columns: N, E, S, W.
    const bool expected[4][4] = {
        {false, false, false, false},
        {true, false, true, false},
        {false, true, false, true},
        {true, true, true, true},
    };
    for (int vul = 0; vul < 4; ++vul)
        for (int seat = 0; seat < 4; ++seat)
            EXPECT_EQ(Vul_bridge::IsHaveVul(seat, vul), expected[vul][seat]) << vul << "/" << seat;
    // Codes outside 0 to 3 make nobody vulnerable. -1 is the telling case, because it has all its
    // bits set and a bare bit test would call both sides vulnerable.
    for (int seat = 0; seat < 4; ++seat) {
        EXPECT_FALSE(Vul_bridge::IsHaveVul(seat, 4));
        EXPECT_FALSE(Vul_bridge::IsHaveVul(seat, -1));
    }
}

}  // namespace
