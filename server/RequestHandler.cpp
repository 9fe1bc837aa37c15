#include "server/RequestHandler.h"

#include <algorithm>
#include <set>

#include "bridge/BoardHistoryList_toPad.h"
#include "bridge/BoardNumList_toPad.h"
#include "bridge/Movement_Sheet_recorder_toPad.h"
#include "bridge/Set_Line_up_toPad.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "server/CommitGate.h"
#include "server/RequestCodes.h"
#include "server/ServerTexts.h"
#include "util/Clock.h"

namespace server {

namespace {

// A player's name is a short text; anything longer is a faulty peer.
constexpr std::size_t kMaxNameBytes = 100;

}  // namespace

namespace {

AccessGuard::Options guard_options(const EventConfig& event) {
    AccessGuard::Options o;
    o.recorder_conflicts_warn_only = event.recorder_conflicts_warn_only;
    o.free_failures = event.password_free_tries;
    o.first_delay = std::chrono::milliseconds(event.password_first_delay_ms);
    o.lockout_failures = event.password_lockout_tries;
    return o;
}

}  // namespace

RequestHandler::RequestHandler(const EventConfig& event, Storage& storage)
    : event_(event), storage_(storage), guard_(guard_options(event)) {
    int last_table = 0;
    for (const TableInfo& t : event_.tables) last_table = std::max(last_table, t.number);
    table_commits_ =
        std::vector<std::atomic<std::uint64_t>>(static_cast<std::size_t>(last_table) + 1);
    std::vector<AccessGuard::RecorderBinding> handed;
    for (const auto& h : storage_.recorder_holders()) {
        // The event file may have changed between runs: its own recorders
        // and tables count, not the stored ones.
        const int table = event_.table_of_recorder(h.recorder);
        if (table != 0) handed.push_back({h.recorder, table, h.address, h.since, true});
    }
    std::vector<AccessGuard::BlockedAddress> blocked;
    for (const auto& b : storage_.blocked_addresses()) blocked.push_back({b.address, b.since});
    guard_.restore(handed, blocked);
}

HandledRequest RequestHandler::handle(const CommMsg_kk& request, const std::string& peer) {
    std::vector<HandledRequest> answers = handle_batch({{&request, peer}});
    await_durable({&answers.front()});
    HandledRequest out = std::move(answers.front());
    out.answer.settle_written();
    return out;
}

bool RequestHandler::reads_only(int message) {
    switch (message) {
        case msg::kMovementSheet:
        case msg::kBoardList:
        case msg::kLineUpForm:
        case msg::kHandRecord:
            return true;
        default:
            return false;
    }
}

bool RequestHandler::try_handle_read(const IncomingRequest& request, HandledRequest* out,
                                     Storage* reader) {
    if (!reads_only(request.message->Get_yaMsgID())) return false;
    if (reader != nullptr) {
        // One read transaction: the reads see one committed state, taken
        // after every commit whose answer has left (those finished before
        // this request arrived) and before none that is still in progress.
        if (!reader->begin_read()) return false;
        std::vector<TableChange> changes;
        handle_one(request, out, *reader, changes);
        reader->end_read();
        // Taken after the reads: no write to the table that they saw can
        // have a later number. Before the table is known nothing is read.
        if (storage_.commit_gate() && out->table > 0) {
            out->commit = static_cast<std::size_t>(out->table) < table_commits_.size()
                              ? table_commits_[static_cast<std::size_t>(out->table)].load()
                              : storage_.commit_gate()->visible();
        }
        if (change_listener_ && !changes.empty()) change_listener_(changes);
        return true;
    }
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) return false;
    *out = std::move(handle_locked({request}).front());
    return true;
}

std::vector<HandledRequest> RequestHandler::handle_batch(
    const std::vector<IncomingRequest>& requests) {
    std::lock_guard<std::mutex> lock(mutex_);
    return handle_locked(requests);
}

