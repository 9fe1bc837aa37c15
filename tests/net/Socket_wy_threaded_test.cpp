/*
 * Runs Socket_wy against a loopback server and checks what reaches an observer: which messages are
 * posted, in what order, on which thread and with which connection tag. The server side writes
 * framed packets as raw bytes, and the inbox shows what the client made of them. Three ways of
 * reading are covered: a receive thread from the connect on, one started by the first send, and
 * reading on the waiting thread during a hold. A lost connection shows up as a message with id -1.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/NotificationCenter.h"
#include "engine/base/UiThreadQueue.h"
#include "net/CommMsg_kk.h"
#include "net/JsonFunc_std.h"
#include "net/LoopbackServer.h"
#include "net/SendRcvBinary_onePacket_wy.h"
#include "net/SocketInbox.h"
#include "net/Socket_wy.h"

namespace {

using test_support::loopback_address;
using test_support::LoopbackServer;
using test_support::make_header;
using test_support::make_packet;
using test_support::SocketInbox;
using test_support::wait_until;

constexpr int kPort = LoopbackServer::kPort;

// Frames a message into the bytes that go over the wire. Field 25 carries the board number that
// board_of() reads back, which lets a test tell packets with the same id apart. The explicit
// length keeps a zero byte in the packet from cutting the copy short.
std::string packet_of(int id, int board, const std::string& tail = std::string()) {
    CommMsg_kk msg(id);
    JsonFunc_std::Add_int_(&msg, 25, board);
    if (!tail.empty()) msg.push_BinaryData(tail.data(), static_cast<int>(tail.size()));
    SendRcvBinary_onePacket_wy packet;
    packet.Put_CommMessage(&msg);
    return std::string(packet.m_buffer.m_pData, static_cast<std::size_t>(packet.m_buffer.m_iLen));
}

// The count is polled because the receive thread may still be ending when the close returns.
void close_and_wait(Socket_wy& socket) {
    socket.closeSocket_wy();
    EXPECT_TRUE(wait_until([&] { return socket.receive_threads() == 0; }));
}

int board_of(SocketInbox& inbox, std::size_t i) {
    return JsonFunc_std::GetValue_int(inbox.message(i), 25);
}

// One server with one client connected to it. The destructor body waits for the receive thread
// first, then the socket is destroyed, then the server. Tests that use an inbox declare it before
// this object, so that the inbox outlives the thread posting to it. peer stays -1 until open() has
// accepted the connection.
struct Connected {
    LoopbackServer server;
    Socket_wy socket;
    int peer = -1;
    explicit Connected(const std::string& address) : server(address) {}
    // A thread still running would post into the next test's inbox.
    ~Connected() { close_and_wait(socket); }
    bool open() {
        if (!server.listening() || !socket.connectServer1(server.address(), kPort)) return false;
        peer = server.accept_one();
        return peer >= 0;
    }
};

// Each round sends one packet in two pieces: nothing may be posted after the first, and exactly
// one message after the second.
TEST(SocketWy, AnswerSplitAtEveryBytePositionIsPostedOnce) {
    SocketInbox inbox;
    Connected c(loopback_address());
    ASSERT_TRUE(c.open());
    // Boards 101 to 199 keep the packet length fixed, so board 100 + k is
    // split after its k-th byte and every position is covered.
    const std::size_t length = packet_of(151, 100, "ab").size();
    std::size_t expected = 0;
    // Splits 0 and length are left out because one piece would be empty. That leaves length - 1
    // rounds, the total checked at the end.
    for (std::size_t split = 1; split < length; ++split) {
        SCOPED_TRACE(split);
        const int board = 100 + static_cast<int>(split);
        const std::string packet = packet_of(151, board, "ab");
        // A board with another number of digits would change the length, and the splits would no
        // longer cover each position.
        ASSERT_EQ(packet.size(), length);
        // The count check below means something only once the client has taken in the first piece,
        // hence the draining write with the client's handle instead of write_all().
        ASSERT_TRUE(c.server.write_and_drain(c.peer, packet.substr(0, split), c.socket.handle()));
        ASSERT_EQ(inbox.count(), expected) << "posted before its last byte";
        ASSERT_TRUE(c.server.write_all(c.peer, packet.substr(split)));
        // expected is raised before the wait, so the message just completed sits at expected - 1.
        // In the first round, with split 1 and board 101, that is index 0.
        ASSERT_TRUE(inbox.wait_for(++expected));
        EXPECT_EQ(inbox.id(expected - 1), 151);
        EXPECT_EQ(board_of(inbox, expected - 1), board);
        ASSERT_EQ(inbox.message(expected - 1)->m_iBinaryLen, 2);
    }
    EXPECT_EQ(inbox.count(), length - 1);
}

// Forty packets in one write let a single read return several of them and a cut-off one at the
// end. Boards 1 to 40 must come out at indexes 0 to 39.
TEST(SocketWy, SeveralPacketsInOneWriteArePostedInOrder) {
    SocketInbox inbox;
    Connected c(loopback_address());
    ASSERT_TRUE(c.open());
    std::string burst;
    for (int board = 1; board <= 40; ++board) burst += packet_of(131, board);
    ASSERT_TRUE(c.server.write_all(c.peer, burst));
    ASSERT_TRUE(inbox.wait_for(40));
    for (std::size_t i = 0; i < 40; ++i) {
        EXPECT_EQ(board_of(inbox, i), static_cast<int>(i) + 1);
        EXPECT_EQ(inbox.tag(i), c.socket.current_connection_tag());
        EXPECT_NE(inbox.thread(i), std::this_thread::get_id());
    }
}

// A valid packet goes first in the same write, so index 0 shows that what came before the bad
// header is still delivered. The 64 braces behind the header must not turn into a further message.
TEST(SocketWy, BadTotalShutsTheConnectionDownAndPostsMinusOne) {
    // Zero, negative values, one above the limit and the largest int. The smallest int is written
    // as a subtraction because 2147483648 does not fit a 32-bit int before the minus applies.
    const int bad_totals[] = {0, -1, -2147483647 - 1,
                              SendRcvBinary_onePacket_wy::kMaxPacketLength + 1, 2147483647};
    LoopbackServer server(loopback_address());
    ASSERT_TRUE(server.listening());
    for (int total : bad_totals) {
        SCOPED_TRACE(total);
        SocketInbox inbox;
        Socket_wy socket;
        ASSERT_TRUE(socket.connectServer1(server.address(), kPort));
        int peer = server.accept_one();
        ASSERT_GE(peer, 0);
        ASSERT_TRUE(server.write_all(
            peer, packet_of(151, 1) + make_header(total, 0) + std::string(64, '{')));
        ASSERT_TRUE(inbox.wait_for(2));
        EXPECT_EQ(inbox.id(0), 151);
        EXPECT_EQ(inbox.id(1), -1);
        EXPECT_TRUE(server.peer_closed(peer));
        // Once no receive thread is left, nothing more can be posted, so the count of two below is
        // final.
        EXPECT_TRUE(wait_until([&] { return socket.receive_threads() == 0; }));
        EXPECT_EQ(inbox.count(), 2u);
        server.close_connection(peer);
    }
}

// Half a packet followed by the end of the stream: the part that was read must be dropped without
// a message of its own.
TEST(SocketWy, CloseInsideAPacketPostsOnlyMinusOne) {
    SocketInbox inbox;
    Connected c(loopback_address());
    ASSERT_TRUE(c.open());
    const std::string packet = packet_of(151, 4);
    ASSERT_TRUE(c.server.write_all(c.peer, packet.substr(0, packet.size() / 2)));
    c.server.close_connection(c.peer);
    ASSERT_TRUE(inbox.wait_for(1));
    EXPECT_TRUE(wait_until([&] { return c.socket.receive_threads() == 0; }));
    ASSERT_EQ(inbox.count(), 1u);
    EXPECT_EQ(inbox.id(0), -1);
    // No newer connection has been opened, so the loss is still news about the current one.
    EXPECT_FALSE(c.socket.is_stale(inbox.message(0)));
}

// The peer sends nothing, so the thread has only the close to wake it.
TEST(SocketWy, ClosingWhileTheThreadWaitsPostsMinusOneAndEndsIt) {
    SocketInbox inbox;
    Connected c(loopback_address());
    ASSERT_TRUE(c.open());
    EXPECT_EQ(c.socket.receive_threads(), 1);
    c.socket.closeSocket_wy();
    // A handle of 0 stands for no connection.
    EXPECT_EQ(c.socket.handle(), 0);
    ASSERT_TRUE(inbox.wait_for(1));
    EXPECT_EQ(inbox.id(0), -1);
    EXPECT_TRUE(wait_until([&] { return c.socket.receive_threads() == 0; }));
    EXPECT_TRUE(c.server.peer_closed(c.peer));
    c.socket.closeSocket_wy();  // closing again does nothing
    // The receive thread has already ended, so a second -1 could only come from the repeated
    // close.
    EXPECT_EQ(inbox.count(), 1u);
}

// The old thread posts board 1 and is held in the hook. Meanwhile the test closes the socket, a
// helper thread reconnects, and the new peer's answer is written; only then is the old thread let
// go. It must not read board 2 from the new connection, nor post anything after connectServer1()
// has returned.
TEST(SocketWy, SupersededConnectionIsStaleAndNeverReadsTheNewOne) {
    SocketInbox inbox;
    LoopbackServer server(loopback_address());
    ASSERT_TRUE(server.listening());
    Socket_wy socket;
    ASSERT_TRUE(socket.connectServer1(server.address(), kPort));
    const std::int64_t old_tag = socket.current_connection_tag();
    const int old_peer = server.accept_one();
    ASSERT_GE(old_peer, 0);

    // Hold the old receive thread inside its first post, so that it is
    // still alive, between two reads, while the new connection opens.
    std::mutex gate_mutex;
    // Serves both directions: holding tells the test that the old thread is inside its post, and
    // released lets that thread go on.
    std::condition_variable gate;
    bool holding = false;
    bool released = false;
    inbox.set_hook([&](CommMsg_kk* msg) {
        // Only the old connection's answer is held. Its -1 and the new connection's messages pass
        // straight through.
        if (msg->connection_tag() != old_tag || msg->Get_yaMsgID() != 151) return;
        std::unique_lock<std::mutex> lock(gate_mutex);
        holding = true;
        gate.notify_all();
        gate.wait(lock, [&] { return released; });
    });
    ASSERT_TRUE(server.write_all(old_peer, packet_of(151, 1)));
    {
        std::unique_lock<std::mutex> lock(gate_mutex);
        ASSERT_TRUE(gate.wait_for(lock, std::chrono::seconds(5), [&] { return holding; }));
    }
    socket.closeSocket_wy();
    bool reconnected = false;
    // The connect runs on its own thread so that it may wait for the held post while the test
    // accepts the connection and opens the gate. Called on the test thread, such a wait would
    // never end. mark() separates posts finished before the connect returned from later ones.
    std::thread reconnect([&] {
        reconnected = socket.connectServer1(server.address(), kPort);
        inbox.mark();
    });
    const int new_peer = server.accept_one();
    // The new connection's answer is waiting before the old thread reads on.
    const bool wrote = new_peer >= 0 && server.write_all(new_peer, packet_of(151, 2));
    {
        std::lock_guard<std::mutex> lock(gate_mutex);
        released = true;
    }
    gate.notify_all();
    // The join also orders the helper's write to reconnected before the read below.
    reconnect.join();
    ASSERT_TRUE(reconnected);
    ASSERT_TRUE(wrote);
    const std::int64_t new_tag = socket.current_connection_tag();
    EXPECT_GT(new_tag, old_tag);

    ASSERT_TRUE(wait_until([&] {
        for (std::size_t i = 0; i < inbox.count(); ++i)
            if (board_of(inbox, i) == 2) return true;
        return false;
    }));
    // One thread left means the old one has ended, so the loop below sees everything it posted.
    EXPECT_TRUE(wait_until([&] { return socket.receive_threads() == 1; }));
    int old_answers = 0;
    int new_answers = 0;
    for (std::size_t i = 0; i < inbox.count(); ++i) {
        SCOPED_TRACE(i);
        const CommMsg_kk* msg = inbox.message(i);
        if (msg->connection_tag() == old_tag) {
            EXPECT_TRUE(socket.is_stale(msg));
            EXPECT_FALSE(inbox.after_mark(i)) << "old connection posted after it was superseded";
            if (board_of(inbox, i) == 1) ++old_answers;
            EXPECT_NE(board_of(inbox, i), 2) << "old thread read the new connection";
        } else {
            EXPECT_EQ(msg->connection_tag(), new_tag);
            EXPECT_FALSE(socket.is_stale(msg));
            if (board_of(inbox, i) == 2) ++new_answers;
        }
    }
    // Exactly one of each: the held answer was neither lost nor repeated, and the new one reached
    // only its own connection's reader.
    EXPECT_EQ(old_answers, 1);
    EXPECT_EQ(new_answers, 1);

    // A connection closed with no newer one opened: its -1 is current.
    const std::size_t before = inbox.count();
    socket.closeSocket_wy();
    // Index before is the first message after this close, since everything earlier was counted
    // already.
    ASSERT_TRUE(inbox.wait_for(before + 1));
    EXPECT_EQ(inbox.id(before), -1);
    EXPECT_EQ(inbox.tag(before), new_tag);
    EXPECT_FALSE(socket.is_stale(inbox.message(before)));
    close_and_wait(socket);
}

// Two losses are reported from two threads: index 0 by the receive thread, which saw the reset,
// and index 1 by send_wy() on the caller's thread.
TEST(SocketWy, SendToAPeerThatWentAwayPostsMinusOneOnTheSendingThread) {
    SocketInbox inbox;
    Connected c(loopback_address());
    ASSERT_TRUE(c.open());
    c.server.reset_connection(c.peer);
    ASSERT_TRUE(inbox.wait_for(1));  // the receive thread saw the reset
    EXPECT_EQ(inbox.id(0), -1);
    EXPECT_NE(inbox.thread(0), std::this_thread::get_id());

    CommMsg_kk request(111);
    c.socket.send_wy(&request);
    ASSERT_TRUE(inbox.wait_for(2));
    EXPECT_EQ(inbox.id(1), -1);
    EXPECT_EQ(inbox.thread(1), std::this_thread::get_id());
    EXPECT_EQ(inbox.tag(1), c.socket.current_connection_tag());
    EXPECT_FALSE(c.socket.is_stale(inbox.message(1)));
}

// Here the connect starts no receive thread and the first send does. The peer's packet is written
// between the two, so it arrives while nobody is reading.
TEST(SocketWy, AConnectionReadAfterItsFirstSendGetsAnAnswerThatCameBefore) {
    SocketInbox inbox;
    Connected c(loopback_address());
    ASSERT_TRUE(c.server.listening());
    ASSERT_TRUE(
        c.socket.connectServer1(c.server.address(), kPort, Socket_wy::Reading::AfterFirstSend));
    c.peer = c.server.accept_one();
    ASSERT_GE(c.peer, 0);
    EXPECT_EQ(c.socket.receive_threads(), 0);
    // Already in the kernel when the thread starts: nothing of it is lost.
    ASSERT_TRUE(c.server.write_all(c.peer, packet_of(131, 5)));
    CommMsg_kk request(131);
    // Framed a second time only to learn the length on the wire; two requests must bring the peer
    // 2 * length bytes.
    SendRcvBinary_onePacket_wy framed;
    framed.Put_CommMessage(&request);
    const auto length = static_cast<std::size_t>(framed.m_buffer.m_iLen);
    ASSERT_TRUE(c.socket.send_wy(&request));
    ASSERT_TRUE(inbox.wait_for(1));
    EXPECT_EQ(board_of(inbox, 0), 5);
    EXPECT_EQ(inbox.tag(0), c.socket.current_connection_tag());
    // A second request on the connection starts no second thread.
    ASSERT_TRUE(c.socket.send_wy(&request));
    EXPECT_EQ(c.socket.receive_threads(), 1);
    EXPECT_EQ(c.server.read_bytes(c.peer, 2 * length).size(), 2 * length);
    c.server.close_connection(c.peer);
    ASSERT_TRUE(inbox.wait_for(2));
    EXPECT_EQ(inbox.id(1), -1);
}

// The UI loop's part while it holds a frame for an answer: it waits on the
// answer itself until `n` messages are in or the hold is over.
void hold_until(SocketInbox& inbox, std::size_t n) {
    // Filled in by awaited_answer() with the end of the hold, then handed to the wait.
    std::chrono::steady_clock::time_point until;
    // One wait may bring in several messages or none, so the count is looked at again after each.
    while (inbox.count() < n) {
        const auto answer = engine::UiThreadQueue::instance().awaited_answer(&until);
        // Nothing is awaited once the hold has run out or the connection is closed. Returning here
        // keeps the loop from spinning; the caller checks the count to see how far it got.
        if (!answer) return;
        answer->wait_on_ui_thread(until);
    }
}

// A connection read in the UI loop's hold, with its first request sent.
struct Held : Connected {
    using Connected::Connected;
    // With AfterHold the answer is awaited through UiThreadQueue and not by a receive thread. The
    // request is read off the peer before returning, so later reads there see only newer bytes.
    // request_bytes, when given, receives the framed length for a test that sends the same request
    // again.
    bool open_and_send(std::size_t* request_bytes = nullptr) {
        if (!server.listening() ||
            !socket.connectServer1(server.address(), kPort, Socket_wy::Reading::AfterHold))
            return false;
        peer = server.accept_one();
        CommMsg_kk request(151);
        SendRcvBinary_onePacket_wy framed;
        framed.Put_CommMessage(&request);
        if (request_bytes != nullptr) *request_bytes = framed.m_buffer.m_iLen;
        return peer >= 0 && socket.send_wy(&request) &&
               server.read_bytes(peer, framed.m_buffer.m_iLen).size() ==
                   static_cast<std::size_t>(framed.m_buffer.m_iLen);
    }
};

// The test thread plays the UI thread: it does the reading inside hold_until(), so each post, the
// -1 included, must carry this thread's id.
TEST(SocketWy, WhatComesInTheHoldIsReadOnTheWaitingThreadWithoutAReceiveThread) {
    struct Case {
        const char* what;
        std::string bytes;
        bool close;
        // The ids expected, in posting order; their number is also what hold_until() waits for.
        std::vector<int> ids;
    };
    const Case cases[] = {
        {"an answer and a note in one burst",
         packet_of(151, 1) + packet_of(999, 1),
         false,
         {151, 999}},
        {"an answer, then the peer closes", packet_of(151, 1), true, {151, -1}},
        {"an answer, then a total no packet has",
         packet_of(151, 1) + make_header(0, 0) + std::string(16, '{'),
         false,
         {151, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SocketInbox inbox;
        Held h(loopback_address());
        ASSERT_TRUE(h.open_and_send());
        ASSERT_TRUE(h.server.write_all(h.peer, c.bytes));
        if (c.close) h.server.close_connection(h.peer);
        hold_until(inbox, c.ids.size());
        ASSERT_EQ(inbox.count(), c.ids.size());
        for (std::size_t i = 0; i < c.ids.size(); ++i) {
            EXPECT_EQ(inbox.id(i), c.ids[i]);
            EXPECT_EQ(inbox.thread(i), std::this_thread::get_id());
            EXPECT_EQ(inbox.tag(i), h.socket.current_connection_tag());
        }
        EXPECT_EQ(h.socket.receive_threads(), 0);
        // Closed after its answers, the connection never had a thread, and
        // nothing reads it any more.
        h.socket.closeSocket_wy();
        EXPECT_EQ(engine::UiThreadQueue::instance().awaited_answer(), nullptr);
        // Settling after the close must not start a thread for a connection that is gone. In the
        // slow-answer test the same call does start one.
        engine::UiThreadQueue::instance().settle_awaited_answer();
        EXPECT_EQ(h.socket.receive_threads(), 0);
        EXPECT_EQ(inbox.count(), c.ids.size());
    }
}

// Half an answer arrives, the hold runs out, and a receive thread takes over. The bytes read so
// far must pass to that thread, or it would take the second half for the start of a new packet.
TEST(SocketWy, ASlowAnswerEndsTheWaitWithItsHoldAndGoesOnWithAReceiveThread) {
    SocketInbox inbox;
    Held h(loopback_address());
    std::size_t request_bytes = 0;
    ASSERT_TRUE(h.open_and_send(&request_bytes));
    const std::string answer = packet_of(151, 7);
    // Half of it, the header included, is read in the hold.
    ASSERT_TRUE(h.server.write_all(h.peer, answer.substr(0, answer.size() / 2)));
    // Half a packet completes no message, so this returns only when the hold is over.
    hold_until(inbox, 1);
    EXPECT_EQ(inbox.count(), 0u);
    EXPECT_EQ(engine::UiThreadQueue::instance().awaited_answer(), nullptr);
    EXPECT_EQ(h.socket.receive_threads(), 0);
    // The end of the hold does not start the thread by itself: the count is 0 before this call and
    // 1 after it.
    engine::UiThreadQueue::instance().settle_awaited_answer();
    EXPECT_EQ(h.socket.receive_threads(), 1);
    ASSERT_TRUE(h.server.write_all(h.peer, answer.substr(answer.size() / 2)));
    ASSERT_TRUE(inbox.wait_for(1));
    EXPECT_EQ(inbox.id(0), 151);
    EXPECT_EQ(board_of(inbox, 0), 7);
    EXPECT_NE(inbox.thread(0), std::this_thread::get_id());
    // Once the thread reads, a later request's answer is left to it.
    CommMsg_kk request(151);
    ASSERT_TRUE(h.socket.send_wy(&request));
    EXPECT_EQ(engine::UiThreadQueue::instance().awaited_answer(), nullptr);
    // The length of the first request fits the second too, since both are a bare message with id
    // 151.
    EXPECT_EQ(h.server.read_bytes(h.peer, request_bytes).size(), request_bytes);
    ASSERT_TRUE(h.server.write_all(h.peer, packet_of(151, 8)));
    ASSERT_TRUE(inbox.wait_for(2));
    EXPECT_EQ(board_of(inbox, 1), 8);
    EXPECT_EQ(h.socket.receive_threads(), 1);
}

// If the wait checked its deadline only when there was nothing to read, a peer that always has
// more to send would hold the UI thread for good.
TEST(SocketWy, APeerThatNeverPausesDoesNotKeepTheWaitPastItsHold) {
    SocketInbox inbox;
    // Each post takes a while, so that the peer outruns the reader and
    // there is always more to read.
    inbox.set_hook([](CommMsg_kk*) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    Held h(loopback_address());
    ASSERT_TRUE(h.open_and_send());
    // The test thread sets stop and the flood thread sets finished, with no lock between them.
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    std::thread flood([&] {
        std::string burst;
        for (int i = 0; i < 64; ++i) burst += packet_of(151, i);
        // The cap ends the flood even if the wait does not stop by itself. finished is then true,
        // which fails the check after the hold.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!stop && std::chrono::steady_clock::now() < end &&
               h.server.write_all(h.peer, burst)) {
        }
        finished = true;
    });
    // The -1 converts to the largest size_t, a count the inbox cannot reach, so only the end of
    // the hold stops the loop.
    hold_until(inbox, static_cast<std::size_t>(-1));
    EXPECT_FALSE(finished);
    EXPECT_GT(inbox.count(), 0u);
    stop = true;
    // Closing before the join makes a write stuck on a full buffer fail, so that the flood thread
    // can end.
    h.socket.closeSocket_wy();
    flood.join();
}

// AfterTurn splits the close in two: is_open() turns false at once, while the part the peer can
// see waits for drain().
TEST(SocketWy, ACloseLeftToTheTurnsEndCountsAtOnceAndEndsTheConnectionAtTheNextDrain) {
    SocketInbox inbox;
    Held h(loopback_address());
    ASSERT_TRUE(h.open_and_send());
    h.socket.closeSocket_wy(Socket_wy::Teardown::AfterTurn);
    EXPECT_FALSE(h.socket.is_open());
    EXPECT_EQ(engine::UiThreadQueue::instance().awaited_answer(), nullptr);
    // Nothing has left for the peer yet: no end of stream to read.
    char byte = 0;
    // A closed connection would give 0 here; -1 means that there is neither data nor an end of
    // stream. MSG_DONTWAIT keeps the call from blocking.
    EXPECT_EQ(::recv(h.peer, &byte, 1, MSG_DONTWAIT), -1);
    // The one item drained is the postponed teardown.
    EXPECT_EQ(engine::UiThreadQueue::instance().drain(), 1u);
    EXPECT_TRUE(h.server.peer_closed(h.peer));
    EXPECT_EQ(h.socket.receive_threads(), 0);
    // This connection never had a receive thread, and its close posts no -1.
    EXPECT_EQ(inbox.count(), 0u);
}

// Covers a socket closed after use and one that was never connected. Neither has a connection to
// send on, so send_wy() itself reports the loss, on the caller's thread.
TEST(SocketWy, SendOnAClosedSocketPostsMinusOne) {
    SocketInbox inbox;
    Connected c(loopback_address());
    ASSERT_TRUE(c.open());
    c.socket.closeSocket_wy();
    // The -1 of the close has to be in first, so that index 1 belongs to the send.
    ASSERT_TRUE(inbox.wait_for(1));
    CommMsg_kk request(111);
    c.socket.send_wy(&request);
    ASSERT_TRUE(inbox.wait_for(2));
    EXPECT_EQ(inbox.id(1), -1);
    EXPECT_EQ(inbox.thread(1), std::this_thread::get_id());

    Socket_wy never_opened;
    never_opened.send_wy(&request);
    ASSERT_TRUE(inbox.wait_for(3));
    EXPECT_EQ(inbox.id(2), -1);
}

// A failed connect is reported by its return value alone: no message is posted, and no handle,
// thread or tag is left behind.
TEST(SocketWy, RefusedConnectLeavesTheSocketClosed) {
    SocketInbox inbox;
    Socket_wy socket;
    EXPECT_FALSE(socket.connectServer1(loopback_address(), kPort));  // nothing listens
    EXPECT_EQ(socket.handle(), 0);
    EXPECT_EQ(socket.receive_threads(), 0);
    // Names, IPv6, too few or too many parts and a part above 255 are all refused; the address
    // must be four complete decimal numbers.
    for (const char* address : {"", "localhost", "127.0.0", "127.0.0.18.1", "::1", "127.0.0.256"})
        EXPECT_FALSE(socket.connectServer1(address, kPort)) << address;
    EXPECT_EQ(socket.current_connection_tag(), 0);
    EXPECT_EQ(inbox.count(), 0u);
}

TEST(SocketWy, RequestReachesThePeerAsOnePacket) {
    Connected c(loopback_address());
    ASSERT_TRUE(c.open());
    CommMsg_kk request(151);
    JsonFunc_std::Add_int_(&request, 27, 9);
    request.push_BinaryData("bin", 3);
    SendRcvBinary_onePacket_wy expected;
    expected.Put_CommMessage(&request);
    const std::string wire(expected.m_buffer.m_pData,
                           static_cast<std::size_t>(expected.m_buffer.m_iLen));
    c.socket.send_wy(&request);
    c.socket.send_wy(&request);
    // Comparing against the framed bytes twice over shows that nothing is added, dropped or mixed
    // in between two sends.
    EXPECT_EQ(c.server.read_bytes(c.peer, 2 * wire.size()), wire + wire);
}

// With no observer, a posted message finds no owner, so the posting side has to delete it. This
// goes for the two answers, for the -1 after the peer's close and for those of the failed sends.
TEST(SocketWy, MessagesNobodyTakesAreDeleted) {
    // An observer left over from another test would take the messages, and the test would prove
    // nothing.
    ASSERT_EQ(engine::NotificationCenter::instance().observer_count(Socket_wy::kNotificationName),
              0);
    Connected c(loopback_address());
    ASSERT_TRUE(c.open());
    ASSERT_TRUE(c.server.write_all(c.peer, packet_of(151, 1, "tail") + packet_of(151, 2)));
    c.server.close_connection(c.peer);
    EXPECT_TRUE(wait_until([&] { return c.socket.receive_threads() == 0; }));
    CommMsg_kk request(111);
    c.socket.send_wy(&request);  // fails after the peer left; its -1 too is deleted
    c.socket.closeSocket_wy();
    c.socket.send_wy(&request);
    // The leak checker of the sanitizer build reports anything left behind.
}

// The text alone is 4194304 characters, so the reader has to gather the packet from many reads.
// The three binary bytes at its end show that the last piece was not lost.
TEST(SocketWy, FourMebibyteAnswerArrivesWhole) {
    SocketInbox inbox;
    Connected c(loopback_address());
    ASSERT_TRUE(c.open());
    CommMsg_kk answer(115);
    JsonFunc_std::Add_str_(&answer, 5, std::string(4 * 1024 * 1024, 'h'));
    answer.push_BinaryData("end", 3);
    SendRcvBinary_onePacket_wy packet;
    packet.Put_CommMessage(&answer);
    ASSERT_TRUE(c.server.write_all(
        c.peer,
        std::string(packet.m_buffer.m_pData, static_cast<std::size_t>(packet.m_buffer.m_iLen))));
    ASSERT_TRUE(inbox.wait_for(1));
    EXPECT_EQ(inbox.id(0), 115);
    EXPECT_EQ(JsonFunc_std::GetValue_str(inbox.message(0), 5).size(), 4u * 1024 * 1024);
    EXPECT_EQ(inbox.message(0)->m_iBinaryLen, 3);
}

// What makes a message stale is a newer connection, not the closing of its own.
TEST(SocketWy, TwoAnswersInOneBurstAreBothCurrent) {
    SocketInbox inbox;
    Connected c(loopback_address());
    ASSERT_TRUE(c.open());
    ASSERT_TRUE(c.server.write_all(c.peer, packet_of(151, 1) + packet_of(155, 2)));
    ASSERT_TRUE(inbox.wait_for(2));
    // The first answer's handling closes the connection before the second
    // is looked at; the second still belongs to the latest connection.
    EXPECT_FALSE(c.socket.is_stale(inbox.message(0)));
    c.socket.closeSocket_wy();
    EXPECT_FALSE(c.socket.is_stale(inbox.message(1)));
    EXPECT_EQ(inbox.id(1), 155);
    c.socket.closeSocket_wy();
}

// The receive thread may still be running when its Socket_wy is destroyed, so it cannot depend on
// that object. The tag is saved first because the socket cannot be asked afterwards.
TEST(SocketWy, ThreadOutlivesItsSocket) {
    SocketInbox inbox;
    LoopbackServer server(loopback_address());
    ASSERT_TRUE(server.listening());
    auto socket = std::make_unique<Socket_wy>();
    ASSERT_TRUE(socket->connectServer1(server.address(), kPort));
    const std::int64_t tag = socket->current_connection_tag();
    const int peer = server.accept_one();
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(server.write_all(peer, packet_of(151, 1)));
    socket.reset();
    // Whether the answer is posted before the close takes effect is open, so the test looks for
    // the -1 and not for a fixed count.
    ASSERT_TRUE(wait_until([&] {
        for (std::size_t i = 0; i < inbox.count(); ++i)
            if (inbox.id(i) == -1) return true;
        return false;
    }));
    for (std::size_t i = 0; i < inbox.count(); ++i) EXPECT_EQ(inbox.tag(i), tag);
    EXPECT_TRUE(server.peer_closed(peer));
}

// A total within bounds still tells the reader where the next packet starts, so a packet with
// unusable content becomes a message with id 0 and the connection stays up.
TEST(SocketWy, MalformedButBoundedPacketsArePostedWithoutId) {
    SocketInbox inbox;
    Connected c(loopback_address());
    ASSERT_TRUE(c.open());
    // Each total equals the number of bytes sent, which keeps the stream in step: 8 bytes of
    // header and the 4 of "{}{}" make 12, the header and "7" make 9, and the last entry is a
    // header cut to 6.
    const std::string malformed[] = {
        make_header(8, 0),               // header only
        make_header(12, 9) + "{}{}",     // tail longer than the packet
        make_header(12, -2) + "{}{}",    // negative tail
        make_header(9, 0) + "7",         // one byte of text that is not an object
        make_header(6, 0).substr(0, 6),  // a total below the header size
    };
    std::string burst;
    for (const std::string& m : malformed) burst += m;
    burst += packet_of(151, 3);
    ASSERT_TRUE(c.server.write_all(c.peer, burst));
    // Five malformed packets and the valid one. Finding 151 at index 5 shows that none of the five
    // shifted the packet boundaries.
    ASSERT_TRUE(inbox.wait_for(6));
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(inbox.id(i), 0) << i;
    EXPECT_EQ(inbox.id(5), 151);
    EXPECT_EQ(c.socket.receive_threads(), 1);  // still reading
}

// Tags must rise across all sockets and not just within one, so a and b take turns and each new
// tag is compared with the other socket's last.
TEST(SocketWy, EveryConnectionGetsANewerTag) {
    LoopbackServer server(loopback_address());
    ASSERT_TRUE(server.listening());
    Socket_wy a;
    Socket_wy b;
    std::int64_t last = 0;
    // The second round connects a and b again without a close in the test, so connectServer1()
    // also has to replace an earlier connection.
    for (Socket_wy* s : {&a, &b, &a, &b}) {
        ASSERT_TRUE(s->connectServer1(server.address(), kPort));
        EXPECT_GT(s->current_connection_tag(), last);
        last = s->current_connection_tag();
        server.close_connection(server.accept_one());
    }
    close_and_wait(a);
    close_and_wait(b);
}

}  // namespace
