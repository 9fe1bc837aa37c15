// The listener over loopback, on the fixed port 9975.
// Each server listens on an address handed out to the test; the clients
// connect from addresses of their own, which only that server sees.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "ServedEvent_support.h"
#include "ServerTest_support.h"
#include "bridge/BoardHistoryList_toPad.h"
#include "bridge/DuplicateScore.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "net/SendRcvBinary_onePacket_wy.h"
#include "server/CommitGate.h"
#include "server/Listener.h"
#include "server/Storage.h"

using namespace servertest;

namespace {

// Acts as the scoring terminals against a running listener, checking both the answers on the wire
// and what reached the storage. Some tests start a ServedEvent; those about group commit start a
// ServedFile, which joins storage, handler and listener over a database file and lets a test hold
// or fail the flushes. A request travels from a client socket through the listener to
// handle_batch, or to a read function with a connection of its own, and back as a packet. Tests of
// ordering hold one stage, check that nothing arrives, then release it, so the hold must precede
// the request it is to catch.
std::string header(int total, int tail) {
    std::string bytes(8, '\0');
    SendRcvBinary_onePacket_wy::write_int32(&bytes[0], total);
    SendRcvBinary_onePacket_wy::write_int32(&bytes[4], tail);
    return bytes;
}

// Plays round 1 at a table as its terminal would, one connection per request.
void play_round_one(const std::string& address, int recorder, std::vector<std::string>* failures) {
    // round_trip gets a copy because r is const here. An answer that did not come is turned into
    // CommMsg_kk(0), so the id comparisons below record a failure instead of dereferencing an
    // empty optional.
    auto send = [&](const CommMsg_kk& r) {
        CommMsg_kk copy = r;
        auto a = round_trip(address, kPort, copy);
        return a ? *a : CommMsg_kk(0);
    };
    ScriptedTable<decltype(send)> t(send, recorder);
    // The two tables run on two threads, and each has a failure list of its own, so no lock is
    // needed as long as the test reads the lists after joining.
    auto expect = [&](bool ok, const std::string& what) {
        if (!ok) failures->push_back("recorder " + std::to_string(recorder) + ": " + what);
    };
    expect(t.plain(101).Get_yaMsgID() == 101, "join");
    CommMsg_kk lineup = request(123, recorder);
    JsonFunc_std::Add_str_(&lineup, 110, "Alice Chen");
    JsonFunc_std::Add_str_(&lineup, 111, "Gina Rossi");
    JsonFunc_std::Add_str_(&lineup, 112, "Bo Li");
    JsonFunc_std::Add_str_(&lineup, 113, "Hugo Martin");
    // The line-up goes out as 123 but is answered with 111, not with its own id; a result further
    // down is answered the same way.
    expect(send(lineup).Get_yaMsgID() == 111, "line-up");
    for (int board = 1; board <= 8; ++board) {
        expect(t.open_board(board).Get_yaMsgID() == 131, "open board");
        // Dealer 1NT (alerted), pass, partner 3NT, pass, pass, pass.
        for (int bid : {36, 67, 46, 67, 67, 67}) {
            expect(t.call(board, bid, bid == 36).Get_yaMsgID() == 151, "call");
        }
        CommMsg_kk alert = request(155, recorder);
        JsonFunc_std::Add_int_(&alert, 25, board);
        // The dealer of a board is (board - 1) % 4 and the partner sits two places on, hence + 1.
        // Board 1 has dealer 0 and partner 2; board 4 has dealer 3 and partner 5 % 4 = 1.
        JsonFunc_std::Add_int_(&alert, 14, (board + 1) % 4);  // the partner's 3NT
        expect(send(alert).Get_yaMsgID() == 155, "alert");
        // Board 1 gives 0, board 2 gives 1 and board 3 gives -1. The test that checks the stored
        // scores computes the same expression again, so the two must be changed together.
        const int result = board % 3 - 1;  // -1, 0, +1 in turn
        auto a = t.result(board, 0, 0, -1, 99, result);
        // rfind with position 0 can match at the very start and nowhere else, which makes this a
        // prefix test: field 92 has to begin with the name of the board just entered.
        expect(a.Get_yaMsgID() == 111 && JsonFunc_std::GetValue_str(&a, 92).rfind(
                                             "Board " + std::to_string(board), 0) == 0,
               "result");
    }
    CommMsg_kk recheck = request(116, recorder);
    JsonFunc_std::Add_str_(&recheck, 23, kTdPassword);
    auto history = send(recheck);
    Json::Value rows = JsonFunc_std::GetItem_JsonValue(&history, 85);
    expect(JsonFunc_std::array_size(&rows) == 8, "history rows");
    expect(t.plain(115).Get_yaMsgID() == 999, "confirm");
    // The board list now has to start at 9, the first number after the eight boards played. This
    // shows that the table really moved on, which the 999 before it does not show by itself, since
    // refusals carry that id too.
    expect(boards_of(t.plain(111)).front().first == 9, "next round");
}

}  // namespace