std::vector<HandledRequest> RequestHandler::handle_locked(
    const std::vector<IncomingRequest>& requests) {
    std::vector<HandledRequest> out(requests.size());
    if (storage_.durability_lost()) {
        for (std::size_t i = 0; i < requests.size(); ++i) {
            out[i].message = requests[i].message->Get_yaMsgID();
            out[i].language =
                JsonFunc_std::GetValue_int(requests[i].message, key::kLanguage, 0, 0) == 1 ? 1 : 0;
            refuse_unflushed(&out[i]);
        }
        return out;
    }
    // Without a batch (the database busy with a reader that holds it) each
    // write commits on its own, which is slower but as safe.
    const bool batched = storage_.begin_batch(Storage::Flush::Later);
    const std::shared_ptr<CommitGate>& gate = storage_.commit_gate();
    for (std::size_t i = 0; i < requests.size(); ++i) {
        if (batched) storage_.savepoint();
        const long long changes_before = storage_.changes();
        const bool ok = handle_one(requests[i], &out[i], storage_, changes_);
        // A request writes its own table's rows only. Marked before the
        // commit can be seen, with the number a commit that wrote gets.
        const auto table = static_cast<std::size_t>(out[i].table);
        if (gate && batched && storage_.changes() != changes_before &&
            table < table_commits_.size()) {
            table_commits_[table].store(gate->next());
        }
        if (batched) {
            if (ok) {
                storage_.release_savepoint();
            } else {
                storage_.rollback_savepoint();
            }
        }
    }
    if (batched && !storage_.commit_batch()) {
        storage_.rollback_batch();
        td_calls_.clear();
        changes_.clear();
        // Nothing of the batch stands, whatever each request came to: each
        // is answered afresh.
        for (auto& h : out) {
            HandledRequest fresh;
            fresh.message = h.message;
            fresh.table = h.table;
            fresh.language = h.language;
            h = std::move(fresh);
            Context c;
            c.out = &h;
            c.language = h.language;
            refuse_storage(c);
        }
    }
    if (gate) {
        // Whatever the batch read or wrote is at most this commit; until it
        // is durable nobody hears of the batch.
        const std::uint64_t commit = gate->visible();
        for (auto& h : out) h.commit = commit;
        std::lock_guard<std::mutex> lock(unreported_mutex_);
        unreported_.push_back({commit, std::move(changes_), std::move(td_calls_)});
        changes_.clear();
        td_calls_.clear();
        return out;
    }
    for (int table : td_calls_) {
        if (td_call_listener_) td_call_listener_(table);
    }
    td_calls_.clear();
    report_changes();
    return out;
}

void RequestHandler::await_durable(const std::vector<HandledRequest*>& answers) {
    const std::shared_ptr<CommitGate>& gate = storage_.commit_gate();
    if (!gate) return;
    std::uint64_t needed = 0;
    for (const HandledRequest* a : answers) needed = std::max(needed, a->commit);
    gate->flush_through(needed);
    const std::uint64_t durable = gate->durable();
    std::vector<Unreported> due;
    {
        std::lock_guard<std::mutex> lock(unreported_mutex_);
        while (!unreported_.empty() && unreported_.front().commit <= durable) {
            due.push_back(std::move(unreported_.front()));
            unreported_.pop_front();
        }
        // What is left can never be durable now.
        if (gate->failed()) unreported_.clear();
    }
    for (const Unreported& u : due) {
        for (int table : u.td_calls) {
            if (td_call_listener_) td_call_listener_(table);
        }
        if (change_listener_ && !u.changes.empty()) change_listener_(u.changes);
    }
    for (HandledRequest* a : answers) {
        if (a->commit > durable) refuse_unflushed(a);
    }
}

void RequestHandler::report_changes() {
    if (change_listener_ && !changes_.empty()) change_listener_(changes_);
    changes_.clear();
}

