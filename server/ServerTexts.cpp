#include "server/ServerTexts.h"

#include "bridge/CBid_static.h"
#include "bridge/CCard_brg.h"
#include "bridge/CSeat_const.h"
#include "util/KK_CnEn.h"

namespace server {

std::string ServerTexts::pick(const std::string& bilingual, int language) {
    return KK_CnEn::pickupText_byLag(bilingual, language);
}

std::string ServerTexts::contract_line(const StoredResult& r, BoardMode mode, int language) {
    if (r.status == ResultStatus::Cancelled || r.contract == CBid_static::kTdCancelled) {
        return CBid_static::GetShowText_bid(CBid_static::kTdCancelled, language);
    }
    if (r.contract == CBid_static::kPass) return pick("全不叫||all pass||<其它>", language);
    if (!CBid_static::IsBid_LevelSuit(r.contract)) return std::string();
    const int strain = CBid_static::GetSuitID_fromBid(r.contract);
    const std::string seat = CSeat_const::GetSeatName(r.declarer, false);
    const std::string suit = CCard_brg::SuitID::GetText_suit(strain, true);
    if (mode == BoardMode::Tricks) {
        const int tricks = CBid_static::GetLevel_fromBid(r.contract) + 6 + r.result;
        return seat + " " + suit + " " + std::to_string(tricks) +
               (language == 1 ? " tricks" : "墩");
    }
    std::string line =
        seat + " " + std::to_string(CBid_static::GetLevel_fromBid(r.contract)) + suit;
    if (r.doubled == CBid_static::kDouble) line += "X";
    if (r.doubled == CBid_static::kRedouble) line += "XX";
    line += " " + CSeat_const::GetText_Result_Contract(r.result, false);
    return line;
}

std::string ServerTexts::score_text(int ns_score, int language) {
    std::string number = std::to_string(ns_score);
    if (ns_score > 0) number.insert(0, "+");
    return pick("南北||NS||<其它>", language) + " " + number;
}

std::string ServerTexts::board_score(const StoredResult& r, BoardMode mode, int language) {
    return pick("牌||Board||<其它>", language) + " " + std::to_string(r.board) + ": " +
           contract_line(r, mode, language) + " " + score_text(r.ns_score, language);
}

std::string ServerTexts::table_text(const TableInfo& table, int language) {
    std::string text = language == 1 ? "Table " + std::to_string(table.number)
                                     : std::to_string(table.number) + "桌";
    if (!table.name.empty()) text += " (" + table.name + ")";
    return text;
}

std::string ServerTexts::seconds_text(long long seconds, int language) {
    return std::to_string(seconds) + (language == 1 ? "s" : "秒");
}

std::string ServerTexts::call_text(char code) {
    if (!CBid_static::IsBid_LevelSuit(code)) return CBid_static::GetShowText_bid(code, 1);
    return std::to_string(CBid_static::GetLevel_fromBid(code)) +
           CCard_brg::SuitID::GetText_suit(CBid_static::GetSuitID_fromBid(code), true);
}

std::string ServerTexts::contract_text(const StoredResult& r) {
    if (r.status == ResultStatus::Cancelled || r.contract == CBid_static::kTdCancelled) {
        return CBid_static::GetShowText_bid(CBid_static::kTdCancelled, 1);
    }
    if (!CBid_static::IsBid_LevelSuit(r.contract)) return call_text(r.contract);
    std::string text = call_text(r.contract);
    if (r.doubled == CBid_static::kDouble) text += "X";
    if (r.doubled == CBid_static::kRedouble) text += "XX";
    return text;
}

std::string ServerTexts::lead_text(char card) {
    if (card < CCard_brg::kFirstCard || card > CCard_brg::kLastCard) return std::string();
    return CCard_brg::card_2_ShowText(card, true);
}

std::string ServerTexts::adjustment_text(const StoredAdjustment& a) {
    if (a.kind == AdjustmentKind::Artificial) {
        return "Artificial " + std::to_string(a.ns_percent) + "% / " +
               std::to_string(a.ew_percent) + "%";
    }
    StoredResult r;
    r.contract = a.contract;
    r.doubled = a.doubled;
    if (a.contract == CBid_static::kPass) return "Assigned Pass NS 0";
    return "Assigned " + contract_text(r) + " " + CSeat_const::GetSeatName(a.declarer, false) +
           " " + CSeat_const::GetText_Result_Contract(a.result, false) + " NS " +
           (a.ns_score > 0 ? "+" : "") + std::to_string(a.ns_score);
}

}  // namespace server
