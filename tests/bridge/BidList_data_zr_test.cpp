/*
 * Checks the list that holds one board's auction: which call may come next, whose turn it is, when
 * the bidding ends, and what contract and declarer come out. Calls enter through ReceiveOneBid,
 * which stores them without judging them; IsYouXiaoBid judges a call before it is added, and
 * is_legal_auction judges a finished or unfinished list afterwards. BidList_2_str turns the list
 * into text and back, two bytes a call. Seats run from 0 for North to 3 for West, and the tests
 * that look at times run on a manual clock.
 */
#include "bridge/BidList_data_zr.h"

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/WireValues.h"
#include "util/BB_CTime.h"
#include "util/Clock.h"

namespace {

using test_support::call;

// Short names keep the case tables one line a case.
constexpr char P = CBid_static::kPass;
// Pass is 67, the code right after 7NT. The tests of the next bid and of the text form depend on
// that number.
constexpr char X = CBid_static::kDouble;
constexpr char XX = CBid_static::kRedouble;
// Bids are numbered without gaps as 27 + 5 * level + strain, with strains from 0 for clubs to 4
// for no trump. So 1C is 32, 1H is 27 + 5 + 2 = 34 and 7NT is 27 + 35 + 4 = 66, and a higher code
// is a higher bid.
constexpr char k1C = call(1, 0), k1D = call(1, 1), k1H = call(1, 2), k1S = call(1, 3),
               k1NT = call(1, 4), k2C = call(2, 0), k2H = call(2, 2), k3NT = call(3, 4),
               k7NT = CBid_static::kLastBid;

// The messages carry Chinese, English and a third part, split by "||". The tests compare the whole
// string, so a changed space or punctuation mark fails them.
const std::string kEnd = "叫牌已经结束!||Bidding end!||<其它>";
const std::string kNot38 = "不是有效的38个叫品之一!||Not 38bid!||<其它>";
const std::string kTooSmall = "比已叫的低!|| too small!||<其它>";
const std::string kNoBid =
    "阶数花色叫品 没叫过,不能加倍/再加倍.||level-suit bid is null, not (re)double||<其它>";
const std::string kDoubleNotBid =
    "加倍只能针阶数花色叫品||last bid not level-suit, double disnable!||<其它>";
const std::string kDoublePartner = "不能加倍同伴的 阶花叫品||not double partner!||<其它>";
const std::string kRedoubleNotDouble =
    "最后的叫品不是加倍,不能再加倍.||last bid not double, redouble disnable!||<其它>";
const std::string kRedoublePartner =
    "最后的加倍是搭档叫的,不能再加倍.||last double from partner, redouble disnable!||<其它>";

// Adds the calls in order, none of them alerted. Illegal sequences go in as they are, which lets
// the tests build lists that the rules would refuse.
BidList_data_zr auction(std::initializer_list<char> calls) {
    BidList_data_zr list;
    for (char c : calls) list.ReceiveOneBid(c, false);
    return list;
}

// The calls already made, the call to judge after them, and the expected message. An empty message
// means the call is allowed.
struct RuleCase {
    const char* name;
    std::vector<char> calls;
    char bid;
    std::string message;
};

// The order of the checks is part of the contract: an ended auction is reported before a bad code,
// as the last case shows with code 0 after four passes. No board number is needed, because
// partners sit an even number of calls apart. After 1H, X, P the next caller is two calls from the
// doubler and may not redouble; after one more pass it is three calls away and the redouble is
// allowed.
TEST(BidListRules, FirstBrokenRuleDecides) {
    const RuleCase cases[] = {
        {"pass opens", {}, P, ""},
        {"1C opens", {}, k1C, ""},
        {"double of nothing", {}, X, kNoBid},
        {"redouble of nothing", {}, XX, kNoBid},
        {"double after passes only", {P, P}, X, kNoBid},
        {"cancel code is no call", {}, 70, kNot38},
        {"TD cancel code is no call", {k1C}, 71, kNot38},
        {"zero is no call", {}, 0, kNot38},
        {"byte above the calls", {}, static_cast<char>(200), kNot38},
        {"same bid again", {k1S}, k1S, kTooSmall},
        {"lower bid after two", {k1S, k1NT}, k1S, kTooSmall},
        {"equal bid after two", {k1S, k1NT}, k1NT, kTooSmall},
        {"next level", {k1S, k1NT}, k2C, ""},
        {"nothing above 7NT", {k7NT}, k7NT, kTooSmall},
        {"double partner's bid", {k1H, P}, X, kDoublePartner},
        {"fourth seat doubles", {k1H, P, P}, X, ""},
        {"second seat doubles", {k1H}, X, ""},
        {"redouble opponent's double", {k1H, X}, XX, ""},
        {"redouble partner's double", {k1H, X, P}, XX, kRedoublePartner},
        {"redouble after two passes", {k1H, X, P, P}, XX, ""},
        {"double a redouble", {k1H, X, XX}, X, kDoubleNotBid},
        {"redouble a redouble", {k1H, X, XX}, XX, kRedoubleNotDouble},
        {"double a double", {k1H, X}, X, kDoubleNotBid},
        {"redouble a bid", {k1H}, XX, kRedoubleNotDouble},
        {"bid over a redouble", {k1H, X, XX}, k2H, ""},
        {"pass after the end", {k1H, P, P, P}, P, kEnd},
        {"bid after the end", {k1H, P, P, P}, k2H, kEnd},
        {"no call after the end either", {P, P, P, P}, 0, kEnd},
    };
    for (const RuleCase& c : cases) {
        // Each case gets a fresh list, since a call left over from the previous one would shift
        // the seats and change the answer.
        BidList_data_zr list;
        for (char call : c.calls) list.ReceiveOneBid(call, false);
        EXPECT_EQ(list.IsYouXiaoBid(c.bid), c.message) << c.name;
    }
}

// Both queries answer for the seat that calls next. After 1H that is an opponent, who may double;
// after 1H and a pass it is the bidder's partner, who may not.
TEST(BidListRules, DoubleAndRedoubleQueriesFollowTheRules) {
    EXPECT_FALSE(auction({}).IsMayDouble());
    EXPECT_TRUE(auction({k1H}).IsMayDouble());
    EXPECT_FALSE(auction({k1H, P}).IsMayDouble());
    EXPECT_FALSE(auction({k1H}).IsMayReDouble());
    EXPECT_TRUE(auction({k1H, X}).IsMayReDouble());
    EXPECT_FALSE(auction({k1H, X, P}).IsMayReDouble());
}

// An empty list uses two different markers: 0 for a bid or contract that does not exist yet, and
// -1 for a declarer that is not known. A current seat of 0 is a real seat, North, the dealer of
// board 1.
TEST(BidListState, EmptyListWaitsForTheDealer) {
    BidList_data_zr list;
    EXPECT_FALSE(list.IsEnd_Biding());
    EXPECT_FALSE(list.IsAllPass());
    EXPECT_EQ(list.calcSeatNum_cur(1), 0);
    EXPECT_EQ(list.GetNextBidValue_LevelSuit(), k1C);
    EXPECT_EQ(list.GetLastBid_LevelSuit(), 0);
    EXPECT_EQ(list.calcBidValue_contract(), 0);
    EXPECT_EQ(list.IsDoubleContract(), 0);
    EXPECT_EQ(list.calcSeatNum_Declarer(1), -1);
}

TEST(BidListState, SeatToCallFollowsDealerOfTheBoard) {
    // Seat 1 deals and three calls have been made, so the turn is at (1 + 3) % 4 = 0, North.
    EXPECT_EQ(auction({P, P, P}).calcSeatNum_cur(6), 0);  // board 6: East deals
    EXPECT_EQ(auction({}).calcSeatNum_cur(4), 3);
    EXPECT_EQ(auction({k1C}).calcSeatNum_cur(4), 0);
    EXPECT_EQ(auction({}).calcSeatNum_cur(5), 0);
    // Board numbers below 1 have no dealer; the truncating remainder keeps
    // the empty list without a seat.
    EXPECT_EQ(auction({}).calcSeatNum_cur(0), -1);
    EXPECT_EQ(auction({}).calcSeatNum_cur(-7), -1);
    // A finished auction has no seat to call, which is also reported as -1.
    EXPECT_EQ(auction({k1C, P, P, P}).calcSeatNum_cur(1), -1);
}

// Three passes end the bidding only after some other call; with nothing but passes it takes a
// fourth. A passed-out board gives the pass code 67 as its contract and as its declarer, so a
// caller must rule that value out before using the declarer as a seat. It also tells a passed-out
// board from one still being bid, which gives -1.
TEST(BidListState, ThreeOpeningPassesLeaveTheBoardOpenAndAFourthPassesItOut) {
    BidList_data_zr list = auction({P, P, P});
    EXPECT_FALSE(list.IsEnd_Biding());
    EXPECT_EQ(list.calcSeatNum_cur(1), 3);
    list.ReceiveOneBid(P, false);
    EXPECT_TRUE(list.IsEnd_Biding());
    EXPECT_TRUE(list.IsAllPass());
    EXPECT_EQ(list.calcBidValue_contract(), P);
    EXPECT_EQ(list.calcSeatNum_Declarer(1), 67);
    EXPECT_EQ(list.GetNextBidValue_LevelSuit(), P);
    EXPECT_EQ(list.calcSeatNum_cur(1), -1);
}

// The double resets the count of passes at the tail, so the auction is still open after two and
// ends with the third. The contract stays 1C, and the double is reported separately.
TEST(BidListState, ThreePassesAfterABidEndTheBidding) {
    BidList_data_zr list = auction({k1C, X, P, P});
    EXPECT_FALSE(list.IsEnd_Biding());
    EXPECT_EQ(list.GetPassCount_tail(), 2);
    list.ReceiveOneBid(P, false);
    EXPECT_TRUE(list.IsEnd_Biding());
    EXPECT_FALSE(list.IsAllPass());
    EXPECT_EQ(list.calcBidValue_contract(), k1C);
    EXPECT_EQ(list.IsDoubleContract(), X);
}

// The search goes back over passes, doubles and redoubles to the last level bid: from 1S, X, XX, P
// it finds 35 and gives 36, 1NT. After 7NT no bid is left and the answer is a pass.
TEST(BidListState, NextBidIsOneStepAboveTheLastAndPassAfter7NT) {
    EXPECT_EQ(auction({k1S}).GetNextBidValue_LevelSuit(), k1NT);
    EXPECT_EQ(auction({k1S, X, XX, P}).GetNextBidValue_LevelSuit(), k1NT);
    EXPECT_EQ(auction({k7NT}).GetNextBidValue_LevelSuit(), P);
    EXPECT_EQ(auction({k1H, k7NT, X}).GetNextBidValue_LevelSuit(), P);
}

// When the last call other than a pass is a level bid, the answer is 0. That is why 2H over the
// doubled 1H wipes out the double.
TEST(BidListState, DoubleStateIsTheLastCallThatIsNotAPass) {
    EXPECT_EQ(auction({P, P}).IsDoubleContract(), 0);
    EXPECT_EQ(auction({k1H, X, P, P, P}).IsDoubleContract(), X);
    EXPECT_EQ(auction({k1H, X, XX, P}).IsDoubleContract(), XX);
    EXPECT_EQ(auction({k1H, X, k2H}).IsDoubleContract(), 0);
}

struct DeclarerCase {
    const char* name;
    int board;
    std::vector<char> calls;
    int declarer;
};

// Seats follow from the dealer and the position in the list. On board 1 the calls 1H, 1NT, P, 3NT
// come from seats 0 to 3; seat 3 bids the final 3NT, but its partner in seat 1 named no trump
// first and declares. On board 3 seat 2 deals, so the 1D in second position belongs to seat 3.
TEST(BidListDeclarer, FirstToNameTheStrainOnTheDeclaringSide) {
    const DeclarerCase cases[] = {
        {"partner named hearts first", 1, {k1H, P, k2H, P, P, P}, 0},
        {"bidder named it", 1, {k1H, P, P, P}, 0},
        {"dealer East", 2, {k1H, P, P, P}, 1},
        {"opponents' strain does not count", 1, {k1H, k1NT, P, k3NT, P, P, P}, 1},
        {"doubled contract", 3, {P, k1D, X, P, P, P}, 3},
        {"still bidding", 1, {k1H, P, P}, -1},
        {"board 0 has no dealer", 0, {k1H, P, P, P}, -1},
        {"no level bid in an ended list", 1, {X, P, P, P}, -1},
    };
    for (const DeclarerCase& c : cases) {
        BidList_data_zr list;
        for (char call : c.calls) list.ReceiveOneBid(call, false);
        EXPECT_EQ(list.calcSeatNum_Declarer(c.board), c.declarer) << c.name;
    }
}

class BidListText : public ::testing::Test {
protected:
    // Time stands still in manual mode until a test advances it, so stamps can be compared
    // exactly. The reset keeps the mode from leaking into later tests.
    void SetUp() override { util::Clock::set_mode(util::Clock::Mode::Manual); }
    void TearDown() override { util::Clock::reset(); }
};

// The first byte is the call code and the second is 32, plus 1 for the caller's own alert, plus 10
// for the partner's. So 1NT with its own alert is 36 and 33, "$!", and 2H with both alerts is 39
// and 43, "'+". The flag true selects writing, and the text argument is then ignored.
TEST_F(BidListText, WritesTwoBytesPerCallWithTheAlertMark) {
    BidList_data_zr list;
    list.ReceiveOneBid(k1NT, true);
    list.ReceiveOneBid(P, false);
    list.ReceiveOneBid(k2C, false);
    list.m_vecBid[2].bAlert_pd = true;
    list.ReceiveOneBid(k2H, true);
    list.m_vecBid[3].bAlert_pd = true;
    EXPECT_EQ(list.BidList_2_str("ignored", true), std::string("$!C %*'+"));
    EXPECT_EQ(BidList_data_zr().BidList_2_str("ignored", true), "");
}

TEST_F(BidListText, ReadsBackTheSameCodesAndMarks) {
    BidList_data_zr list;
    // With the flag false the text is read into the list and the returned string is empty.
    EXPECT_EQ(list.BidList_2_str("$!C %*'+", false), "");
    ASSERT_EQ(list.m_vecBid.size(), 4u);
    const char codes[] = {k1NT, P, k2C, k2H};
    const bool self[] = {true, false, false, true};
    const bool partner[] = {false, false, true, true};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list.m_vecBid[i].charBidValue, codes[i]) << i;
        EXPECT_EQ(list.m_vecBid[i].bAlert_self, self[i]) << i;
        EXPECT_EQ(list.m_vecBid[i].bAlert_pd, partner[i]) << i;
    }
    BidList_data_zr again;
    again.BidList_2_str(list.BidList_2_str("", true), false);
    EXPECT_EQ(again.BidList_2_str("", true), "$!C %*'+");
}

