#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

// Blocking TCP client over POSIX sockets. One thread drives the socket
// (connect, send, close); a receive thread reads through a Reader, which
// keeps the descriptor open for as long as the thread holds it. Closing
// therefore only shuts the connection down: the descriptor number cannot be
// reused by a later connection while an old reader might still read it.
class TcpClientSocket {
public:
    // Bounds every send and, on Linux, the connect itself.
    static constexpr int kSendTimeoutSeconds = 8;

    class Descriptor;

    // A read-side handle sharing the socket's descriptor.
    class Reader {
    public:
        Reader() = default;
        // Up to n bytes: the count read, 0 when the connection is closed or
        // shut down, -1 on an error.
        int read(char* data, int n) const;
        // What read_now gives when the connection is open and has no byte
        // waiting.
        static constexpr int kNothingYet = -2;
        // As read, but never waits: kNothingYet when nothing has come.
        int read_now(char* data, int n) const;
        // Waits at most `timeout_ms` (0: not at all) until a read would not
        // block (bytes, the end of the connection or an error are there).
        bool wait_readable(int timeout_ms) const;
        // Shuts both directions down; a blocked read wakes up with 0.
        void shutdown() const;
        bool valid() const { return descriptor_ != nullptr; }

    private:
        friend class TcpClientSocket;
        explicit Reader(std::shared_ptr<Descriptor> descriptor)
            : descriptor_(std::move(descriptor)) {}
        std::shared_ptr<Descriptor> descriptor_;
    };

    TcpClientSocket() = default;
    TcpClientSocket(const TcpClientSocket&) = delete;
    TcpClientSocket& operator=(const TcpClientSocket&) = delete;
    virtual ~TcpClientSocket();

    // Connects to a dotted IPv4 address (no name lookup) and a port. An open
    // connection is closed first. On failure the handle is 0.
    bool connect(const std::string& address, int port);

    // Sends the whole buffer: the byte count, or -1 when a send fails, times
    // out or sends nothing (also when the socket is closed).
    int send_all(const char* data, int len);

    // Up to n bytes from the connection; as Reader::read.
    int read(char* data, int n);

    // Shuts both directions down and lets go of the descriptor; it is closed
    // when no Reader holds it any more. The handle becomes 0.
    void close();
    // As close(), with the handle 0 at once but the shutdown and the
    // socket's own hold on the descriptor left to the function returned
    // (null when nothing was open): the connection's teardown, which sends
    // its end and wakes the peer, can wait for more urgent work.
    std::function<void()> close_later();

    // The descriptor number; 0 means closed.
    int handle() const { return handle_; }
    bool is_open() const { return handle_ != 0; }

    // A Reader of the open connection (invalid when closed).
    Reader reader() const { return Reader(descriptor_); }

private:
    std::shared_ptr<Descriptor> descriptor_;
    int handle_ = 0;
};

}  // namespace engine
