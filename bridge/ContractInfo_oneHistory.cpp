/*
 * Builds the one-line contract texts for a played board. The usual form puts declarer, contract,
 * double, result and lead in that order, so bid 46, double 68, declarer 2 and result 1 give "S
 * 3NTX +1", with the lead in brackets after it.
 */
#include "bridge/ContractInfo_oneHistory.h"

#include "bridge/CBid_static.h"
#include "bridge/CCard_brg.h"
#include "bridge/CSeat_const.h"
#include "util/Convert_bb.h"
#include "util/KK_CnEn.h"

std::string ContractInfo_oneHistory::getText_Contract(char bid, char dbl, int declarer, char lead,
                                                      int result, int languageCode) {
    // A passed-out board has no declarer or lead, so it is settled before those are looked at.
    if (bid == 67) return "all pass";
    if (bid == 0) return "";
    std::string text = CBid_static::GetShowText_bid(bid, 1);
    // Without a declarer the rest cannot be attributed, so it is not shown.
    if (declarer < 0 || declarer > 3) return text;

    text = CSeat_const::GetSeatName(declarer, false) + " " + text;
    if (dbl == 69)
        text += CBid_static::strc_Redouble();
    else if (dbl == 68)
        text += CBid_static::strc_Double();
    // 7 marks a result not entered, and no result is shown then.
    if (result != 7) text += " " + CSeat_const::GetText_Result_Contract(result, true);
    // The unsigned test accepts codes 48 to 99 only; 47, no lead, wraps to 255 and leaves the
    // brackets out.
    if (static_cast<unsigned char>(lead - 48) <= 51) {
        text += "     (" + KK_CnEn::pickupText_byLag("首攻||openning||<其它>", languageCode) + ":" +
                CCard_brg::card_2_ShowText(lead, false) + ")";
    }
    return text;
}

std::string ContractInfo_oneHistory::getText_Contract_winTrick(int declarer, int suitID, int tricks,
                                                               int languageCode) {
    // Nothing is checked here: a declarer or suit out of range shows as the error text of its
    // helper.
    return KK_CnEn::pickupText_byLag("庄家:||Declarer:||<其它>", languageCode) +
           CSeat_const::GetSeatName(declarer, false) + " " +
           KK_CnEn::pickupText_byLag("花色:||Suit:||<其它>", languageCode) +
           CCard_brg::SuitID::GetText_suit(suitID, true) + " " +
           KK_CnEn::pickupText_byLag("结果:||Result:||<其它>", languageCode) +
           Convert_bb::int_2_string(tricks, true);
}