// Reading never appends: an empty text empties the list, and "# " leaves the single call 35, 1S,
// where three calls stood before.
TEST_F(BidListText, ReadingReplacesTheWholeList) {
    BidList_data_zr list = auction({k1C, P, P});
    list.BidList_2_str("", false);
    EXPECT_TRUE(list.m_vecBid.empty());
    list = auction({k1C, P, P});
    list.BidList_2_str("# ", false);
    ASSERT_EQ(list.m_vecBid.size(), 1u);
    EXPECT_EQ(list.m_vecBid[0].charBidValue, k1S);
}

// A call needs both of its bytes. The lone "C" is dropped and not taken as a pass without a mark.
TEST_F(BidListText, UnpairedLastByteIsIgnored) {
    BidList_data_zr list;
    list.BidList_2_str("$!C", false);
    ASSERT_EQ(list.m_vecBid.size(), 1u);
    EXPECT_EQ(list.m_vecBid[0].charBidValue, k1NT);
    list.BidList_2_str("$", false);
    EXPECT_TRUE(list.m_vecBid.empty());
}

// Two marks show the arithmetic: 53 - 32 = 21 ends in 1 and is at least 10, so both alerts are
// set, while 255 - 32 = 223 ends in 3 and sets the partner's alone. Read as a signed char, 193
// would be negative and lose both.
TEST_F(BidListText, MarkDecodingOfUnusualBytes) {
    struct MarkCase {
        unsigned char mark;
        bool self;
        bool partner;
    };
    // (mark - 32) mod 10 == 1 is the own alert, mark - 32 >= 10 the partner's;
    // the mark is taken as an unsigned byte.
    const MarkCase cases[] = {
        {32, false, false}, {33, true, false},  {42, false, true}, {43, true, true},
        {53, true, true},   {34, false, false}, {0, false, false}, {31, false, false},
        {193, true, true},  {255, false, true},
    };
    for (const MarkCase& c : cases) {
        BidList_data_zr list;
        // The braces build a string of exactly two characters, so the mark 0 is kept as a byte and
        // does not end the text.
        list.BidList_2_str(std::string{k1C, static_cast<char>(c.mark)}, false);
        ASSERT_EQ(list.m_vecBid.size(), 1u);
        EXPECT_EQ(list.m_vecBid[0].bAlert_self, c.self) << int(c.mark);
        EXPECT_EQ(list.m_vecBid[0].bAlert_pd, c.partner) << int(c.mark);
    }
}