TEST(ServerSocket, WholeRoundIsPlayedAtTwoTablesAtOnce) {
    const std::string address = loopback_address();
    ServedEvent served(address);
    ASSERT_TRUE(served.opened());
    std::vector<std::string> failures1, failures2;
    // Both tables play at the same time, so their requests may interleave or share a batch in
    // whatever way the timing gives; the checks below hold for any such order.
    std::thread t1([&] { play_round_one(address, 1, &failures1); });
    std::thread t2([&] { play_round_one(address, 2, &failures2); });
    t1.join();
    t2.join();
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(failures1.empty()) << failures1.front();
    EXPECT_TRUE(failures2.empty()) << failures2.front();
    auto& storage = *served.fixture().storage;
    for (int table : {1, 2}) {
        auto results = storage.results(table);
        ASSERT_EQ(results.size(), 8u);
        for (const auto& r : results) {
            // The dealer opened 1NT and the partner raised to 3NT, so the dealer named notrump
            // first and is the declarer. Board 6 gives (6 - 1) % 4 = 1.
            const int declarer = (r.board - 1) % 4;
            EXPECT_EQ(r.declarer, declarer);
            EXPECT_EQ(r.contract, 46);
            EXPECT_EQ(r.ns_score,
                      *bridge::DuplicateScore::north_south_score(
                          46, 0, declarer, server::EventConfig::cycle_vulnerability(r.board),
                          r.board % 3 - 1));
        }
        // Calls are numbered from 0, so index 2 is the third call of the auction, the 3NT whose
        // alert was sent separately with message 155.
        EXPECT_TRUE(storage.calls(table, 4)[2].alert_pd);
        EXPECT_EQ(storage.confirmation_count(table, 2), 1);
    }
}

TEST(ServerSocket, SecondRequestOnTheSameConnectionIsAnswered) {
    const std::string address = loopback_address();
    ServedEvent served(address);
    ASSERT_TRUE(served.opened());
    WireClient client;
    ASSERT_TRUE(client.connect(address, kPort));
    CommMsg_kk first = request(111);
    CommMsg_kk second = request(103);
    // Both packets leave in one write, so the server may read them together. It has to cut them
    // apart by their lengths and may not drop what follows the first; the answers are expected in
    // the order sent.
    ASSERT_TRUE(client.send_raw(packet_bytes(first) + packet_bytes(second)));
    auto a = client.receive();
    auto b = client.receive();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Get_yaMsgID(), 111);
    EXPECT_EQ(b->Get_yaMsgID(), 103);
    // Sent after both answers have arrived, this one shows that the connection stays open for
    // later requests and is not closed once its first bytes are used up.
    CommMsg_kk third = request(121);
    ASSERT_TRUE(client.send(third));
    auto c = client.receive();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Get_yaMsgID(), 121);
}

TEST(ServerSocket, RequestsThatOnlyReadAreAnsweredWhileTheBatchIsHeld) {
    const std::string address = loopback_address();
    ServedEvent served(address, server::ListenerOptions(), demo_event(), true);
    ASSERT_TRUE(served.opened());
    served.hold_batches();
    // A board opened is a write: it waits for the batch.
    WireClient writer;
    ASSERT_TRUE(writer.connect(address, kPort, "127.0.168.2"));
    CommMsg_kk open = request(131, 1);
    JsonFunc_std::Add_int_(&open, 25, 1);
    ASSERT_TRUE(writer.send(open));
    // These go out while the writer's batch is still held. If one of them were queued behind that
    // batch, receive would come back without an answer here.
    for (int id : {111, 103, 121}) {
        WireClient reader;
        ASSERT_TRUE(reader.connect(address, kPort, "127.0.168.3"));
        CommMsg_kk r = request(id, 2);
        ASSERT_TRUE(reader.send(r));
        auto a = reader.receive();
        ASSERT_TRUE(a) << id;
        EXPECT_EQ(a->Get_yaMsgID(), id);
    }
    // The control for the loop above: the writer still has no answer after 200 ms, so the batch
    // really was held while the reads were served. Without this the test could pass with no hold
    // in force.
    EXPECT_FALSE(writer.receive(200));
    served.release_batches();
    auto opened = writer.receive();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->Get_yaMsgID(), 131);
}

