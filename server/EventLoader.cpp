#include "server/EventLoader.h"

#include <json/json.h>

#include <set>

#include "engine/base/FileUtils.h"
#include "net/JsonFunc_std.h"
#include "server/MovementCheck.h"

namespace server {

namespace {

constexpr int kMaxBoardNumber = 9999;
constexpr std::size_t kMaxTextBytes = 200;

// Collects the first error; every reader below stops at the first one.
class Reader {
public:
    explicit Reader(std::string* error) : error_(error) {}

    bool fail(const std::string& where, const std::string& what) {
        if (ok_ && error_ != nullptr) *error_ = where + ": " + what;
        ok_ = false;
        return false;
    }
    bool ok() const { return ok_; }

    const Json::Value* member(const Json::Value* object, const std::string& key) {
        return JsonFunc_std::find_member(object, key);
    }

    bool text(const Json::Value* object, const std::string& where, const std::string& key,
              std::string* out, bool required) {
        const Json::Value* v = member(object, key);
        if (v == nullptr || v->isNull()) {
            if (required) return fail(where, "\"" + key + "\" is missing");
            return true;
        }
        if (!v->isString()) return fail(where, "\"" + key + "\" must be a text");
        *out = v->asString();
        if (out->size() > kMaxTextBytes) return fail(where, "\"" + key + "\" is too long");
        return true;
    }

    bool integer(const Json::Value* object, const std::string& where, const std::string& key,
                 int* out, bool required, int lo, int hi) {
        const Json::Value* v = member(object, key);
        if (v == nullptr || v->isNull()) {
            if (required) return fail(where, "\"" + key + "\" is missing");
            return true;
        }
        if (!v->isInt()) return fail(where, "\"" + key + "\" must be a whole number");
        const int n = v->asInt();
        if (n < lo || n > hi) {
            return fail(where, "\"" + key + "\" must be from " + std::to_string(lo) + " to " +
                                   std::to_string(hi));
        }
        *out = n;
        return true;
    }

    bool flag(const Json::Value* object, const std::string& where, const std::string& key,
              bool* out) {
        const Json::Value* v = member(object, key);
        if (v == nullptr || v->isNull()) return true;
        if (!v->isBool()) return fail(where, "\"" + key + "\" must be true or false");
        *out = v->asBool();
        return true;
    }

