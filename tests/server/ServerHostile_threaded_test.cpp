// Peers that try to wear the server down, over loopback on the fixed port:
// clients that never read, idle and crowding connections, password
// guessing, a recorder number used from a second address.
// Each server listens on an address handed out to the test; the clients
// connect from addresses of their own, which only that server sees.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "ServedEvent_support.h"
#include "ServerTest_support.h"
#include "net/JsonFunc_std.h"

using namespace servertest;

namespace {

using std::chrono::milliseconds;

// One request from the tablet at `from`, on a connection of its own.
std::optional<CommMsg_kk> from_tablet(const std::string& server, const std::string& from,
                                      CommMsg_kk message) {
    WireClient client;
    if (!client.connect(server, kPort, from) || !client.send(message)) return std::nullopt;
    return client.receive();
}

// Sends the same request over and over on one connection and reads
// nothing, until the server closes the connection; false if it has not
// after `give_up_ms` of trying. The buffers are kept small so that the
// server's writes back up soon.
bool flood_without_reading(const std::string& server, const std::string& from, CommMsg_kk message,
                           int give_up_ms) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    const int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kPort);
    inet_pton(AF_INET, server.c_str(), &to.sin_addr);
    bool closed = false;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        std::string bytes;
        for (int i = 0; i < 64; ++i) bytes += packet_bytes(message);
        std::size_t sent = 0;
        const auto end = std::chrono::steady_clock::now() + milliseconds(give_up_ms);
        while (!closed && std::chrono::steady_clock::now() < end) {
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent = (sent + static_cast<std::size_t>(n)) % bytes.size();
            } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, 50);
            } else {
                closed = true;  // reset by the server
            }
        }
    }
    ::close(fd);
    return closed;
}

// Whether the tablet at `from` gets its board list.
bool board_list_from(const std::string& server, const std::string& from, int recorder) {
    auto a = from_tablet(server, from, request(111, recorder));
    return a && a->Get_yaMsgID() == 111;
}

// `n` connections from `from` that send nothing.
std::vector<std::unique_ptr<WireClient>> idle_connections(const std::string& server,
                                                          const std::string& from, int n) {
    std::vector<std::unique_ptr<WireClient>> idle;
    for (int i = 0; i < n; ++i) {
        idle.push_back(std::make_unique<WireClient>());
        if (!idle.back()->connect(server, kPort, from)) idle.pop_back();
    }
    return idle;
}

CommMsg_kk recheck(int recorder, const std::string& password) {
    CommMsg_kk r = request(116, recorder);
    JsonFunc_std::Add_str_(&r, 23, password);
    return r;
}

}  // namespace

TEST(ServerHostile, ClientThatNeverReadsIsClosedWhileItsAnswerWaitsAndAfterIt) {
    server::ListenerOptions options;
    options.answer_timeout = milliseconds(200);
    options.read_timeout = milliseconds(200);
    const std::string address = loopback_address();
    ServedEvent served(address, options);
    ASSERT_TRUE(served.opened());

    // Waiting for storage: the batch thread is held, no answer comes.
    served.hold_batches();
    WireClient waiting;
    ASSERT_TRUE(waiting.connect(address, kPort, "127.0.1.10"));
    CommMsg_kk r = request(111);
    ASSERT_TRUE(waiting.send(r));
    EXPECT_TRUE(waiting.closed_by_peer(5000));
    served.release_batches();

    // Answered, but the answer is never read and nothing more is sent.
    WireClient silent;
    ASSERT_TRUE(silent.connect(address, kPort, "127.0.1.10"));
    ASSERT_TRUE(silent.send(r));
    ASSERT_TRUE(wait_until([&] { return served.listener().connections() == 0; }));
    auto answer = silent.receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->Get_yaMsgID(), 111);
    EXPECT_FALSE(silent.receive(1000));
    EXPECT_TRUE(board_list_from(address, "127.0.1.11", 2));
}

TEST(ServerHostile, ClientThatNeverReadsIsClosedWhenItsAnswersBackUp) {
    // Only the write deadline is short: it alone can end the flood, in
    // which the server reads the next request as soon as it has written an
    // answer, until it can write no more.
    server::ListenerOptions options;
    options.write_timeout = milliseconds(200);
    options.read_timeout = std::chrono::minutes(5);
    options.answer_timeout = std::chrono::minutes(5);
    options.send_buffer_bytes = 8192;
    const std::string address = loopback_address();
    ServedEvent served(address, options);
    ASSERT_TRUE(served.opened());
    EXPECT_TRUE(flood_without_reading(address, "127.0.1.20", request(121), 20000));
    EXPECT_TRUE(wait_until([&] { return served.listener().connections() == 0; }));
}