bool RequestHandler::handle_one(const IncomingRequest& in, HandledRequest* out, Storage& storage,
                                std::vector<TableChange>& changes) {
    const CommMsg_kk& request = *in.message;
    Context c;
    c.storage = &storage;
    c.request = &request;
    c.peer = &in.peer;
    c.out = out;
    out->message = request.Get_yaMsgID();
    c.language = JsonFunc_std::GetValue_int(&request, key::kLanguage, 0, 0) == 1 ? 1 : 0;
    out->language = c.language;

    // Text that did not parse reads as a message without ID; saying "wrong
    // join code" to it would send whoever reads the log down the wrong path.
    if (out->message == msg::kNone) {
        refuse(c, "请求无法读取.||Unreadable request.||<其它>", "unreadable request");
        return true;
    }
    // Every request, the join request included, must name this event and a
    // recorder it knows; nothing else is looked at before that.
    if (JsonFunc_std::GetValue_str(&request, key::kJoinCode) != event_.join_code) {
        refuse(c, "加入码不对.||Wrong join code.||<其它>", "wrong join code");
        return true;
    }
    const int recorder = RequestCodes::read(&request, key::kRecorderNum).value_or(0);
    c.table = event_.table_of_recorder(recorder);
    if (c.table == 0) {
        refuse(c,
               "本赛事没有记录员号 " + std::to_string(recorder) + ".||This event has no recorder " +
                   std::to_string(recorder) + ".||<其它>",
               "unknown recorder " + std::to_string(recorder));
        return true;
    }
    out->table = c.table;
    const std::string n = std::to_string(recorder);
    const AccessGuard::RecorderAccess access = guard_.check_recorder(recorder, c.table, in.peer);
    if (access == AccessGuard::RecorderAccess::Blocked) {
        refuse(c,
               "此设备已被裁判禁用, 请找裁判.||The TD has blocked this device; please call the "
               "TD.||<其它>",
               "address blocked by the TD");
        return true;
    }
    if (access == AccessGuard::RecorderAccess::Refused) {
        refuse(c,
               "记录员号 " + n + " 已在另一台设备上使用, 请找裁判.||Recorder " + n +
                   " is in use on another device; please call the TD.||<其它>",
               "recorder " + n + " is bound to another address");
        return true;
    }
    if (access == AccessGuard::RecorderAccess::Warned) {
        c.warning = "recorder " + n + " is bound to another address";
    }
    dispatch(c);
    TableChange change;
    change.table = c.table;
    change.message = out->message;
    const Json::Value* board = JsonFunc_std::find_member(&request, std::to_string(key::kBoardNum));
    if (board != nullptr && board->isInt()) change.board = board->asInt();
    change.outcome = out->outcome;
    changes.push_back(change);
    return out->outcome != Outcome::StorageFailed;
}

void RequestHandler::dispatch(Context& c) {
    switch (c.out->message) {
        case msg::kRecorderSetting:
            return on_join(c);
        case msg::kMovementSheet:
            return on_movement(c);
        case msg::kBoardList:
            return on_board_list(c);
        case msg::kHistoryCheck:
            return on_confirm_history(c);
        case msg::kRecheck:
            return on_recheck(c);
        case msg::kLineUpForm:
            return on_lineup_get(c);
        case msg::kLineUpFilled:
            return on_lineup_set(c);
        case msg::kBoardDetail:
            return on_board(c);
        case msg::kBoardInput:
            return on_result(c);
        case msg::kBid:
            return on_call(c);
        case msg::kUndo:
            return on_undo(c);
        case msg::kPartnerAlert:
            return on_partner_alert(c);
        case msg::kBidListWithTimes:
            return on_bid_times(c);
        case msg::kCallTd:
            return on_call_td(c);
        case msg::kClearInput:
            return on_clear(c);
        case msg::kHandRecord:
            return on_hand_record(c);
        default:
            refuse(c, "未知的消息.||Unknown message.||<其它>", "unknown message");
    }
}

void RequestHandler::settle(Context& c, Outcome outcome, const std::string& detail) {
    c.out->outcome = outcome;
    std::string text = outcome == Outcome::Accepted  ? "ok"
                       : outcome == Outcome::Refused ? "refused"
                                                     : "storage failed";
    if (!detail.empty()) text += ": " + detail;
    if (!c.warning.empty()) text += " (" + c.warning + ")";
    c.out->log_text = std::move(text);
}

