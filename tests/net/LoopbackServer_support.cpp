/*
 * Drives the test's end of a TCP connection with plain blocking calls, polling before every accept
 * and recv so that a silent client ends a wait instead of hanging the test. Accepted descriptors
 * are kept in connections_ until close_connection or the destructor closes them. The time limit
 * applies to each wait, so a read loop that keeps getting data can run longer than kWaitMs.
 */
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "net/LoopbackServer.h"
#include "support/Loopback.h"

namespace test_support {

namespace {

constexpr int kWaitMs = 5000;

// Any poll event counts, also a hangup or error, so the recv that follows reports it. An
// interrupted poll starts again with the full timeout.
bool readable(int fd, int timeout_ms) {
    pollfd p{fd, POLLIN, 0};
    int r;
    do {
        r = ::poll(&p, 1, timeout_ms);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

}  // namespace

LoopbackServer::LoopbackServer(const std::string& address)
    : address_(address), listen_fd_(listen_on(address, kPort, 8)) {}

LoopbackServer::~LoopbackServer() {
    for (int c : connections_) ::close(c);
    if (listen_fd_ >= 0) ::close(listen_fd_);
}

int LoopbackServer::accept_one() {
    if (listen_fd_ < 0 || !readable(listen_fd_, kWaitMs)) return -1;
    int c = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) return -1;
    // With Nagle's algorithm off, a small write goes out at once instead of being held back to
    // join the next.
    int on = 1;
    ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    connections_.push_back(c);
    return c;
}

bool LoopbackServer::write_all(int connection, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a closed peer
        // an error return rather than a SIGPIPE that ends the test process.
        ssize_t r = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        sent += static_cast<std::size_t>(r);
    }
    return true;
}

bool LoopbackServer::write_and_drain(int connection, const std::string& bytes, int client_fd) {
    if (!write_all(connection, bytes)) return false;
    // On loopback the bytes are in the client's receive queue once send()
    // returns; the queue is empty again when the receive thread read them.
    return wait_until([client_fd] {
        int queued = 0;
        return ::ioctl(client_fd, FIONREAD, &queued) == 0 && queued == 0;
    });
}

std::string LoopbackServer::read_bytes(int connection, std::size_t n) {
    std::string out;
    char chunk[4096];
    while (out.size() < n && readable(connection, kWaitMs)) {
        // Capped at what is still missing, so bytes beyond n stay queued for the next call.
        ssize_t r = ::recv(connection, chunk, std::min(sizeof chunk, n - out.size()), 0);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        out.append(chunk, static_cast<std::size_t>(r));
    }
    return out.size() == n ? out : std::string();
}

std::string LoopbackServer::read_until_closed(int connection) {
    std::string out;
    char chunk[4096];
    while (readable(connection, kWaitMs)) {
        ssize_t r = ::recv(connection, chunk, sizeof chunk, 0);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        out.append(chunk, static_cast<std::size_t>(r));
    }
    return out;
}

bool LoopbackServer::peer_closed(int connection) {
    char chunk[4096];
    while (readable(connection, kWaitMs)) {
        ssize_t r = ::recv(connection, chunk, sizeof chunk, 0);
        if (r < 0 && errno == EINTR) continue;
        // An error such as a reset counts as closed too; data read before it is dropped.
        if (r <= 0) return true;
    }
    return false;
}

void LoopbackServer::close_connection(int connection) {
    auto it = std::find(connections_.begin(), connections_.end(), connection);
    // A descriptor no longer listed is left alone, since the system may have given its number to
    // another socket.
    if (it == connections_.end()) return;
    connections_.erase(it);
    ::close(connection);
}

void LoopbackServer::reset_connection(int connection) {
    // Linger on with zero seconds makes close() send RST, so it must be set before the close.
    linger hard{1, 0};
    ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    close_connection(connection);
}

bool wait_until(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace test_support
