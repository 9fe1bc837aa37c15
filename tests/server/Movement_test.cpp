/*
 * Tests that the seating plan of a bridge event keeps its rules and is carried correctly into
 * board lists, rankings, printed cards and event files. The movement tests start from setup(),
 * change the fields they care about and call generated(), which writes the event as JSON and reads
 * it back through the event loader, so generator and loader are exercised together. meetings()
 * condenses the loaded rounds into counts of opponents and board sets for the general rules, while
 * other tests compare single seatings with cards worked by hand. Spoiled copies of a JSON event go
 * straight to the loader through error_of(). The tests share no state, and those that write event
 * files do so in a temporary directory of their own.
 */
#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "ServerTest_support.h"
#include "bridge/CBid_static.h"
#include "engine/base/FileUtils.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "server/EventLoader.h"
#include "server/MovementCheck.h"
#include "server/MovementGenerator.h"
#include "server/NewEvent.h"
#include "server/ResultsReport.h"
#include "server/ResultsScoring.h"
#include "server/RoundRobinRanking.h"
#include "server/TableCards.h"

namespace {

using server::EvenTables;
using server::EventConfig;
using server::EventSetup;
using server::MovementGenerator;
using server::MovementKind;

// The size counts teams for a round robin and tables for every other kind, so the conditional
// picks which field of the setup is assigned and leaves the other at its default. A TeamsMatch
// therefore passes its size as tables too.
EventSetup setup(MovementKind kind, int size, int boards = 2) {
    EventSetup s;
    s.name = "Club night";
    s.join_code = "JOIN1234";
    s.td_password = "td-password";
    s.kind = kind;
    (kind == MovementKind::RoundRobin ? s.entrants : s.tables) = size;
    s.boards_per_round = boards;
    return s;
}

// Takes the setup through the generator, then through text and the loader, as a file on disk would
// go. A refusal at either step records a non-fatal failure and yields an empty EventConfig, so a
// caller that goes on to index rounds or follow a seating should first assert the round count.
EventConfig generated(const EventSetup& s) {
    std::string error;
    auto file = MovementGenerator::event_file(s, &error);
    EXPECT_TRUE(file) << MovementGenerator::kind_name(s.kind) << " " << s.tables << "/"
                      << s.entrants << ": " << error;
    if (!file) return EventConfig();
    auto event = server::EventLoader::load_text(file->toStyledString(), "", &error);
    EXPECT_TRUE(event) << error;
    return event ? *event : EventConfig();
}

// Board set of a seating: its first board, as every set is a run of boards.
int set_of(const server::Seating& s) {
    return s.boards.empty() ? 0 : s.boards.front().number;
}

// For each entrant: who it met (with how often) and which sets it played.
struct Meetings {
    // Keyed by entrant, then by opponent, with the number of tables at which the two met.
    std::map<std::string, std::map<std::string, int>> met;
    // Keyed by entrant, then by the first board of the set, with the number of rounds in which it
    // was played.
    std::map<std::string, std::map<int, int>> sets;
};

// Counts each seating from both sides, so met[a][b] and met[b][a] stay equal. A sit-out adds
// neither an opponent nor a set, which is why a pair that misses a round ends with fewer entries
// instead of an empty-named opponent.
Meetings meetings(const EventConfig& e) {
    Meetings m;
    for (const auto& r : e.rounds) {
        for (const auto& s : r.movement) {
            if (s.sits_out()) continue;
            ++m.met[s.ns_team][s.ew_team];
            ++m.met[s.ew_team][s.ns_team];
            ++m.sets[s.ns_team][set_of(s)];
            ++m.sets[s.ew_team][set_of(s)];
        }
    }
    return m;
}

// Parses the demo event anew on each call, so a test may spoil the value it gets without touching
// another test's copy.
Json::Value demo_json() {
    std::string text;
    engine::FileUtils::read_file(TT_DEMO_EVENT, text);
    Json::Value v;
    JsonFunc_std::fromString(&v, text);
    return v;
}

// Gives the loader's message, or the word "loaded" when the file is accepted. A test that looks
// for an error text then fails with "loaded" in its output instead of an empty string.
std::string error_of(const Json::Value& v) {
    std::string error;
    return server::EventLoader::load_text(v.toStyledString(), "", &error) ? "loaded" : error;
}

// Round 1 results: (table, board, North-South score).
std::vector<server::StoredResult> round_one(const std::vector<std::tuple<int, int, int>>& scores) {
    // Only table, board, round and score are filled in; contract, declarer and the rest keep their
    // defaults, since the ranking tests work from the score alone.
    std::vector<server::StoredResult> out;
    for (const auto& [table, board, score] : scores) {
        server::StoredResult r;
        r.table = table;
        r.board = board;
        r.round = 1;
        r.ns_score = score;
        out.push_back(r);
    }
    return out;
}

}  // namespace

