#include "server/ConsoleView.h"

#include <chrono>
#include <map>
#include <set>

#include "bridge/BidList_data_zr.h"
#include "bridge/CBid_static.h"
#include "bridge/CSeat_const.h"
#include "server/CsvExport.h"
#include "server/HandRecordPages.h"
#include "server/PbnExport.h"
#include "server/ResultsReport.h"
#include "server/RoundRobinRanking.h"
#include "server/ServerTexts.h"
#include "util/Clock.h"

namespace server {

namespace {

constexpr const char* kVulnerable[] = {"None", "NS", "EW", "All"};

const char* mode_name(BoardMode mode) {
    switch (mode) {
        case BoardMode::Tray:
            return "tray";
        case BoardMode::Contract:
            return "contract";
        case BoardMode::Tricks:
            return "tricks";
    }
    return "contract";
}

const char* line_kind_name(ResultsReport::LineKind kind) {
    switch (kind) {
        case ResultsReport::LineKind::Played:
            return "played";
        case ResultsReport::LineKind::Assigned:
            return "assigned";
        case ResultsReport::LineKind::Artificial:
            return "artificial";
        case ResultsReport::LineKind::Unscored:
            return "unscored";
    }
    return "played";
}

const char* field_name(ResultsReport::Field field) {
    switch (field) {
        case ResultsReport::Field::All:
            return "all";
        case ResultsReport::Field::NorthSouth:
            return "ns";
        case ResultsReport::Field::EastWest:
            return "ew";
    }
    return "all";
}

Json::Int64 wall_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Reads between begin and end see one committed state.
class ReadTransaction {
public:
    explicit ReadTransaction(Storage& s) : storage_(s), open_(s.begin_read()) {}
    ~ReadTransaction() {
        if (open_) storage_.end_read();
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    Storage& storage_;
    bool open_;
};

}  // namespace

ConsoleView::ConsoleView(const EventConfig& event, Storage& storage, const LiveFeed& feed,
                         const AccessGuard& guard)
    : event_(event), storage_(storage), feed_(feed), guard_(guard) {}

std::string ConsoleView::team_name(const std::string& id) const {
    const Team* t = event_.team(id);
    return t ? t->name : id;
}

Json::Value ConsoleView::guard_json(const std::vector<AccessGuard::Lockout>& lockouts,
                                    const std::vector<AccessGuard::RecorderConflict>& conflicts,
                                    const std::vector<AccessGuard::BlockedAddress>& blocked) {
    Json::Value g(Json::objectValue);
    g["lockouts"] = Json::Value(Json::arrayValue);
    for (const auto& l : lockouts) {
        Json::Value v;
        v["kind"] = l.kind == AccessGuard::LockoutKind::Table     ? "table"
                    : l.kind == AccessGuard::LockoutKind::Address ? "address"
                                                                  : "event";
        v["table"] = l.table;
        v["address"] = l.address;
        v["failures"] = l.failures;
        v["since"] = static_cast<Json::Int64>(l.since);
        g["lockouts"].append(v);
    }
    g["conflicts"] = Json::Value(Json::arrayValue);
    for (const auto& c : conflicts) {
        Json::Value v;
        v["recorder"] = c.recorder;
        v["table"] = c.table;
        v["bound_address"] = c.bound_address;
        v["other_address"] = c.other_address;
        v["requests"] = c.requests;
        v["last_at"] = static_cast<Json::Int64>(c.last_at);
        v["refused"] = c.refused;
        v["askers"] = Json::Value(Json::arrayValue);
        for (const auto& a : c.askers) {
            Json::Value asker;
            asker["address"] = a.address;
            asker["requests"] = a.requests;
            asker["last_at"] = static_cast<Json::Int64>(a.last_at);
            v["askers"].append(asker);
        }
        g["conflicts"].append(v);
    }
    g["blocked"] = Json::Value(Json::arrayValue);
    for (const auto& b : blocked) {
        Json::Value v;
        v["address"] = b.address;
        v["since"] = static_cast<Json::Int64>(b.since);
        g["blocked"].append(v);
    }
    return g;
}

Json::Value ConsoleView::tray_json(int table, const Round& round, const std::set<int>& done) {
    // The tray's board is the one the table opened last, while its result
    // is not in; the other modes store no opening, the feed remembers it.
    int board = 0;
    if (round.mode == BoardMode::Tray) {
        if (auto opened = storage_.last_opened(table)) board = opened->board;
    } else {
        board = feed_.activity(table).last_board;
    }
    bool in_round = false;
    for (const auto& b : event_.boards_at(round.number, table)) {
        in_round = in_round || b.number == board;
    }
    if (!in_round || done.count(board) != 0) return Json::Value(Json::nullValue);

    Json::Value v;
    v["board"] = board;
    v["dealer"] = CSeat_const::GetSeatName(CSeat_const::dealer_of_board(board), false);
    v["vulnerable"] = kVulnerable[EventConfig::cycle_vulnerability(board) & 3];
    v["calls"] = Json::Value(Json::arrayValue);
    if (round.mode == BoardMode::Tray) {
        BidList_data_zr bidding;
        for (const auto& call : storage_.calls(table, board)) {
            Json::Value c;
            c["call"] = ServerTexts::call_text(call.code);
            c["alert"] = call.alert_self;
            c["partner_alert"] = call.alert_pd;
            v["calls"].append(c);
            bidding.ReceiveOneBid(call.code, call.alert_self);
        }
        v["ended"] = bidding.IsEnd_Biding();
    }
    return v;
}

Json::Value ConsoleView::table_json(int table, const std::vector<AccessGuard::Lockout>& lockouts,
                                    const std::vector<AccessGuard::RecorderConflict>& conflicts) {
    Json::Value v;
    const TableInfo* info = event_.table(table);
    if (info == nullptr) return v;
    std::map<int, StoredResult> by_board;
    std::set<int> done;
    for (const auto& r : storage_.results(table)) {
        by_board[r.board] = r;
        done.insert(r.board);
    }
    const int round_number = event_.round_in_play(table, done);
    const Round* round = event_.round(round_number);
    const Seating* seating = event_.seating(round_number, table);
    v["table"] = table;
    v["name"] = info->name;
    v["round"] = round_number;
    v["round_name"] = round ? round->name : "";
    v["mode"] = round ? mode_name(round->mode) : "";
    v["ns"] = seating ? team_name(seating->ns_team) : "";
    v["ew"] = seating ? team_name(seating->ew_team) : "";

    const auto table_boards = event_.boards_of_table(table);
    v["finished"] = done.size() >= table_boards.size();
    v["boards"] = Json::Value(Json::arrayValue);
    int round_done = 0;
    if (round != nullptr) {
        for (const auto& b : event_.boards_at(round_number, table)) {
            Json::Value board;
            board["board"] = b.number;
            auto it = by_board.find(b.number);
            if (it == by_board.end()) {
                board["state"] = "open";
            } else {
                ++round_done;
                const bool cancelled = it->second.status == ResultStatus::Cancelled;
                board["state"] = cancelled ? "cancelled" : "done";
                board["contract"] = ServerTexts::contract_text(it->second);
                board["score"] = it->second.ns_score;
            }
            v["boards"].append(board);
        }
        v["tray"] = tray_json(table, *round, done);
    }
    v["done"] = round_done;

    const LiveFeed::Activity activity = feed_.activity(table);
    v["last_at"] = static_cast<Json::Int64>(activity.last_at);
    v["changed_us"] = static_cast<Json::Int64>(activity.changed_us);
    const TdCallState call = storage_.td_call_state(table);
    v["td_calls"] = call.open;
    v["td_call_since"] = static_cast<Json::Int64>(call.first_at);
    v["locked_out"] = false;
    for (const auto& l : lockouts) {
        if (l.kind == AccessGuard::LockoutKind::Table && l.table == table) v["locked_out"] = true;
    }
    v["conflicts"] = 0;
    for (const auto& c : conflicts) {
        if (c.table == table) v["conflicts"] = v["conflicts"].asInt() + 1;
    }
    return v;
}

Json::Value ConsoleView::tables(const std::vector<int>& numbers, Guard guard) {
    const auto lockouts = guard_.lockouts();
    const auto conflicts = guard_.recorder_conflicts();
    std::lock_guard<std::mutex> lock(mutex_);
    ReadTransaction read(storage_);
    Json::Value out;
    out["now"] = static_cast<Json::Int64>(util::Clock::wall_seconds());
    out["sent_ms"] = wall_ms();
    out["tables"] = Json::Value(Json::arrayValue);
    for (int t : numbers) {
        if (event_.table(t) != nullptr) out["tables"].append(table_json(t, lockouts, conflicts));
    }
    if (guard == Guard::With) {
        out["guard"] = guard_json(lockouts, conflicts, guard_.blocked_addresses());
    }
    return out;
}

Json::Value ConsoleView::state() {
    std::vector<int> all;
    for (const auto& t : event_.tables) all.push_back(t.number);
    Json::Value out = tables(all);
    Json::Value e;
    e["name"] = event_.name;
    e["scoring"] = event_.scoring == Scoring::Imps ? "imps" : "matchpoints";
    e["silent_minutes"] = event_.silent_minutes;
    e["rounds"] = event_.round_count();
    out["event"] = e;
    return out;
}

ConsoleView::StoredResults ConsoleView::stored_results() {
    std::lock_guard<std::mutex> lock(mutex_);
    ReadTransaction read(storage_);
    return StoredResults{storage_.all_results(), storage_.adjustments(), storage_.corrections()};
}

Json::Value ConsoleView::results() {
    std::vector<StoredResult> stored;
    std::vector<StoredAdjustment> adjustments;
    std::vector<StoredCorrection> corrections;
    std::map<int, StoredDeal> deals;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ReadTransaction read(storage_);
        stored = storage_.all_results();
        adjustments = storage_.adjustments();
        corrections = storage_.corrections();
        for (auto& d : storage_.deals()) deals[d.board] = d;
    }
    const ResultsReport report = ResultsReport::build(event_, stored, adjustments, corrections);
    Json::Value out;
    out["scoring"] = report.scoring == Scoring::Imps ? "imps" : "matchpoints";
    out["by_direction"] = report.by_direction;
    const bool round_robin = RoundRobinRanking::applies(event_);
    out["round_robin"] = round_robin;
    out["victory_points"] = event_.victory_points || round_robin;
    out["most_played"] = report.most_played;
    out["first_team"] = team_name(report.first_team);
    out["second_team"] = team_name(report.second_team);
    out["boards"] = Json::Value(Json::arrayValue);
    for (const auto& b : report.boards) {
        Json::Value board;
        board["board"] = b.board;
        board["round"] = b.round;
        board["played"] = b.played;
        board["dealer"] = CSeat_const::GetSeatName(CSeat_const::dealer_of_board(b.board), false);
        board["vulnerable"] = kVulnerable[EventConfig::cycle_vulnerability(b.board) & 3];
        board["lines"] = Json::Value(Json::arrayValue);
        const auto deal = deals.find(b.board);
        if (deal != deals.end()) board["hand"] = HandRecordPages::hand_json(deal->second);
        for (const auto& l : b.lines) {
            const StoredResult& r = l.result;
            const bool played = l.has_result && r.status == ResultStatus::Played &&
                                r.contract != CBid_static::kPass;
            Json::Value line;
            line["table"] = r.table;
            line["ns"] = team_name(l.ns_team);
            line["ew"] = team_name(l.ew_team);
            line["contract"] = l.has_result ? ServerTexts::contract_text(r) : "";
            line["declarer"] = played ? CSeat_const::GetSeatName(r.declarer, false) : "";
            line["lead"] = played ? ServerTexts::lead_text(r.lead) : "";
            line["result"] = played ? CSeat_const::GetText_Result_Contract(r.result, false) : "";
            line["score"] = l.ns_score;
            line["table_score"] = r.ns_score;
            line["scored"] = l.scored;
            line["kind"] = line_kind_name(l.kind);
            line["adjustment"] = l.adjustment ? ServerTexts::adjustment_text(*l.adjustment) : "";
            line["reason"] = l.adjustment ? l.adjustment->reason : "";
            line["ns_percent"] = l.ns_percent;
            line["ew_percent"] = l.ew_percent;
            line["ns_matchpoints"] = l.ns_matchpoints.to_double();
            line["ew_matchpoints"] = l.ew_matchpoints.to_double();
            line["corrections"] = Json::Value(Json::arrayValue);
            for (const auto& c : l.corrections) {
                Json::Value v;
                v["field"] = c.field;
                v["old"] = c.old_value;
                v["new"] = c.new_value;
                v["reason"] = c.reason;
                v["at"] = static_cast<Json::Int64>(c.at);
                line["corrections"].append(v);
            }
            if (deal != deals.end() && deal->second.analysed() &&
                l.kind == ResultsReport::LineKind::Played) {
                line["vs_par"] = r.ns_score - deal->second.par_score;
            }
            board["lines"].append(line);
        }
        board["top"] = b.top;
        if (b.difference) board["difference"] = *b.difference;
        if (b.imps) board["imps"] = *b.imps;
        if (b.second_imps) board["second_imps"] = *b.second_imps;
        board["first_total"] = b.first_total;
        board["second_total"] = b.second_total;
        out["boards"].append(board);
    }
    out["standings"] = Json::Value(Json::arrayValue);
    for (const auto& s : report.standings) {
        Json::Value row;
        row["place"] = s.place_text();
        row["field"] = field_name(s.field);
        row["team"] = team_name(s.team);
        row["boards"] = s.boards;
        row["score"] = s.score;
        row["matchpoints"] = s.matchpoints.to_double();
        row["top"] = s.top;
        row["imps_for"] = s.imps_for;
        row["imps_against"] = s.imps_against;
        if (s.victory_points) row["victory_points"] = *s.victory_points / 100.0;
        if (round_robin) row["victory_points"] = s.score;
        out["standings"].append(row);
    }
    return out;
}

std::string ConsoleView::csv() {
    std::lock_guard<std::mutex> lock(mutex_);
    ReadTransaction read(storage_);
    return CsvExport::to_csv(storage_);
}

std::string ConsoleView::pbn() {
    std::lock_guard<std::mutex> lock(mutex_);
    ReadTransaction read(storage_);
    return PbnExport::to_pbn(event_, storage_);
}

std::vector<StoredDeal> ConsoleView::deals() {
    std::lock_guard<std::mutex> lock(mutex_);
    return storage_.deals();
}

}  // namespace server