TEST_F(BidListText, CallsAreStampedWithTheTimeTheyJoinedTheList) {
    BidList_data_zr list;
    list.ReceiveOneBid(k1C, false);
    util::Clock::advance(std::chrono::seconds(7));
    list.ReceiveOneBid(P, false);
    EXPECT_EQ((list.m_vecBid[1].bbtimeTime_bid - list.m_vecBid[0].bbtimeTime_bid).GetTotalSecond(),
              7);
    EXPECT_EQ(list.m_vecBid[1].get_bbtimeTime_bid(), BB_CTime::GetTime_current());

    util::Clock::advance(std::chrono::seconds(30));
    // The text holds no times, so the calls read from it are stamped with the moment of reading,
    // and the earlier stamps are lost with the old list.
    list.BidList_2_str("  C ", false);
    ASSERT_EQ(list.m_vecBid.size(), 2u);
    for (const BidOne_data_zr& one : list.m_vecBid)
        EXPECT_EQ(one.bbtimeTime_bid, BB_CTime::GetTime_current());
}

// A call arrives with the caller's own mark alone; the partner's is set on the stored call later,
// as the writing test does by hand.
TEST_F(BidListText, ReceivedCallCarriesOnlyTheOwnAlert) {
    BidList_data_zr list;
    list.ReceiveOneBid(k1C, true);
    BidOne_data_zr one = list.getBidOne_zr(0);
    EXPECT_EQ(one.get_charBidValue(), k1C);
    EXPECT_TRUE(one.get_bAlert_self());
    EXPECT_FALSE(one.get_bAlert_pd());
}

