/*
 * Checks the event database through the storage's own interface, mostly on real files, with plain
 * SQLite used to prepare or inspect a file from outside. The tests write, close or open a second
 * connection, and read back, covering schema upgrades, batches and savepoints, readers' snapshots
 * and the commit gate. Inside a batch the storage keeps lists it has read, so many checks change
 * the data by one route and read it by another. The last tests run on a memory database and put a
 * request handler on top.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

#include "ServerTest_support.h"
#include "net/JsonFunc_std.h"
#include "server/CommitGate.h"
#include "server/CsvExport.h"
#include "server/Storage.h"

using namespace servertest;

namespace {

// Gives each test a directory of its own with a path for the database. A real file is needed
// because a ":memory:" database ends with its connection and has no WAL, so it can be neither
// reopened nor shared this way.
class StorageFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("tt-storage-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "event.db").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_;
    std::string path_;
};

// Plain SQLite beside the storage, to make and read files as another
// build of the server would have left them.
void run_sql(const std::string& path, const char* sql) {
    // A failed ASSERT leaves this helper but not the test that called it. SQLite allocates the
    // error message, so it is released with sqlite3_free, which accepts the null left by a
    // success.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

// Returns -1 when the file cannot be opened or read, which sets that apart from 0, SQLite's value
// for a file that was not stamped. The cleanup runs on every path, as finalize and close accept
// null.
int stamped_version(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    int version = -1;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        version = sqlite3_column_int(stmt, 0);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return version;
}

// A result of table 1's round 1: all that boards_with_result reads.
server::StoredResult result(int board) {
    server::StoredResult r;
    r.table = 1;
    r.board = board;
    r.round = 1;
    return r;
}

// Returns 0 when the file cannot be examined, so the caller checks its first value against 0
// before comparing later ones with it.
std::uint64_t file_inode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// An unreadable file gives an empty string, the same as an empty one.
std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// Files written before the schema version was kept carry no stamp (0) and
// may lack the tables added since (here the deals and the fast undos).
TEST_F(StorageFile, UnstampedFileOfTodaysTablesKeepsItsDataAndIsStamped) {
    run_sql(path_, R"sql(
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE calls(
  table_no INTEGER NOT NULL, board INTEGER NOT NULL, seq INTEGER NOT NULL,
  code INTEGER NOT NULL, alert_self INTEGER NOT NULL, alert_pd INTEGER NOT NULL,
  at INTEGER NOT NULL, PRIMARY KEY(table_no, board, seq));
INSERT INTO meta VALUES('event', 'Club');
INSERT INTO calls VALUES(2, 5, 0, 36, 1, 0, 100);
)sql");
    ASSERT_EQ(stamped_version(path_), 0);
    std::string error;
    auto s = server::Storage::open(path_, &error);
    ASSERT_TRUE(s) << error;
    // The file already names its event as Club, so binding to that name must succeed and leave the
    // rows alone.
    EXPECT_TRUE(s->bind_event("Club", nullptr));
    ASSERT_EQ(s->calls(2, 5).size(), 1u);
    EXPECT_TRUE(s->calls(2, 5)[0].alert_self);
    server::StoredDeal deal;
    deal.board = 5;
    deal.deal = "N:AKQJ.T98.765.432 T98.765.432.AKQJ 765.432.AKQJ.T98 432.AKQJ.T98.765";
    // The file made above has no table for deals, so this can succeed only if open() added what
    // was missing.
    EXPECT_TRUE(s->put_deals({deal}));
    // Closes the storage first, so the stamp is read as the file was left behind and the next open
    // starts afresh.
    s.reset();
    EXPECT_EQ(stamped_version(path_), server::Storage::kSchemaVersion);
    EXPECT_TRUE(server::Storage::open(path_, nullptr)->deal(5));
}

// Version 1 had no place for the TD's hand-overs and blocks.
TEST_F(StorageFile, VersionOneFileGainsTheTdsRecorderListsAndKeepsThem) {
    run_sql(path_,
            "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL); "
            "PRAGMA user_version = 1;");
    {
        auto s = server::Storage::open(path_, nullptr);
        ASSERT_TRUE(s);
        ASSERT_TRUE(s->put_recorder_holder({2, 2, "127.0.160.20", 5}));
        // Same first two values as the line before, so it replaces that entry. After reopening
        // there must be one holder, with the later address, and not two.
        ASSERT_TRUE(s->put_recorder_holder({2, 2, "127.0.160.22", 7}));
        ASSERT_TRUE(s->put_blocked_address({"127.0.160.21", 6}));
    }
    EXPECT_EQ(stamped_version(path_), server::Storage::kSchemaVersion);
    auto s = server::Storage::open(path_, nullptr);
    ASSERT_TRUE(s);
    const auto holders = s->recorder_holders();
    ASSERT_EQ(holders.size(), 1u);
    EXPECT_EQ(holders[0].address, "127.0.160.22");
    ASSERT_EQ(s->blocked_addresses().size(), 1u);
    EXPECT_EQ(s->blocked_addresses()[0].address, "127.0.160.21");
    EXPECT_TRUE(s->remove_blocked_address("127.0.160.21"));
    EXPECT_TRUE(s->blocked_addresses().empty());
}

TEST_F(StorageFile, FileOfANewerSchemaIsRefusedAndLeftAsItWas) {
    {
        auto s = server::Storage::open(path_, nullptr);
        ASSERT_TRUE(s);
        ASSERT_TRUE(s->bind_event("Club", nullptr));
    }
    const std::string later = std::to_string(server::Storage::kSchemaVersion + 1);
    // Kept out of WAL, so that a journal switch before the check would show.
    run_sql(path_, ("PRAGMA journal_mode = DELETE; PRAGMA user_version = " + later).c_str());
    // Switching to WAL rewrites bytes in the file's header. Comparing the whole content before and
    // after therefore shows whether the refused open() changed the file in any way.
    const std::string before = file_bytes(path_);
    std::string error;
    EXPECT_EQ(server::Storage::open(path_, &error), nullptr);
    EXPECT_NE(error.find("newer scoring server"), std::string::npos) << error;
    EXPECT_NE(error.find("schema version " + later), std::string::npos) << error;
    EXPECT_EQ(file_bytes(path_), before);
}

TEST_F(StorageFile, EverythingWrittenIsThereAfterReopening) {
    {
        auto s = server::Storage::open(path_, nullptr);
        ASSERT_TRUE(s);
        ASSERT_TRUE(s->bind_event("Club", nullptr));
        // The arguments are table, board and call number, then the code, the caller's own alert,
        // the partner's alert and the time. The partner's alert of the second call is set
        // separately afterwards, by call number.
        ASSERT_TRUE(s->append_call(1, 3, 0, {36, true, false, 100}));
        ASSERT_TRUE(s->append_call(1, 3, 1, {67, false, false, 104}));
        ASSERT_TRUE(s->set_partner_alert(1, 3, 1));
        server::StoredResult r;
        r.table = 1;
        r.board = 3;
        r.round = 1;
        r.contract = 36;
        r.declarer = 2;
        r.lead = 99;
        r.result = 1;
        r.ns_score = 120;
        ASSERT_TRUE(s->put_result(r));
        ASSERT_TRUE(s->put_lineup(1, 1, {"N", "E", "S", "W"}));
        ASSERT_TRUE(s->mark_opened(1, 3, 90));
    }
    // The first storage was closed at the end of its block, so what follows comes from the file
    // and not from anything kept in memory.
    auto s = server::Storage::open(path_, nullptr);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->bind_event("Club", nullptr));
    auto calls = s->calls(1, 3);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].alert_self);
    EXPECT_TRUE(calls[1].alert_pd);
    EXPECT_EQ(calls[1].at, 104);
    EXPECT_EQ(s->result(1, 3)->ns_score, 120);
    EXPECT_EQ(s->lineup(1, 1)->west, "W");
    EXPECT_EQ(s->opened_at(1, 3), 90);
    // The export turns codes into text: contract 36 becomes 1NT, declarer 2 becomes S, lead 99
    // becomes SA and result 1 becomes +1. With no adjustment the last column stays empty but keeps
    // its comma.
    EXPECT_EQ(server::CsvExport::to_csv(*s),
              "round,table,board,contract,declarer,lead,result,ns_score,adjustment\n1,1,3,1NT,S,SA,"
              "+1,120,\n");
}

TEST_F(StorageFile, DatabaseOfAnotherEventIsRefused) {
    // The first binding writes the event's name into the file, and the temporary storage closes at
    // the end of the statement. The second binding has to find that name and report it in its
    // error.
    ASSERT_TRUE(server::Storage::open(path_, nullptr)->bind_event("Club", nullptr));
    std::string error;
    EXPECT_FALSE(server::Storage::open(path_, nullptr)->bind_event("Other", &error));
    EXPECT_NE(error.find("Club"), std::string::npos);
}

TEST_F(StorageFile, UnopenablePathIsReported) {
    std::string error;
    // SQLite creates a missing file but not a missing directory, so this path cannot be opened.
    EXPECT_EQ(server::Storage::open((dir_ / "missing" / "x.db").string(), &error), nullptr);
    EXPECT_FALSE(error.empty());
}

// Inside a batch a table's boards with a result are read once and kept;
// what is kept must follow every way the results change.
TEST_F(StorageFile, BoardsWithAResultFollowAnotherWriterAndEveryRollback) {
    // Two connections to one file: other stands for a second writer whose commits s is not told
    // about, so s has to notice them by itself.
    auto s = server::Storage::open(path_, nullptr);
    auto other = server::Storage::open(path_, nullptr);
    using Boards = std::vector<int>;
    auto boards = [&] { return s->boards_with_result(1).numbers; };
    ASSERT_TRUE(s->begin_batch());
    // Reading here makes s keep an empty list for table 1. Board 3 is then written by the other
    // connection, and the next batch must not serve that old list.
    EXPECT_EQ(boards(), Boards{});
    ASSERT_TRUE(s->commit_batch());

    ASSERT_TRUE(other->put_result(result(3)));
    ASSERT_TRUE(s->begin_batch());
    EXPECT_EQ(boards(), Boards{3});
    ASSERT_TRUE(s->savepoint());
    ASSERT_TRUE(s->put_result(result(4)));
    EXPECT_EQ(boards(), (Boards{3, 4}));
    // Undoes board 4 in the database, so the kept list has to lose it as well, while board 3 from
    // before the savepoint stays.
    s->rollback_savepoint();
    EXPECT_EQ(boards(), Boards{3});
    ASSERT_TRUE(s->put_result(result(5)));
    EXPECT_EQ(boards(), (Boards{3, 5}));
    // Written again, and one before the rest: kept once, in order.
    ASSERT_TRUE(s->put_result(result(5)));
    ASSERT_TRUE(s->put_result(result(2)));
    EXPECT_EQ(boards(), (Boards{2, 3, 5}));
    // Boards 2 and 5 were written in this batch and go with it. Board 3 remains because the other
    // connection committed it on its own.
    s->rollback_batch();

    ASSERT_TRUE(s->begin_batch());
    EXPECT_EQ(boards(), Boards{3});
    ASSERT_TRUE(s->clear_boards(1, {3}, false));
    EXPECT_EQ(boards(), Boards{});
    ASSERT_TRUE(s->commit_batch());
    ASSERT_TRUE(other->put_result(result(6)));
    // Read outside a batch, where a list kept from the last one would be out of date: board 3 has
    // been cleared and board 6 added by the other connection.
    EXPECT_EQ(boards(), Boards{6});
    ASSERT_TRUE(s->begin_batch());
    EXPECT_EQ(boards(), Boards{6});
    s->rollback_batch();
}

TEST_F(StorageFile, KeptCallsFollowEveryWriteOfTheBatchAndAnotherWriter) {
    auto s = server::Storage::open(path_, nullptr);
    auto other = server::Storage::open(path_, nullptr);
    // code, partner's alert: what a read of board 1 at table 1 must give.
    using Calls = std::vector<std::pair<int, bool>>;
    // Reads through the storage under test, so inside a batch it shows the kept calls and not just
    // what the table holds.
    auto calls = [&] {
        Calls out;
        for (const auto& c : s->calls(1, 1)) out.emplace_back(c.code, c.alert_pd);
        return out;
    };
    auto call = [](char code) { return server::StoredCall{code, false, false, 1}; };
    ASSERT_TRUE(s->begin_batch());
    EXPECT_EQ(calls(), Calls{});
    ASSERT_TRUE(s->append_call(1, 1, 0, call(36)));
    // Call number 0 is taken, so the write is refused. The kept list must not pick up code 37 from
    // the attempt, which the next line checks.
    EXPECT_FALSE(s->append_call(1, 1, 0, call(37)));
    EXPECT_EQ(calls(), (Calls{{36, false}}));
    ASSERT_TRUE(s->append_call(1, 1, 1, call(67)));
    ASSERT_TRUE(s->set_partner_alert(1, 1, 0));
    EXPECT_EQ(calls(), (Calls{{36, true}, {67, false}}));
    ASSERT_TRUE(s->remove_call(1, 1, 1));
    EXPECT_EQ(calls(), (Calls{{36, true}}));
    // Calls 5 and 3 do not exist. Both attempts report false and leave the kept list as it was.
    EXPECT_FALSE(s->set_partner_alert(1, 1, 5));
    EXPECT_FALSE(s->remove_call(1, 1, 3));
    EXPECT_EQ(calls(), (Calls{{36, true}}));
    ASSERT_TRUE(s->savepoint());
    ASSERT_TRUE(s->append_call(1, 1, 1, call(46)));
    EXPECT_EQ(calls(), (Calls{{36, true}, {46, false}}));
    s->rollback_savepoint();
    EXPECT_EQ(calls(), (Calls{{36, true}}));
    ASSERT_TRUE(s->commit_batch());

    // Call number 1 is free again because the savepoint holding 46 was rolled back, so the other
    // connection can use it for a pass.
    ASSERT_TRUE(other->append_call(1, 1, 1, call(67)));
    ASSERT_TRUE(s->begin_batch());
    EXPECT_EQ(calls(), (Calls{{36, true}, {67, false}}));
    // Clears the calls inside the batch, then the rollback brings them back. The next batch must
    // read both from the database again and not trust the emptied list.
    ASSERT_TRUE(s->clear_boards(1, {1}, true));
    EXPECT_EQ(calls(), Calls{});
    s->rollback_batch();
    ASSERT_TRUE(s->begin_batch());
    EXPECT_EQ(calls(), (Calls{{36, true}, {67, false}}));
    s->rollback_batch();
}

TEST_F(StorageFile, ReaderSeesABatchOnceItIsCommittedAndKeepsItsSnapshot) {
    auto s = server::Storage::open(path_, nullptr);
    auto reader = server::Storage::open_reader(path_, nullptr);
    ASSERT_TRUE(s && reader);
    using Boards = std::vector<int>;
    // Begins and ends a read on each use, so each use takes a new snapshot and can see what was
    // committed since the last one.
    auto seen = [&] {
        EXPECT_TRUE(reader->begin_read());
        Boards b = reader->boards_with_result(1).numbers;
        reader->end_read();
        return b;
    };
    ASSERT_TRUE(s->begin_batch());
    ASSERT_TRUE(s->put_result(result(3)));
    EXPECT_EQ(seen(), Boards{});
    ASSERT_TRUE(s->commit_batch());
    EXPECT_EQ(seen(), Boards{3});

    ASSERT_TRUE(reader->begin_read());
    EXPECT_EQ(reader->boards_with_result(1).numbers, Boards{3});
    // Outside a batch this commits by itself, even though the reader is in the middle of a read:
    // in WAL mode readers do not block the writer. The reader goes on seeing its snapshot with
    // board 3 alone until end_read().
    ASSERT_TRUE(s->put_result(result(4)));
    EXPECT_EQ(reader->boards_with_result(1).numbers, Boards{3});
    reader->end_read();
    EXPECT_EQ(seen(), (Boards{3, 4}));
}

// Group commit numbers the batches that write; another connection that
// follows the numbers finishes its reads only once what they saw is durable.
TEST_F(StorageFile, GroupCommitNumbersWritesAndAFollowerWaitsForTheirFlush) {
    std::string error;
    // A memory database has no WAL file that could be flushed later, so group commit is refused
    // with a reason.
    EXPECT_FALSE(server::Storage::open(":memory:", nullptr)->group_commits(&error));
    EXPECT_FALSE(error.empty());
    auto s = server::Storage::open(path_, nullptr);
    ASSERT_TRUE(s && s->group_commits(nullptr));
    server::CommitGate& gate = *s->commit_gate();
    int syncs = 0;
    // Replaces the real flush by a counter that reports success, so the test can tell exactly when
    // the gate asks for one.
    gate.replace_sync([&] {
        ++syncs;
        return 0;
    });
    using Later = server::Storage::Flush;
    ASSERT_TRUE(s->begin_batch(Later::Later));
    // A batch that just reads commits nothing new, so it gets no number and visible() stays at 0.
    s->boards_with_result(1);
    ASSERT_TRUE(s->commit_batch());
    EXPECT_EQ(gate.visible(), 0u);
    ASSERT_TRUE(s->begin_batch(Later::Later));
    ASSERT_TRUE(s->put_result(result(3)));
    ASSERT_TRUE(s->commit_batch());
    EXPECT_EQ(gate.visible(), 1u);
    // Rolled back, or flushed in its own commit: nothing to wait for.
    ASSERT_TRUE(s->begin_batch(Later::Later));
    ASSERT_TRUE(s->put_result(result(4)));
    s->rollback_batch();
    ASSERT_TRUE(s->begin_batch());
    ASSERT_TRUE(s->put_result(result(5)));
    ASSERT_TRUE(s->commit_batch());
    // Of the batches so far just the one with board 3 was left for a later flush. The one with
    // board 4 was rolled back, and the one with board 5 was begun without Later and so flushed at
    // its own commit.
    EXPECT_EQ(gate.visible(), 1u);
    EXPECT_EQ(gate.durable(), 0u);
    EXPECT_EQ(syncs, 0);

    auto console = server::Storage::open(path_, nullptr);
    ASSERT_TRUE(console);
    console->follow_commits(s->commit_gate());
    ASSERT_TRUE(console->begin_read());
    EXPECT_EQ(console->boards_with_result(1).numbers, (std::vector<int>{3, 5}));
    // The wait happens here and not at the read itself. The snapshot included commit 1, which was
    // not yet durable, so ending the read asks for a flush and takes both durable() and syncs from
    // 0 to 1.
    console->end_read();
    EXPECT_EQ(gate.durable(), 1u);
    EXPECT_EQ(syncs, 1);
    // Covered already: no second flush.
    EXPECT_TRUE(gate.flush_through(1));
    EXPECT_EQ(syncs, 1);
}

// The gate flushes through a descriptor of its own, which must stay on the
// file SQLite writes: checkpoints, a truncation by another connection and the
// WAL's restart after them keep the file.
TEST_F(StorageFile, TheWalKeepsItsFileThroughCheckpointsAndRestarts) {
    auto s = server::Storage::open(path_, nullptr);
    ASSERT_TRUE(s && s->group_commits(nullptr));
    const std::string wal = path_ + "-wal";
    // Gives 0 while the WAL does not exist, so a file that vanished shows up as a changed value
    // too.
    auto inode = [&] { return std::filesystem::exists(wal) ? file_inode(wal) : 0; };
    const auto first = inode();
    ASSERT_NE(first, 0u);
    for (int board = 1; board <= 40; ++board) {
        // Truncates the WAL from another connection in the middle of the run. SQLite deletes the
        // WAL when the last connection closes, but s is still open, so closing this one leaves it
        // in place.
        if (board == 20) run_sql(path_, "PRAGMA wal_checkpoint(TRUNCATE);");
        ASSERT_TRUE(s->begin_batch(server::Storage::Flush::Later));
        ASSERT_TRUE(s->put_result(result(board)));
        ASSERT_TRUE(s->commit_batch());
        // If SQLite had made a new file, the gate's descriptor would still point at the old one,
        // and its flushes would miss the commits without reporting an error.
        EXPECT_EQ(inode(), first) << board;
    }
    EXPECT_TRUE(s->commit_gate()->flush_through(s->commit_gate()->visible()));
    EXPECT_GT(std::filesystem::file_size(wal), 0u);
}

TEST_F(StorageFile, OnlyACurrentFileInWalModeGetsAReader) {
    const std::string rollback_journal = (dir_ / "plain.db").string();
    // Plain SQLite starts a new file with a rollback journal, so this one exists and can be read
    // but is not in WAL mode.
    run_sql(rollback_journal, "CREATE TABLE t(x);");
    for (const std::string& path :
         {std::string(":memory:"), (dir_ / "missing.db").string(), rollback_journal}) {
        std::string error;
        EXPECT_EQ(server::Storage::open_reader(path, &error), nullptr) << path;
        EXPECT_FALSE(error.empty()) << path;
    }
}

TEST(Storage, CallNumberIsWrittenOnlyOnce) {
    auto s = server::Storage::open(":memory:", nullptr);
    EXPECT_TRUE(s->append_call(1, 1, 0, {32, false, false, 1}));
    // The table, board and call number are the same as before, so the write fails and the first
    // call's code 32 must survive.
    EXPECT_FALSE(s->append_call(1, 1, 0, {33, false, false, 2}));
    EXPECT_EQ(s->calls(1, 1).front().code, 32);
    EXPECT_FALSE(s->remove_call(1, 1, 5));
    EXPECT_FALSE(s->set_partner_alert(2, 1, 0));
}

TEST(Storage, HandlerStateResumesFromTheDatabase) {
    // Two handlers over one database: what the first stored, the second serves.
    auto event = demo_event();
    auto s = server::Storage::open(":memory:", nullptr);
    {
        server::RequestHandler first(event, *s);
        CommMsg_kk r = call_request(1, 36);
        ASSERT_EQ(first.handle(r).answer.Get_yaMsgID(), 151);
    }
    // The first handler is gone by now, so what this one knows about the auction has to come from
    // the storage.
    server::RequestHandler second(event, *s);
    CommMsg_kk r = request(131);
    JsonFunc_std::Add_int_(&r, 25, 1);
    auto a = second.handle(r).answer;
    Json::Value v = JsonFunc_std::GetItem_JsonValue(&a, 85);
    // Field 21 holds two characters for this call, its code as a character and then a space. The
    // braces build the string from those two values.
    EXPECT_EQ(JsonFunc_std::GetValue_str(&v, 21), std::string({36, ' '}));
}

TEST(Storage, BatchIsAnsweredAsIfHandledOneByOne) {
    auto event = demo_event();
    auto s = server::Storage::open(":memory:", nullptr);
    server::RequestHandler handler(event, *s);
    CommMsg_kk first = call_request(1, 36);
    // Copied before the first is handled, so it still describes an auction with no calls. Once the
    // first is stored, the copy no longer matches.
    CommMsg_kk stale = first;  // the same call again: now out of step
    CommMsg_kk second = call_request(1, 67);
    // Field 83 carries the auction as the sender knows it. With the first call in it, this request
    // fits the state that the first leaves behind, although both arrive in the same batch.
    JsonFunc_std::Add_str_(&second, 83, std::string({36, ' '}));
    auto answers = handler.handle_batch({{&first, ""}, {&stale, ""}, {&second, ""}});
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].answer.Get_yaMsgID(), 151);
    EXPECT_EQ(answers[1].answer.Get_yaMsgID(), 999);
    EXPECT_EQ(answers[2].answer.Get_yaMsgID(), 151);
    // The refused request in the middle left nothing behind: two calls are stored, and the pass
    // has number 1 directly after the opening bid.
    ASSERT_EQ(s->calls(1, 1).size(), 2u);
    EXPECT_EQ(s->calls(1, 1)[1].code, 67);
}
