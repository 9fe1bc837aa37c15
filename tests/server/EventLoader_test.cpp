/*
 * Checks how an event description in JSON becomes an event configuration, and which descriptions
 * the loader turns down with which message. The tests start from the demo event: several parse it
 * into a JSON tree, change a part, write the tree back to text and load that, so a spoiled event
 * still passes through the text parser. A load yields an event, or nothing and an error text. The
 * last test edits a loaded event and compares its indexed lookups with plain scans.
 */
#include "server/EventLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/base/FileUtils.h"
#include "net/JsonFunc_std.h"

namespace {

std::string demo_text() {
    std::string text;
    engine::FileUtils::read_file(TT_DEMO_EVENT, text);
    return text;
}

// Builds a new tree on each call, so a test may change its copy without touching what the next one
// starts from.
Json::Value demo_json() {
    Json::Value v;
    JsonFunc_std::fromString(&v, demo_text());
    return v;
}

// Gives the loader's error, or the word "loaded" if the event was accepted, so that a search for
// an expected message fails with a readable value. The default env is empty, which leaves the
// password to the file.
std::string error_of(const Json::Value& v, const std::string& env = "") {
    std::string error;
    auto event = server::EventLoader::load_text(v.toStyledString(), env, &error);
    return event ? std::string("loaded") : error;
}

}  // namespace

TEST(EventLoader, DemoEventLoadsWithTwoTablesAndThreeRoundsOfModes) {
    std::string error;
    auto e = server::EventLoader::load_file(TT_DEMO_EVENT, "", &error);
    ASSERT_TRUE(e) << error;
    EXPECT_EQ(e->tables.size(), 2u);
    // Stops the test if the count is off, since the lines below index rounds 0 to 2 without a
    // check.
    ASSERT_EQ(e->round_count(), 3);
    EXPECT_EQ(e->rounds[0].mode, server::BoardMode::Tray);
    EXPECT_TRUE(e->rounds[0].screens);
    EXPECT_EQ(e->rounds[1].mode, server::BoardMode::Contract);
    EXPECT_EQ(e->rounds[2].mode, server::BoardMode::Tricks);
    EXPECT_FALSE(e->rounds[2].boards[0].ns_points.empty());
    EXPECT_GE(e->teams[0].players.size(), 5u);
    EXPECT_GE(e->teams[1].players.size(), 5u);
    EXPECT_EQ(e->table_of_recorder(2), 2);
    EXPECT_TRUE(e->fast_undo_allowed);
}

TEST(EventLoader, VulnerabilityFollowsTheSixteenBoardCycle) {
    const int expected[16] = {0, 1, 2, 3, 1, 2, 3, 0, 2, 3, 0, 1, 3, 0, 1, 2};
    // Two turns of the cycle, to cover the wrap: board 17 gives index 16 % 16 = 0 and must equal
    // board 1. Each group of four starts one step further on, so board 5 has 1 and board 9 has 2.
    for (int b = 1; b <= 32; ++b) {
        EXPECT_EQ(server::EventConfig::cycle_vulnerability(b), expected[(b - 1) % 16]) << b;
    }
}

TEST(EventLoader, EnvironmentPasswordWinsOverTheFile) {
    Json::Value v = demo_json();
    v.removeMember("td_password");
    // With no password in the file and an empty one from the environment the load must fail, and
    // the message has to name TT_TD_PASSWORD.
    EXPECT_NE(error_of(v).find("TT_TD_PASSWORD"), std::string::npos);
    std::string error;
    auto e = server::EventLoader::load_text(v.toStyledString(), "from-env", &error);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->td_password, "from-env");
}