TEST(ServerHostile, ConnectionsPerAddressAreBoundedAndOthersAreServed) {
    server::ListenerOptions options;
    options.max_connections_per_address = 4;
    options.first_byte_timeout = std::chrono::minutes(5);  // only the bound is at work
    const std::string server_at = loopback_address();
    ServedEvent served(server_at, options);
    ASSERT_TRUE(served.opened());
    auto idle = idle_connections(server_at, "127.0.1.30", 4);
    ASSERT_EQ(idle.size(), 4u);
    ASSERT_TRUE(wait_until([&] { return served.listener().connections() == 4; }));
    // Reopened as fast as they are closed, the crowd gets no further.
    for (int i = 0; i < 50; ++i) {
        WireClient more;
        ASSERT_TRUE(more.connect(server_at, kPort, "127.0.1.30"));
        EXPECT_TRUE(more.closed_by_peer(5000)) << i;
    }
    EXPECT_EQ(served.listener().connections(), 4);
    EXPECT_TRUE(board_list_from(server_at, "127.0.1.31", 2));
    // A slot given back is a slot for that address again.
    idle.pop_back();
    ASSERT_TRUE(wait_until([&] { return served.listener().connections() == 3; }));
    EXPECT_TRUE(board_list_from(server_at, "127.0.1.30", 1));
}

TEST(ServerHostile, ConnectionThatSendsNothingIsClosedAtTheFirstByteDeadline) {
    server::ListenerOptions options;
    options.first_byte_timeout = milliseconds(100);
    options.read_timeout = std::chrono::minutes(5);
    const std::string address = loopback_address();
    ServedEvent served(address, options);
    ASSERT_TRUE(served.opened());
    auto idle = idle_connections(address, "127.0.1.40", 8);
    ASSERT_EQ(idle.size(), 8u);
    for (auto& c : idle) EXPECT_TRUE(c->closed_by_peer(5000));
    EXPECT_TRUE(wait_until([&] { return served.listener().connections() == 0; }));
    // A terminal sends its request as soon as it has connected.
    EXPECT_TRUE(board_list_from(address, "127.0.1.41", 1));
}

TEST(ServerHostile, PasswordGuessesAreHeldUpWhileTheRightPasswordWorksElsewhere) {
    const std::string server_at = loopback_address();
    ServedEvent served(server_at);
    ASSERT_TRUE(served.opened());
    // As fast as the answers come, from one address at one table.
    WireClient guesser;
    ASSERT_TRUE(guesser.connect(server_at, kPort, "127.0.1.50"));
    int judged = 0, held = 0;
    for (int i = 0; i < 60; ++i) {
        CommMsg_kk guess = recheck(1, std::to_string(1000 + i));
        ASSERT_TRUE(guesser.send(guess));
        auto a = guesser.receive();
        ASSERT_TRUE(a);
        const std::string text = notes(*a);
        judged += text == "Wrong TD password.";
        held += text.rfind("Too many wrong TD passwords; try again in ", 0) == 0;
    }
    // The free tries and the one that starts the wait; the rest waits.
    EXPECT_EQ(judged, 4);
    EXPECT_EQ(held, 56);
    auto other_table = from_tablet(server_at, "127.0.1.51", recheck(2, kTdPassword));
    ASSERT_TRUE(other_table);
    EXPECT_EQ(other_table->Get_yaMsgID(), 115);
}

TEST(ServerHostile, RecorderAskedForFromASecondAddressIsRefusedUntilReleased) {
    const std::string address = loopback_address();
    ServedEvent served(address);
    ASSERT_TRUE(served.opened());
    auto joined = from_tablet(address, "127.0.1.60", request(101, 1));
    ASSERT_TRUE(joined);
    ASSERT_EQ(joined->Get_yaMsgID(), 101);
    CommMsg_kk call = request(151, 1);
    JsonFunc_std::Add_int_(&call, 25, 1);
    JsonFunc_std::Add_int_(&call, 27, 36);
    auto intruder = from_tablet(address, "127.0.1.61", call);
    ASSERT_TRUE(intruder);
    EXPECT_EQ(notes(*intruder), "Recorder 1 is in use on another device; please call the TD.");
    EXPECT_TRUE(served.fixture().storage->calls(1, 1).empty());
    const auto conflicts = served.guard().recorder_conflicts();
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0].bound_address, "127.0.1.60");
    EXPECT_EQ(conflicts[0].other_address, "127.0.1.61");

    ASSERT_TRUE(served.guard().release_recorder(1));
    auto replacement = from_tablet(address, "127.0.1.61", call);
    ASSERT_TRUE(replacement);
    EXPECT_EQ(replacement->Get_yaMsgID(), 151);
    auto old_tablet = from_tablet(address, "127.0.1.60", request(111, 1));
    ASSERT_TRUE(old_tablet);
    EXPECT_EQ(old_tablet->Get_yaMsgID(), 999);
}