void RequestHandler::accept(Context& c, const std::string& detail) {
    settle(c, Outcome::Accepted, detail);
}

void RequestHandler::answer_note(Context& c, const std::string& bilingual,
                                 const std::string& detail) {
    put_note(c, bilingual);
    accept(c, detail);
}

void RequestHandler::refuse(Context& c, const std::string& bilingual, const std::string& reason) {
    put_note(c, bilingual);
    settle(c, Outcome::Refused, reason);
}

void RequestHandler::refuse_storage(Context& c) {
    put_note(c, "服务器存储出错, 请重试.||Server storage error, please try again.||<其它>");
    settle(c, Outcome::StorageFailed, std::string());
}

void RequestHandler::refuse_unflushed(HandledRequest* answer) {
    // Trying again cannot help until the server is restarted on a sound
    // disk, which the TD has to see to.
    answer->answer = CommMsg_kk(msg::kNotes);
    JsonFunc_std::Add_str_(
        &answer->answer, CommMsg_base::jsonkey_NotesText,
        ServerTexts::pick(
            "服务器存储出错, 请找裁判.||Server storage error; please call the TD.||<其它>",
            answer->language));
    answer->outcome = Outcome::StorageFailed;
    answer->log_text = "storage failed: not flushed to disk";
}

void RequestHandler::put_note(Context& c, const std::string& bilingual) {
    c.out->answer = CommMsg_kk(msg::kNotes);
    JsonFunc_std::Add_str_(&c.out->answer, CommMsg_base::jsonkey_NotesText,
                           ServerTexts::pick(bilingual, c.language));
}

bool RequestHandler::check_td_password(Context& c) {
    const std::string typed = JsonFunc_std::GetValue_str(c.request, key::kTdPassword);
    // The terminal sends an empty field when nothing was typed: that is no
    // guess, and counting it would lock a table out for a slip.
    if (typed.empty()) {
        refuse(c, "请输入裁判密码.||Enter the TD password.||<其它>", "no TD password");
        return false;
    }
    const bool correct = typed == event_.td_password;
    const AccessGuard::PasswordAnswer a = guard_.try_password(c.table, *c.peer, correct);
    switch (a.verdict) {
        case AccessGuard::PasswordVerdict::Accepted:
            return true;
        case AccessGuard::PasswordVerdict::Wrong:
            refuse(c, "裁判密码不对.||Wrong TD password.||<其它>", "wrong TD password");
            break;
        case AccessGuard::PasswordVerdict::Delayed: {
            const std::string s = std::to_string(a.wait.count());
            refuse(c,
                   "裁判密码错误太多, 请 " + s +
                       " 秒后再试.||Too many wrong TD passwords; try again in " + s + " s.||<其它>",
                   "TD password tried too soon");
            break;
        }
        case AccessGuard::PasswordVerdict::LockedOut:
            refuse(c,
                   "裁判密码已被锁定, 请裁判在服务器上解锁.||The TD password is locked out here; "
                   "the TD "
                   "can lift the lockout at the server.||<其它>",
                   "TD password locked out");
            break;
    }
    return false;
}

int RequestHandler::current_round(int table) {
    return round_in_play(storage_, table);
}

int RequestHandler::round_in_play(Storage& storage, int table) {
    return event_.round_in_play_sorted(table, storage.boards_with_result(table).numbers);
}

