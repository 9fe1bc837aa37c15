// The listener over loopback, on the fixed port 9975.
// Each server listens on an address handed out to the test; the clients
// connect from addresses of their own, which only that server sees.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "ServedEvent_support.h"
#include "ServerTest_support.h"
#include "bridge/BoardHistoryList_toPad.h"
#include "bridge/DuplicateScore.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "net/SendRcvBinary_onePacket_wy.h"
#include "server/Listener.h"

using namespace servertest;

namespace {

std::string header(int total, int tail) {
    std::string bytes(8, '\0');
    SendRcvBinary_onePacket_wy::write_int32(&bytes[0], total);
    SendRcvBinary_onePacket_wy::write_int32(&bytes[4], tail);
    return bytes;
}

// Plays round 1 at a table as its terminal would, one connection per request.
void play_round_one(const std::string& address, int recorder, std::vector<std::string>* failures) {
    auto send = [&](const CommMsg_kk& r) {
        CommMsg_kk copy = r;
        auto a = round_trip(address, kPort, copy);
        return a ? *a : CommMsg_kk(0);
    };
    ScriptedTable<decltype(send)> t(send, recorder);
    auto expect = [&](bool ok, const std::string& what) {
        if (!ok) failures->push_back("recorder " + std::to_string(recorder) + ": " + what);
    };
    expect(t.plain(101).Get_yaMsgID() == 101, "join");
    CommMsg_kk lineup = request(123, recorder);
    JsonFunc_std::Add_str_(&lineup, 110, "Alice Chen");
    JsonFunc_std::Add_str_(&lineup, 111, "Gina Rossi");
    JsonFunc_std::Add_str_(&lineup, 112, "Bo Li");
    JsonFunc_std::Add_str_(&lineup, 113, "Hugo Martin");
    expect(send(lineup).Get_yaMsgID() == 111, "line-up");
    for (int board = 1; board <= 8; ++board) {
        expect(t.open_board(board).Get_yaMsgID() == 131, "open board");
        // Dealer 1NT (alerted), pass, partner 3NT, pass, pass, pass.
        for (int bid : {36, 67, 46, 67, 67, 67}) {
            expect(t.call(board, bid, bid == 36).Get_yaMsgID() == 151, "call");
        }
        CommMsg_kk alert = request(155, recorder);
        JsonFunc_std::Add_int_(&alert, 25, board);
        JsonFunc_std::Add_int_(&alert, 14, (board + 1) % 4);  // the partner's 3NT
        expect(send(alert).Get_yaMsgID() == 155, "alert");
        const int result = board % 3 - 1;  // -1, 0, +1 in turn
        auto a = t.result(board, 0, 0, -1, 99, result);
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
    expect(boards_of(t.plain(111)).front().first == 9, "next round");
}

}  // namespace

TEST(ServerSocket, WholeRoundIsPlayedAtTwoTablesAtOnce) {
    const std::string address = loopback_address();
    ServedEvent served(address);
    ASSERT_TRUE(served.opened());
    std::vector<std::string> failures1, failures2;
    std::thread t1([&] { play_round_one(address, 1, &failures1); });
    std::thread t2([&] { play_round_one(address, 2, &failures2); });
    t1.join();
    t2.join();
    EXPECT_TRUE(failures1.empty()) << failures1.front();
    EXPECT_TRUE(failures2.empty()) << failures2.front();
    auto& storage = *served.fixture().storage;
    for (int table : {1, 2}) {
        auto results = storage.results(table);
        ASSERT_EQ(results.size(), 8u);
        for (const auto& r : results) {
            const int declarer = (r.board - 1) % 4;
            EXPECT_EQ(r.declarer, declarer);
            EXPECT_EQ(r.contract, 46);
            EXPECT_EQ(r.ns_score,
                      *bridge::DuplicateScore::north_south_score(
                          46, 0, declarer, server::EventConfig::cycle_vulnerability(r.board),
                          r.board % 3 - 1));
        }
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
    ASSERT_TRUE(client.send_raw(packet_bytes(first) + packet_bytes(second)));
    auto a = client.receive();
    auto b = client.receive();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Get_yaMsgID(), 111);
    EXPECT_EQ(b->Get_yaMsgID(), 103);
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
    for (int id : {111, 103, 121}) {
        WireClient reader;
        ASSERT_TRUE(reader.connect(address, kPort, "127.0.168.3"));
        CommMsg_kk r = request(id, 2);
        ASSERT_TRUE(reader.send(r));
        auto a = reader.receive();
        ASSERT_TRUE(a) << id;
        EXPECT_EQ(a->Get_yaMsgID(), id);
    }
    EXPECT_FALSE(writer.receive(200));
    served.release_batches();
    auto opened = writer.receive();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->Get_yaMsgID(), 131);
}