TEST(ServerHostile, FullServerClosesTheOldestIdleConnectionToAdmitATablet) {
    server::ListenerOptions options;
    options.max_connections = 12;
    options.first_byte_timeout = std::chrono::minutes(5);  // only the bound is at work
    const std::string address = loopback_address();
    ServedEvent served(address, options);
    ASSERT_TRUE(served.opened());
    // Four crowding addresses, each under its own bound, fill the server.
    std::vector<std::unique_ptr<WireClient>> idle;
    for (int a = 0; a < 4; ++a) {
        auto more = idle_connections(address, "127.0.42.3" + std::to_string(a), 3);
        ASSERT_EQ(more.size(), 3u);
        ASSERT_TRUE(wait_until([&] { return served.listener().connections() == 3 * (a + 1); }));
        for (auto& c : more) idle.push_back(std::move(c));
    }
    // A tablet gets in, and the oldest idle connection makes room for it.
    EXPECT_TRUE(board_list_from(address, "127.0.42.40", 1));
    EXPECT_TRUE(idle[0]->closed_by_peer(5000));
    EXPECT_FALSE(idle[1]->closed_by_peer(200));
    // The crowd fills the room again: the next oldest makes room next.
    auto refill = idle_connections(address, "127.0.42.34", 1);
    ASSERT_TRUE(wait_until([&] { return served.listener().connections() == 12; }));
    EXPECT_TRUE(board_list_from(address, "127.0.42.41", 2));
    EXPECT_TRUE(idle[1]->closed_by_peer(5000));
    EXPECT_FALSE(idle[2]->closed_by_peer(200));
    EXPECT_FALSE(refill.back()->closed_by_peer(200));
}

TEST(ServerHostile, AnnouncedSizeBeyondTheRequestLimitClosesBeforeAnythingIsHeld) {
    // The deadline for the rest of a request is long: only the size can
    // close these connections in time.
    server::ListenerOptions options;
    options.read_timeout = std::chrono::minutes(5);
    const std::string address = loopback_address();
    ServedEvent served(address, options);
    ASSERT_TRUE(served.opened());
    struct Case {
        const char* name;
        int announced;
        bool closed;
    };
    const std::vector<Case> cases = {
        {"just over the request limit", options.max_request_bytes + 1, true},
        {"the largest packet the protocol allows", 8 * 1024 * 1024, true},
        {"a request that fits", 4096, false},
    };
    for (const auto& k : cases) {
        WireClient c;
        ASSERT_TRUE(c.connect(address, kPort, "127.0.42.50")) << k.name;
        std::string header(8, '\0');
        for (int i = 0; i < 4; ++i) header[i] = static_cast<char>((k.announced >> (8 * i)) & 0xff);
        ASSERT_TRUE(c.send_raw(header + "{\"pub_MsgID\":")) << k.name;
        EXPECT_EQ(c.closed_by_peer(k.closed ? 5000 : 300), k.closed) << k.name;
    }
}

TEST(ServerHostile, EmptyTdPasswordIsNotCountedAsAWrongOne) {
    const std::string address = loopback_address();
    ServedEvent served(address);
    ASSERT_TRUE(served.opened());
    for (int i = 0; i < 12; ++i) {
        auto a = from_tablet(address, "127.0.42.51", recheck(1, ""));
        ASSERT_TRUE(a);
        EXPECT_EQ(notes(*a), "Enter the TD password.") << i;
    }
    auto right = from_tablet(address, "127.0.42.51", recheck(1, kTdPassword));
    ASSERT_TRUE(right);
    EXPECT_EQ(right->Get_yaMsgID(), 115);
}

// A joined recorder repeating its TD call and its confirmation as fast as it
// can: each is answered as the first one was, and the table keeps one open
// call and one confirmation of the round.
TEST(ServerHostile, RepeatedTdCallsAndConfirmationsAddNoRows) {
    const std::string address = loopback_address();
    ServedEvent served(address);
    ASSERT_TRUE(served.opened());
    server::Storage& storage = *served.fixture().storage;
    struct Repeat {
        int message;
        std::string note;
    };
    for (const auto& r :
         {Repeat{181, "The TD has been called."}, Repeat{115, "Results confirmed, thank you."}}) {
        for (int i = 0; i < 30; ++i) {
            auto a = from_tablet(address, "127.0.160.10", request(r.message));
            ASSERT_TRUE(a);
            EXPECT_EQ(notes(*a), r.note) << r.message << " " << i;
        }
    }
    EXPECT_EQ(storage.td_call_state(1).open, 1);
    EXPECT_EQ(storage.confirmation_count(1, 1), 1);
    // Once acknowledged, the next call is a new one.
    ASSERT_TRUE(served.fixture().handler->td_acknowledge_call(1).done);
    EXPECT_EQ(storage.td_call_state(1).open, 0);
    ASSERT_TRUE(from_tablet(address, "127.0.160.10", request(181)));
    EXPECT_EQ(storage.td_call_state(1).open, 1);
}