TEST(Movement, EveryGeneratedSizeKeepsTheMovementRules) {
    // The range from..to includes both ends and counts tables, or teams for the round robin.
    // Mitchell appears twice because the way it treats even table counts changes its number of
    // rounds.
    struct Case {
        MovementKind kind;
        int from, to;
        EvenTables even;
    };
    const Case cases[] = {
        {MovementKind::Mitchell, 3, 20, EvenTables::Skip},
        {MovementKind::Mitchell, 4, 20, EvenTables::RelayAndBye},
        {MovementKind::Howell, 2, 7, EvenTables::Skip},
        {MovementKind::Barometer, 2, 20, EvenTables::Skip},
        {MovementKind::RoundRobin, 3, 8, EvenTables::Skip},
        {MovementKind::TeamsMatch, 2, 2, EvenTables::Skip},
    };
    for (const auto& c : cases) {
        for (int n = c.from; n <= c.to; ++n) {
            const bool pairs =
                c.kind != MovementKind::RoundRobin && c.kind != MovementKind::TeamsMatch;
            // A full field, and for pairs one pair short (a sit-out).
            for (int missing : pairs ? std::vector<int>{0, 1} : std::vector<int>{0}) {
                EventSetup s = setup(c.kind, n);
                s.even = c.even;
                // Two pairs fit at each table, so 2n - 1 entrants leave one place empty: 5 pairs
                // at 3 tables.
                if (missing) s.entrants = 2 * n - 1;
                const EventConfig e = generated(s);
                SCOPED_TRACE(std::string(MovementGenerator::kind_name(c.kind)) + " " +
                             std::to_string(n) + (missing ? " with a sit-out" : ""));
                // An empty string means that no rule is broken; otherwise the text names the first
                // defect found, which the trace above ties to a kind and size.
                EXPECT_EQ(server::MovementCheck::first_defect(e), "");
                const int full = MovementGenerator::full_rounds(c.kind, n, c.even);
                // A TeamsMatch is expected to have two rounds whatever full_rounds() says; the
                // other kinds run their full length when the setup names no number of rounds.
                EXPECT_EQ(e.round_count(), c.kind == MovementKind::TeamsMatch ? 2 : full);
                for (const auto& [who, opponents] : meetings(e).met) {
                    for (const auto& [other, times] : opponents) {
                        // A team meets the other team at both tables of a match.
                        const int matches =
                            c.kind == MovementKind::TeamsMatch ? e.round_count() : 1;
                        // Pairs meet once at most, and opponents who never meet have no entry to
                        // check. Teams meet at two tables per match: a round robin gives 1 match x
                        // 2 = 2, and the two-round TeamsMatch gives 2 x 2 = 4.
                        EXPECT_EQ(times, pairs ? 1 : 2 * matches) << who << " v " << other;
                    }
                }
            }
        }
    }
}

TEST(Movement, HowellPairsMeetEveryOtherPairAndPlayEverySetOnce) {
    for (int tables = 2; tables <= 7; ++tables) {
        const EventConfig e = generated(setup(MovementKind::Howell, tables));
        const Meetings m = meetings(e);
        const int pairs = 2 * tables;
        // Fatal, because the sets.at() lookups below depend on the pairs being there.
        ASSERT_EQ(static_cast<int>(m.met.size()), pairs) << tables;
        for (const auto& [pair, opponents] : m.met) {
            // The map sizes count distinct opponents and distinct sets. With 3 tables there are 6
            // pairs, so each must have 5 opponents and 5 sets; since a full Howell has 5 rounds
            // here, five distinct entries leave no room for a repeat.
            EXPECT_EQ(static_cast<int>(opponents.size()), pairs - 1) << tables << ": " << pair;
            EXPECT_EQ(static_cast<int>(m.sets.at(pair).size()), pairs - 1)
                << tables << ": " << pair;
        }
    }
}

TEST(Movement, MitchellEastWestMeetEveryNorthSouthPairWhenTheMovementIsFull) {
    for (int tables = 3; tables <= 20; ++tables) {
        for (EvenTables even : {EvenTables::Skip, EvenTables::RelayAndBye}) {
            EventSetup s = setup(MovementKind::Mitchell, tables);
            s.even = even;
            const Meetings m = meetings(generated(s));
            const int rounds = MovementGenerator::full_rounds(s.kind, tables, even);
            for (int p = 1; p <= tables; ++p) {
                const std::string ew = "EW" + std::to_string(p);
                // Distinct opponents equal to the number of rounds means that the pair neither met
                // anyone twice nor sat out. Comparing with full_rounds() instead of the table
                // count lets the same check serve both treatments of even sizes. An East-West pair
                // missing altogether makes at() throw, which also fails the test.
                EXPECT_EQ(static_cast<int>(m.met.at(ew).size()), rounds) << tables << ": " << ew;
                EXPECT_EQ(static_cast<int>(m.sets.at(ew).size()), rounds) << tables << ": " << ew;
            }
        }
    }
}