namespace {

// The event served as the server program has it: from a database file, each
// loop reading through a connection of its own and, with `group_commit`,
// the batches made durable on the flush thread. The WAL's flushes can be
// held and made to fail.
class ServedFile {
public:
    using ChangeFn = std::function<void(const std::vector<server::TableChange>&)>;
    // Builds from the storage up to the serving thread and returns early, with opened_ still
    // false, when a step fails. A test must check opened() first, because handler() and gate()
    // dereference pointers that an early return can leave null.
    explicit ServedFile(bool group_commit, ChangeFn on_change = nullptr)
        : dir_(std::filesystem::temp_directory_path() /
               ("tt-socket-file-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          event_(demo_event()) {
        // The directory name is made of the process id and the test name, so processes running
        // side by side do not share a file. A leftover under the same name goes first, as the
        // tests count on an empty database.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        const std::string path = (dir_ / "event.db").string();
        storage_ = server::Storage::open(path, nullptr);
        if (!storage_) return;
        if (group_commit && !storage_->group_commits(nullptr)) return;
        if (group_commit) {
            // Stands in for the disk flush: it counts the entry, wakes flushes_entered, and sleeps
            // while held_ is set. The wait gives up mutex_, so a test can still call the accessors
            // during a hold. sync_error_ is read after the wait, so an error set during a hold
            // applies to that flush as well; 0 means success.
            storage_->commit_gate()->replace_sync([this] {
                std::unique_lock<std::mutex> lock(mutex_);
                ++syncs_entered_;
                changed_.notify_all();
                changed_.wait(lock, [this] { return !held_; });
                return sync_error_;
            });
        }
        handler_ = std::make_unique<server::RequestHandler>(event_, *storage_);
        handler_->set_change_listener(
            [this, on_change = std::move(on_change)](const std::vector<server::TableChange>& c) {
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    for (const auto& change : c) heard_.push_back(change.message);
                }
                // Runs after the lock is dropped. A test's callback may block for a long time, and
                // under mutex_ it would also block heard(), hold_flushes() and the flush thread.
                if (on_change) on_change(c);
            });
        handler_->set_td_call_listener([this](int table) {
            std::lock_guard<std::mutex> lock(mutex_);
            td_calls_.push_back(table);
        });
        log_ = std::make_unique<server::RequestLog>(&log_text_);
        server::ListenerOptions options;
        options.address = address_;
        listener_ = std::make_unique<server::Listener>(
            [this](const std::vector<server::IncomingRequest>& batch) {
                return handler_->handle_batch(batch);
            },
            *log_, options);
        listener_->set_group_commit(handler_->commit_gate(),
                                    [this](const std::vector<server::HandledRequest*>& answers) {
                                        handler_->await_durable(answers);
                                    });
        // The outer function is a factory: a call opens a reader on the same file and returns the
        // function that answers reads through it. The shared_ptr lets copies of that function
        // share one connection, which closes when the last copy is gone.
        listener_->set_read_handlers([this, path]() -> server::Listener::ReadFn {
            std::shared_ptr<server::Storage> reader = server::Storage::open_reader(path, nullptr);
            return [this, reader](const server::IncomingRequest& r, server::HandledRequest* out) {
                return handler_->try_handle_read(r, out, reader.get());
            };
        });
        // Opening happens on the constructing thread and run() on its own. The address is
        // therefore already listening when the constructor returns, and a client may connect at
        // once.
        if (!listener_->open(nullptr)) return;
        serving_ = std::thread([this] { listener_->run(); });
        opened_ = true;
    }
    // The files are removed while storage_ is still open, since members are destroyed after this
    // body. On POSIX an open file may be unlinked, and its space is freed when the last descriptor
    // closes.
    ~ServedFile() {
        stop();
        std::filesystem::remove_all(dir_);
    }

    bool opened() const { return opened_; }
    const std::string& address() const { return address_; }
    server::RequestHandler& handler() { return *handler_; }
    server::CommitGate& gate() { return *storage_->commit_gate(); }