TEST(EventLoader, BadFilesAreRefusedWithTheirPlace) {
    struct Case {
        std::string name;
        std::function<void(Json::Value&)> spoil;
        std::string error;
    };
    const Case cases[] = {
        {"no join code", [](Json::Value& v) { v.removeMember("join_code"); },
         "event: \"join_code\" is missing"},
        {"join code a number", [](Json::Value& v) { v["join_code"] = 5; },
         "event: \"join_code\" must be a text"},
        {"short password", [](Json::Value& v) { v["td_password"] = "x"; }, "TD password"},
        {"unknown mode", [](Json::Value& v) { v["rounds"][1]["mode"] = "cards"; },
         "rounds[1]: \"mode\" must be"},
        {"board twice", [](Json::Value& v) { v["rounds"][1]["boards"][0] = 1; },
         "rounds[1].boards[0]: board number used twice"},
        {"board zero", [](Json::Value& v) { v["rounds"][0]["boards"][2] = 0; },
         "rounds[0].boards[2]: board numbers are"},
        {"points outside tricks",
         [](Json::Value& v) {
             // The demo's first round has eight boards, so the added one lands at index 8. It is a
             // tray round, which takes no point texts; 40 is a number not yet in use, so the check
             // for repeated boards can't be what refuses it.
             Json::Value b;
             b["board"] = 40;
             b["ns_points"] = "x";
             v["rounds"][0]["boards"].append(b);
         },
         "rounds[0].boards[8]: declarer and point texts"},
        {"unknown team", [](Json::Value& v) { v["rounds"][2]["movement"][1]["ns"] = "guests"; },
         "rounds[2].movement[1]: no such team"},
        {"table not seated",
         [](Json::Value& v) {
             // Only the first seating is kept, which leaves table 2 without one. It is copied out
             // before the list is replaced, because the assignment destroys the old elements.
             Json::Value& m = v["rounds"][0]["movement"];
             Json::Value first = m[0];
             m = Json::Value(Json::arrayValue);
             m.append(first);
         },
         "rounds[0]: table 2 is not seated"},
        {"recorder at unknown table", [](Json::Value& v) { v["recorders"][0]["table"] = 9; },
         "recorders[0]: no such table"},
        {"recorder twice", [](Json::Value& v) { v["recorders"][1]["recorder"] = 1; },
         "recorders[1]: recorder number used twice"},
        {"no rounds", [](Json::Value& v) { v["rounds"] = Json::Value(Json::arrayValue); },
         "event: \"rounds\" must be a non-empty list"},
        {"players not a list", [](Json::Value& v) { v["teams"][0]["players"] = "all"; },
         "teams[0]: \"players\" must be a non-empty list"},
        {"recorder conflicts neither refused nor warned",
         [](Json::Value& v) { v["recorder_conflicts"] = "ignore"; },
         "\"recorder_conflicts\" must be \"refuse\" or \"warn\""},
        {"huge number", [](Json::Value& v) { v["fast_undo"]["seconds"] = 1e12; },
         "fast_undo: \"seconds\" must be a whole number"},
        {"password tries not an object", [](Json::Value& v) { v["td_password_tries"] = 3; },
         "td_password_tries: must be an object"},
        {"no lockout at all", [](Json::Value& v) { v["td_password_tries"]["lockout"] = 0; },
         "td_password_tries: \"lockout\""},
        {"negative delay", [](Json::Value& v) { v["td_password_tries"]["first_delay_ms"] = -1; },
         "td_password_tries: \"first_delay_ms\""},
    };
    for (const auto& c : cases) {
        // A fresh tree for each case keeps one case's damage from hiding the next one's error.
        Json::Value v = demo_json();
        c.spoil(v);
        EXPECT_NE(error_of(v).find(c.error), std::string::npos) << c.name << ": " << error_of(v);
    }
}

TEST(EventLoader, FilesThatAreNoEventAreRefused) {
    std::string error;
    // Empty text and broken JSON get the same answer as valid JSON whose top level is a list or a
    // number. The 100000 open brackets check that very deep nesting ends in this error too.
    for (const std::string& text : {std::string(), std::string("not json"), std::string("[1,2]"),
                                    std::string("5"), std::string(100000, '[')}) {
        EXPECT_FALSE(server::EventLoader::load_text(text, "", &error));
        EXPECT_EQ(error, "event: the file is not a JSON object");
    }
    EXPECT_FALSE(server::EventLoader::load_file("/nonexistent/event.json", "", &error));
    EXPECT_EQ(error, "/nonexistent/event.json: cannot be read");
}

TEST(EventLoader, RecorderConflictsAreRefusedUnlessTheFileSaysWarn) {
    std::string error;
    Json::Value v = demo_json();
    EXPECT_FALSE(server::EventLoader::load_text(v.toStyledString(), "", &error)
                     ->recorder_conflicts_warn_only);
    for (const auto& [value, warn] :
         {std::pair<const char*, bool>{"refuse", false}, {"warn", true}}) {
        v["recorder_conflicts"] = value;
        auto e = server::EventLoader::load_text(v.toStyledString(), "", &error);
        ASSERT_TRUE(e) << error;
        EXPECT_EQ(e->recorder_conflicts_warn_only, warn) << value;
    }
}

