#pragma once

#include <string>

// One byte per call: 32..66 the level-denomination bids in bidding order
// (27 + 5 * level + denomination), 67 pass, 68 double, 69 redouble; 70 and
// 71 name a cancelled contract and are never bids; 0 is no call at all.
// These numbers are on the wire and must not be renumbered.
class CBid_static {
public:
    static constexpr char kFirstBid = 32;  // 1♣
    static constexpr char kLastBid = 66;   // 7NT
    static constexpr char kPass = 67;
    static constexpr char kDouble = 68;
    static constexpr char kRedouble = 69;
    static constexpr char kCancelled = 70;
    static constexpr char kTdCancelled = 71;

    static bool IsBid_LevelSuit(char bid);
    // Meaningful for 32..66 only; pass, double and redouble give 8.
    static int GetLevel_fromBid(char bid);
    static int GetSuitID_fromBid(char bid);
    static char BuildBid(int level, int suitID);
    static std::string GetShowText_bid(char bid, int languageCode);

    static std::string strc_Double() { return "X"; }
    static std::string strc_Redouble() { return "XX"; }
    static std::string getContractText_Pass() { return "Pass"; }
};