    // While held, a flush of the WAL waits; once it fails, every flush
    // fails with `error`.
    void hold_flushes() {
        // Takes effect on a flush that has not yet passed its wait; one that is already past it
        // completes. Call this before sending the request whose flush is to be caught.
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = true;
    }
    // The flag changes under the lock, so a flush about to sleep cannot miss it. notify_all is
    // needed because the flush and flushes_entered wait on the same condition variable, and waking
    // just one could pick the wrong waiter.
    void release_flushes() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            held_ = false;
        }
        changed_.notify_all();
    }
    // Takes an errno value, which the log later spells out through strerror.
    void fail_flushes(int error) {
        std::lock_guard<std::mutex> lock(mutex_);
        sync_error_ = error;
    }
    int flushes_begun() {
        std::lock_guard<std::mutex> lock(mutex_);
        return syncs_entered_;
    }
    // Waits until `n` flushes have begun: the batches they cover are
    // handled and committed.
    bool flushes_entered(int n) {
        // Counts from construction, not from the last hold. A test with earlier writes must take
        // flushes_begun() first and wait for that number plus one. Returns false after 20 seconds,
        // so a flush that does not come fails the test instead of hanging it.
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20),
                                 [&] { return syncs_entered_ >= n; });
    }
    std::vector<int> td_calls() {
        std::lock_guard<std::mutex> lock(mutex_);
        return td_calls_;
    }
    // The messages the change listener heard of, in order.
    std::vector<int> heard() {
        std::lock_guard<std::mutex> lock(mutex_);
        return heard_;
    }
    // Stops serving, then what the log wrote.
    std::string stop_and_read_log() {
        // The log text is read after the serving thread has been joined and the log destroyed, so
        // nothing is still writing to the stream, which has no lock.
        stop();
        return log_text_.str();
    }

private:
    // The flushes are released first, since a held one would keep the listener from finishing and
    // join() from returning. The listener goes before the log it was given by reference. A second
    // call does nothing more, which matters because stop_and_read_log() is followed by the
    // destructor; after a failed start, serving_ is not joinable and the null listener is not
    // touched.
    void stop() {
        release_flushes();
        if (serving_.joinable()) {
            listener_->stop();
            serving_.join();
        }
        listener_.reset();
        log_.reset();
    }

    const std::string address_ = loopback_address();
    const std::filesystem::path dir_;
    // Event and storage are declared ahead of the handler, so they are destroyed after it.
    const server::EventConfig event_;
    std::unique_ptr<server::Storage> storage_;
    std::unique_ptr<server::RequestHandler> handler_;
    std::ostringstream log_text_;
    std::unique_ptr<server::RequestLog> log_;
    std::unique_ptr<server::Listener> listener_;
    std::thread serving_;
    bool opened_ = false;
    // Guards held_, sync_error_, syncs_entered_, td_calls_ and heard_, which the test shares with
    // the server's threads. opened_ needs no lock: it is set in the constructor and then just
    // read.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    int sync_error_ = 0;
    int syncs_entered_ = 0;
    std::vector<int> td_calls_;
    std::vector<int> heard_;
};

// Sends one request on a connection of its own and leaves the caller's message untouched by
// sending a copy. No answer gives CommMsg_kk(0), which fails a check of the id.
CommMsg_kk answer_to(const std::string& address, const CommMsg_kk& r) {
    CommMsg_kk copy = r;
    auto a = round_trip(address, kPort, copy);
    return a ? *a : CommMsg_kk(0);
}

// Board 1 of table 1 bid to 3NT, ready for its result.
template <typename Table>
void bid_board_one(Table& table) {
    EXPECT_EQ(table.open_board(1).Get_yaMsgID(), 131);
    // The codes stand for 1NT, pass, 3NT and three passes, and three passes in a row after a bid
    // end the auction, so the board has a contract when its result is entered.
    for (int bid : {36, 67, 46, 67, 67, 67}) EXPECT_EQ(table.call(1, bid).Get_yaMsgID(), 151);
}

}  // namespace