TEST(BidListAccess, IndexOutsideTheListGivesAnEmptyCall) {
    BidList_data_zr list = auction({k1C});
    // Covers a negative index, the first one past the end and one far beyond. The code 0 in the
    // result is not a valid call, so it cannot be mistaken for one.
    for (int index : {-1, 1, 1000}) {
        BidOne_data_zr one = list.getBidOne_zr(index);
        EXPECT_EQ(one.charBidValue, 0) << index;
        EXPECT_FALSE(one.bAlert_self);
        EXPECT_FALSE(one.bAlert_pd);
    }
}

}  // namespace

namespace {

// The longest auction the rules allow: three passes, then every bid from
// 1♣ to 7NT doubled and redoubled with passes between, then three passes.
std::vector<char> longest_auction() {
    std::vector<char> calls = {P, P, P};
    // Stepping the code by one visits all 35 bids, since the numbering has no gaps.
    for (char bid = k1C; bid <= k7NT; ++bid) {
        // The double comes three calls after the bid and the redouble three after the double. Both
        // distances are odd, so each is made against an opponent. The two passes that follow stop
        // one short of ending the auction.
        for (char c : {bid, P, P, X, P, P, XX}) calls.push_back(c);
        if (bid != k7NT) {
            calls.push_back(P);
            calls.push_back(P);
        }
    }
    for (char c : {P, P, P}) calls.push_back(c);
    return calls;
}

}  // namespace