const BoardInfo* RequestHandler::board_in_play(Context& c, std::optional<int> number,
                                               bool open_only, const Round** round_out) {
    if (!number) {
        refuse(c, "牌号不对.||Invalid board number.||<其它>", "board number out of range");
        return nullptr;
    }
    const int board = *number;
    // One read answers both which round is in play and whether this board
    // is entered already.
    const BoardNumbers done = storage_.boards_with_result(c.table);
    const int round_number = event_.round_in_play_sorted(c.table, done.numbers);
    const Round* round = event_.round(round_number);
    const BoardInfo* info = nullptr;
    for (const auto& b : event_.boards_at(round_number, c.table)) {
        if (b.number == board) info = &b;
    }
    const std::string n = std::to_string(board);
    if (info == nullptr) {
        refuse(c,
               "牌 " + n + " 不在本桌本轮.||Board " + n +
                   " is not played at this table in this round.||<其它>",
               "board " + n + " not in play");
        return nullptr;
    }
    if (open_only && done.count(board) != 0) {
        refuse(c, "牌 " + n + " 已经录入.||Board " + n + " has been entered.||<其它>",
               "board " + n + " already entered");
        return nullptr;
    }
    *round_out = round;
    return info;
}

BidList_data_zr RequestHandler::bidding_of(int table, int board) {
    BidList_data_zr list;
    for (const auto& call : storage_.calls(table, board)) {
        list.ReceiveOneBid(call.code, call.alert_self);
        list.m_vecBid.back().set_bAlert_pd(call.alert_pd);
    }
    return list;
}

std::string RequestHandler::bidding_text(int table, int board) {
    return bidding_of(table, board).BidList_2_str(std::string(), true);
}

std::optional<LineUp> RequestHandler::latest_lineup(Storage& storage, int table, int round) {
    // A line-up stands while the same sides sit at the table; once the
    // movement brings others, theirs is not known until they set it, except
    // that a pair's two players can only sit one way round (North-South or
    // East-West as listed).
    const Seating* now = event_.seating(round, table);
    for (int r = round; r >= 1 && now != nullptr; --r) {
        const Seating* then = event_.seating(r, table);
        if (then == nullptr || then->ns_team != now->ns_team || then->ew_team != now->ew_team) {
            break;
        }
        if (auto l = storage.lineup(table, r)) return l;
    }
    if (event_.form != EventForm::Pairs || now == nullptr) return std::nullopt;
    LineUp l;
    if (const Team* ns = event_.team(now->ns_team)) {
        if (!ns->players.empty()) l.north = ns->players[0];
        if (ns->players.size() > 1) l.south = ns->players[1];
    }
    if (const Team* ew = event_.team(now->ew_team)) {
        if (!ew->players.empty()) l.east = ew->players[0];
        if (ew->players.size() > 1) l.west = ew->players[1];
    }
    return l;
}

std::string RequestHandler::side_name(const std::string& id, int language) const {
    const Team* t = event_.team(id);
    return t != nullptr ? t->name : ServerTexts::pick("轮空||Sit-out||<其它>", language);
}

void RequestHandler::fill_board_list(Context& c, CommMsg_kk& answer) {
    const BoardNumbers done = c.storage->boards_with_result(c.table);
    const int round_number = event_.round_in_play_sorted(c.table, done.numbers);
    const Round* round = event_.round(round_number);
    const Seating* seating = event_.seating(round_number, c.table);
    const TableInfo* table = event_.table(c.table);
    if (round == nullptr || seating == nullptr || table == nullptr) return;

    BoardNumList_toPad list;
    for (const auto& b : event_.boards_at(round_number, c.table))
        list.m_vecBoardNum.emplace_back(b.number, done.count(b.number) == 0);
    if (auto l = latest_lineup(*c.storage, c.table, round_number)) {
        list.strPlayerName_n = l->north;
        list.strPlayerName_s = l->south;
        list.strPlayerName_e = l->east;
        list.strPlayerName_w = l->west;
    }
    // Written as text: built as a tree, a round's list of boards cost more
    // than the rest of the request that asked for it.
    std::string record;
    if (list.append_compact(&record)) answer.put_written(key::kRecord, std::move(record));
    JsonFunc_std::Add_str_(&answer, key::kSubtitle,
                           round->name + " - " + ServerTexts::table_text(*table, c.language));
    JsonFunc_std::Add_str_(&answer, key::kHomeTeam, side_name(seating->ns_team, c.language));
    JsonFunc_std::Add_str_(&answer, key::kAwayTeam, side_name(seating->ew_team, c.language));
    JsonFunc_std::Add_bool_byINT(&answer, key::kHandRecords, c.storage->deal_count() > 0);
}

