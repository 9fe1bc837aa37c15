// The built scoring-server as a process: clean stop on a signal, a log
// without secrets, the CSV export, and the crash test.
// Each server listens on an address handed out to the test; the clients
// connect from addresses of their own, which only that server sees.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "PbnReader_support.h"
#include "ServerTest_support.h"
#include "engine/base/FileUtils.h"
#include "net/JsonFunc_std.h"
#include "support/RealServer.h"

// POSIX leaves this variable to be declared by the program that uses it. start_server passes it to
// posix_spawn, so the server runs with the environment of the test.
extern char** environ;

using namespace servertest;

namespace {

// One fixed port serves for the servers of all tests here, because a server is told apart by its
// address and not by its port.
constexpr int kPort = 9975;

// A directory for one running test, named after the process and the test so that tests run side by
// side do not share a database or a log. It asks gtest for the current test, so it has to be
// created inside a test body. Declared first there, it is destroyed last, after the storage opened
// on its files.
class TempDir {
public:
    TempDir() {
        path_ = std::filesystem::temp_directory_path() /
                ("tt-server-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process IDs come round again, so a run that died may have left a directory of the same
        // name. Its old database would bring results into a test that expects none.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    // Builds a path and creates nothing, so a test can also name files that must not come into
    // being.
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Starts the server binary with stdout and stderr in `log`, or with stdout
// on the descriptor `out` when it is given.
pid_t start_server(const std::vector<std::string>& args, const std::string& log, int out = -1) {
    // These pointers lead into `binary` and `copy`, which must both stay alive and unchanged until
    // posix_spawn has returned.
    std::vector<char*> argv;
    std::string binary = TT_SCORING_SERVER;
    argv.push_back(binary.data());
    std::vector<std::string> copy = args;
    // Servers of parallel tests would all want the console's default port.
    copy.insert(copy.end(), {"--http", "off"});
    // Pointers are taken only after the last insertion: growing the vector could move its strings
    // and leave the earlier pointers dangling.
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the order they are added, so descriptor 2 is open on the log before
    // descriptor 1 is made a copy of it. O_APPEND keeps the earlier lines when one test starts
    // several servers on the same log.
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // dup2 leaves the copy without the close-on-exec flag, so stdout survives the exec even when
    // `out` is a pipe end that was opened with that flag.
    posix_spawn_file_actions_adddup2(&actions, out >= 0 ? out : 2, 1);
    pid_t pid = -1;
    // posix_spawn returns its error number, and after a failure the content of `pid` is
    // unspecified. It is therefore set back to -1, which callers can test for.
    if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Tries to connect up to 200 times with 25 ms between tries, about five seconds of waiting plus
// the time of the attempts. A server that exits at once, say over a bad option, shows up here as
// false.
bool wait_until_serving(const std::string& address) {
    for (int i = 0; i < 200; ++i) {
        WireClient c;
        if (c.connect(address, kPort)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

// Waits without a time limit and returns the raw status, which callers take apart with WIFEXITED
// and WEXITSTATUS. It also reaps the process, so each pid is to be waited for once.
int wait_exit(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

std::string read_text(const std::string& path) {
    std::string text;
    engine::FileUtils::read_file(path, text);
    return text;
}

// An event like the demo with `tables` tables, one recorder each.
std::string event_with_tables(int tables) {
    // Whatever is not replaced below, such as the name and the boards of the rounds, stays as the
    // demo event has it.
    Json::Value v;
    JsonFunc_std::fromString(&v, read_text(TT_DEMO_EVENT));
    // More than two tables are no longer one teams match.
    v["scoring"] = "matchpoints";
    // Assigning an empty array drops the demo's own tables. The reference stays valid while
    // "recorders" is added next, since jsoncpp keeps object members in a map.
    Json::Value& t = v["tables"] = Json::Value(Json::arrayValue);
    Json::Value& rec = v["recorders"] = Json::Value(Json::arrayValue);
    for (int i = 1; i <= tables; ++i) {
        Json::Value table;
        table["table"] = i;
        t.append(table);
        Json::Value r;
        r["recorder"] = i;
        r["table"] = i;
        rec.append(r);
    }
    test_support::give_each_table_its_teams(&v, tables);
    // Each round gets the same seating: table 3, for example, has home3 as NS and away3 as EW
    // throughout, so no pair changes tables during the load.
    for (auto& round : v["rounds"]) {
        Json::Value& m = round["movement"] = Json::Value(Json::arrayValue);
        for (int i = 1; i <= tables; ++i) {
            Json::Value s;
            s["table"] = i;
            s["ns"] = "home" + std::to_string(i);
            s["ew"] = "away" + std::to_string(i);
            m.append(s);
        }
    }
    return v.toStyledString();
}

}  // namespace

TEST(ServerProcess, SignalStopsItCleanlyAndTheLogKeepsTheSecrets) {
    TempDir dir;
    const std::string log = dir.file("server.log");
    const std::string address = loopback_address();
    pid_t pid = start_server(
        {"--event", TT_DEMO_EVENT, "--db", dir.file("event.db"), "--listen", address}, log);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(wait_until_serving(address));
    // Three requests give the log something to report: a refused join, a password that is
    // accepted, and a call for the TD. Their answers are required but not looked at, since the log
    // is what counts here.
    CommMsg_kk wrong = request(101);
    JsonFunc_std::Add_str_(&wrong, 2, "NOT-THE-CODE");
    ASSERT_TRUE(round_trip(address, kPort, wrong));
    CommMsg_kk recheck = request(116);
    JsonFunc_std::Add_str_(&recheck, 23, kTdPassword);
    ASSERT_TRUE(round_trip(address, kPort, recheck));
    CommMsg_kk td = request(181, 2);
    ASSERT_TRUE(round_trip(address, kPort, td));
    // The log is read after the process has ended, so that its closing lines are in the file as
    // well.
    kill(pid, SIGTERM);
    const int status = wait_exit(pid);
    // A process that SIGTERM simply killed would fail WIFEXITED, so this holds only if the server
    // handles the signal and leaves with code 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string text = read_text(log);
    EXPECT_NE(text.find("table - msg 101 refused: wrong join code"), std::string::npos) << text;
    EXPECT_NE(text.find("table 1 msg 116 ok"), std::string::npos) << text;
    EXPECT_NE(text.find("TD called to table 2"), std::string::npos) << text;
    EXPECT_NE(text.find("stopped"), std::string::npos) << text;
    // The password was part of an accepted request and the wrong code part of a refused one, so
    // both outcomes are covered.
    EXPECT_EQ(text.find(kTdPassword), std::string::npos);
    EXPECT_EQ(text.find(kJoinCode), std::string::npos);
    EXPECT_EQ(text.find("NOT-THE-CODE"), std::string::npos);
}

TEST(ServerProcess, ExportWritesTheResultsAsCsvAndBadCommandLinesAreRefused) {
    TempDir dir;
    const std::string db = dir.file("event.db");
    {
        // The inner block closes this storage before the server process opens the same file.
        auto storage = server::Storage::open(db, nullptr);
        server::StoredResult r;
        r.table = 2;
        r.board = 9;
        r.round = 2;
        // Contract codes run five to a level, from clubs to notrump: 1H is 34, so 4H is 34 + 15 =
        // 49. Declarer 1 is East and lead 48 the two of clubs. Two down undoubled with EW
        // vulnerable on board 9 gives NS 200.
        r.contract = 49;
        r.declarer = 1;
        r.lead = 48;
        r.result = -2;
        r.ns_score = 200;
        ASSERT_TRUE(storage->put_result(r));
    }
    // A CSV export gets by with the database alone; no event file is named.
    pid_t pid = start_server({"--db", db, "--export", dir.file("out.csv")}, dir.file("log"));
    EXPECT_EQ(WEXITSTATUS(wait_exit(pid)), 0);
    EXPECT_EQ(read_text(dir.file("out.csv")),
              "round,table,board,contract,declarer,lead,result,ns_score,adjustment\n2,2,9,4H,E,C2,-"
              "2,200,\n");
    // In turn: no database, an event file that does not exist, a port that is no number, and an
    // unknown option. Each has to end the process by itself, because wait_exit would otherwise
    // block for good.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--event", TT_DEMO_EVENT},
          std::vector<std::string>{"--event", "/nonexistent.json", "--db", db},
          std::vector<std::string>{"--event", TT_DEMO_EVENT, "--db", db, "--port", "x"},
          std::vector<std::string>{"--bogus", "1"}}) {
        const int status = wait_exit(start_server(args, dir.file("log")));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0);
    }
}

TEST(ServerProcess, ExportWritesTheEventAsPbnForTheEventItBelongsTo) {
    TempDir dir;
    const std::string db = dir.file("event.db");
    {
        auto storage = server::Storage::open(db, nullptr);
        // The database is tied to the name of the demo event, which the export then compares with
        // the event file it is given.
        ASSERT_TRUE(storage->bind_event("Club teams demo", nullptr));
        server::StoredResult r;
        r.table = 2;
        r.board = 9;
        r.round = 2;
        r.contract = 49;  // 4H by East, two down
        r.declarer = 1;
        r.lead = 48;
        r.result = -2;
        r.ns_score = 200;
        ASSERT_TRUE(storage->put_result(r));
    }
    const std::string out = dir.file("out.pbn");
    pid_t pid =
        start_server({"--event", TT_DEMO_EVENT, "--db", db, "--export", out}, dir.file("log"));
    EXPECT_EQ(WEXITSTATUS(wait_exit(pid)), 0) << read_text(dir.file("log"));
    // The file is read back with a PBN parser, so the checks rest on tags and not on layout. An
    // empty `problem` means that it was parsed without complaint.
    const PbnFile file = read_pbn(read_text(out));
    EXPECT_EQ(file.problem, "");
    ASSERT_EQ(file.games.size(), 1u);
    EXPECT_EQ(file.games[0].value("Contract"), "4H");
    EXPECT_EQ(file.games[0].value("Declarer"), "E");
    // PBN counts the tricks taken, the database the difference from the contract: 4H needs ten,
    // and -2 leaves eight.
    EXPECT_EQ(file.games[0].value("Result"), "8");
    EXPECT_EQ(file.games[0].value("Room"), "Closed");

    // A PBN export names its event; the event must be the database's.
    Json::Value other;
    JsonFunc_std::fromString(&other, read_text(TT_DEMO_EVENT));
    // Only the name differs from the demo event, so the refusal of this file below can come from
    // nothing else.
    other["name"] = "Another event";
    const std::string other_file = dir.file("other.json");
    ASSERT_TRUE(engine::FileUtils::write_file_atomic(other_file, other.toStyledString()));
    // The first two ask for a PBN without an event and with the wrong one. The last two have a bad
    // --http value, which must be refused although start_server adds a valid "--http off" behind
    // it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--db", db, "--export", dir.file("no-event.pbn")},
          std::vector<std::string>{"--event", other_file, "--db", db, "--export",
                                   dir.file("wrong.pbn")},
          std::vector<std::string>{"--event", TT_DEMO_EVENT, "--db", db, "--http", "8080"},
          std::vector<std::string>{"--event", TT_DEMO_EVENT, "--db", db, "--http", "a:0"}}) {
        const int status = wait_exit(start_server(args, dir.file("log")));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << args.back();
    }
    // The refusal has to come before the output file is created, so that no empty or partial
    // export is left behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("no-event.pbn")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("wrong.pbn")));
}

TEST(ServerProcess, KilledMidLoadItLosesNothingItAnsweredAndResumes) {
    TempDir dir;
    constexpr int kTables = 12;
    const std::string event = dir.file("event.json");
    ASSERT_TRUE(engine::FileUtils::write_file_atomic(event, event_with_tables(kTables)));
    const std::string db = dir.file("event.db");
    const std::string address = loopback_address();
    pid_t pid = start_server({"--event", event, "--db", db, "--listen", address}, dir.file("log"));
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(wait_until_serving(address));

    // What each table was told: (board, call number) -> code, and results.
    struct Told {
        std::map<std::pair<int, int>, int> calls;
        std::map<int, int> results;  // board -> NS score
    };
    // One entry more than there are tables, so that table numbers serve as indexes. Each thread
    // writes to its own entry and the vector keeps its size, so no lock is needed; the entries are
    // read after the threads are joined.
    std::vector<Told> told(kTables + 1);
    std::atomic<bool> stop{false};
    std::atomic<int> answers{0};
    std::vector<std::thread> clients;
    for (int table = 1; table <= kTables; ++table) {
        // `table` is captured by value because the loop changes it while the threads run.
        // Everything else is captured by reference and outlives them.
        clients.emplace_back([&, table] {
            // A request without an answer becomes a message with ID 0. That matches neither 151
            // nor 111, so a client gives up at the first request the dead server leaves
            // unanswered.
            auto send = [&](const CommMsg_kk& r) {
                CommMsg_kk copy = r;
                auto a = round_trip(address, kPort, copy);
                return a ? *a : CommMsg_kk(0);
            };
            ScriptedTable<decltype(send)> t(send, table);
            for (int board = 1; board <= 8 && !stop; ++board) {
                t.open_board(board);
                int seq = 0;
                // An opening, a pass, 3NT (46) and three passes: six calls that end the bidding.
                // The opening runs from 33 (1D) on board 1 to 40 (2S) on board 8, so 3NT outbids
                // it on each board.
                for (int bid : {32 + board, 67, 46, 67, 67, 67}) {
                    if (stop) return;
                    if (t.call(board, bid).Get_yaMsgID() != 151) return;
                    // Noted only after the answer has arrived. A call that was stored but not
                    // answered stays out of `told`, and the checks below allow for it.
                    told[table].calls[{board, seq++}] = bid;
                    ++answers;
                }
                auto a = t.result(board, 0, 0, -1, 99, 0);
                if (a.Get_yaMsgID() != 111) return;
                // The check below asks only whether the board is present, not for this value.
                told[table].results[board] = 1;
                ++answers;
            }
        });
    }
    while (answers < 150) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The full load is 12 tables × 8 boards × 7 answers = 672, so with 150 given the server is
    // still busy. SIGKILL cannot be caught, which leaves it no chance to flush or close anything.
    kill(pid, SIGKILL);
    // Once the process is reaped its file locks are gone, and nothing else writes to the database.
    wait_exit(pid);
    stop = true;
    for (auto& c : clients) c.join();

    // SQLite is asked directly first, before the server's own storage code touches the file.
    // integrity_check yields a single row "ok" for a sound database.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &check, nullptr);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(raw);

    auto storage = server::Storage::open(db, nullptr);
    ASSERT_TRUE(storage);
    int told_calls = 0;
    for (int table = 1; table <= kTables; ++table) {
        for (int board = 1; board <= 8; ++board) {
            const auto calls = storage->calls(table, board);
            // Every call the table was told about is there, in its place.
            int answered = 0;
            // The key's second part is the position in the bidding. The ASSERT_LT keeps a lost
            // call from being read past the end of `calls`.
            for (const auto& [key, code] : told[table].calls) {
                if (key.first != board) continue;
                ++answered;
                ASSERT_LT(key.second, static_cast<int>(calls.size())) << table << "/" << board;
                EXPECT_EQ(calls[key.second].code, code);
            }
            told_calls += answered;
            // At most the one call in flight when the server died is extra,
            // and what is stored is a legal bidding.
            EXPECT_LE(static_cast<int>(calls.size()), answered + 1);
            BidList_data_zr replay;
            for (const auto& c : calls) {
                // An empty text means that the call is legal after those already replayed, so the
                // check has to come before ReceiveOneBid adds it.
                EXPECT_EQ(replay.IsYouXiaoBid(c.code), "") << table << "/" << board;
                replay.ReceiveOneBid(c.code, c.alert_self);
            }
            auto result = storage->result(table, board);
            // This holds in one direction only: a result may be stored whose answer was lost in
            // the kill, but an answered one must be there. A stored result of either kind needs a
            // finished bidding.
            if (told[table].results.count(board)) {
                EXPECT_TRUE(result.has_value());
            }
            if (result) {
                EXPECT_TRUE(replay.IsEnd_Biding());
            }
        }
    }
    // Without this, a load in which no call was answered would pass all the loops above.
    EXPECT_GT(told_calls, 0);

    // A restart with the same database serves the stored bidding and goes on.
    pid = start_server({"--event", event, "--db", db, "--listen", address}, dir.file("log"));
    ASSERT_TRUE(wait_until_serving(address));
    CommMsg_kk r = request(131, 1);
    // The map is ordered by board and then by call number, so its last key belongs to the latest
    // board table 1 was bidding: with (1,0) to (3,2) that is board 3.
    const int board = told[1].calls.empty() ? 1 : told[1].calls.rbegin()->first.first;
    JsonFunc_std::Add_int_(&r, 25, board);
    auto a = round_trip(address, kPort, r);
    // The server is stopped before the answer is checked, so that a failed ASSERT does not leave
    // it running.
    kill(pid, SIGTERM);
    wait_exit(pid);
    ASSERT_TRUE(a);
    // While the board has no result its bidding is sent back, two characters for each call: three
    // stored calls make a text of length 6.
    if (!storage->result(1, board)) {
        ASSERT_EQ(a->Get_yaMsgID(), 131);
        Json::Value v = JsonFunc_std::GetItem_JsonValue(&*a, 85);
        EXPECT_EQ(JsonFunc_std::GetValue_str(&v, 21).size(), 2 * storage->calls(1, board).size());
    }
}

TEST(ServerProcess, OutputThatNobodyReadsNeitherStopsServingNorHidesTheLinesLost) {
    TempDir dir;
    int out[2];
    // Close-on-exec keeps the server from inheriting the read end. With the test's write end
    // closed after the start, the server's stdout is the last one, so the pipe reports its end
    // when the server exits.
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    const std::string address = loopback_address();
    pid_t pid =
        start_server({"--event", TT_DEMO_EVENT, "--db", dir.file("event.db"), "--listen", address},
                     dir.file("stderr.log"), out[1]);
    ::close(out[1]);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(wait_until_serving(address));

    // Nobody drains the pipe: it fills after a thousand lines or so, the
    // log's queue after ten thousand more, and the rest are dropped.
    constexpr int kClients = 8, kBursts = 17, kBurst = 100;
    // 8 × 17 × 100 = 13600 requests with a log line each. The pipe and the queue hold about 11000,
    // so some 2600 lines have to be dropped.
    constexpr int kRequests = kClients * kBursts * kBurst;
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([&, i] {
            WireClient c;
            if (!c.connect(address, kPort, "127.0.1.70")) return;
            // The cheapest request to answer: refused before anything is read.
            CommMsg_kk r = request(103, 1 + i % 2);
            JsonFunc_std::Add_str_(&r, 2, "NOT-THE-CODE");
            std::string burst;
            for (int k = 0; k < kBurst; ++k) burst += packet_bytes(r);
            // A burst goes out in one write, and its hundred answers are read before the next.
            // Unread answers therefore stay few, and neither side gets stuck on a full socket.
            for (int b = 0; b < kBursts; ++b) {
                if (!c.send_raw(burst)) return;
                for (int k = 0; k < kBurst; ++k) {
                    auto a = c.receive();
                    if (!a) return;
                    // Adds 1 for a refusal and 0 for another answer, so the total below is reached
                    // only if each request was refused as expected.
                    answered += a->Get_yaMsgID() == 999;
                }
            }
        });
    }
    for (auto& t : clients) t.join();
    EXPECT_EQ(answered, kRequests);

    // Drained now, the log first reports what it dropped; the server is
    // stopped only then, so that its last line finds room in the queue.
    const std::string tail = " lines dropped while the output was stalled";
    std::string text;
    // Waits up to ten seconds for output. False means silence, an error or the end of the pipe, so
    // the loops below end even if the expected text does not come.
    auto read_some = [&] {
        pollfd p{out[0], POLLIN, 0};
        char chunk[65536];
        const ssize_t n = ::poll(&p, 1, 10000) > 0 ? ::read(out[0], chunk, sizeof chunk) : 0;
        if (n > 0) text.append(chunk, static_cast<std::size_t>(n));
        return n > 0;
    };
    while (text.find(tail) == std::string::npos && read_some()) {
    }
    kill(pid, SIGTERM);
    // The pipe is drained to its end before the wait: a server blocked on a full pipe could not
    // exit.
    while (read_some()) {
    }
    const int status = wait_exit(pid);
    ::close(out[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Every request is either in the log or in the count of lines dropped.
    int written = 0;
    // Moving on by one character after a match keeps find from returning the same line again.
    for (std::size_t at = 0;
         (at = text.find(" msg 103 refused: wrong join code\n", at)) != std::string::npos; ++at) {
        ++written;
    }
    const std::size_t end = text.find(tail);
    ASSERT_NE(end, std::string::npos) << text.substr(0, 200);
    // `end` is the space after the number, and rfind finds the space before it: in "... 2600 lines
    // dropped" the digits lie between the two. A number at the very start works too, since npos +
    // 1 is 0.
    const std::size_t begin = text.rfind(' ', end - 1) + 1;
    const int dropped = std::stoi(text.substr(begin, end - begin));
    EXPECT_GT(dropped, 0);
    // With 11000 lines written, for example, the report has to say 2600. A line lost without being
    // counted, or counted twice, breaks the sum.
    EXPECT_EQ(written + dropped, kRequests);
    EXPECT_NE(text.find("stopped"), std::string::npos);
}