// The published card of a 7-table Mitchell: North-South stay, East-West
// move up one table and the boards down one each round; East-West pair k
// starts at table k with set k. Rows: (table, round) -> East-West pair, set.
TEST(Movement, SevenTableMitchellMatchesThePublishedCard) {
    const EventConfig e = generated(setup(MovementKind::Mitchell, 7, 4));
    const struct {
        // The rows follow from counting modulo 7: the pair is (table - round) mod 7 + 1 and the
        // set is (table + round - 2) mod 7 + 1. Table 4 in round 7 gives -3 mod 7 + 1 = 5 and 9
        // mod 7 + 1 = 3, as in the row {4, 7, 5, 3}.
        int table, round, ew, set;
    } card[] = {
        {1, 1, 1, 1}, {1, 2, 7, 2}, {1, 3, 6, 3}, {1, 4, 5, 4}, {1, 5, 4, 5}, {1, 6, 3, 6},
        {1, 7, 2, 7}, {4, 1, 4, 4}, {4, 2, 3, 5}, {4, 3, 2, 6}, {4, 7, 5, 3}, {7, 2, 6, 1},
    };
    // Must hold before the loop, which asks for seatings up to round 7.
    ASSERT_EQ(e.round_count(), 7);
    for (const auto& row : card) {
        const server::Seating* s = e.seating(row.round, row.table);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->ns_team, "NS" + std::to_string(row.table));
        EXPECT_EQ(s->ew_team, "EW" + std::to_string(row.ew)) << row.table << "/" << row.round;
        // Turns a set number into its first board, as set_of() reports it: with 4 boards a round,
        // set 1 begins at board 1 and set 7 at board 25.
        EXPECT_EQ(set_of(*s), (row.set - 1) * 4 + 1) << row.table << "/" << row.round;
    }
}

// The published 3-table Howell card, rounds 1 and 2 (table: pairs, set):
//   1: 6-1 set 1, 4-3 set 2, 2-5 set 4;   2: 6-2 set 2, 5-4 set 1, 3-1 set 4.
// Ours seats the same matches, round 1 with tables 2 and 3 swapped, and in
// round 2 6-2 and 3-1 take the sets that 4-3 and 2-5 played in round 1, as
// on the card. The card then has 3-1 play its table's set again, which a
// table's one result a board rules out: ours brings that set from the
// other table, and 4-5 take a set not yet in play where the card gives
// them table 1's. As on the card, the fifth set comes in only in the last
// round, shared by all three tables; before it no two tables share one.
TEST(Movement, ThreeTableHowellFollowsThePublishedCard) {
    const EventConfig e = generated(setup(MovementKind::Howell, 3, 2));
    ASSERT_EQ(e.round_count(), 5);
    // Orders the two numbers so that 6-1 and 1-6 become the same key; the card and the generator
    // may disagree on who sits North-South.
    auto pairs = [](int a, int b) { return std::pair<int, int>{std::min(a, b), std::max(a, b)}; };
    auto match_of = [&](const server::Seating& s) {
        // A Howell names its pairs with plain numbers, so the identifiers convert directly.
        // Mitchell identifiers such as "NS1" would make stoi throw.
        return pairs(std::stoi(s.ns_team), std::stoi(s.ew_team));
    };
    // Round -> the set each match plays, by the match's pairs.
    std::map<int, std::map<std::pair<int, int>, int>> set_by_match;
    for (const auto& round : e.rounds) {
        for (const auto& s : round.movement) set_by_match[round.number][match_of(s)] = set_of(s);
    }
    const struct {
        int round, table, a, b;
    } card[] = {{1, 1, 6, 1}, {1, 3, 4, 3}, {1, 2, 2, 5}, {2, 1, 6, 2}, {2, 2, 5, 4}, {2, 3, 3, 1}};
    // The match must occur in its round, but the table is compared for round 1 alone, because the
    // later seats may differ from the card. The table column of the round 2 rows is therefore not
    // used.
    for (const auto& row : card) {
        EXPECT_EQ(set_by_match[row.round].count(pairs(row.a, row.b)), 1u)
            << row.round << ": " << row.a << "-" << row.b;
        if (row.round == 1) {
            EXPECT_EQ(match_of(*e.seating(1, row.table)), pairs(row.a, row.b)) << row.table;
        }
    }
    // Each entry pairs a match of round 2 with the match of round 1 whose set it must take over:
    // 2-6 after 3-4, and 1-3 after 2-5. The keys are written smaller number first, as pairs()
    // stores them.
    for (const auto& [later, earlier] : {std::pair{std::pair{2, 6}, std::pair{3, 4}},
                                         std::pair{std::pair{1, 3}, std::pair{2, 5}}}) {
        EXPECT_EQ(set_by_match[2][later], set_by_match[1][earlier]) << later.first;
    }
    std::set<int> before_last;
    for (const auto& round : e.rounds) {
        std::set<int> sets;
        for (const auto& s : round.movement) sets.insert(set_of(s));
        // Rounds 1 to 4 need three different sets for three tables. Their union is gathered so
        // that the last round can be shown to bring in a set that nobody has played.
        if (round.number < 5) {
            EXPECT_EQ(sets.size(), 3u) << round.number;
            before_last.insert(sets.begin(), sets.end());
        } else {
            ASSERT_EQ(sets.size(), 1u);
            EXPECT_EQ(before_last.count(*sets.begin()), 0u);
            // Tables that share boards during a round must carry the relay mark, here all three of
            // them.
            for (const auto& s : round.movement) EXPECT_TRUE(s.relay) << s.table;
        }
    }
}