void RequestHandler::on_join(Context& c) {
    c.out->answer = CommMsg_kk(msg::kRecorderSetting);
    JsonFunc_std::Add_str_(&c.out->answer, key::kJoinCode, event_.join_code);
    JsonFunc_std::Add_int_(&c.out->answer, key::kRecorderNum,
                           RequestCodes::read(c.request, key::kRecorderNum).value_or(0));
    const std::string table = ServerTexts::table_text(*event_.table(c.table), c.language);
    JsonFunc_std::Add_str_(
        &c.out->answer, CommMsg_base::jsonkey_NotesText,
        ServerTexts::pick("已加入 ||Joined ||<其它>", c.language) + event_.name + ": " + table);
    accept(c);
}

void RequestHandler::on_movement(Context& c) {
    int round_number = RequestCodes::read(c.request, key::kRound).value_or(-1);
    if (round_number == 0) round_number = round_in_play(*c.storage, c.table);
    const Round* round = event_.round(round_number);
    if (round == nullptr) {
        const std::string n = std::to_string(round_number);
        refuse(c, "没有第 " + n + " 轮.||There is no round " + n + ".||<其它>", "no round " + n);
        return;
    }
    Movement_Sheet_recorder_toPad sheet;
    for (const auto& s : round->movement) {
        Movement_Sheet_recorder_toPad::Table_Movement_Sheet_toPad row;
        row.strHomeTeam_Pair0_Indi0 = side_name(s.ns_team, c.language);
        row.strAwayTeam_Pair1_Indi1 = side_name(s.ew_team, c.language);
        row.strTableNum = std::to_string(s.table);
        sheet.m_vecTable.push_back(row);
    }
    CommMsg_kk& a = c.out->answer = CommMsg_kk(msg::kMovementSheet);
    JsonFunc_std::Add_str_(
        &a, key::kMovementTitles,
        ServerTexts::pick(event_.form == EventForm::Pairs
                              ? "南北;桌;东西||North-South;Table;East-West||<其它>"
                              : "主队(南北);桌;客队(东西)||Home (NS);Table;Away (EW)||<其它>",
                          c.language));
    JsonFunc_std::Add_int_(&a, key::kRoundCount, event_.round_count());
    JsonFunc_std::Add_int_(&a, key::kRound, round_number);
    JsonFunc_std::Add_int_(&a, key::kTableNum, c.table);
    Json::Value rows;
    sheet.Data_x_Json(&rows, true);
    JsonFunc_std::AddItem_JsonValue(&a, key::kRecord, std::move(rows));
    accept(c);
}

void RequestHandler::on_board_list(Context& c) {
    CommMsg_kk& a = c.out->answer = CommMsg_kk(msg::kBoardList);
    fill_board_list(c, a);
    JsonFunc_std::Add_bool_byINT(&a, key::kForClearInput,
                                 JsonFunc_std::GetValue_bool_byINT(c.request, key::kForClearInput));
    JsonFunc_std::Add_bool_byINT(&a, key::kCancelTimeout,
                                 JsonFunc_std::GetValue_bool_byINT(c.request, key::kCancelTimeout));
    accept(c);
}

void RequestHandler::on_confirm_history(Context& c) {
    if (!storage_.record_confirmation(c.table, current_round(c.table),
                                      util::Clock::wall_seconds())) {
        refuse_storage(c);
        return;
    }
    answer_note(c, "结果已确认, 谢谢.||Results confirmed, thank you.||<其它>", "confirmed");
}

