/*
 * Answers questions about a bridge auction held as an ordered list of calls: what may be called
 * next, whose turn it is, what the contract is and who declares. The end, the seats, the contract
 * and the doubling are worked out from m_vecBid at each query. A seat comes from a call's index
 * added to the board's dealer, modulo 4. IsYouXiaoBid holds the legality rules, and the double,
 * redouble and whole-auction checks go through it. BidList_2_str turns the list into text of two
 * bytes per call and back.
 */
#include "bridge/BidList_data_zr.h"

#include "bridge/CBid_static.h"
#include "bridge/CSeat_const.h"

namespace {

constexpr char kPass = CBid_static::kPass;
constexpr char kDouble = CBid_static::kDouble;
constexpr char kRedouble = CBid_static::kRedouble;
constexpr char kHighestBid = CBid_static::kLastBid;

// The refusals, in the order the rules are tried.
// clang-format off
const char* const kEnd = "叫牌已经结束!||Bidding end!||<其它>";
const char* const kNot38 = "不是有效的38个叫品之一!||Not 38bid!||<其它>";
const char* const kTooSmall = "比已叫的低!|| too small!||<其它>";
const char* const kNoBid = "阶数花色叫品 没叫过,不能加倍/再加倍.||level-suit bid is null, not (re)double||<其它>";
const char* const kDoubleNotBid = "加倍只能针阶数花色叫品||last bid not level-suit, double disnable!||<其它>";
const char* const kDoublePartner = "不能加倍同伴的 阶花叫品||not double partner!||<其它>";
const char* const kRedoubleNotDouble = "最后的叫品不是加倍,不能再加倍.||last bid not double, redouble disnable!||<其它>";
const char* const kRedoublePartner = "最后的加倍是搭档叫的,不能再加倍.||last double from partner, redouble disnable!||<其它>";
// clang-format on

bool north_south(int seat) {
    // True for seats 0 and 2 only; -1 gives false.
    return (seat | 2) == 2;
}

}  // namespace

// Works on the text form of BidList_2_str, where odd positions hold the marks. It takes the
// partner's 10 off: '*' (42) becomes a space (32), and '+' (43) becomes '!' (33), which keeps the
// caller's own alert.
std::string BidList_data_zr::without_partner_alerts(std::string text) {
    for (std::size_t i = 1; i < text.size(); i += 2) {
        if (text[i] == '*') text[i] = ' ';
        if (text[i] == '+') text[i] = '!';
    }
    return text;
}

int BidList_data_zr::GetPassCount_tail() const {
    int count = 0;
    for (auto it = m_vecBid.rbegin(); it != m_vecBid.rend() && it->charBidValue == kPass; ++it)
        ++count;
    return count;
}

// Index of the last call that is not a pass, or -1 for an empty or all-pass list.
int BidList_data_zr::index_last_call() const {
    for (int i = static_cast<int>(m_vecBid.size()) - 1; i >= 0; --i)
        if (m_vecBid[i].charBidValue != kPass) return i;
    return -1;
}

char BidList_data_zr::GetLastBid_LevelSuit() const {
    for (auto it = m_vecBid.rbegin(); it != m_vecBid.rend(); ++it)
        if (CBid_static::IsBid_LevelSuit(it->charBidValue)) return it->charBidValue;
    return 0;
}

bool BidList_data_zr::IsEnd_Biding() const {
    int tail = GetPassCount_tail();
    // Three passes end the auction only after some other call; three opening passes leave the
    // fourth player a turn.
    return tail > 3 || (tail == 3 && m_vecBid.size() > 3);
}

bool BidList_data_zr::IsAllPass() const {
    return GetPassCount_tail() > 3;
}

// Returns an empty string when the call is allowed, otherwise the refusal text.
std::string BidList_data_zr::IsYouXiaoBid(char bid) const {
    if (IsEnd_Biding()) return kEnd;
    if (bid == kPass) return "";
    bool levelSuit = CBid_static::IsBid_LevelSuit(bid);
    if (!levelSuit && bid != kDouble && bid != kRedouble) return kNot38;

    char lastBid = GetLastBid_LevelSuit();
    // Relies on the codes of level-suit bids rising with their rank. With no earlier bid lastBid
    // is 0, which refuses none of them.
    if (levelSuit) return lastBid >= bid ? kTooSmall : "";
    if (lastBid == 0) return kNoBid;

    // A bid exists, so there is a last call; exactly one pass after it means
    // the caller's partner made it.
    char lastCall = m_vecBid[index_last_call()].charBidValue;
    // Zero or two trailing passes mean an opponent made the last call; three cannot occur here, as
    // the auction would have ended.
    bool byPartner = GetPassCount_tail() == 1;
    if (bid == kDouble) {
        if (!CBid_static::IsBid_LevelSuit(lastCall)) return kDoubleNotBid;
        return byPartner ? kDoublePartner : "";
    }
    if (lastCall != kDouble) return kRedoubleNotDouble;
    return byPartner ? kRedoublePartner : "";
}

char BidList_data_zr::GetNextBidValue_LevelSuit() const {
    if (IsEnd_Biding()) return kPass;
    char lastBid = GetLastBid_LevelSuit();
    if (lastBid == kHighestBid) return kPass;
    if (lastBid == 0) return CBid_static::kFirstBid;
    return static_cast<char>(lastBid + 1);
}

bool BidList_data_zr::IsMayDouble() const {
    return IsYouXiaoBid(kDouble).empty();
}

