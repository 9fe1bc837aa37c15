#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/Loopback.h"
#include "support/Packet.h"

namespace test_support {

// A scripted peer for socket tests: listens on one loopback address at the
// fixed port, accepts connections and writes exactly the bytes a test asks
// for. Everything is blocking and driven from the test thread.
class LoopbackServer {
public:
    static constexpr int kPort = kTerminalPort;

    explicit LoopbackServer(const std::string& address);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool listening() const { return listen_fd_ >= 0; }
    const std::string& address() const { return address_; }

    // The next connection (the handshake is done by the kernel, so a client
    // may already have connected); -1 when none comes within a few seconds.
    int accept_one();

    bool write_all(int connection, const std::string& bytes);
    // Writes `bytes` and waits until the client side has read all of it, so
    // that the next write lands in a later read of the client.
    bool write_and_drain(int connection, const std::string& bytes, int client_fd);
    // Exactly n bytes from the peer ("" when they do not come in a few seconds).
    std::string read_bytes(int connection, std::size_t n);
    // Everything the peer sends until it closes (or a few seconds pass).
    std::string read_until_closed(int connection);
    // True when the peer has closed its side (read gives 0) within a few seconds.
    bool peer_closed(int connection);

    // Ends a connection with FIN, or with RST (linger 0).
    void close_connection(int connection);
    void reset_connection(int connection);

private:
    std::string address_;
    int listen_fd_ = -1;
    std::vector<int> connections_;
};

// Polls `done` until it holds or about five seconds pass.
bool wait_until(const std::function<bool()>& done);

}  // namespace test_support