// The length adds up as 3 opening passes, 35 * 7 calls around the bids, 34 * 2 passes between them
// and 3 closing passes: 3 + 245 + 68 + 3 = 319. An unfinished auction counts as legal, and so does
// an empty list.
TEST(BidListState, OnlyAnAuctionTheRulesAllowIsLegalAndTheLongestHas319Calls) {
    std::vector<char> longest = longest_auction();
    ASSERT_EQ(longest.size(), static_cast<std::size_t>(BidList_data_zr::kMaxCalls));
    std::vector<char> one_more = longest;
    one_more.push_back(P);
    const struct {
        const char* name;
        std::vector<char> calls;
        bool legal;
    } cases[] = {
        {"no call yet", {}, true},
        {"passed out", {P, P, P, P}, true},
        {"the longest auction", longest, true},
        {"a call after the end", one_more, false},
        {"a bid below the last", {k1S, P, k1H}, false},
        {"a double of partner's bid", {k1S, P, X}, false},
        {"a redouble without a double", {k1S, XX}, false},
        {"a code that is no call", {k1S, 5}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BidList_data_zr list;
        for (char call : c.calls) list.ReceiveOneBid(call, false);
        EXPECT_EQ(list.is_legal_auction(), c.legal);
    }
    // Looks at the length of the text alone: 638 bytes are 319 calls and still fit, 640 bytes are
    // one call too many. Read as calls, these spaces would be 1C repeated, which no auction
    // allows.
    EXPECT_FALSE(BidList_data_zr::is_too_long(std::string(2 * 319, ' ')));
    EXPECT_TRUE(BidList_data_zr::is_too_long(std::string(2 * 320, ' ')));
}