bool BidList_data_zr::IsMayReDouble() const {
    return IsYouXiaoBid(kRedouble).empty();
}

int BidList_data_zr::calcSeatNum_cur(int boardNum) const {
    if (IsEnd_Biding()) return -1;
    // Truncating remainder: board numbers below 1 have dealer -1, so an empty
    // list of such a board has no seat to call either.
    long long seat = (static_cast<long long>(CSeat_const::dealer_of_board(boardNum)) +
                      static_cast<long long>(m_vecBid.size())) %
                     4;
    return static_cast<int>(seat);
}

// Returns 0 while the auction is open and kPass when it was passed out.
char BidList_data_zr::calcBidValue_contract() const {
    if (!IsEnd_Biding()) return 0;
    if (IsAllPass()) return kPass;
    return GetLastBid_LevelSuit();
}

char BidList_data_zr::IsDoubleContract() const {
    int i = index_last_call();
    if (i < 0) return 0;
    char call = m_vecBid[i].charBidValue;
    return (call == kDouble || call == kRedouble) ? call : 0;
}

// Returns -1 while the auction is open. A passed-out board gives kPass, which is not a seat, so
// callers must test for it first.
int BidList_data_zr::calcSeatNum_Declarer(int boardNum) const {
    if (!IsEnd_Biding()) return -1;
    if (IsAllPass()) return kPass;

    long long dealer = CSeat_const::dealer_of_board(boardNum);
    auto seat_of = [dealer](std::size_t i) {
        return static_cast<int>((dealer + static_cast<long long>(i)) % 4);
    };

    char contract = 0;
    int contractSeat = -1;
    for (std::size_t i = 0; i < m_vecBid.size(); ++i) {
        if (CBid_static::IsBid_LevelSuit(m_vecBid[i].charBidValue)) {
            contract = m_vecBid[i].charBidValue;
            contractSeat = seat_of(i);
        }
    }
    if (contract == 0 || contractSeat < 0 || contractSeat > 3) return -1;

    bool sideNS = north_south(contractSeat);
    int strain = CBid_static::GetSuitID_fromBid(contract);
    for (std::size_t i = 0; i < m_vecBid.size(); ++i) {
        char call = m_vecBid[i].charBidValue;
        int seat = seat_of(i);
        // Declarer is the first of the contract's side to name its strain, not the last bidder. If
        // seat 0 opens hearts, seat 2 raises and three passes follow, contractSeat is 2 but the
        // result is 0.
        if (CBid_static::IsBid_LevelSuit(call) && CBid_static::GetSuitID_fromBid(call) == strain &&
            north_south(seat) == sideNS)
            return seat;
    }
    return -1;
}

BidOne_data_zr BidList_data_zr::getBidOne_zr(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_vecBid.size()) {
        BidOne_data_zr none;
        return none;
    }
    return m_vecBid[static_cast<std::size_t>(index)];
}

// Appends without checking legality; IsYouXiaoBid has to be asked beforehand.
void BidList_data_zr::ReceiveOneBid(char bid, bool alertSelf) {
    BidOne_data_zr one;
    one.charBidValue = bid;
    one.bAlert_self = alertSelf;
    m_vecBid.push_back(one);
}

// With toText the list is written out and text is ignored; otherwise text replaces the list and
// the result is empty. Call times are not in the text, so all calls read together get the same
// current time.
std::string BidList_data_zr::BidList_2_str(std::string text, bool toText) {
    if (toText) {
        std::string out;
        out.reserve(m_vecBid.size() * 2);
        for (const BidOne_data_zr& one : m_vecBid) {
            out.push_back(one.charBidValue);
            out.push_back(
                static_cast<char>(32 + (one.bAlert_self ? 1 : 0) + (one.bAlert_pd ? 10 : 0)));
        }
        return out;
    }

    m_vecBid.clear();
    m_vecBid.reserve(text.size() / 2);
    BB_CTime now = BB_CTime::GetTime_current();
    // Only whole pairs are read: an unpaired last byte can only come from a
    // faulty peer, and it has no mark to pair with.
    for (std::size_t pos = 0; pos + 1 < text.size(); pos += 2) {
        // The mark is taken as an unsigned byte so that the result does not
        // depend on the signedness of char; marks that make sense are 32..43.
        int mark = static_cast<unsigned char>(text[pos + 1]) - 32;
        BidOne_data_zr one;
        one.charBidValue = text[pos];
        // Units hold the caller's alert and tens the partner's: byte 43 gives mark 11, setting
        // both. A byte below 32 gives a negative mark, which sets neither.
        one.bAlert_self = mark % 10 == 1;
        one.bAlert_pd = mark >= 10;
        one.bbtimeTime_bid = now;
        m_vecBid.push_back(one);
    }
    return "";
}

// Replays the calls into a second list, testing each against those before it, so a call after the
// end is refused too. Empty and unfinished auctions pass.
bool BidList_data_zr::is_legal_auction() const {
    if (m_vecBid.size() > static_cast<std::size_t>(kMaxCalls)) return false;
    BidList_data_zr sofar;
    sofar.m_vecBid.reserve(m_vecBid.size());
    for (const BidOne_data_zr& one : m_vecBid) {
        if (!sofar.IsYouXiaoBid(one.charBidValue).empty()) return false;
        sofar.m_vecBid.push_back(one);
    }
    return true;
}
