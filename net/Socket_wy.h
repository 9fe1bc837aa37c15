#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/base/TcpClientSocket.h"

class CommMsg_base;
class RecvRemain_buffer_wy;

// The connection to the scoring server. Each successful connect starts one
// detached receive thread that cuts packets out of the stream and posts each
// decoded message (a heap CommMsg_kk the receiver owns) under
// "socket_receive"; the end of the connection is posted as message -1.
//
// Every connection gets a process-unique, increasing tag, stamped on every
// message it produces. A receive thread reads only its own connection (it
// holds that descriptor itself), stops posting once a newer connection was
// opened on this socket, and shares only reference-counted state with the
// socket, so it may outlive it.
class Socket_wy : public engine::TcpClientSocket {
public:
    static const char* const kNotificationName;  // "socket_receive"
    // The most one read takes from the connection.
    static constexpr int kReadChunk = 1024;
    // How long the UI loop may hold a touch's frame for the answer of the
    // request it sent: a loopback or table-network answer comes in a few
    // milliseconds and is then drawn in the same frame; a slow server costs
    // the button's release at most this much, about half a frame interval.
    static constexpr std::chrono::milliseconds kAnswerHold{50};

    Socket_wy();
    ~Socket_wy() override;

    // When the receive thread of a new connection starts: at once; once
    // the first request has left, so that the server is already at work
    // while the thread is being made (the answer waits in the kernel); or
    // only once the UI loop stops holding a frame for the answers of the
    // requests sent on it. Until then the UI thread reads them itself
    // (through UiThreadQueue's awaited answer), posting them as the
    // receive thread would, and a connection whose answers all came in the
    // hold is closed without a thread ever being made for it.
    enum class Reading { AtConnect, AfterFirstSend, AfterHold };
    bool connectServer1(std::string address, int port, Reading reading = Reading::AtConnect);
    // Frames and sends `msg`; on failure posts message -1 from this thread
    // and returns false. A failure to start a connection's receive thread
    // after its first request counts as a failed send: the connection is
    // closed, since its answer could never be read.
    bool send_wy(CommMsg_base* msg);
    // When a close's teardown (the shutdown that sends the connection's end
    // and wakes the peer) happens: at once, or once the UI loop's turn is
    // over, after its frame (for the close that follows a dispatched
    // answer, on the UI thread). Either way the socket counts as closed
    // from the call on, and nothing reads the connection any more.
    enum class Teardown { Now, AfterTurn };
    void closeSocket_wy(Teardown teardown = Teardown::Now);

    // True for a message of a connection older than the latest one opened
    // here. The current connection's messages, and those of a connection
    // that was closed with no newer one opened, are not stale.
    bool is_stale(const CommMsg_base* msg) const;

    // Tag of the latest connection opened here; 0 before the first.
    std::int64_t current_connection_tag() const;
    // Receive threads of this socket that have not ended yet.
    int receive_threads() const;

    struct SharedState {
        // Held by a receive thread while it builds and posts one message,
        // and by connect while it publishes a newer connection's tag.
        std::mutex m_mutex;
        std::atomic<std::int64_t> latest_tag{0};
        std::atomic<int> live_threads{0};
    };

private:
    class HeldReader;

    // Starts the detached receive thread of the current connection, which
    // goes on from the bytes already in `pending` (none when null).
    bool _ThreadStart_receive_cpp11(std::unique_ptr<RecvRemain_buffer_wy> pending = nullptr);
    static void _Thread_receiveSocket(engine::TcpClientSocket::Reader reader,
                                      std::unique_ptr<RecvRemain_buffer_wy> pending,
                                      std::shared_ptr<SharedState> state, std::int64_t tag);
    // The UI thread stopped reading the current connection.
    void read_after_hold(HeldReader* held, std::unique_ptr<RecvRemain_buffer_wy> pending);
    void drop_held_reader();

    std::shared_ptr<SharedState> state_;
    Reading reading_mode_ = Reading::AtConnect;
    // The current connection's receive thread was started.
    bool reading_ = false;
    // Reads the current connection on the UI thread until the hold ends.
    std::shared_ptr<HeldReader> held_;
};