// A batch holds the handler while it commits and reports; here the report
// of a result is held, after its commit and before its answer.
TEST(ServerSocket, ReadsOnALoopsOwnConnectionPassAHeldBatchAndSeeItsCommit) {
    // These are declared before the server so that they outlive it: the callback uses them by
    // reference on the server's threads until the destructor of served has stopped it.
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    bool released = false;
    ServedFile served(false, [&](const std::vector<server::TableChange>& changes) {
        // Changes from the bidding pass straight through. Holding them too would leave
        // bid_board_one waiting for its first answer, before anything could release it.
        if (changes.front().message != msg::kBoardInput) return;
        std::unique_lock<std::mutex> lock(mutex);
        holding = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    });
    ASSERT_TRUE(served.opened());
    const std::string& address = served.address();
    auto send = [&](const CommMsg_kk& r) { return answer_to(address, r); };
    ScriptedTable<decltype(send)> table(send, 1);
    bid_board_one(table);
    CommMsg_kk entered(0);
    // The answer to the result is held back until the release further down, so it is fetched on a
    // second thread while this one goes on to read.
    std::thread result([&] { entered = table.result(1, 0, 0, -1, 99, 0); });
    {
        std::unique_lock<std::mutex> lock(mutex);
        // EXPECT and not ASSERT, because returning here would destroy a thread that is still
        // joinable, which terminates the process. The check of list waits until after the join for
        // the same reason.
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return holding; }));
    }
    CommMsg_kk refresh = request(msg::kBoardList, 1);
    const auto list = round_trip(address, kPort, refresh);
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
    }
    changed.notify_all();
    result.join();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Get_yaMsgID(), msg::kBoardList);
    const auto boards = boards_of(*list);
    ASSERT_FALSE(boards.empty());
    // The flag is true while the board has no result, so false shows that the read saw the result
    // committed by a batch that had not yet been answered.
    EXPECT_EQ(boards.front(), std::make_pair(1, false));
    EXPECT_EQ(entered.Get_yaMsgID(), msg::kBoardList);
}

// Group commit: while one batch's flush is held the next batch is handled
// and committed, and neither answer leaves before a flush covers it.
TEST(ServerSocket, AnswersWaitForTheFlushWhileTheNextBatchIsHandled) {
    ServedFile served(true);
    ASSERT_TRUE(served.opened());
    served.hold_flushes();
    WireClient first, second;
    ASSERT_TRUE(first.connect(served.address(), kPort, "127.0.168.2"));
    ASSERT_TRUE(second.connect(served.address(), kPort, "127.0.168.3"));
    CommMsg_kk open1 = request(msg::kBoardDetail, 1);
    JsonFunc_std::Add_int_(&open1, 25, 1);
    ASSERT_TRUE(first.send(open1));
    // The second request must wait for this. Sent earlier, it could join the first one's batch,
    // and then visible() would stop at 1 and the check below would fail.
    ASSERT_TRUE(served.flushes_entered(1));
    CommMsg_kk open2 = request(msg::kBoardDetail, 2);
    JsonFunc_std::Add_int_(&open2, 25, 3);
    ASSERT_TRUE(second.send(open2));
    // visible() counts batches committed and durable() those covered by a flush. At 2 against 0
    // the second batch has been handled although the flush of the first is still waiting.
    EXPECT_TRUE(wait_until([&] { return served.gate().visible() >= 2; }));
    EXPECT_EQ(served.gate().durable(), 0u);
    EXPECT_FALSE(first.receive(200));
    // No further wait is needed: the second client had the 200 ms spent on the first one as well.
    EXPECT_FALSE(second.receive(0));
    served.release_flushes();
    for (WireClient* c : {&first, &second}) {
        auto a = c->receive();
        ASSERT_TRUE(a);
        EXPECT_EQ(a->Get_yaMsgID(), msg::kBoardDetail);
    }
    EXPECT_EQ(served.gate().durable(), 2u);
}

// What a read on a loop's own connection saw of its table leaves with it
// only once it is durable; with nothing of its table pending it is
// answered at once.
TEST(ServerSocket, AReadWaitsForTheFlushOfACommitItSaw) {
    ServedFile served(true);
    ASSERT_TRUE(served.opened());
    const std::string& address = served.address();
    auto send = [&](const CommMsg_kk& r) { return answer_to(address, r); };
    ScriptedTable<decltype(send)> table(send, 1);
    bid_board_one(table);
    // Held after the bidding, whose answers have already arrived and whose batches are therefore
    // flushed. Table 1 has nothing pending at this point, so the refresh below is answered in
    // spite of the hold.
    served.hold_flushes();
    CommMsg_kk refresh = request(msg::kBoardList, 1);
    const auto before = round_trip(address, kPort, refresh);
    ASSERT_TRUE(before);
    ASSERT_FALSE(boards_of(*before).empty()) << before->Get_yaMsgID() << " " << notes(*before);
    EXPECT_EQ(boards_of(*before).front(), std::make_pair(1, true));

    // The bidding has caused flushes of its own, so the one for the result is recognised by
    // counting on from here.
    const int flushes = served.flushes_begun();
    CommMsg_kk entered(0);
    std::thread result([&] { entered = table.result(1, 0, 0, -1, 99, 0); });
    ASSERT_TRUE(served.flushes_entered(flushes + 1));
    // Another table's tablet saw nothing of it.
    CommMsg_kk other = request(msg::kBoardList, 2);
    const auto elsewhere = round_trip(address, kPort, other);
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->Get_yaMsgID(), msg::kBoardList);
    WireClient reader;
    ASSERT_TRUE(reader.connect(address, kPort));
    ASSERT_TRUE(reader.send(refresh));
    // The read has seen the result of its own table, whose flush is held, so its answer is kept
    // back too. Otherwise a tablet could show a result that a crash then takes away.
    EXPECT_FALSE(reader.receive(200));
    served.release_flushes();
    const auto after = reader.receive();
    result.join();
    ASSERT_TRUE(after);
    ASSERT_FALSE(boards_of(*after).empty()) << after->Get_yaMsgID() << " " << notes(*after);
    EXPECT_EQ(boards_of(*after).front(), std::make_pair(1, false));
    EXPECT_EQ(entered.Get_yaMsgID(), msg::kBoardList);
}