    const Json::Value* array(const Json::Value* object, const std::string& where,
                             const std::string& key) {
        const Json::Value* v = member(object, key);
        if (v == nullptr || !v->isArray() || v->empty()) {
            fail(where, "\"" + key + "\" must be a non-empty list");
            return nullptr;
        }
        return v;
    }

private:
    std::string* error_;
    bool ok_ = true;
};

int seat_of(const std::string& text) {
    if (text == "N") return 0;
    if (text == "E") return 1;
    if (text == "S") return 2;
    if (text == "W") return 3;
    return -1;
}

bool read_mode(Reader& r, const Json::Value* object, const std::string& where, Round* round) {
    std::string mode;
    if (!r.text(object, where, "mode", &mode, true)) return false;
    if (mode == "tray") {
        round->mode = BoardMode::Tray;
    } else if (mode == "contract") {
        round->mode = BoardMode::Contract;
    } else if (mode == "tricks") {
        round->mode = BoardMode::Tricks;
    } else {
        return r.fail(where, "\"mode\" must be \"tray\", \"contract\" or \"tricks\"");
    }
    return r.flag(object, where, "screens", &round->screens) &&
           r.flag(object, where, "mini_bridge", &round->mini_bridge);
}

bool read_board(Reader& r, const Json::Value* v, const std::string& where, const Round& round,
                BoardInfo* board) {
    if (v->isInt()) {
        board->number = v->asInt();
    } else if (v->isObject()) {
        if (!r.integer(v, where, "board", &board->number, true, 1, kMaxBoardNumber)) return false;
        std::string declarer;
        if (!r.text(v, where, "declarer", &declarer, false)) return false;
        if (!declarer.empty()) {
            board->tricks_declarer = seat_of(declarer);
            if (board->tricks_declarer < 0) {
                return r.fail(where, "\"declarer\" must be \"N\", \"E\", \"S\" or \"W\"");
            }
        }
        if (!r.text(v, where, "ns_points", &board->ns_points, false) ||
            !r.text(v, where, "ew_points", &board->ew_points, false)) {
            return false;
        }
        if (round.mode != BoardMode::Tricks &&
            (!declarer.empty() || !board->ns_points.empty() || !board->ew_points.empty())) {
            return r.fail(where, "declarer and point texts belong to rounds in tricks mode");
        }
    } else {
        return r.fail(where, "a board is a number or an object with \"board\"");
    }
    if (board->number < 1 || board->number > kMaxBoardNumber) {
        return r.fail(where, "board numbers are 1 to " + std::to_string(kMaxBoardNumber));
    }
    board->vulnerability = EventConfig::cycle_vulnerability(board->number);
    return true;
}

bool read_teams(Reader& r, const Json::Value* root, EventConfig* event) {
    const Json::Value* pairs = r.member(root, "pairs");
    const bool pairs_event = pairs != nullptr && !pairs->isNull();
    if (pairs_event && r.member(root, "teams") != nullptr) {
        return r.fail("event", "an event has \"teams\" or \"pairs\", not both");
    }
    const std::string list = pairs_event ? "pairs" : "teams";
    event->form = pairs_event ? EventForm::Pairs : EventForm::Teams;
    const Json::Value* teams = r.array(root, "event", list);
    if (teams == nullptr) return false;
    for (int i = 0; i < JsonFunc_std::array_size(teams); ++i) {
        const std::string where = list + "[" + std::to_string(i) + "]";
        const Json::Value* t = JsonFunc_std::array_element(teams, i);
        Team team;
        if (!r.text(t, where, "id", &team.id, true) ||
            !r.text(t, where, "name", &team.name, true)) {
            return false;
        }
        if (team.id.empty()) return r.fail(where, "\"id\" must not be empty");
        if (event->team(team.id) != nullptr) return r.fail(where, "id used twice");
        const Json::Value* players = r.array(t, where, "players");
        if (players == nullptr) return false;
        for (int k = 0; k < JsonFunc_std::array_size(players); ++k) {
            const Json::Value* p = JsonFunc_std::array_element(players, k);
            if (!p->isString() || p->asString().empty() || p->asString().size() > kMaxTextBytes) {
                return r.fail(where + ".players[" + std::to_string(k) + "]",
                              "a player is a non-empty text");
            }
            team.players.push_back(p->asString());
        }
        event->teams.push_back(team);
    }
    return true;
}

bool read_tables(Reader& r, const Json::Value* root, EventConfig* event) {
    const Json::Value* tables = r.array(root, "event", "tables");
    if (tables == nullptr) return false;
    for (int i = 0; i < JsonFunc_std::array_size(tables); ++i) {
        const std::string where = "tables[" + std::to_string(i) + "]";
        const Json::Value* t = JsonFunc_std::array_element(tables, i);
        TableInfo table;
        if (!r.integer(t, where, "table", &table.number, true, 1, 999) ||
            !r.text(t, where, "name", &table.name, false)) {
            return false;
        }
        if (event->table(table.number) != nullptr) return r.fail(where, "table number used twice");
        event->tables.push_back(table);
    }
    const Json::Value* recorders = r.array(root, "event", "recorders");
    if (recorders == nullptr) return false;
    for (int i = 0; i < JsonFunc_std::array_size(recorders); ++i) {
        const std::string where = "recorders[" + std::to_string(i) + "]";
        const Json::Value* rec = JsonFunc_std::array_element(recorders, i);
        int recorder = 0;
        int table = 0;
        if (!r.integer(rec, where, "recorder", &recorder, true, 1, 999999) ||
            !r.integer(rec, where, "table", &table, true, 1, 999)) {
            return false;
        }
        if (event->table(table) == nullptr) return r.fail(where, "no such table");
        if (event->recorder_tables.count(recorder) != 0) {
            return r.fail(where, "recorder number used twice");
        }
        event->recorder_tables[recorder] = table;
    }
    return true;
}

bool read_board_list(Reader& r, const Json::Value* boards, const std::string& where,
                     const Round& round, std::vector<BoardInfo>* out) {
    std::set<int> here;
    for (int k = 0; k < JsonFunc_std::array_size(boards); ++k) {
        const std::string at = where + ".boards[" + std::to_string(k) + "]";
        BoardInfo board;
        if (!read_board(r, JsonFunc_std::array_element(boards, k), at, round, &board)) {
            return false;
        }
        if (!here.insert(board.number).second) return r.fail(at, "board number used twice");
        out->push_back(board);
    }
    return true;
}

bool read_movement(Reader& r, const Json::Value* v, const std::string& where,
                   const EventConfig& event, Round* round) {
    const Json::Value* movement = r.array(v, where, "movement");
    if (movement == nullptr) return false;
    for (int i = 0; i < JsonFunc_std::array_size(movement); ++i) {
        const std::string at = where + ".movement[" + std::to_string(i) + "]";
        const Json::Value* m = JsonFunc_std::array_element(movement, i);
        Seating seating;
        // One side may be missing: that table's other side sits out.
        if (!r.integer(m, at, "table", &seating.table, true, 1, 999) ||
            !r.text(m, at, "ns", &seating.ns_team, false) ||
            !r.text(m, at, "ew", &seating.ew_team, false) ||
            !r.flag(m, at, "relay", &seating.relay)) {
            return false;
        }
        if (event.table(seating.table) == nullptr) return r.fail(at, "no such table");
        if (seating.ns_team.empty() && seating.ew_team.empty()) {
            return r.fail(at, "\"ns\" and \"ew\" are both missing");
        }
        if ((!seating.ns_team.empty() && event.team(seating.ns_team) == nullptr) ||
            (!seating.ew_team.empty() && event.team(seating.ew_team) == nullptr)) {
            return r.fail(at, "no such team");
        }
        for (const auto& s : round->movement) {
            if (s.table == seating.table) return r.fail(at, "table seated twice in one round");
        }
        const Json::Value* own = r.member(m, "boards");
        if (own != nullptr && !own->isNull()) {
            if (!own->isArray()) return r.fail(at, "\"boards\" must be a list");
            if (!read_board_list(r, own, at, *round, &seating.boards)) return false;
            seating.own_boards = true;
        } else {
            seating.boards = round->boards;
        }
        if (seating.sits_out() && !seating.boards.empty() && seating.own_boards) {
            return r.fail(at, "a table with a sit-out plays no boards");
        }
        if (seating.sits_out()) seating.boards.clear();
        if (!seating.sits_out() && seating.boards.empty()) {
            return r.fail(at, "no boards: give the table's \"boards\" or the round's");
        }
        round->movement.push_back(seating);
    }
    for (const auto& t : event.tables) {
        bool seated = false;
        for (const auto& s : round->movement) seated = seated || s.table == t.number;
        if (!seated) return r.fail(where, "table " + std::to_string(t.number) + " is not seated");
    }
    return true;
}

bool read_rounds(Reader& r, const Json::Value* root, EventConfig* event) {
    const Json::Value* rounds = r.array(root, "event", "rounds");
    if (rounds == nullptr) return false;
    std::set<int> seen;
    for (int i = 0; i < JsonFunc_std::array_size(rounds); ++i) {
        const std::string where = "rounds[" + std::to_string(i) + "]";
        const Json::Value* v = JsonFunc_std::array_element(rounds, i);
        Round round;
        round.number = i + 1;
        round.name = "Round " + std::to_string(round.number);
        if (!r.text(v, where, "name", &round.name, false) || !read_mode(r, v, where, &round)) {
            return false;
        }
        // Optional when every table names its own set.
        const Json::Value* boards = r.member(v, "boards");
        if (boards != nullptr && !boards->isNull()) {
            if (!boards->isArray()) return r.fail(where, "\"boards\" must be a list");
            if (!read_board_list(r, boards, where, round, &round.boards)) return false;
            // A set every table plays at once is played once in the event.
            for (std::size_t k = 0; k < round.boards.size(); ++k) {
                if (!seen.insert(round.boards[k].number).second) {
                    return r.fail(where + ".boards[" + std::to_string(k) + "]",
                                  "board number used twice");
                }
            }
        }
        if (!read_movement(r, v, where, *event, &round)) return false;
        event->rounds.push_back(round);
    }
    return true;
}

bool read_settings(Reader& r, const Json::Value* root, const std::string& env_td_password,
                   EventConfig* event) {
    if (!r.text(root, "event", "name", &event->name, true) ||
        !r.text(root, "event", "join_code", &event->join_code, true) ||
        !r.text(root, "event", "td_password", &event->td_password, false)) {
        return false;
    }
    if (event->join_code.empty()) return r.fail("event", "\"join_code\" must not be empty");
    if (!env_td_password.empty()) event->td_password = env_td_password;
    // The terminal refuses to send a password of fewer than 2 bytes.
    if (event->td_password.size() < 2) {
        return r.fail("event",
                      "no TD password of at least 2 characters: set \"td_password\" or the "
                      "environment variable TT_TD_PASSWORD");
    }
    std::string scoring;
    if (!r.text(root, "event", "scoring", &scoring, false)) return false;
    if (scoring == "imps") {
        event->scoring = Scoring::Imps;
    } else if (!scoring.empty() && scoring != "matchpoints") {
        return r.fail("event", "\"scoring\" must be \"matchpoints\" or \"imps\"");
    }
    std::string unplayed;
    if (!r.text(root, "event", "unplayed_boards", &unplayed, false)) return false;
    if (unplayed == "average") {
        event->unplayed_boards = UnplayedBoards::Average;
    } else if (!unplayed.empty() && unplayed != "neuberg") {
        return r.fail("event", "\"unplayed_boards\" must be \"neuberg\" or \"average\"");
    }
    if (!r.flag(root, "event", "victory_points", &event->victory_points)) return false;
    if (event->victory_points && event->scoring != Scoring::Imps) {
        return r.fail("event", "\"victory_points\" belong to \"scoring\": \"imps\"");
    }
    if (!r.integer(root, "event", "silent_minutes", &event->silent_minutes, false, 1, 600)) {
        return false;
    }
    std::string conflicts = "refuse";
    if (!r.text(root, "event", "recorder_conflicts", &conflicts, false)) return false;
    if (conflicts != "refuse" && conflicts != "warn") {
        return r.fail("event", "\"recorder_conflicts\" must be \"refuse\" or \"warn\"");
    }
    event->recorder_conflicts_warn_only = conflicts == "warn";
    const Json::Value* tries = r.member(root, "td_password_tries");
    if (tries != nullptr && !tries->isNull()) {
        if (!tries->isObject()) return r.fail("td_password_tries", "must be an object");
        if (!r.integer(tries, "td_password_tries", "free", &event->password_free_tries, false, 0,
                       100) ||
            !r.integer(tries, "td_password_tries", "first_delay_ms",
                       &event->password_first_delay_ms, false, 0, 600000) ||
            !r.integer(tries, "td_password_tries", "lockout", &event->password_lockout_tries, false,
                       1, 1000)) {
            return false;
        }
    }
    const Json::Value* fast = r.member(root, "fast_undo");
    if (fast != nullptr && !fast->isNull()) {
        if (!fast->isObject()) return r.fail("fast_undo", "must be an object");
        if (!r.flag(fast, "fast_undo", "allowed", &event->fast_undo_allowed) ||
            !r.integer(fast, "fast_undo", "seconds", &event->fast_undo_seconds, false, 0, 3600)) {
            return false;
        }
    }
    return true;
}

// IMPs compare the two tables of a match: the same two teams, each sitting
// North-South at one and East-West at the other, on the same boards, so
// that every board has a score for each side to set against. Two tables
// are one match all event long; more are a round robin of matches.
bool check_imp_match(Reader& r, const EventConfig& event) {
    if (event.scoring != Scoring::Imps) return true;
    if (event.form != EventForm::Teams || event.tables.size() % 2 != 0) {
        return r.fail("event", "\"scoring\": \"imps\" needs teams at two tables a match");
    }
    for (const auto& round : event.rounds) {
        const std::string where = "rounds[" + std::to_string(round.number - 1) + "].movement";
        for (const auto& a : round.movement) {
            int partners = 0;
            for (const auto& b : round.movement) {
                if (&a == &b || a.ns_team != b.ew_team || a.ew_team != b.ns_team) continue;
                bool same_boards = a.boards.size() == b.boards.size();
                for (std::size_t k = 0; same_boards && k < a.boards.size(); ++k) {
                    same_boards = a.boards[k].number == b.boards[k].number;
                }
                if (same_boards) ++partners;
            }
            if (a.sits_out() || a.ns_team == a.ew_team || partners != 1) {
                return r.fail(where,
                              "for IMPs the two teams must swap directions between the tables");
            }
        }
        if (event.teams.size() != 2) continue;
        const Seating& a = round.movement[0];
        const Seating& first = event.rounds.front().movement[0];
        const bool same_teams = (a.ns_team == first.ns_team && a.ew_team == first.ew_team) ||
                                (a.ns_team == first.ew_team && a.ew_team == first.ns_team);
        if (!same_teams)
            return r.fail(where, "for IMPs every round is played by the same two teams");
    }
    return true;
}

}  // namespace

std::optional<EventConfig> EventLoader::load_text(const std::string& text,
                                                  const std::string& env_td_password,
                                                  std::string* error) {
    Json::Value root;
    if (!JsonFunc_std::fromString(&root, text) || !root.isObject()) {
        if (error != nullptr) *error = "event: the file is not a JSON object";
        return std::nullopt;
    }
    Reader r(error);
    EventConfig event;
    if (!read_settings(r, &root, env_td_password, &event) || !read_teams(r, &root, &event) ||
        !read_tables(r, &root, &event) || !read_rounds(r, &root, &event) ||
        !check_imp_match(r, event)) {
        return std::nullopt;
    }
    const std::string defect = MovementCheck::first_defect(event);
    if (!defect.empty()) {
        r.fail("movement", defect);
        if (error != nullptr) *error = defect;
        return std::nullopt;
    }
    event.index_lookups();
    return event;
}

std::optional<EventConfig> EventLoader::load_file(const std::string& path,
                                                  const std::string& env_td_password,
                                                  std::string* error) {
    std::string text;
    if (!engine::FileUtils::read_file(path, text)) {
        if (error != nullptr) *error = path + ": cannot be read";
        return std::nullopt;
    }
    auto event = load_text(text, env_td_password, error);
    if (!event && error != nullptr) *error = path + ": " + *error;
    return event;
}

}  // namespace server