TEST(EventLoader, PasswordTriesKeepTheirDefaultsUnlessTheFileSetsThem) {
    std::string error;
    Json::Value v = demo_json();
    auto plain = server::EventLoader::load_text(v.toStyledString(), "", &error);
    ASSERT_TRUE(plain) << error;
    EXPECT_EQ(plain->password_free_tries, 3);
    EXPECT_EQ(plain->password_first_delay_ms, 1000);
    EXPECT_EQ(plain->password_lockout_tries, 10);
    // JsonCpp adds a missing member on access, so this works whether or not the demo has the
    // object. Zero is a valid setting for the free tries and the delay and must not be taken as
    // unset; for the lockout it is refused, hence the 2.
    v["td_password_tries"]["free"] = 0;
    v["td_password_tries"]["first_delay_ms"] = 0;
    v["td_password_tries"]["lockout"] = 2;
    auto set = server::EventLoader::load_text(v.toStyledString(), "", &error);
    ASSERT_TRUE(set) << error;
    EXPECT_EQ(set->password_free_tries, 0);
    EXPECT_EQ(set->password_first_delay_ms, 0);
    EXPECT_EQ(set->password_lockout_tries, 2);
}

// The loader indexes tables, teams and seatings; an event changed after
// that (as tests and the event setup do) must still find what a scan finds.
TEST(EventLoader, LookupsFindWhatAScanFindsAlsoAfterTheEventChanged) {
    auto event = server::EventLoader::load_text(demo_text(), "", nullptr);
    ASSERT_TRUE(event);
    // A failed ASSERT in this lambda leaves only the lambda; the test then goes on with its next
    // step.
    auto check = [&](const server::EventConfig& e) {
        for (const auto& t : e.tables) {
            ASSERT_NE(e.table(t.number), nullptr);
            EXPECT_EQ(e.table(t.number)->number, t.number);
        }
        for (const auto& t : e.teams) {
            ASSERT_NE(e.team(t.id), nullptr);
            EXPECT_EQ(e.team(t.id)->id, t.id);
        }
        for (const auto& r : e.rounds) {
            for (const auto& s : r.movement) {
                ASSERT_NE(e.seating(r.number, s.table), nullptr);
                EXPECT_EQ(e.seating(r.number, s.table)->table, s.table);
            }
        }
        EXPECT_EQ(e.table(1000), nullptr);
        EXPECT_EQ(e.team("nobody"), nullptr);
        EXPECT_EQ(e.seating(1, 1000), nullptr);
        // The round in play from the index as from the scan: nothing done,
        // every board done, each round's boards done but one or all.
        for (const auto& t : e.tables) {
            const std::vector<int> all = e.boards_of_table(t.number);
            std::vector<std::vector<int>> cases = {{}, all};
            for (const auto& r : e.rounds) {
                std::vector<int> through;
                for (const auto& b : e.boards_at(r.number, t.number)) through.push_back(b.number);
                cases.push_back(through);
                // The round without its first board. The guard is needed because begin() + 1 is
                // not valid on an empty list.
                if (!through.empty()) cases.emplace_back(through.begin() + 1, through.end());
            }
            for (auto done : cases) {
                // The sorted variant gets ascending numbers without repeats. std::unique drops
                // only neighbouring equals, so the sort has to come first.
                std::sort(done.begin(), done.end());
                done.erase(std::unique(done.begin(), done.end()), done.end());
                const std::set<int> as_set(done.begin(), done.end());
                EXPECT_EQ(e.round_in_play_sorted(t.number, done), e.round_in_play(t.number, as_set))
                    << "table " << t.number << ", " << done.size() << " boards done";
            }
        }
    };
    check(*event);
    ASSERT_GE(event->tables.size(), 2u);
    ASSERT_GE(event->teams.size(), 2u);
    // The swaps keep the sizes, so positions noted at load time now lead to the wrong elements,
    // and a lookup must not trust them blindly.
    std::swap(event->tables.front(), event->tables.back());
    std::swap(event->teams.front(), event->teams.back());
    const std::string gone = event->teams.back().id;
    event->teams.pop_back();
    auto& movement = event->rounds.front().movement;
    std::reverse(movement.begin(), movement.end());
    check(*event);
    // A board set renumbered in place, its size unchanged.
    for (auto& r : event->rounds) {
        for (auto& s : r.movement) {
            // A board 1 becomes 101, so an index that compared only sizes would still answer with
            // the old numbers.
            for (auto& b : s.boards) b.number += 100;
        }
    }
    check(*event);
    // An entry left over from loading would show here as a team that no longer exists.
    EXPECT_EQ(event->team(gone), nullptr);
}