TEST(ServerSocket, TheFeedAndTheTdHearOfABatchOnlyOnceItIsDurable) {
    ServedFile served(true);
    ASSERT_TRUE(served.opened());
    served.hold_flushes();
    WireClient caller;
    ASSERT_TRUE(caller.connect(served.address(), kPort, "127.0.168.5"));
    CommMsg_kk call = request(msg::kCallTd, 1);
    ASSERT_TRUE(caller.send(call));
    // The flush begins once the batch is handled: a report made at the
    // commit would have been made by now.
    ASSERT_TRUE(served.flushes_entered(1));
    EXPECT_TRUE(served.heard().empty());
    EXPECT_TRUE(served.td_calls().empty());
    served.release_flushes();
    auto a = caller.receive();
    ASSERT_TRUE(a);
    // The answer and the report to the feed are not ordered against each other, so this polls for
    // the report instead of looking once.
    EXPECT_TRUE(wait_until([&] { return !served.heard().empty(); }));
    EXPECT_EQ(served.heard(), std::vector<int>{msg::kCallTd});
    EXPECT_EQ(served.td_calls(), std::vector<int>{1});
}

// After a failed flush nothing can be promised: the writes it covered, the
// reads that saw them and everything after are refused, and the log and
// the TD are told once.
TEST(ServerSocket, AFailedFlushRefusesWhatItCoveredAndEverythingAfter) {
    ServedFile served(true);
    ASSERT_TRUE(served.opened());
    served.fail_flushes(EIO);
    const std::string refusal = "Server storage error; please call the TD.";
    CommMsg_kk open = request(msg::kBoardDetail, 1);
    JsonFunc_std::Add_int_(&open, 25, 1);
    CommMsg_kk refresh = request(msg::kBoardList, 1);
    CommMsg_kk call = request(msg::kCallTd, 2);
    for (CommMsg_kk* r : {&open, &refresh, &call}) {
        // The first request meets the failing flush itself; the later two come after the failure,
        // one a read and one a write from another table, and get the same text.
        EXPECT_TRUE(shows_notice(answer_to(served.address(), *r), refusal)) << r->Get_yaMsgID();
    }
    EXPECT_TRUE(served.gate().failed());
    EXPECT_EQ(served.gate().durable(), 0u);
    // Goes straight to the handler, past the listener: the TD's own actions must be refused after
    // a failed flush as well, with a text that says what to do.
    const server::TdActionResult ack = served.handler().td_acknowledge_call(2);
    EXPECT_FALSE(ack.done);
    EXPECT_EQ(ack.text, "The database could not be flushed to disk; restart the server.");
    EXPECT_TRUE(served.td_calls().empty());
    // A read tells the feed only that the table was active.
    EXPECT_EQ(served.heard(), std::vector<int>{msg::kBoardList});
    const std::string log = served.stop_and_read_log();
    // Counts how often a text occurs, searching on from one character past the last match. The log
    // is complete by now because serving was stopped before it was read.
    auto count = [&](const std::string& text) {
        int n = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("the WAL could not be flushed to disk: " + std::string(std::strerror(EIO)) +
                    "; every request is refused until the server is restarted"),
              1)
        << log;
    // One such line for each of the three refused requests, whereas the flush failure itself is
    // logged once. The next check makes sure that none of them was also logged as a success.
    EXPECT_EQ(count("storage failed: not flushed to disk"), 3) << log;
    EXPECT_EQ(count(" ok"), 0) << log;
}

