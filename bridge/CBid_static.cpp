#include "bridge/CBid_static.h"

#include "bridge/CCard_brg.h"
#include "util/Convert_bb.h"
#include "util/KK_CnEn.h"

bool CBid_static::IsBid_LevelSuit(char bid) {
    return static_cast<unsigned char>(bid - 32) < 35;
}

int CBid_static::GetLevel_fromBid(char bid) {
    return (bid - 32) / 5 + 1;
}

int CBid_static::GetSuitID_fromBid(char bid) {
    return IsBid_LevelSuit(bid) ? (bid - 32) % 5 : -1;
}

char CBid_static::BuildBid(int level, int suitID) {
    if (level < 1 || level > 7 || suitID < 0 || suitID > 4) return 0;
    return static_cast<char>(27 + 5 * level + suitID);
}

std::string CBid_static::GetShowText_bid(char bid, int languageCode) {
    switch (bid) {
        case 67:
            return getContractText_Pass();
        case 68:
            return strc_Double();
        case 69:
            return strc_Redouble();
        case 70:
            return KK_CnEn::pickupText_byLag("取消||Cancel||<其它>", languageCode);
        case 71:
            return KK_CnEn::pickupText_byLag("TD取消||TD Cancel||<其它>", languageCode);
        default:
            break;
    }
    // Codes outside the calls still show something recognisable as wrong
    // rather than an empty card on the tray.
    return Convert_bb::int_2_string(GetLevel_fromBid(bid), true) +
           CCard_brg::SuitID::GetText_suit(GetSuitID_fromBid(bid), false);
}