// Tables share a set only where the size leaves no other way: two tables
// in every round, three in the last one. The 5-table card's sets go down
// one table a round, four of them out of play between tables 1 and 5.
TEST(Movement, HowellTablesShareASetOnlyWhereTheSizeForcesIt) {
    const struct {
        int tables, rounds_shared;
    } cases[] = {{2, 3}, {3, 1}, {4, 0}, {5, 0}, {6, 0}, {7, 0}};
    for (const auto& c : cases) {
        // One board a round makes the set number equal to the board number, so set_of() can be
        // compared with set numbers below without conversion.
        const EventConfig e = generated(setup(MovementKind::Howell, c.tables, 1));
        int shared = 0;
        for (const auto& round : e.rounds) {
            std::set<int> sets;
            for (const auto& s : round.movement) sets.insert(set_of(s));
            // Fewer distinct sets than seatings means that at least two tables share. The round
            // counts once however many tables do so, which is why 3 tables sharing in the last
            // round give 1.
            shared += sets.size() < round.movement.size() ? 1 : 0;
        }
        EXPECT_EQ(shared, c.rounds_shared) << c.tables;
    }
    const EventConfig five = generated(setup(MovementKind::Howell, 5, 1));
    for (const auto& round : five.rounds) {
        for (int table = 1; table <= 5; ++table) {
            const int set = set_of(*five.seating(round.number, table));
            // There are 9 sets for 9 rounds, and each table moves on by one set a round, wrapping
            // after 9. Table 5 in round 9 gets (4 + 8) mod 9 + 1 = set 4.
            EXPECT_EQ(set, (table - 1 + round.number - 1) % 9 + 1) << round.number << "/" << table;
        }
    }
}