// With group commit the WAL is copied back into the file on a thread of
// its own; the batches go on meanwhile, and nothing they wrote is lost.
TEST(ServerSocket, GroupCommitsCheckpointTheWalBesideTheBatches) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("tt-checkpoint-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "event.db").string();
    int written = 0;
    {
        auto s = server::Storage::open(path, nullptr);
        ASSERT_TRUE(s && s->group_commits(nullptr));
        // Commits go to the WAL and leave the main file's size as it is, so growth beyond this
        // value means that pages were copied back. The deadline ends the loop if that does not
        // happen, and the size check after it then fails.
        const auto empty = std::filesystem::file_size(path);
        // Each batch adds a page or two to the WAL; past a thousand the
        // file must grow by a checkpoint that no commit of ours made.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::filesystem::file_size(path) == empty &&
               std::chrono::steady_clock::now() < deadline) {
            ASSERT_TRUE(s->begin_batch(server::Storage::Flush::Later));
            server::StoredResult r;
            // The board number is new in every turn, so no result replaces an earlier one and the
            // number of rows must equal written at the end. The tables run from 1 to 50: written =
            // 50 gives table 1 again.
            r.board = ++written;
            r.table = 1 + written % 50;
            r.round = 1;
            ASSERT_TRUE(s->put_result(r));
            ASSERT_TRUE(s->commit_batch());
            // After 20000 batches the loop slows to one in about 10 ms, which gives the checkpoint
            // time without piling up ever more rows.
            if (written > 20000) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_GT(std::filesystem::file_size(path), empty);
        EXPECT_TRUE(s->commit_gate()->flush_through(s->commit_gate()->visible()));
    }
    auto again = server::Storage::open(path, nullptr);
    ASSERT_TRUE(again);
    EXPECT_EQ(static_cast<int>(again->all_results().size()), written);
    again.reset();
    std::filesystem::remove_all(dir);
}

TEST(ServerSocket, OnlyRequestsThatWriteNothingSkipTheBatch) {
    // reads_only judges by the message id alone. Even kNone counts as writing, so an id without a
    // meaning takes the ordinary way through the batch.
    for (int id : {msg::kMovementSheet, msg::kBoardList, msg::kLineUpForm, msg::kHandRecord})
        EXPECT_TRUE(server::RequestHandler::reads_only(id)) << id;
    // A confirmation, the TD's password, an opened board, a call: each writes.
    for (int id : {msg::kRecorderSetting, msg::kHistoryCheck, msg::kRecheck, msg::kLineUpFilled,
                   msg::kBoardDetail, msg::kBoardInput, msg::kBid, msg::kUndo, msg::kPartnerAlert,
                   msg::kBidListWithTimes, msg::kCallTd, msg::kClearInput, msg::kNone})
        EXPECT_FALSE(server::RequestHandler::reads_only(id)) << id;
}

TEST(ServerSocket, BrokenOrOversizedPacketsCloseTheConnection) {
    const std::string address = loopback_address();
    ServedEvent served(address);
    ASSERT_TRUE(served.opened());
    // The total includes the header's own eight bytes, so 0 and -5 cannot be lengths at all. The
    // fourth case announces 1048576 bytes but sends about 70000, and must be closed without
    // waiting for the rest. In the last one 12 - 8 leaves four bytes, fewer than the tail of 9 it
    // claims.
    const std::string cases[] = {
        header(0, 0),
        header(-5, 0),
        header(SendRcvBinary_onePacket_wy::kMaxPacketLength + 1, 0),
        header(1 << 20, 0) + std::string(70000, ' '),  // within framing, beyond any request
        header(8, 0),                                  // cut out but not a packet
        header(12, 9) + "abcd",                        // tail longer than the packet
    };
    for (const auto& bytes : cases) {
        WireClient client;
        ASSERT_TRUE(client.connect(address, kPort));
        // The result is left unchecked because the server may close while the long case is still
        // being written, which makes the send fail for the right reason.
        client.send_raw(bytes);
        EXPECT_TRUE(client.closed_by_peer(3000))
            << "total " << SendRcvBinary_onePacket_wy::read_int32(bytes.data());
    }
    CommMsg_kk r = request(111);
    auto a = round_trip(address, kPort, r);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Get_yaMsgID(), 111);
}

TEST(ServerSocket, TextThatIsNoRequestIsRefusedWith999) {
    const std::string address = loopback_address();
    ServedEvent served(address);
    ASSERT_TRUE(served.opened());
    for (const std::string& text :
         {std::string("garbage"), std::string("[1,2,3]"), std::string("{\"pub_MsgID\": \"111\"}"),
          std::string(5000, '[')}) {
        WireClient client;
        ASSERT_TRUE(client.connect(address, kPort));
        // The framing is correct here, for example 8 + 7 = 15 for "garbage", so it is the text
        // that gets refused. That earns an answer, unlike broken framing, which closes the
        // connection. The 5000 brackets try the parser with very deep nesting.
        client.send_raw(header(8 + static_cast<int>(text.size()), 0) + text);
        auto a = client.receive();
        ASSERT_TRUE(a) << text.substr(0, 20);
        EXPECT_EQ(a->Get_yaMsgID(), 999);
        EXPECT_FALSE(notes(*a).empty());
    }
}