// As the server program has it: each loop reads through a connection of its
// own. A batch holds the handler while it commits and reports; here the
// report of a result is held, after its commit and before its answer.
TEST(ServerSocket, ReadsOnALoopsOwnConnectionPassAHeldBatchAndSeeItsCommit) {
    const std::string address = loopback_address();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tt-socket-readers-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "event.db").string();
    {
        const server::EventConfig event = demo_event();
        auto storage = server::Storage::open(path, nullptr);
        ASSERT_TRUE(storage);
        server::RequestHandler handler(event, *storage);
        std::mutex mutex;
        std::condition_variable changed;
        bool holding = false;
        bool released = false;
        handler.set_change_listener([&](const std::vector<server::TableChange>& changes) {
            if (changes.front().message != msg::kBoardInput) return;
            std::unique_lock<std::mutex> lock(mutex);
            holding = true;
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
        });
        server::RequestLog log(nullptr);
        server::ListenerOptions options;
        options.address = address;
        server::Listener listener(
            [&](const std::vector<server::IncomingRequest>& batch) {
                return handler.handle_batch(batch);
            },
            log, options);
        listener.set_read_handlers([&]() -> server::Listener::ReadFn {
            std::shared_ptr<server::Storage> reader = server::Storage::open_reader(path, nullptr);
            return
                [&handler, reader](const server::IncomingRequest& r, server::HandledRequest* out) {
                    return handler.try_handle_read(r, out, reader.get());
                };
        });
        ASSERT_TRUE(listener.open(nullptr));
        std::thread serving([&] { listener.run(); });
        auto send = [&](const CommMsg_kk& r) {
            CommMsg_kk copy = r;
            auto a = round_trip(address, kPort, copy);
            return a ? *a : CommMsg_kk(0);
        };
        ScriptedTable<decltype(send)> table(send, 1);
        EXPECT_EQ(table.open_board(1).Get_yaMsgID(), 131);
        for (int bid : {36, 67, 46, 67, 67, 67}) EXPECT_EQ(table.call(1, bid).Get_yaMsgID(), 151);
        CommMsg_kk entered(0);
        std::thread result([&] { entered = table.result(1, 0, 0, -1, 99, 0); });
        {
            std::unique_lock<std::mutex> lock(mutex);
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
        listener.stop();
        serving.join();
        ASSERT_TRUE(list);
        EXPECT_EQ(list->Get_yaMsgID(), msg::kBoardList);
        const auto boards = boards_of(*list);
        ASSERT_FALSE(boards.empty());
        EXPECT_EQ(boards.front(), std::make_pair(1, false));
        EXPECT_EQ(entered.Get_yaMsgID(), msg::kBoardList);
    }
    std::filesystem::remove_all(dir);
}

TEST(ServerSocket, OnlyRequestsThatWriteNothingSkipTheBatch) {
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
            const std::string address = loopback_address();
            server::ListenerOptions options;
            options.threads = first_loops;
            ServedEvent first(address, options);
            ASSERT_TRUE(first.opened());
            options.threads = second_loops;
            EXPECT_FALSE(ServedEvent(address, options).opened());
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
        const std::string from = "127.0.1." + std::to_string(200 + i % 50);
        ASSERT_TRUE(clients.back()->connect(server_at, kPort, from)) << i;
    }
    for (auto& c : clients) {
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
