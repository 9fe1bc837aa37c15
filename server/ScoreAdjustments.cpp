#include "server/ScoreAdjustments.h"

#include "bridge/BoardOne_InputData.h"
#include "bridge/CBid_static.h"
#include "bridge/CCard_brg.h"
#include "bridge/CSeat_const.h"
#include "bridge/DuplicateScore.h"
#include "server/ServerTexts.h"

namespace server {

namespace {

constexpr const char* kStrains[] = {"C", "D", "H", "S", "NT"};

int seat_of(const std::string& text) {
    const std::string seats = "NESW";
    return text.size() == 1 && seats.find(text[0]) != std::string::npos
               ? static_cast<int>(seats.find(text[0]))
               : CSeat_const::kNoSeat;
}

// "SA" -> the card code; kNoCard for ""; nullopt for anything else.
std::optional<char> card_of(const std::string& text) {
    if (text.empty()) return CCard_brg::kNoCard;
    const std::string suits = "CDHS";
    const std::string ranks = "23456789TJQKA";
    if (text.size() != 2 || suits.find(text[0]) == std::string::npos ||
        ranks.find(text[1]) == std::string::npos) {
        return std::nullopt;
    }
    return CCard_brg::card_of(static_cast<int>(suits.find(text[0])),
                              static_cast<int>(ranks.find(text[1])) + 2);
}

std::string result_text(const StoredResult& r) {
    if (r.contract == CBid_static::kPass) return "";
    return CSeat_const::GetText_Result_Contract(r.result, false);
}

std::string declarer_text(const StoredResult& r) {
    return r.contract == CBid_static::kPass ? "" : CSeat_const::GetSeatName(r.declarer, false);
}

// Seated and playing the board: a table only gets a score for its own boards.
std::string check_board(const EventConfig& event, int table, int board) {
    if (event.table(table) == nullptr) return "There is no table " + std::to_string(table) + ".";
    if (event.round_of(table, board) == nullptr) {
        return "Table " + std::to_string(table) + " does not play board " + std::to_string(board) +
               ".";
    }
    return "";
}

// The North-South score of a contract; an error text when the pieces do
// not make a result.
std::string score(const EventConfig& event, int board, char bid, char doubled, int declarer,
                  int result, int* ns_score) {
    if (bid == CBid_static::kPass) {
        *ns_score = 0;
        return "";
    }
    if (declarer < 0) return "Name the declarer: N, E, S or W.";
    if (!bridge::DuplicateScore::is_possible_result(CBid_static::GetLevel_fromBid(bid), result)) {
        return "That result is impossible for the contract.";
    }
    const BoardInfo* info = event.board(board);
    const int vulnerability = info ? info->vulnerability : EventConfig::cycle_vulnerability(board);
    const auto s =
        bridge::DuplicateScore::north_south_score(bid, doubled, declarer, vulnerability, result);
    if (!s) return "That is not a contract.";
    *ns_score = *s;
    return "";
}

// What every adjusted score records: where, which kind, why and when.
StoredAdjustment adjustment(int table, int board, AdjustmentKind kind, const std::string& reason,
                            std::int64_t at) {
    StoredAdjustment a;
    a.table = table;
    a.board = board;
    a.kind = kind;
    a.reason = reason;
    a.at = at;
    return a;
}

}  // namespace

bool ScoreAdjustments::parse_contract(const std::string& text, char* bid, char* doubled) {
    if (text == "Pass") {
        *bid = CBid_static::kPass;
        *doubled = 0;
        return true;
    }
    if (text.size() < 2 || text[0] < '1' || text[0] > '7') return false;
    std::string rest = text.substr(1);
    *doubled = 0;
    if (rest.size() > 2 && rest.compare(rest.size() - 2, 2, "XX") == 0) {
        *doubled = CBid_static::kRedouble;
        rest.resize(rest.size() - 2);
    } else if (rest.size() > 1 && rest.back() == 'X') {
        *doubled = CBid_static::kDouble;
        rest.pop_back();
    }
    for (int strain = 0; strain < 5; ++strain) {
        if (rest == kStrains[strain]) {
            *bid = CBid_static::BuildBid(text[0] - '0', strain);
            return CBid_static::IsBid_LevelSuit(*bid) &&
                   CBid_static::GetLevel_fromBid(*bid) == text[0] - '0' &&
                   CBid_static::GetSuitID_fromBid(*bid) == strain;
        }
    }
    return false;
}

std::string ScoreAdjustments::artificial(const EventConfig& event, int table, int board,
                                         int ns_percent, int ew_percent, const std::string& reason,
                                         std::int64_t at, StoredAdjustment* out) {
    if (std::string e = check_board(event, table, board); !e.empty()) return e;
    for (int p : {ns_percent, ew_percent}) {
        if (p != 40 && p != 50 && p != 60) {
            return "An artificial score is 40, 50 or 60 % for each side.";
        }
    }
    *out = adjustment(table, board, AdjustmentKind::Artificial, reason, at);
    out->ns_percent = ns_percent;
    out->ew_percent = ew_percent;
    return "";
}

std::string ScoreAdjustments::assigned(const EventConfig& event, int table, int board,
                                       const std::string& contract, const std::string& declarer,
                                       int result, const std::string& reason, std::int64_t at,
                                       StoredAdjustment* out) {
    if (std::string e = check_board(event, table, board); !e.empty()) return e;
    char bid = 0;
    char doubled = 0;
    if (!parse_contract(contract, &bid, &doubled)) {
        return "Write the contract as 4S, 3NTX or Pass.";
    }
    const int seat = bid == CBid_static::kPass ? CSeat_const::kNoSeat : seat_of(declarer);
    int ns_score = 0;
    if (std::string e = score(event, board, bid, doubled, seat, result, &ns_score); !e.empty()) {
        return e;
    }
    *out = adjustment(table, board, AdjustmentKind::Assigned, reason, at);
    out->contract = bid;
    out->doubled = doubled;
    out->declarer = seat;
    out->result = bid == CBid_static::kPass ? 0 : result;
    out->ns_score = ns_score;
    return "";
}

std::string ScoreAdjustments::correct(const EventConfig& event, const StoredResult& old,
                                      const ResultEdit& edit, const std::string& reason,
                                      std::int64_t at, StoredResult* out,
                                      std::vector<StoredCorrection>* changes) {
    if (reason.empty()) return "Give the reason for the correction.";
    if (old.status != ResultStatus::Played) {
        return "A cancelled board has no result to correct: clear it or set an adjusted score.";
    }
    StoredResult r = old;
    if (edit.contract && !parse_contract(*edit.contract, &r.contract, &r.doubled)) {
        return "Write the contract as 4S, 3NTX or Pass.";
    }
    if (edit.declarer) r.declarer = seat_of(*edit.declarer);
    if (edit.lead) {
        const auto card = card_of(*edit.lead);
        if (!card) return "Write the lead as SA, HT, C2 ... or leave it empty.";
        r.lead = *card;
    }
    if (edit.result) r.result = *edit.result;
    if (r.contract == CBid_static::kPass) {
        r.declarer = CSeat_const::kNoSeat;
        r.lead = CCard_brg::kNoCard;
        r.result = BoardOne_InputData::kNoResult;
    } else if (old.contract == CBid_static::kPass && !edit.result) {
        return "Give the result of the new contract.";
    }
    if (std::string e =
            score(event, r.board, r.contract, r.doubled, r.declarer, r.result, &r.ns_score);
        !e.empty()) {
        return e;
    }
    changes->clear();
    const auto add = [&](const char* field, const std::string& before, const std::string& after) {
        if (before != after) {
            changes->push_back(
                StoredCorrection{r.table, r.board, field, before, after, reason, at});
        }
    };
    add("contract", ServerTexts::contract_text(old), ServerTexts::contract_text(r));
    add("declarer", declarer_text(old), declarer_text(r));
    add("lead", ServerTexts::lead_text(old.lead), ServerTexts::lead_text(r.lead));
    add("result", result_text(old), result_text(r));
    if (changes->empty()) return "Nothing would change.";
    *out = r;
    return "";
}

}  // namespace server