TEST(ServerSocket, StalledHalfPacketHoldsNobodyUpAndIsClosed) {
    server::ListenerOptions options;
    options.read_timeout = std::chrono::milliseconds(500);
    const std::string address = loopback_address();
    ServedEvent served(address, options);
    ASSERT_TRUE(served.opened());
    WireClient staller;
    ASSERT_TRUE(staller.connect(address, kPort));
    CommMsg_kk r = request(111);
    const std::string bytes = packet_bytes(r);
    ASSERT_TRUE(staller.send_raw(bytes.substr(0, bytes.size() / 2)));
    // Five full exchanges while the half packet is outstanding: a server that waited on the
    // staller would keep these from being answered.
    for (int i = 0; i < 5; ++i) {
        CommMsg_kk other = request(111, 2);
        auto a = round_trip(address, kPort, other);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->Get_yaMsgID(), 111);
    }
    EXPECT_TRUE(staller.closed_by_peer(5000));
}

TEST(ServerSocket, ASecondServerOnAnAddressInUseIsRefusedAndTheFirstServesOn) {
    // However many loops each has, the address is the first one's alone.
    for (int first_loops : {1, 3}) {
        for (int second_loops : {1, 3}) {
            SCOPED_TRACE(std::to_string(first_loops) + " then " + std::to_string(second_loops));
            // A fresh address for each pair of loop counts, so a listener from the previous turn
            // cannot be the cause of a refusal.
            const std::string address = loopback_address();
            server::ListenerOptions options;
            options.threads = first_loops;
            ServedEvent first(address, options);
            ASSERT_TRUE(first.opened());
            options.threads = second_loops;
            EXPECT_FALSE(ServedEvent(address, options).opened());
            // Several requests, because with three loops a new connection may land on another loop
            // than the one before. The recorder alternates between 1 and 2.
            for (int i = 0; i < 6; ++i) {
                CommMsg_kk r = request(111, 1 + i % 2);
                auto a = round_trip(address, kPort, r);
                ASSERT_TRUE(a);
                EXPECT_EQ(a->Get_yaMsgID(), 111);
            }
        }
    }
}

TEST(ServerSocket, ThousandConnectionsAtOnceAreAllServed) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // Client and server ends live in this one process, so 1000 connections take 2000 descriptors,
    // plus the files already open. The soft limit is raised just where the hard limit allows it,
    // then read again, since setrlimit may have failed.
    if (limit.rlim_cur < 2500 && limit.rlim_max >= 2500) {
        limit.rlim_cur = 2500;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < 2200) GTEST_SKIP() << "descriptor limit too low for 1000 connections";
    // The addresses share the demo's two recorders.
    server::EventConfig event = demo_event();
    event.recorder_conflicts_warn_only = true;
    const std::string server_at = loopback_address();
    ServedEvent served(server_at, server::ListenerOptions(), event);
    ASSERT_TRUE(served.opened());
    constexpr int kClients = 1000;
    std::vector<std::unique_ptr<WireClient>> clients;
    // As many tablets as an event network would have, each address
    // within the bound on connections from one address.
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<WireClient>());
        // The last number runs from 200 to 249, which spreads 1000 clients over 50 source
        // addresses with 20 connections apiece.
        const std::string from = "127.0.1." + std::to_string(200 + i % 50);
        ASSERT_TRUE(clients.back()->connect(server_at, kPort, from)) << i;
    }
    for (auto& c : clients) {
        // The distance from the first element is the client's index, as a vector is contiguous;
        // even indexes ask as recorder 1, odd ones as recorder 2. All requests are sent before the
        // first answer is read, so the connections are open together.
        CommMsg_kk r = request(103, 1 + static_cast<int>(&c - &clients[0]) % 2);
        ASSERT_TRUE(c->send(r));
    }
    int answered = 0;
    for (auto& c : clients) {
        auto a = c->receive(10000);
        answered += a && a->Get_yaMsgID() == 103;
    }
    EXPECT_EQ(answered, kClients);
    clients.clear();
    CommMsg_kk r = request(111);
    auto a = round_trip(server_at, kPort, r);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Get_yaMsgID(), 111);
}