void RequestHandler::on_recheck(Context& c) {
    if (!check_td_password(c)) return;
    BoardHistoryList_toPad history;
    for (const auto& r : storage_.results(c.table)) {
        const Round* round = event_.round(r.round);
        BoardHistoryList_toPad::BoardHistory_one row;
        row.iBoardNum = r.board;
        row.strDeclarer_Contract_Result =
            ServerTexts::contract_line(r, round ? round->mode : BoardMode::Contract, c.language);
        row.iBaseScore = r.ns_score;
        history.m_vecHistory.push_back(row);
    }
    CommMsg_kk& a = c.out->answer = CommMsg_kk(msg::kHistoryCheck);
    JsonFunc_std::Add_str_(&a, key::kHistoryTitle,
                           ServerTexts::table_text(*event_.table(c.table), c.language));
    Json::Value rows;
    history.Data_x_Json(&rows, true);
    JsonFunc_std::AddItem_JsonValue(&a, key::kRecord, std::move(rows));
    accept(c);
}

void RequestHandler::on_lineup_get(Context& c) {
    const int round_number = round_in_play(*c.storage, c.table);
    const Seating* seating = event_.seating(round_number, c.table);
    const Team* ns = event_.team(seating->ns_team);
    const Team* ew = event_.team(seating->ew_team);
    Set_Line_up_toPad form;
    if (auto l = latest_lineup(*c.storage, c.table, round_number)) {
        form.strPlayerN = l->north;
        form.strPlayerS = l->south;
        form.strPlayerE = l->east;
        form.strPlayerW = l->west;
    }
    if (ns != nullptr) {
        for (const auto& p : ns->players) form.m_arrPlayers_home.AddOne(p, false);
    }
    if (ew != nullptr) {
        for (const auto& p : ew->players) form.m_arrPlayers_away.AddOne(p, false);
    }
    form.strTeamName_home = side_name(seating->ns_team, c.language);
    form.strTeamName_away1 = side_name(seating->ew_team, c.language);
    form.strTableName = event_.round(round_number)->name + " " +
                        ServerTexts::table_text(*event_.table(c.table), c.language);
    CommMsg_kk& a = c.out->answer = CommMsg_kk(msg::kLineUpForm);
    Json::Value record;
    form.Data_x_Json(&record, true);
    JsonFunc_std::AddItem_JsonValue(&a, key::kRecord, std::move(record));
    accept(c);
}

void RequestHandler::on_lineup_set(Context& c) {
    LineUp l{JsonFunc_std::GetValue_str(c.request, key::kNorthName),
             JsonFunc_std::GetValue_str(c.request, key::kEastName),
             JsonFunc_std::GetValue_str(c.request, key::kSouthName),
             JsonFunc_std::GetValue_str(c.request, key::kWestName)};
    for (const std::string* name : {&l.north, &l.east, &l.south, &l.west}) {
        if (name->size() > kMaxNameBytes) {
            refuse(c, "名字太长.||A name is too long.||<其它>", "name too long");
            return;
        }
    }
    if (!storage_.put_lineup(c.table, current_round(c.table), l)) {
        refuse_storage(c);
        return;
    }
    CommMsg_kk& a = c.out->answer = CommMsg_kk(msg::kBoardList);
    fill_board_list(c, a);
    JsonFunc_std::Add_str_(&a, key::kUserNotes,
                           ServerTexts::pick("出场表已保存.||Line-up saved.||<其它>", c.language));
    accept(c);
}

void RequestHandler::on_call_td(Context& c) {
    switch (storage_.record_td_call(c.table, util::Clock::wall_seconds())) {
        case Storage::TdCallRecord::Failed:
            refuse_storage(c);
            return;
        case Storage::TdCallRecord::AlreadyOpen:
            // The players see the same note as for the first call: the TD is
            // on the way either way, and the terminal shows no error.
            answer_note(c, "已呼叫裁判.||The TD has been called.||<其它>", "TD already called");
            return;
        case Storage::TdCallRecord::Added:
            td_calls_.push_back(c.table);
            answer_note(c, "已呼叫裁判.||The TD has been called.||<其它>", "TD called");
            return;
    }
}

}  // namespace server
