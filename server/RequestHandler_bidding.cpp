// The bidding tray's requests: a board to enter, calls, alerts, undo and
// the TD's view of the calls with their times.
#include "bridge/BidList_data_zr.h"
#include "bridge/BoardOne_InputData.h"
#include "bridge/CBid_static.h"
#include "bridge/CSeat_const.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "server/RequestCodes.h"
#include "server/RequestHandler.h"
#include "server/ServerTexts.h"
#include "util/Clock.h"

namespace server {

// Hands a board to a table and keeps a tray board's auction: calls are appended, taken back,
// marked as alerted by the partner, and listed for the TD with the time each took. The auction
// lives in the storage, so each request loads the calls afresh, judges the change against them and
// writes it back. Call, undo and partner alert all enter through tray_board_in_play, which has
// already put the refusal when it gives nullptr, so they simply return. Opening a board and
// undoing a call answer with the full board record; the other requests answer with just what they
// concern.
void RequestHandler::fill_board_record(Context& c, CommMsg_kk& answer, const Round& round,
                                       const BoardInfo& board) {
    BoardOne_InputData record;
    record.iBoardNum = board.number;
    record.iVul = board.vulnerability;
    record.bElectronic_BidBox_ = round.mode == BoardMode::Tray;
    record.bHaveScreen = round.mode == BoardMode::Tray && round.screens;
    record.bWinTrickBridge = round.mode == BoardMode::Tricks;
    record.bMiniBridge = round.mode == BoardMode::Contract && round.mini_bridge;
    if (round.mode == BoardMode::Tray) record.strBidList = bidding_text(c.table, board.number);
    if (round.mode == BoardMode::Tricks) {
        record.iDeclarer_winTrick = board.tricks_declarer;
        record.strHCP_NS_winTrick = board.ns_points;
        record.strHCP_EW_winTrick = board.ew_points;
    }
    if (auto l = latest_lineup(*c.storage, c.table, round.number)) {
        record.strPlayerN = l->north;
        record.strPlayerS = l->south;
        record.strPlayerE = l->east;
        record.strPlayerW = l->west;
    }
    Json::Value value;
    record.Data_x_Json_BoardOne_recorder(&value, true);
    JsonFunc_std::AddItem_JsonValue(&answer, key::kRecord, std::move(value));
}

void RequestHandler::on_board(Context& c) {
    const Round* round = nullptr;
    const BoardInfo* board =
        board_in_play(c, RequestCodes::read(c.request, key::kBoardNum), true, &round);
    if (board == nullptr) return;
    // The opening time is the moment on_bid_times measures the first call from, so it is kept for
    // tray boards only. Being a write, it goes to storage_, and if it fails the table gets the
    // refusal instead of the board.
    if (round->mode == BoardMode::Tray &&
        !storage_.mark_opened(c.table, board->number, util::Clock::wall_seconds())) {
        refuse_storage(c);
        return;
    }
    CommMsg_kk& a = c.out->answer = CommMsg_kk(msg::kBoardDetail);
    fill_board_record(c, a, *round, *board);
    accept(c);
}

// Passes open_only, so a board whose result is in is refused as well: its auction can no longer
// change under a stored result. *round_out is set only when a board is returned.
const BoardInfo* RequestHandler::tray_board_in_play(Context& c, const Round** round_out) {
    const Round* round = nullptr;
    const BoardInfo* board =
        board_in_play(c, RequestCodes::read(c.request, key::kBoardNum), true, &round);
    if (board == nullptr) return nullptr;
    if (round->mode != BoardMode::Tray) {
        refuse(c, "这副牌不用叫牌盒.||This board is not bid on the tray.||<其它>",
               "not a tray board");
        return nullptr;
    }
    *round_out = round;
    return board;
}

void RequestHandler::on_call(Context& c) {
    const Round* round = nullptr;
    const BoardInfo* board = tray_board_in_play(c, &round);
    if (board == nullptr) return;
    BidList_data_zr bidding = bidding_of(c.table, board->number);
    // The terminal sends the auction as it stood before its new call. One that still shows two
    // calls when three are stored is refused, and so is a call sent twice, which would otherwise
    // be added again as the next player's. Partner alerts are left out on both sides because
    // on_partner_alert can add one to an earlier call without the auction moving on.
    if (BidList_data_zr::without_partner_alerts(bidding.BidList_2_str(std::string(), true)) !=
        BidList_data_zr::without_partner_alerts(
            JsonFunc_std::GetValue_str(c.request, key::kBidding))) {
        refuse(c, "叫牌记录不一致, 请刷新.||The bidding has changed, please refresh.||<其它>",
               "bidding out of step");
        return;
    }
    // The range is judged on the whole number, before the cast to char below: 300 cut down to
    // eight bits would be 44 and could pass for another code.
    const std::optional<int> code =
        RequestCodes::read(c.request, key::kBid, CBid_static::kFirstBid, CBid_static::kRedouble);
    if (!code) {
        refuse(c, "叫品不对.||Invalid call.||<其它>", "call code out of range");
        return;
    }
    const char bid = static_cast<char>(*code);
    // An empty text means the call is legal here; otherwise it is the bilingual reason, shown to
    // the players as it is and logged in English.
    const std::string rule = bidding.IsYouXiaoBid(bid);
    if (!rule.empty()) {
        refuse(c, rule, "call refused: " + ServerTexts::pick(rule, 1));
        return;
    }
    StoredCall call;
    call.code = bid;
    call.alert_self = JsonFunc_std::GetValue_bool_byINT(c.request, key::kOwnAlert);
    call.at = util::Clock::wall_seconds();
    // Calls are numbered from 0, so the count of stored calls is the new one's position: after
    // three calls it is stored as number 3. on_undo removes by the same numbering.
    if (!storage_.append_call(c.table, board->number, static_cast<int>(bidding.m_vecBid.size()),
                              call)) {
        refuse_storage(c);
        return;
    }
    // A new call is what allows the next fast undo.
    if (!storage_.set_fast_undone(c.table, board->number, false)) {
        // The call appended above does not stay behind: when one write fails, all the request's
        // writes are undone.
        refuse_storage(c);
        return;
    }
    CommMsg_kk& a = c.out->answer = CommMsg_kk(msg::kBid);
    JsonFunc_std::Add_int_(&a, key::kBid, bid);
    JsonFunc_std::Add_bool_byINT(&a, key::kOwnAlert, call.alert_self);
    accept(c, CBid_static::GetShowText_bid(bid, 1));
}

// Decides first whether this undo is permitted, by password or as a fast one, then whether there
// is a call to remove. Only the last call is ever removed, so the numbering keeps no gaps.
void RequestHandler::on_undo(Context& c) {
    const Round* round = nullptr;
    const BoardInfo* board = tray_board_in_play(c, &round);
    if (board == nullptr) return;
    const auto calls = storage_.calls(c.table, board->number);
    const std::string password = JsonFunc_std::GetValue_str(c.request, key::kTdPassword);
    const bool fast =
        JsonFunc_std::GetValue_bool_byINT(c.request, key::kFastUndo) && password.empty();
    // A typed password is always judged; only an undo without one may go
    // the fast way, only for a call that is still fresh, and only once: the
    // players take back the call just made, not a run of calls one by one.
    if (!fast) {
        if (!check_td_password(c)) return;
    } else if (!event_.fast_undo_allowed) {
        refuse(c,
               "不允许快速撤回, 请输入裁判密码.||Fast undo is not allowed, enter the TD "
               "password.||<其它>",
               "fast undo not allowed");
        return;
    } else if (!calls.empty() &&
               util::Clock::wall_seconds() - calls.back().at > event_.fast_undo_seconds) {
        // With a limit of 10 seconds, a call made at second 100 can still be taken back at 110 but
        // not at 111. An empty auction skips this test, having no last call to measure from.
        refuse(c,
               "快速撤回已过时, 请输入裁判密码.||Too late for a fast undo, enter the TD "
               "password.||<其它>",
               "fast undo too late");
        return;
    } else if (storage_.fast_undone(c.table, board->number)) {
        // The mark belongs to this table and board; a fast undo sets it and the next call clears
        // it. After a fast undo of the third call, the second cannot go the same way even if it is
        // still fresh.
        refuse(
            c,
            "快速撤回只能撤回刚叫的一次叫牌, 请输入裁判密码.||A fast undo takes back only the call "
            "just made, enter the TD password.||<其它>",
            "second fast undo");
        return;
    }
    if (calls.empty()) {
        refuse(c, "没有可撤回的叫牌.||There is no call to undo.||<其它>", "nothing to undo");
        return;
    }
    if (!storage_.remove_call(c.table, board->number, static_cast<int>(calls.size()) - 1)) {
        refuse_storage(c);
        return;
    }
    // An undo with the password leaves the mark alone, so the TD can take back several calls in a
    // row.
    if (fast && !storage_.set_fast_undone(c.table, board->number, true)) {
        refuse_storage(c);
        return;
    }
    CommMsg_kk& a = c.out->answer = CommMsg_kk(msg::kBoardDetail);
    fill_board_record(c, a, *round, *board);
    accept(c, fast ? "fast undo" : "undo");
}

void RequestHandler::on_partner_alert(Context& c) {
    const Round* round = nullptr;
    const BoardInfo* board = tray_board_in_play(c, &round);
    if (board == nullptr) return;
    const std::optional<int> seat =
        RequestCodes::read(c.request, key::kSeat, CSeat_const::kNorth, CSeat_const::kWest);
    if (!seat) {
        refuse(c, "座位不对.||Invalid seat.||<其它>", "seat out of range");
        return;
    }
    const auto calls = storage_.calls(c.table, board->number);
    int last = -1;
    for (int i = 0; i < static_cast<int>(calls.size()); ++i) {
        // Calls are stored without a seat; it follows from the dealer and the position. With seat
        // 2 dealing, calls 0 to 4 belong to seats 2, 3, 0, 1 and 2, so for seat 2 the search ends
        // at call 4, the seat's latest.
        if ((CSeat_const::dealer_of_board(board->number) + i) % CSeat_const::kSeats == *seat) {
            last = i;
        }
    }
    if (last < 0) {
        refuse(c, "这一家还没有叫牌.||That seat has not called yet.||<其它>",
               "no call of that seat");
        return;
    }
    // An alert that is already set is not written again, so a repeated request is simply accepted.
    if (!calls[last].alert_pd && !storage_.set_partner_alert(c.table, board->number, last)) {
        refuse_storage(c);
        return;
    }
    CommMsg_kk& a = c.out->answer = CommMsg_kk(msg::kPartnerAlert);
    JsonFunc_std::Add_int_(&a, key::kSeat, *seat);
    accept(c);
}

void RequestHandler::on_bid_times(Context& c) {
    if (!check_td_password(c)) return;
    const std::optional<int> number = RequestCodes::read(c.request, key::kBoardNum);
    const int board = number.value_or(0);
    // The board need only belong to the event: board_in_play is not asked, so the TD can also look
    // at a finished board or one of another round.
    if (!number || event_.board(board) == nullptr) {
        const std::string n = number ? std::to_string(board) : std::string("?");
        refuse(c, "没有牌 " + n + ".||There is no board " + n + ".||<其它>", "no board " + n);
        return;
    }
    const auto calls = storage_.calls(c.table, board);
    // Without a recorded opening the first call is measured from itself and shows 0. Opened at 100
    // with calls at 112, 112 and 130, the times are 12, 0 and 18 seconds.
    std::int64_t previous = calls.empty() ? 0 : calls.front().at;
    if (auto opened = storage_.opened_at(c.table, board)) previous = *opened;
    std::string text;
    for (const auto& call : calls) {
        std::string cell = CBid_static::GetShowText_bid(call.code, c.language);
        if (call.alert_self) cell += "!";
        if (call.alert_pd) cell += "*";
        // Wall clock times can step backwards when the clock is set; such a call shows 0 rather
        // than a negative time.
        const long long took = call.at > previous ? call.at - previous : 0;
        cell += " " + ServerTexts::seconds_text(took, c.language);
        if (!text.empty()) text += ";";
        text += cell;
        previous = call.at;
    }
    CommMsg_kk& a = c.out->answer = CommMsg_kk(msg::kBidListWithTimes);
    JsonFunc_std::Add_str_(&a, key::kBidListTimes, text);
    JsonFunc_std::Add_int_(&a, key::kBoardNum, board);
    accept(c);
}

}  // namespace server