TEST(Movement, ShortenedMovementsAndRoundModesFollowTheSetup) {
    EventSetup s = setup(MovementKind::Mitchell, 5, 3);
    s.rounds = 3;
    s.modes = {"tray", "contract"};
    const EventConfig e = generated(s);
    ASSERT_EQ(e.round_count(), 3);
    EXPECT_EQ(e.rounds[0].mode, server::BoardMode::Tray);
    // Two modes are given for three rounds, so the last one listed carries on into round 3.
    EXPECT_EQ(e.rounds[2].mode, server::BoardMode::Contract);
    // The boards come in playing order, not sorted: table 5 has set 5 (13-15) in round 1, then
    // wraps to set 1 (1-3) and set 2 (4-6). The shortened event ends there.
    EXPECT_EQ(e.boards_of_table(5), (std::vector<int>{13, 14, 15, 1, 2, 3, 4, 5, 6}));

    const struct {
        MovementKind kind;
        int size, rounds, boards;
        // A fragment of the message, enough to show that the refusal is about the value this row
        // puts out of range. The Mitchell size is tried just below and just above its limits.
        std::string error;
    } refused[] = {
        {MovementKind::Mitchell, 2, 0, 2, "3 to 20 tables"},
        {MovementKind::Mitchell, 21, 0, 2, "3 to 20 tables"},
        {MovementKind::Howell, 8, 0, 2, "2 to 7 tables"},
        {MovementKind::RoundRobin, 9, 0, 2, "3 to 8 teams"},
        {MovementKind::Mitchell, 5, 6, 2, "at most 5 rounds"},
        {MovementKind::Howell, 3, 0, 0, "boards per round"},
    };
    for (const auto& c : refused) {
        std::string error;
        EventSetup bad = setup(c.kind, c.size, c.boards);
        bad.rounds = c.rounds;
        // Refusal must come from the generator itself, before any loader sees the event, and must
        // leave the reason in error.
        EXPECT_FALSE(MovementGenerator::event_file(bad, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(Movement, PastedLinesNameThePairsAndTheirPlayers) {
    EventSetup s = setup(MovementKind::Howell, 2);
    // The first line has a name before the colon and players after it. The second has players
    // alone, so its name is made by joining them with "&".
    s.entrant_lines = {"Chen - Li: Alice Chen, Bo Li", "Gina Rossi, Hugo Martin"};
    s.table_names = {"Window"};
    const EventConfig e = generated(s);
    ASSERT_NE(e.team("1"), nullptr);
    EXPECT_EQ(e.team("1")->name, "Chen - Li");
    EXPECT_EQ(e.team("1")->players, (std::vector<std::string>{"Alice Chen", "Bo Li"}));
    EXPECT_EQ(e.team("2")->name, "Gina Rossi & Hugo Martin");
    // Two tables need four pairs but two lines were given, so the remaining pairs fall back to a
    // numbered name.
    EXPECT_EQ(e.team("3")->name, "Pair 3");
    EXPECT_EQ(e.table(1)->name, "Window");
    EXPECT_EQ(e.form, server::EventForm::Pairs);
}

TEST(Movement, FilesBreakingAMovementRuleAreRefusedNamingRoundTableAndPair) {
    std::string error;
    const Json::Value mitchell =
        *MovementGenerator::event_file(setup(MovementKind::Mitchell, 3), &error);
    const struct {
        const char* name;
        // Changes one thing in a valid 3-table event. Indexes count from 0 while the messages
        // count tables from 1, so movement[2] is table 3.
        std::function<void(Json::Value&)> spoil;
        const char* error;
    } cases[] = {
        {"pair at two tables", [](Json::Value& v) { v["rounds"][1]["movement"][2]["ew"] = "EW1"; },
         "rounds[1]: table 3: pair EW1 is also at table 2 in this round"},
        {"pair against itself", [](Json::Value& v) { v["rounds"][0]["movement"][0]["ew"] = "NS1"; },
         "rounds[0]: table 1: pair NS1 is seated against itself"},
        {"board set at two tables",
         [](Json::Value& v) {
             v["rounds"][0]["movement"][1]["boards"] = v["rounds"][0]["movement"][0]["boards"];
         },
         "rounds[0]: table 2 (pair NS2 v EW2): board 1 is at table 1 too in this round"},
        {"table playing a board again",
         [](Json::Value& v) {
             // Table 1 gets boards 3-4, which it already had in round 2. In round 3 those boards
             // also belong to table 3, so the file breaks more than one rule, and the expected
             // text relies on table 1's repeat being reported first.
             v["rounds"][2]["movement"][0]["boards"] = v["rounds"][0]["movement"][1]["boards"];
         },
         "rounds[2]: table 1 (pair NS1 v EW2) plays board 3 again (first in rounds[1])"},
        {"table not seated", [](Json::Value& v) { v["rounds"][1]["movement"].resize(2); },
         "rounds[1]: table 3 is not seated"},
        {"no side at a table",
         [](Json::Value& v) {
             v["rounds"][1]["movement"][0].removeMember("ns");
             v["rounds"][1]["movement"][0].removeMember("ew");
         },
         "rounds[1].movement[0]: \"ns\" and \"ew\" are both missing"},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh copy; otherwise an earlier fault would remain and could be
        // reported in place of the new one.
        Json::Value v = mitchell;
        c.spoil(v);
        EXPECT_NE(error_of(v).find(c.error), std::string::npos) << c.name << ": " << error_of(v);
    }
    // Five tables, three rounds: table 1 has never had set 4, but East-West
    // 4, there in round 3, played it in round 1.
    EventSetup short_five = setup(MovementKind::Mitchell, 5);
    short_five.rounds = 3;
    Json::Value v = *MovementGenerator::event_file(short_five, &error);
    // Exchanging the sets of tables 1 and 2 keeps every set at one table within the round. Table 1
    // receives set 4 (boards 7-8), new to the table but not to East-West 4. Table 2 receives set
    // 3, which it had in round 2, so the exact match below also depends on table 1 being reported
    // first.
    std::swap(v["rounds"][2]["movement"][0]["boards"], v["rounds"][2]["movement"][1]["boards"]);
    EXPECT_EQ(error_of(v), "rounds[2]: table 1: pair EW4 plays board 7 again (first in rounds[0])");
    // A team fields one pair each way: North-South at both tables is a
    // team at two tables, as is a team against itself.
    Json::Value demo = demo_json();
    demo["rounds"][0]["movement"][1]["ns"] = "home";
    demo["rounds"][0]["movement"][1]["ew"] = "away";
    demo["scoring"] = "matchpoints";
    EXPECT_NE(error_of(demo).find("rounds[0]: table 2: team home is also at table 1"),
              std::string::npos)
        << error_of(demo);
    // The demo is read again because the fault put into round 1 above would otherwise still be
    // there and be reported before this one.
    demo = demo_json();
    demo["scoring"] = "matchpoints";
    demo["rounds"][1]["movement"][0]["ew"] = "home";
    EXPECT_NE(error_of(demo).find("rounds[1]: table 1: team home is seated against itself"),
              std::string::npos)
        << error_of(demo);
}

// Two tables of a 5-table Mitchell see their own board sets, and each moves
// to its next set once its own boards are in.
TEST(Movement, EachTableIsAnsweredWithItsOwnBoardSet) {
    std::string error;
    EventSetup s = setup(MovementKind::Mitchell, 5, 2);
    s.modes = {"contract"};
    // The fixture's requests come from the shared test support, so the event takes over that
    // code's join code in place of the one from setup().
    s.join_code = servertest::kJoinCode;
    servertest::HandlerFixture f(generated(s));
    auto list = [&](int recorder) {
        return servertest::boards_of(f.send(servertest::request(msg::kBoardList, recorder)).answer);
    };
    using B = std::vector<std::pair<int, bool>>;
    EXPECT_EQ(list(1), (B{{1, true}, {2, true}}));
    // Table 5 begins with set 5, and at two boards a set that is 9 and 10.
    EXPECT_EQ(list(5), (B{{9, true}, {10, true}}));
    auto send = [&](const CommMsg_kk& r) { return f.send(r).answer; };
    servertest::ScriptedTable<decltype(send)> t5(send, 5);
    for (int board : {9, 10}) {
        EXPECT_EQ(t5.result(board, CBid_static::kPass, 0, -1, 47, 7).Get_yaMsgID(),
                  msg::kBoardList);
    }
    // With both boards in, table 5 alone moves to round 2 and wraps to set 1. Table 1 has entered
    // nothing and is still in round 1, also on set 1, so the two lists agree although the tables
    // are in different rounds. Progress is kept per table, not for the whole event.
    EXPECT_EQ(list(5), (B{{1, true}, {2, true}}));
    EXPECT_EQ(list(1), (B{{1, true}, {2, true}}));
    // The movement sheet of round 2 seats East-West 5 at table 1.
    const CommMsg_kk sheet = [&] {
        CommMsg_kk r = servertest::request(msg::kMovementSheet, 1);
        JsonFunc_std::Add_int_(&r, key::kRound, 2);
        return f.send(r).answer;
    }();
    // The text searched for is the display name "EW 5" with a space; the identifier used in the
    // movement is "EW5". The pair follows from (1 - 2) mod 5 + 1 = 5.
    EXPECT_NE(sheet.toStyledString().find("EW 5"), std::string::npos);
}

TEST(Movement, RoundRobinRanksTheTeamsByTheVictoryPointsOfTheirMatches) {
    const EventConfig e = generated(setup(MovementKind::RoundRobin, 4, 2));
    ASSERT_TRUE(server::RoundRobinRanking::applies(e));
    // Round 1: team 4 v team 1 at tables 1-2, team 2 v team 3 at tables 3-4.
    ASSERT_EQ(e.seating(1, 1)->ns_team, "T4");
    ASSERT_EQ(e.seating(1, 3)->ns_team, "T2");
    // Scores are from the North-South side. T4 has +420 at table 1, and at table 2 it sits
    // East-West where North-South lost 50, so board 1 is worth 420 + 50 = 470 to T4. Both tables
    // of the other match score +100, which cancels out.
    const auto report = server::ResultsReport::build(e, round_one({{1, 1, 420},
                                                                   {2, 1, -50},
                                                                   {1, 2, 0},
                                                                   {2, 2, 0},
                                                                   {3, 1, 100},
                                                                   {4, 1, 100},
                                                                   {3, 2, 0},
                                                                   {4, 2, 0}}));
    const auto matches = server::RoundRobinRanking::matches(e, report);
    ASSERT_GE(matches.size(), 2u);
    EXPECT_EQ(matches[0].first_imps, 10);  // 470 points
    EXPECT_EQ(matches[0].boards, 2);
    // Victory points are held in hundredths, so 1646 here is the 16.46 shown in the standings.
    EXPECT_EQ(matches[0].first_vps, 1646);
    std::map<std::string, std::pair<int, double>> ranked;
    for (const auto& s : report.standings) ranked[s.team] = {s.place, s.score};
    EXPECT_EQ(ranked["T4"], (std::pair<int, double>{1, 16.46}));
    EXPECT_EQ(ranked["T2"], (std::pair<int, double>{2, 10}));
    EXPECT_EQ(ranked["T3"], (std::pair<int, double>{2, 10}));
    // T2 and T3 share place 2, so the next place is 4, not 3. The loser's score is what the winner
    // leaves of 20: 20 - 16.46 = 3.54, compared with a tolerance because it is a floating-point
    // value.
    EXPECT_EQ(ranked["T1"].first, 4);
    EXPECT_NEAR(ranked["T1"].second, 3.54, 1e-9);
    for (const auto& s : report.standings) {
        EXPECT_EQ(s.place_text(),
                  s.team == "T2" || s.team == "T3" ? "2=" : std::to_string(s.place));
    }
}

// Law 86A in a round robin: an artificial score at either table of the
// match T4 v T1 (T4 North-South at table 1, T1 at table 2) is +3 / 0 / -3
// IMPs to each team on its own, the other table's -50 on that board is not
// compared, and each team's victory points follow its own margin over the
// two boards (+3 over 2 boards: 12.42 by hand; -3: 7.58).
TEST(Movement, RoundRobinArtificialScoresAreThreeImpsEachAndTheVictoryPointsFollow) {
    const EventConfig e = generated(setup(MovementKind::RoundRobin, 4, 2));
    ASSERT_EQ(e.seating(1, 1)->ns_team, "T4");
    ASSERT_EQ(e.seating(1, 2)->ns_team, "T1");
    const struct {
        // ns and ew are the percentages awarded at the adjusted table. The nets are IMPs and the
        // victory points are hundredths, listed for T4 and T1 separately because they need not
        // mirror each other: 40/40 gives both teams -3 and 7.58, and 60/60 gives both +3 and
        // 12.42.
        int table, ns, ew;
        int t4_net, t1_net, t4_vps, t1_vps;
    } cases[] = {
        {1, 60, 40, 3, -3, 1242, 758}, {1, 50, 50, 0, 0, 1000, 1000}, {1, 40, 40, -3, -3, 758, 758},
        {1, 40, 60, -3, 3, 758, 1242}, {1, 60, 60, 3, 3, 1242, 1242}, {2, 60, 40, -3, 3, 758, 1242},
        {2, 40, 40, -3, -3, 758, 758},
    };
    for (const auto& c : cases) {
        // Board 1 keeps its played scores at both tables, including the one being adjusted, so the
        // test also shows that the adjustment takes precedence over a stored result.
        const auto results = round_one({{1, 2, 0}, {2, 2, 0}, {1, 1, 420}, {2, 1, -50}});
        server::StoredAdjustment a;
        a.table = c.table;
        a.board = 1;
        a.ns_percent = c.ns;
        a.ew_percent = c.ew;
        const auto report = server::ResultsReport::build(e, results, {a});
        const auto matches = server::RoundRobinRanking::matches(e, report);
        const std::string what =
            std::to_string(c.table) + ": " + std::to_string(c.ns) + "/" + std::to_string(c.ew);
        ASSERT_FALSE(matches.empty());
        const auto& m = matches[0];
        ASSERT_EQ(m.first_team, "T4");
        // The adjusted board still counts towards the length of the match; the victory points are
        // worked out over 2 boards, not 1.
        EXPECT_EQ(m.boards, 2) << what;
        EXPECT_EQ(m.first_imps - m.first_lost, c.t4_net) << what;
        EXPECT_EQ(m.second_imps - m.second_lost, c.t1_net) << what;
        EXPECT_EQ(m.first_vps, c.t4_vps) << what;
        EXPECT_EQ(m.second_vps, c.t1_vps) << what;
        for (const auto& s : report.standings) {
            // The other two teams have no results in this round and no expected values in the
            // table.
            if (s.team != "T4" && s.team != "T1") continue;
            EXPECT_EQ(s.imps_for - s.imps_against, s.team == "T4" ? c.t4_net : c.t1_net) << what;
            EXPECT_EQ(s.victory_points, s.team == "T4" ? c.t4_vps : c.t1_vps) << what;
        }
    }
}

// The conversion the round robin ranks by.
TEST(Movement, VictoryPointsFollowTheTwentyPointContinuousScale) {
    const struct {
        // The first rows show the scale's symmetry: +1 and -1 over 16 boards give 1031 and 969,
        // which add up to 2000. The 200-IMP rows show that a margin beyond the scale stops at 20
        // or 0 instead of running past it. Fewer boards make each IMP weigh more.
        int margin, boards, hundredths;
    } cases[] = {{0, 16, 1000},  {1, 16, 1031}, {-1, 16, 969}, {60, 16, 2000},
                 {200, 8, 2000}, {-200, 8, 0},  {10, 2, 1646}};
    for (const auto& c : cases) {
        EXPECT_EQ(server::ResultsScoring::wbf_victory_points(c.margin, c.boards), c.hundredths)
            << c.margin << " over " << c.boards;
    }
}

TEST(Movement, NewEventCommandWritesTheFileOnceAndShowsItsSecretsOnce) {
    // mkdtemp() replaces the trailing X characters in place, so the pattern must be a writable
    // array and not a pointer to a literal.
    char pattern[] = "/tmp/tt-new-event-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string path = dir + "/club.json";
    // The arguments are taken by value because the command wants mutable char pointers, which
    // point into these strings and stay valid until the call returns. Normal and error output are
    // joined so that a check can find a message in either.
    auto run = [](std::vector<std::string> args, std::string* out) {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        std::ostringstream o, e;
        const int status =
            server::NewEvent::run_command(static_cast<int>(argv.size()), argv.data(), o, e);
        *out = o.str() + e.str();
        return status;
    };
    std::string out;
    const std::vector<std::string> args = {"scoring-server",
                                           "--new-event",
                                           path,
                                           "--name",
                                           "Tuesday pairs",
                                           "--movement",
                                           "howell",
                                           "--tables",
                                           "3",
                                           "--pairs",
                                           "5",
                                           "--boards-per-round",
                                           "3",
                                           "--modes",
                                           "tray,contract"};
    ASSERT_EQ(run(args, &out), 0) << out;
    std::string error;
    auto e = server::EventLoader::load_file(path, "", &error);
    ASSERT_TRUE(e) << error;
    // Five pairs at three tables leave one seat empty, and the event must hold five entrants, not
    // six.
    EXPECT_EQ(e->teams.size(), 5u);
    EXPECT_EQ(e->join_code.size(), 8u);
    EXPECT_GE(e->td_password.size(), server::NewEvent::kMinTypedPassword);
    EXPECT_NE(out.find("join code:   " + e->join_code), std::string::npos) << out;
    EXPECT_NE(out.find("TD password: " + e->td_password), std::string::npos) << out;
    // The suggested database path is the event path with its extension changed to .db, in the same
    // directory.
    EXPECT_NE(out.find("--db " + dir + "/club.db"), std::string::npos) << out;
    EXPECT_EQ(e->rounds[1].mode, server::BoardMode::Contract);

    // Never over an existing file, nor with a guessable password.
    EXPECT_EQ(run(args, &out), 1);
    EXPECT_NE(out.find("exists already"), std::string::npos) << out;
    EXPECT_EQ(server::EventLoader::load_file(path, "", &error)->join_code, e->join_code);
    std::vector<std::string> typed = args;
    typed[2] = dir + "/typed.json";
    typed.insert(typed.end(), {"--join-code", "CLUB7", "--td-password", "short"});
    EXPECT_EQ(run(typed, &out), 1);
    EXPECT_NE(out.find("at least 8"), std::string::npos) << out;
    // The password is the last argument appended above, so back() replaces just that value. The
    // same path can be used again because the refused attempt wrote no file there.
    typed.back() = "long enough here";
    EXPECT_EQ(run(typed, &out), 0) << out;
    EXPECT_EQ(server::EventLoader::load_file(typed[2], "", &error)->join_code, "CLUB7");
    // Status 2 marks a command line that cannot be understood. The path already exists, yet the
    // unknown movement is what gets reported, so the arguments are checked before the file is.
    EXPECT_EQ(run({"scoring-server", "--new-event", path, "--movement", "swiss"}, &out), 2);
    EXPECT_NE(out.find("no movement named swiss"), std::string::npos) << out;
    // Two codes made in a row differ: they come from the random device.
    EXPECT_NE(server::NewEvent::random_td_password(), server::NewEvent::random_td_password());
    std::filesystem::remove_all(dir);
}

TEST(Movement, TableCardsSayWhereEachPairAndTheBoardsGoNext) {
    EventSetup s = setup(MovementKind::Mitchell, 5, 2);
    s.entrant_lines = {"<b>Chen & Li</b>: A, B"};
    const EventConfig e = generated(s);
    const std::string html = server::TableCards::html(e);
    // Table 3, round 1: North-South 3 stay, East-West 3 go up to table 4,
    // the boards (5-6) down to table 2.
    EXPECT_NE(html.find("<tr><td>Round 1</td><td>NS 3</td><td>EW 3</td><td>5-6</td>"
                        "<td class=\"next\">Table 3 NS</td><td class=\"next\">Table 4 EW</td>"
                        "<td class=\"next\">Table 2</td></tr>"),
              std::string::npos);
    // Entrant names are typed text, so markup in them must appear escaped on the card. The next
    // check makes sure that the raw form does not appear elsewhere on the page.
    EXPECT_NE(html.find("&lt;b&gt;Chen &amp; Li&lt;/b&gt;"), std::string::npos);
    EXPECT_EQ(html.find("<b>Chen"), std::string::npos);
    EXPECT_NE(html.find("@page { size: A4"), std::string::npos);
    const Json::Value grid = server::TableCards::grid_json(e);
    ASSERT_EQ(grid["rounds"].size(), 5u);
    // Indexes count from 0, so this is table 5 in round 2: pair (5 - 2) mod 5 + 1 = 4, with the
    // boards wrapped round to set 1.
    EXPECT_EQ(grid["rounds"][1]["tables"][4]["ew"].asString(), "EW 4");
    EXPECT_EQ(grid["rounds"][1]["tables"][4]["boards"].asString(), "1-2");
    // A run of boards is shortened to a range such as 5-6; numbers with a gap between them must be
    // listed one by one, or the range would claim board 8 as well.
    std::vector<server::BoardInfo> apart(2);
    apart[0].number = 7;
    apart[1].number = 9;
    EXPECT_EQ(server::TableCards::boards_text(apart), "7, 9");
}

TEST(Movement, ConsoleSetupReadsItsBoxesAndNamesAFileNoEventHas) {
    Json::Value v;
    v["name"] = "Friday pairs";
    v["movement"] = "round-robin";
    // Form boxes arrive as text and may be empty: an empty number box reads as 0, a numeric string
    // such as "5" is converted, and a real JSON number is accepted too.
    v["tables"] = "";
    v["entrants"] = "5";
    v["boards_per_round"] = 4;
    v["modes"] = "tray, contract";
    // Mixed line endings and a blank line: the carriage returns must go and the blank line must
    // not become an entrant, which leaves two names.
    v["names"] = "Lions: A, B\r\n\r\nTigers\n";
    EventSetup s;
    std::string error;
    ASSERT_TRUE(server::NewEvent::setup_from_json(v, &s, &error)) << error;
    EXPECT_EQ(s.kind, MovementKind::RoundRobin);
    EXPECT_EQ(s.tables, 0);
    EXPECT_EQ(s.entrants, 5);
    EXPECT_EQ(s.modes, (std::vector<std::string>{"tray", "contract"}));
    EXPECT_EQ(s.entrant_lines, (std::vector<std::string>{"Lions: A, B", "Tigers"}));
    v["boards_per_round"] = "four";
    EXPECT_FALSE(server::NewEvent::setup_from_json(v, &s, &error));
    // The boards value is still "four", so two boxes are wrong now. The expected message shows
    // that the movement is examined first.
    v["movement"] = "swiss";
    EXPECT_FALSE(server::NewEvent::setup_from_json(v, &s, &error));
    EXPECT_EQ(error, "choose a movement");

    char pattern[] = "/tmp/tt-fresh-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    EXPECT_EQ(server::NewEvent::fresh_event_path(dir, "Friday pairs!"), dir + "/friday-pairs.json");
    // A database alone is enough to make the name taken, though no friday-pairs.json exists.
    // Otherwise a new event would be paired with results left over from an earlier one.
    engine::FileUtils::write_file_atomic(dir + "/friday-pairs.db", "");
    EXPECT_EQ(server::NewEvent::fresh_event_path(dir, "Friday pairs!"),
              dir + "/friday-pairs-2.json");
    // This name leaves no characters usable in the file name, so the fixed name "event" takes its
    // place.
    EXPECT_EQ(server::NewEvent::fresh_event_path(dir, "周五"), dir + "/event.json");
    std::filesystem::remove_all(dir);
}
