/*
 * Converts between the one-byte call code and its level, denomination and display text. Bids lie
 * in steps of five per level from 32, so division gives the level and the remainder the
 * denomination: 46 is 14 above 32, hence level 3, denomination 4, 3NT.
 */
#include "bridge/CBid_static.h"

#include "bridge/CCard_brg.h"
#include "util/Convert_bb.h"
#include "util/KK_CnEn.h"

bool CBid_static::IsBid_LevelSuit(char bid) {
    // The unsigned cast makes one comparison cover both ends: 31 becomes 255 and fails like 67
    // does.
    return static_cast<unsigned char>(bid - kFirstBid) <= kLastBid - kFirstBid;
}

int CBid_static::GetLevel_fromBid(char bid) {
    return (bid - kFirstBid) / 5 + 1;
}

int CBid_static::GetSuitID_fromBid(char bid) {
    // Without the range test a pass (67) would give 35 % 5 = 0 and pass for clubs.
    return IsBid_LevelSuit(bid) ? (bid - kFirstBid) % 5 : -1;
}

char CBid_static::BuildBid(int level, int suitID) {
    // Bad input gives 0, the code for no call.
    if (level < 1 || level > 7 || suitID < 0 || suitID > 4) return 0;
    return static_cast<char>(kFirstBid + 5 * (level - 1) + suitID);
}

std::string CBid_static::GetShowText_bid(char bid, int languageCode) {
    switch (bid) {
        case kPass:
            return getContractText_Pass();
        case kDouble:
            return strc_Double();
        case kRedouble:
            return strc_Redouble();
        case kCancelled:
            return KK_CnEn::pickupText_byLag("取消||Cancel||<其它>", languageCode);
        case kTdCancelled:
            return KK_CnEn::pickupText_byLag("TD取消||TD Cancel||<其它>", languageCode);
        default:
            break;
    }
    // Codes outside the calls still show something recognisable as wrong
    // rather than an empty card on the tray.
    return Convert_bb::int_2_string(GetLevel_fromBid(bid), true) +
           CCard_brg::SuitID::GetText_suit(GetSuitID_fromBid(bid), false);
}
