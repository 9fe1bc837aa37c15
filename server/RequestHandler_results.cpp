// Results: a board's input (141) and the TD's clearing or cancelling (193).
#include "bridge/BoardOne_InputData.h"
#include "bridge/CBid_static.h"
#include "bridge/CCard_brg.h"
#include "bridge/CSeat_const.h"
#include "bridge/DuplicateScore.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "server/RangeText.h"
#include "server/RequestCodes.h"
#include "server/RequestHandler.h"
#include "server/ServerTexts.h"
#include "util/Clock.h"
#include "util/IntArray_bb.h"

namespace server {

namespace {

// Turns a board's input into a scored result, and clears or cancels boards for the TD. An input
// passes through stages: its codes are checked for range, the board must be open, the contract is
// taken from the stored auction or from the record, and only a combination that can be scored is
// written. Clearing and cancelling share clear_or_cancel, which expects the password to have been
// dealt with by its caller. Both requests answer with the table's board list, filled after the
// write so that it shows the new state.
bool is_card(int code) {
    return code >= CCard_brg::kFirstCard && code <= CCard_brg::kLastCard;
}

// The coded members of a board input, as the terminal sent them.
struct InputCodes {
    // Empty means the member could not be read as a code it may hold. That differs from 0, which
    // several of them accept.
    std::optional<int> board, contract, doubled, declarer, lead, result;
};

InputCodes read_input_codes(const Json::Value& record) {
    InputCodes in;
    in.board = RequestCodes::read(&record, key::kInputBoardNum);
    in.contract = RequestCodes::read(&record, key::kInputContract, 0, CBid_static::kPass);
    // Codes between 0 and the first bid name no call and are dropped. 0 itself passes, since a
    // tray board takes its contract from the auction; in the other modes on_result judges it with
    // the contract.
    if (in.contract && *in.contract != 0 && *in.contract < CBid_static::kFirstBid) {
        in.contract.reset();
    }
    in.doubled = RequestCodes::read(&record, key::kInputDouble, 0, CBid_static::kRedouble);
    if (in.doubled && *in.doubled != 0 && *in.doubled != CBid_static::kDouble &&
        *in.doubled != CBid_static::kRedouble) {
        in.doubled.reset();
    }
    in.declarer =
        RequestCodes::read(&record, key::kInputDeclarer, CSeat_const::kNoSeat, CSeat_const::kWest);
    in.lead = RequestCodes::read(&record, key::kInputLead, 0, CCard_brg::kLastCard);
    // 0 and kNoCard are both kept as "no lead"; on_result stores the two alike.
    if (in.lead && *in.lead != 0 && *in.lead != CCard_brg::kNoCard && !is_card(*in.lead)) {
        in.lead.reset();
    }
    // This is the widest range for any contract. Whether the result fits the level is judged in
    // on_result, once the contract is settled.
    in.result = RequestCodes::read(&record, key::kInputResult, -13, BoardOne_InputData::kNoResult);
    return in;
}

}  // namespace

void RequestHandler::on_result(Context& c) {
    Json::Value value = JsonFunc_std::GetItem_JsonValue(c.request, key::kRecord);
    if (!value.isObject()) {
        refuse(c, "没有牌的录入.||The board input is missing.||<其它>", "no record");
        return;
    }
    // Every code is judged as the number that was sent, before it is
    // narrowed to the byte it is stored as, whatever the board's mode makes
    // of it.
    const InputCodes in = read_input_codes(value);
    if (!in.contract || !in.doubled) {
        refuse(c, "定约不对.||Invalid contract.||<其它>", "contract or double code out of range");
        return;
    }
    if (!in.declarer) {
        refuse(c, "庄家不对.||Invalid declarer.||<其它>", "declarer out of range");
        return;
    }
    if (!in.lead) {
        refuse(c, "首攻不对.||Invalid opening lead.||<其它>", "lead code out of range");
        return;
    }
    if (!in.result) {
        refuse(c, "结果不可能.||Impossible result.||<其它>", "result out of range");
        return;
    }
    const Round* round = nullptr;
    // An unreadable board number is passed on empty and refused there. A board whose result is in
    // is refused too, so a second input cannot overwrite the first.
    const BoardInfo* board = board_in_play(c, in.board, true, &round);
    if (board == nullptr) return;

    StoredResult r;
    r.table = c.table;
    r.board = board->number;
    r.round = round->number;
    r.lead = *in.lead == 0 ? CCard_brg::kNoCard : static_cast<char>(*in.lead);
    r.result = *in.result;
    r.at = util::Clock::wall_seconds();
    if (round->mode == BoardMode::Tray) {
        // The contract is the stored auction's, whatever the record says.
        const BidList_data_zr bidding = bidding_of(c.table, board->number);
        if (!bidding.IsEnd_Biding()) {
            refuse(c, "叫牌还没有结束.||The bidding has not ended.||<其它>", "bidding not ended");
            return;
        }
        r.contract = bidding.calcBidValue_contract();
        r.doubled = bidding.IsDoubleContract();
        // The stored calls name no seats, so the board number is needed: it tells who dealt, and
        // from that who made each call.
        r.declarer = bidding.calcSeatNum_Declarer(board->number);
    } else {
        r.contract = static_cast<char>(*in.contract);
        r.doubled = static_cast<char>(*in.doubled);
        r.declarer = *in.declarer;
    }

    const bool passed_out = r.contract == CBid_static::kPass;
    // A passed-out board is valid in every mode. Otherwise the contract must be a bid of level and
    // suit, and in Tricks mode of level 1: there 1NT is accepted and 2NT refused.
    const bool valid_contract =
        passed_out ||
        (CBid_static::IsBid_LevelSuit(r.contract) &&
         (round->mode != BoardMode::Tricks || CBid_static::GetLevel_fromBid(r.contract) == 1));
    // Doubling needs a contract to double, and does not exist in Tricks mode; a double sent with a
    // passed-out board is refused, not ignored.
    const bool valid_double =
        r.doubled == 0 ||
        (!passed_out && round->mode != BoardMode::Tricks &&
         (r.doubled == CBid_static::kDouble || r.doubled == CBid_static::kRedouble));
    if (!valid_contract || !valid_double) {
        refuse(c, "定约不对.||Invalid contract.||<其它>", "invalid contract");
        return;
    }
    // Whatever declarer or lead came with a passed-out board is dropped, so that such rows all
    // look alike. A result is refused instead, because it contradicts the pass.
    if (passed_out) {
        r.declarer = CSeat_const::kNoSeat;
        r.lead = CCard_brg::kNoCard;
        if (r.result != BoardOne_InputData::kNoResult) {
            refuse(c, "全不叫的牌没有结果.||A passed-out board has no result.||<其它>",
                   "result on a passed-out board");
            return;
        }
    } else {
        // "No seat" got through the range check because a passed-out board has no declarer; with a
        // contract there must be a real one.
        if (r.declarer < CSeat_const::kNorth || r.declarer > CSeat_const::kWest) {
            refuse(c, "庄家不对.||Invalid declarer.||<其它>", "invalid declarer");
            return;
        }
        if (!bridge::DuplicateScore::is_possible_result(CBid_static::GetLevel_fromBid(r.contract),
                                                        r.result)) {
            refuse(c, "结果不可能.||Impossible result.||<其它>", "impossible result");
            return;
        }
    }
    const auto score = bridge::DuplicateScore::north_south_score(r.contract, r.doubled, r.declarer,
                                                                 board->vulnerability, r.result);
    if (!score) {
        refuse(c, "定约不对.||Invalid contract.||<其它>", "invalid contract");
        return;
    }
    r.ns_score = *score;
    // This is the request's only write and comes after every check, so a refused input leaves
    // nothing behind.
    if (!storage_.put_result(r)) {
        refuse_storage(c);
        return;
    }
    CommMsg_kk& a = c.out->answer = CommMsg_kk(msg::kBoardList);
    fill_board_list(c, a);
    // The score goes to the players in their own language and to the log in English.
    JsonFunc_std::Add_str_(&a, key::kUserNotes,
                           ServerTexts::board_score(r, round->mode, c.language));
    accept(c, ServerTexts::board_score(r, round->mode, 1));
}

void RequestHandler::on_clear(Context& c) {
    if (!check_td_password(c)) return;
    std::string done_text;
    if (!clear_or_cancel(c, JsonFunc_std::GetValue_str(c.request, key::kBoardRange),
                         JsonFunc_std::GetValue_bool_byINT(c.request, key::kCancelTimeout),
                         JsonFunc_std::GetValue_bool_byINT(c.request, key::kClearBids),
                         &done_text)) {
        return;
    }
    // clear_or_cancel has already accepted the request, so only the answer is filled here; another
    // accept would settle it twice.
    CommMsg_kk& a = c.out->answer = CommMsg_kk(msg::kBoardList);
    fill_board_list(c, a);
    JsonFunc_std::Add_str_(&a, key::kUserNotes, done_text);
}

// Works on all the boards or none: every range, and when cancelling every board, is checked before
// the single write. `with_calls` matters only for clearing, and `done_text` is set only on
// success.
bool RequestHandler::clear_or_cancel(Context& c, const std::string& range_text, bool cancel_mode,
                                     bool with_calls, std::string* done_text) {
    const auto ranges = RangeText::parse(range_text);
    if (!ranges) {
        refuse(c, "牌号不对.||Invalid board numbers.||<其它>", "invalid board range");
        return false;
    }
    // Every number of every range must be a board the table plays; counting
    // the matches keeps a range like 1~1000000000 from being walked.
    std::vector<int> boards;
    const std::vector<int> at_table = event_.boards_of_table(c.table);
    for (const auto& [lo, hi] : *ranges) {
        long long matched = 0;
        for (int b : at_table) {
            if (b >= lo && b <= hi) {
                ++matched;
                boards.push_back(b);
            }
        }
        // If the table plays boards 1, 2, 3 and 5, the range 1~3 matches three of three and
        // passes, while 3~5 matches two of three and is refused. The sum is done in long long
        // because the size of a range can exceed an int.
        if (matched != static_cast<long long>(hi) - lo + 1) {
            refuse(c, "牌号不对.||Invalid board numbers.||<其它>", "board not in the event");
            return false;
        }
    }
    IntArray_bb shown;
    for (int b : boards) shown.m_vecNum.push_back(b);
    std::string done;
    if (cancel_mode) {
        std::vector<StoredResult> cancelled;
        for (int b : boards) {
            // A board whose result is in was played: cancelling it would
            // throw the result away, which is what clearing is for.
            auto existing = storage_.result(c.table, b);
            // Only a played board stops the request; one that is already cancelled may be
            // cancelled again.
            if (existing && existing->status == ResultStatus::Played) {
                const std::string n = std::to_string(b);
                refuse(c,
                       "牌 " + n + " 已有结果, 请先清除.||Board " + n +
                           " has a result; clear it first.||<其它>",
                       "cancel of an entered board");
                return false;
            }
            StoredResult r;
            // The table is not set in the row but given to cancel_boards beside the list. The
            // board comes from the table's own boards, which is why its round is used without a
            // test.
            r.board = b;
            r.round = event_.round_of(c.table, b)->number;
            r.contract = CBid_static::kTdCancelled;
            r.at = util::Clock::wall_seconds();
            cancelled.push_back(r);
        }
        if (!storage_.cancel_boards(c.table, cancelled)) {
            refuse_storage(c);
            return false;
        }
        done = ServerTexts::pick("已取消牌 ||Cancelled boards ||<其它>", c.language);
    } else {
        // Without `with_calls` a tray board's auction is meant to stay, so that its result can be
        // entered anew without bidding again.
        if (!storage_.clear_boards(c.table, boards, with_calls)) {
            refuse_storage(c);
            return false;
        }
        done = ServerTexts::pick("已清除牌 ||Cleared boards ||<其它>", c.language);
    }
    *done_text = done + shown.getTipString();
    accept(c, std::string(cancel_mode ? "cancelled " : "cleared ") + shown.getTipString());
    return true;
}

}  // namespace server
