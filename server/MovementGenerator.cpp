#include "server/MovementGenerator.h"

#include <json/json.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>

#include "server/EventLoader.h"

namespace server {

namespace {

constexpr int kNone = -1;

// One table in one round, by entrant index (kNone: the side is empty, the
// other sits out) and board set (kNone: the round's set, every table a copy).
struct Entry {
    int ns = kNone;
    int ew = kNone;
    int set = kNone;
    bool relay = false;
};

struct Plan {
    bool pairs = true;
    int entrants = 0;                        // the full field, a phantom included
    std::vector<std::vector<Entry>> rounds;  // [round][table]
};

int mod(int a, int m) {
    return ((a % m) + m) % m;
}

// North-South pair t sits at table t; East-West pair e is entrant n + e.
// Boards go down one table, East-West up one; with an even number of
// tables East-West skip a table half-way, or the boards pass a bye stand
// half-way and the first and last tables share a set (a relay).
Plan mitchell(int n, EvenTables even, bool barometer) {
    Plan p;
    p.entrants = 2 * n;
    const bool relay = n % 2 == 0 && even == EvenTables::RelayAndBye && !barometer;
    const int rounds = MovementGenerator::full_rounds(
        barometer ? MovementKind::Barometer : MovementKind::Mitchell, n, even);
    auto station = [&](int t) {
        if (!relay) return t;
        if (t == 0 || t == n - 1) return 0;
        return t <= n / 2 - 1 ? t : t + 1;
    };
    for (int r = 0; r < rounds; ++r) {
        const int skip = (n % 2 == 0 && !relay && r >= n / 2) ? 1 : 0;
        std::vector<Entry> round;
        for (int t = 0; t < n; ++t) {
            Entry e;
            e.ns = t;
            e.ew = n + mod(t - r - skip, n);
            e.set = barometer ? kNone : mod(station(t) + r, n);
            e.relay = relay && (t == 0 || t == n - 1);
            round.push_back(e);
        }
        p.rounds.push_back(round);
    }
    return p;
}

// A Howell on the circle of 2n - 1 moving pairs: the stationary pair meets
// pair r in round r at its table, and every other table k seats pairs
// r + ns[k] and r + ew[k]. The differences ns[k] - ew[k], both ways, are
// every step round the circle once, so that every pair meets every other
// once.
struct HowellSeats {
    std::vector<int> ns;
    std::vector<int> ew;
    int stationary = 0;  // the table of the pair that stays
};

HowellSeats circle_seats(int tables) {
    const int m = 2 * tables - 1;
    HowellSeats h;
    for (int k = 0; k < tables; ++k) {
        h.ns.push_back(k == 0 ? 0 : k);
        h.ew.push_back(k == 0 ? 0 : mod(-k, m));
    }
    return h;
}

// Board stations: table k plays set (station[k] + r) in round r, so a set
// goes round the same path of tables (and stands out of play). A pair then
// plays at table k the sets station[k] - ns[k] and station[k] - ew[k] past
// its own number; these must be every set once. Tables on one station
// share its set (a relay): the most distinct stations, or none at all when
// `distinct_only` and some must be shared. `in_a_row`: stations 0 to n - 1
// only, so that the sets can go down one table a round and the stands out
// of play all sit between the first table and the last. The stationary
// pair's table is searched as table 0 here.
std::vector<int> howell_stations(const HowellSeats& h, bool distinct_only, bool in_a_row) {
    const int tables = static_cast<int>(h.ns.size());
    const int m = 2 * tables - 1;
    std::vector<int> best;
    std::vector<int> tau;
    std::vector<bool> covered(m, false);
    int best_distinct = 0;
    std::function<bool(int)> walk = [&](int k) {
        if (k == tables) {
            const int distinct = static_cast<int>(std::set<int>(tau.begin(), tau.end()).size());
            if (distinct > best_distinct && (!distinct_only || distinct == tables)) {
                best_distinct = distinct;
                best = tau;
            }
            return distinct == tables;  // nothing shared: stop looking
        }
        for (int v = 0; v < (in_a_row ? tables : m); ++v) {
            const int a = mod(v - h.ns[k], m);
            const int b = k == 0 ? a : mod(v - h.ew[k], m);
            if (covered[a] || covered[b]) continue;
            if (distinct_only && std::find(tau.begin(), tau.end(), v) != tau.end()) continue;
            covered[a] = covered[b] = true;
            tau.push_back(v);
            const bool done = walk(k + 1);
            tau.pop_back();
            covered[a] = covered[b] = false;
            if (done) return true;
        }
        return false;
    };
    walk(0);
    return best;
}

// A seating on the circle other than the plain one, with distinct
// stations (in a row, when asked).
bool howell_seats_for(int tables, bool in_a_row, HowellSeats* seats, std::vector<int>* stations) {
    const int m = 2 * tables - 1;
    HowellSeats h;
    h.ns = {0};
    h.ew = {0};
    std::vector<bool> placed(m, false);
    std::vector<bool> step(m, false);
    placed[0] = true;
    std::function<bool()> pair_up = [&]() {
        int a = 1;
        while (a < m && placed[a]) ++a;
        if (a == m) {
            std::vector<int> found = howell_stations(h, true, in_a_row);
            if (found.empty()) return false;
            // Table k + 1 on station k: each set goes down one table.
            std::vector<int> order(tables);
            for (int k = 0; k < tables; ++k) order[k] = k;
            if (in_a_row) {
                std::sort(order.begin(), order.end(),
                          [&](int x, int y) { return found[x] < found[y]; });
            }
            *seats = HowellSeats{};
            stations->clear();
            for (int k : order) {
                if (k == 0) seats->stationary = static_cast<int>(stations->size());
                seats->ns.push_back(h.ns[k]);
                seats->ew.push_back(h.ew[k]);
                stations->push_back(found[k]);
            }
            return true;
        }
        for (int b = a + 1; b < m; ++b) {
            const int d = mod(a - b, m);
            if (placed[b] || step[d] || step[m - d]) continue;
            placed[a] = placed[b] = step[d] = step[m - d] = true;
            h.ns.push_back(a);
            h.ew.push_back(b);
            if (pair_up()) return true;
            h.ns.pop_back();
            h.ew.pop_back();
            placed[a] = placed[b] = step[d] = step[m - d] = false;
        }
        return false;
    };
    return pair_up();
}

// Other seatings on the circle, for a size at which the plain circle
// (pairs k and -k at table k) cannot give every table its own set: the
// first whose stations are all distinct, with them; stations in a row
// where a seating has them, the tables then numbered along them.
bool howell_without_relay(int tables, HowellSeats* seats, std::vector<int>* stations) {
    for (bool in_a_row : {true, false}) {
        if (howell_seats_for(tables, in_a_row, seats, stations)) return true;
    }
    return false;
}

// Where no seating gives every table its own set in every round (three
// tables), the published card keeps the tables apart until the last round,
// when all of them play the one set not seen before. For the rounds before
// it: which table each match of the circle takes, and its set, each pair
// playing each set once, no two tables on one set in a round, and no table
// on a set twice (a table has one result a board).
std::optional<std::vector<std::vector<Entry>>> howell_last_round_relay(const HowellSeats& h) {
    const int tables = static_cast<int>(h.ns.size());
    const int m = 2 * tables - 1;
    const int sets = m - 1;
    std::vector<std::vector<Entry>> rounds(m, std::vector<Entry>(tables));
    std::vector<std::vector<bool>> seen(m + 1, std::vector<bool>(sets, false));
    std::vector<std::vector<bool>> in_round(m, std::vector<bool>(sets, false));
    std::vector<std::vector<bool>> at_table(tables, std::vector<bool>(sets, false));
    std::function<bool(int)> fill_round;
    // Sets for the tables of round r from table k on, the matches placed.
    std::function<bool(int, int)> fill_table = [&](int r, int k) {
        if (k == tables) return fill_round(r + 1);
        Entry& e = rounds[r][k];
        for (int v = 0; v < sets; ++v) {
            if (in_round[r][v] || at_table[k][v] || seen[e.ns][v] || seen[e.ew][v]) continue;
            in_round[r][v] = at_table[k][v] = seen[e.ns][v] = seen[e.ew][v] = true;
            e.set = v;
            if (fill_table(r, k + 1)) return true;
            in_round[r][v] = at_table[k][v] = seen[e.ns][v] = seen[e.ew][v] = false;
        }
        return false;
    };
    fill_round = [&](int r) {
        if (r == m - 1) {
            for (int k = 0; k < tables; ++k) {
                rounds[r][k] = Entry{k == 0 ? m : mod(r + h.ns[k], m),
                                     k == 0 ? r : mod(r + h.ew[k], m), sets, true};
            }
            return true;
        }
        std::vector<int> place(tables - 1);
        for (int i = 0; i < tables - 1; ++i) place[i] = i + 1;
        do {
            rounds[r][0] = Entry{m, r, kNone, false};
            for (int k = 1; k < tables; ++k) {
                const int from = place[k - 1];
                rounds[r][k] = Entry{mod(r + h.ns[from], m), mod(r + h.ew[from], m), kNone, false};
            }
            if (fill_table(r, 0)) return true;
        } while (std::next_permutation(place.begin(), place.end()));
        return false;
    };
    if (!fill_round(0)) return std::nullopt;
    return rounds;
}

// Every table its own set where a seating allows it, and otherwise as few
// rounds with tables sharing a set as the size allows: two tables share in
// every round, three in the last one only.
Plan howell(int tables) {
    Plan p;
    const int m = 2 * tables - 1;
    p.entrants = 2 * tables;
    HowellSeats seats = circle_seats(tables);
    std::vector<int> station = howell_stations(seats, false, false);
    const bool shared =
        std::set<int>(station.begin(), station.end()).size() < static_cast<std::size_t>(tables);
    if (shared && !howell_without_relay(tables, &seats, &station)) {
        if (auto rounds = howell_last_round_relay(seats)) {
            p.rounds = std::move(*rounds);
            return p;
        }
    }
    for (int r = 0; r < m; ++r) {
        std::vector<Entry> round;
        for (int k = 0; k < tables; ++k) {
            Entry e;
            e.ns = k == seats.stationary ? m : mod(r + seats.ns[k], m);
            e.ew = mod(r + seats.ew[k], m);
            e.set = mod(station[k] + r, m);
            e.relay = std::count(station.begin(), station.end(), station[k]) > 1;
            round.push_back(e);
        }
        p.rounds.push_back(round);
    }
    return p;
}

// The circle method: team `last` stays, the others turn; with an odd
// number of teams the phantom is the bye. Each match has two tables, the
// teams swapping directions, both on the round's boards.
Plan teams(int count, int rounds) {
    Plan p;
    p.pairs = false;
    const int field = count + count % 2;
    p.entrants = field;
    const int last = field - 1;
    const int full = field - 1;
    for (int r = 0; r < (rounds > 0 ? rounds : full); ++r) {
        std::vector<std::pair<int, int>> matches;
        const int rr = r % full;
        matches.emplace_back(last, rr);
        for (int i = 1; i < field / 2; ++i)
            matches.emplace_back(mod(rr + i, full), mod(rr - i, full));
        std::vector<Entry> round;
        for (auto [a, b] : matches) {
            if (a >= count || b >= count) continue;  // the bye
            if (r % 2 == 1) std::swap(a, b);
            round.push_back({a, b, kNone, false});
            round.push_back({b, a, kNone, false});
        }
        p.rounds.push_back(round);
    }
    return p;
}

std::string trim(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// "Name: A, B" or "A, B" (the name is then the players joined with "&").
Json::Value entrant(const std::string& id, const std::string& line, const std::string& fallback,
                    int players) {
    Json::Value v;
    v["id"] = id;
    std::string name = fallback;
    std::string list = line;
    const auto colon = line.find(':');
    if (colon != std::string::npos) {
        name = trim(line.substr(0, colon));
        list = line.substr(colon + 1);
    }
    Json::Value names(Json::arrayValue);
    std::string joined;
    std::size_t from = 0;
    while (from <= list.size()) {
        const auto comma = std::min(list.find(',', from), list.size());
        const std::string p = trim(list.substr(from, comma - from));
        if (!p.empty()) {
            names.append(p);
            joined += (joined.empty() ? "" : " & ") + p;
        }
        from = comma + 1;
    }
    if (colon == std::string::npos && !joined.empty()) name = joined;
    if (name.empty()) name = fallback;
    if (names.empty()) {
        for (int i = 1; i <= players; ++i) names.append(fallback + " (" + std::to_string(i) + ")");
    }
    v["name"] = name;
    v["players"] = names;
    return v;
}

bool fail(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text;
    return false;
}

bool check_size(const EventSetup& s, std::string* error) {
    const int size = s.kind == MovementKind::RoundRobin ? s.entrants : s.tables;
    const int full = MovementGenerator::full_rounds(s.kind, size, s.even);
    if (full == 0) {
        switch (s.kind) {
            case MovementKind::Mitchell:
                return fail(error, "a Mitchell is for 3 to 20 tables");
            case MovementKind::Howell:
                return fail(error, "a Howell is for 2 to 7 tables");
            case MovementKind::Barometer:
                return fail(error, "a barometer is for 2 to 20 tables");
            case MovementKind::TeamsMatch:
                return fail(error, "a teams match is two teams at two tables");
            case MovementKind::RoundRobin:
                return fail(error, "a round robin is for 3 to 8 teams");
        }
    }
    if (s.boards_per_round < 1 || s.boards_per_round > 36) {
        return fail(error, "boards per round must be from 1 to 36");
    }
    if (s.rounds < 0 || (s.kind != MovementKind::TeamsMatch && s.rounds > full)) {
        return fail(error, "the movement has at most " + std::to_string(full) + " rounds");
    }
    if (s.kind == MovementKind::TeamsMatch && s.rounds > 20) {
        return fail(error, "a teams match has at most 20 rounds");
    }
    const bool pairs = s.kind == MovementKind::Mitchell || s.kind == MovementKind::Howell ||
                       s.kind == MovementKind::Barometer;
    if (pairs && s.entrants != 0 && s.entrants != 2 * s.tables && s.entrants != 2 * s.tables - 1) {
        return fail(error, std::to_string(s.tables) + " tables seat " +
                               std::to_string(2 * s.tables - 1) + " or " +
                               std::to_string(2 * s.tables) + " pairs");
    }
    for (const auto& m : s.modes) {
        if (m != "tray" && m != "contract" && m != "tricks") {
            return fail(error, "a round's mode is \"tray\", \"contract\" or \"tricks\"");
        }
    }
    return true;
}

}  // namespace

std::optional<MovementKind> MovementGenerator::kind_named(const std::string& name) {
    for (MovementKind k : {MovementKind::Mitchell, MovementKind::Howell, MovementKind::Barometer,
                           MovementKind::TeamsMatch, MovementKind::RoundRobin}) {
        if (name == kind_name(k)) return k;
    }
    return std::nullopt;
}

const char* MovementGenerator::kind_name(MovementKind kind) {
    switch (kind) {
        case MovementKind::Mitchell:
            return "mitchell";
        case MovementKind::Howell:
            return "howell";
        case MovementKind::Barometer:
            return "barometer";
        case MovementKind::TeamsMatch:
            return "teams-match";
        case MovementKind::RoundRobin:
            return "round-robin";
    }
    return "";
}

int MovementGenerator::full_rounds(MovementKind kind, int n, EvenTables even) {
    switch (kind) {
        case MovementKind::Mitchell:
            if (n < 3 || n > 20) return 0;
            // The skip costs the round in which East-West would meet their
            // first opponents again.
            return n % 2 == 1 || even == EvenTables::RelayAndBye ? n : n - 1;
        case MovementKind::Barometer:
            if (n < 2 || n > 20) return 0;
            return n % 2 == 1 ? n : n - 1;
        case MovementKind::Howell:
            return n >= 2 && n <= 7 ? 2 * n - 1 : 0;
        case MovementKind::TeamsMatch:
            return n == 2 ? 20 : 0;
        case MovementKind::RoundRobin:
            return n >= 3 && n <= 8 ? n + n % 2 - 1 : 0;
    }
    return 0;
}

std::optional<Json::Value> MovementGenerator::event_file(const EventSetup& s, std::string* error) {
    EventSetup setup = s;
    if (setup.kind == MovementKind::TeamsMatch) {
        setup.tables = 2;
        setup.entrants = 2;
        if (setup.rounds == 0) setup.rounds = 2;
    }
    if (!check_size(setup, error)) return std::nullopt;

    Plan plan;
    switch (setup.kind) {
        case MovementKind::Mitchell:
        case MovementKind::Barometer:
            plan = mitchell(setup.tables, setup.even, setup.kind == MovementKind::Barometer);
            break;
        case MovementKind::Howell:
            plan = howell(setup.tables);
            break;
        case MovementKind::TeamsMatch:
            plan = teams(2, setup.rounds);
            break;
        case MovementKind::RoundRobin:
            plan = teams(setup.entrants, 0);
            break;
    }
    if (setup.rounds > 0 && setup.rounds < static_cast<int>(plan.rounds.size())) {
        plan.rounds.resize(setup.rounds);
    }
    const int tables = static_cast<int>(plan.rounds.front().size());
    // One pair short: the last East-West pair of a Mitchell, the pair that
    // would stay at its table in a Howell, so that the sit-out table stays put.
    const int playing = plan.pairs && setup.entrants != 0 ? setup.entrants
                        : plan.pairs                      ? plan.entrants
                                                          : setup.entrants;
    auto present = [&](int i) { return i < playing; };

    auto id_of = [&](int i) {
        if (!plan.pairs) return "T" + std::to_string(i + 1);
        if (setup.kind == MovementKind::Howell) return std::to_string(i + 1);
        const int n = plan.entrants / 2;
        return (i < n ? "NS" : "EW") + std::to_string(i % n + 1);
    };
    auto fallback_name = [&](int i) {
        if (!plan.pairs) return "Team " + std::to_string(i + 1);
        if (setup.kind == MovementKind::Howell) return "Pair " + std::to_string(i + 1);
        const int n = plan.entrants / 2;
        return std::string(i < n ? "NS " : "EW ") + std::to_string(i % n + 1);
    };

    Json::Value v;
    v["name"] = setup.name;
    v["join_code"] = setup.join_code;
    v["td_password"] = setup.td_password;
    v["scoring"] = !setup.scoring.empty() ? setup.scoring : plan.pairs ? "matchpoints" : "imps";
    Json::Value& list = v[plan.pairs ? "pairs" : "teams"] = Json::Value(Json::arrayValue);
    const int field = plan.pairs ? plan.entrants : setup.entrants;
    for (int i = 0; i < field; ++i) {
        if (!present(i)) continue;
        const std::string line =
            i < static_cast<int>(setup.entrant_lines.size()) ? setup.entrant_lines[i] : "";
        list.append(entrant(id_of(i), line, fallback_name(i), plan.pairs ? 2 : 4));
    }
    Json::Value& table_list = v["tables"] = Json::Value(Json::arrayValue);
    Json::Value& recorders = v["recorders"] = Json::Value(Json::arrayValue);
    for (int t = 1; t <= tables; ++t) {
        Json::Value table;
        table["table"] = t;
        if (t <= static_cast<int>(setup.table_names.size()) && !setup.table_names[t - 1].empty()) {
            table["name"] = setup.table_names[t - 1];
        }
        table_list.append(table);
        Json::Value rec;
        rec["recorder"] = t;
        rec["table"] = t;
        recorders.append(rec);
    }
    auto set_boards = [&](int set) {
        Json::Value b(Json::arrayValue);
        for (int k = 1; k <= setup.boards_per_round; ++k)
            b.append(set * setup.boards_per_round + k);
        return b;
    };
    Json::Value& rounds = v["rounds"] = Json::Value(Json::arrayValue);
    for (std::size_t r = 0; r < plan.rounds.size(); ++r) {
        Json::Value round;
        round["name"] = "Round " + std::to_string(r + 1);
        const std::string mode =
            setup.modes.empty() ? "tray" : setup.modes[std::min(r, setup.modes.size() - 1)];
        round["mode"] = mode;
        if (mode == "tray" && setup.screens) round["screens"] = true;
        bool shared = false;
        for (const Entry& e : plan.rounds[r]) shared = shared || e.set == kNone;
        if (shared) round["boards"] = set_boards(static_cast<int>(r));
        Json::Value& movement = round["movement"] = Json::Value(Json::arrayValue);
        for (int t = 0; t < tables; ++t) {
            const Entry& e = plan.rounds[r][t];
            Json::Value m;
            m["table"] = t + 1;
            const bool ns = present(e.ns);
            const bool ew = present(e.ew);
            if (ns) m["ns"] = id_of(e.ns);
            if (ew) m["ew"] = id_of(e.ew);
            if (e.set != kNone && ns && ew) m["boards"] = set_boards(e.set);
            if (e.relay && ns && ew) m["relay"] = true;
            movement.append(m);
        }
        rounds.append(round);
    }

    std::string why;
    if (!EventLoader::load_text(v.toStyledString(), "", &why)) {
        fail(error, why);
        return std::nullopt;
    }
    return v;
}

}  // namespace server
