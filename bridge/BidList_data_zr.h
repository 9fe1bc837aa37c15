#pragma once

#include <string>
#include <vector>

#include "bridge/BidOne_data_zr.h"

// One board's bidding in call order. The list keeps no seats: every question
// that needs one takes the board number, whose dealer is seat (n - 1) mod 4,
// and call i belongs to seat (dealer + i) mod 4.
//
// ReceiveOneBid does not check anything: the tray appends what the server
// returns, and callers ask IsYouXiaoBid before they offer or send a call.
class BidList_data_zr {
public:
    // The longest legal auction: three passes, then 1♣ to 7NT each doubled
    // and redoubled with passes between, then the three final passes.
    static constexpr int kMaxCalls = 319;

    // Empty when the call may be made now, else the bilingual message of the
    // first rule it breaks.
    std::string IsYouXiaoBid(char bid) const;
    bool IsEnd_Biding() const;
    bool IsAllPass() const;
    int GetPassCount_tail() const;
    char GetLastBid_LevelSuit() const;
    char GetNextBidValue_LevelSuit() const;
    bool IsMayDouble() const;
    bool IsMayReDouble() const;
    int calcSeatNum_cur(int boardNum) const;
    char calcBidValue_contract() const;
    char IsDoubleContract() const;
    int calcSeatNum_Declarer(int boardNum) const;
    // A copy of call `index`; an index outside the list gives a fresh call
    // with code 0 rather than reading past the vector.
    BidOne_data_zr getBidOne_zr(int index) const;

    void ReceiveOneBid(char bid, bool alertSelf);
    // toText true: the list as text, two bytes per call (code, alert mark);
    // `text` is ignored. toText false: the list is replaced by the calls read
    // from `text` and the empty text is returned.
    std::string BidList_2_str(std::string text, bool toText);

    // The bidding text with every partner-alert mark taken out ('*' becomes
    // ' ', '+' becomes '!'). A tray keeps partner alerts beside the seats and
    // sends its bidding without them, while a freshly opened board carries
    // them: the server compares the two texts in this form.
    static std::string without_partner_alerts(std::string text);

    // Whether the calls could have been made in this order: no more of them
    // than a legal auction holds, each allowed after those before it. A
    // bidding from outside is read only when this holds.
    bool is_legal_auction() const;
    // Whether `text` holds more calls than any legal auction, told from its
    // length alone, before anything is read from it.
    static bool is_too_long(const std::string& text) {
        return text.size() / 2 > static_cast<std::size_t>(kMaxCalls);
    }

    std::vector<BidOne_data_zr> m_vecBid;

private:
    // Index of the last call that is not a pass, -1 when there is none.
    int index_last_call() const;
};
