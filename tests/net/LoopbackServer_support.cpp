#include <arpa/inet.h>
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

namespace test_support {

namespace {

constexpr int kWaitMs = 5000;

bool readable(int fd, int timeout_ms) {
    pollfd p{fd, POLLIN, 0};
    int r;
    do {
        r = ::poll(&p, 1, timeout_ms);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

void put_int32(std::string& out, int value) {
    auto v = static_cast<unsigned int>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

LoopbackServer::LoopbackServer(const std::string& address) : address_(address) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(kPort);
    if (::inet_pton(AF_INET, address.c_str(), &at.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return;
    }
    listen_fd_ = fd;
}

LoopbackServer::~LoopbackServer() {
    for (int c : connections_) ::close(c);
    if (listen_fd_ >= 0) ::close(listen_fd_);
}

int LoopbackServer::accept_one() {
    if (listen_fd_ < 0 || !readable(listen_fd_, kWaitMs)) return -1;
    int c = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) return -1;
    int on = 1;
    ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    connections_.push_back(c);
    return c;
}

bool LoopbackServer::write_all(int connection, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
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
        if (r <= 0) return true;
    }
    return false;
}

void LoopbackServer::close_connection(int connection) {
    auto it = std::find(connections_.begin(), connections_.end(), connection);
    if (it == connections_.end()) return;
    connections_.erase(it);
    ::close(connection);
}

void LoopbackServer::reset_connection(int connection) {
    linger hard{1, 0};
    ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    close_connection(connection);
}

std::string make_header(int total, int tail_length) {
    std::string out;
    put_int32(out, total);
    put_int32(out, tail_length);
    return out;
}

std::string make_packet(const std::string& text, const std::string& tail) {
    return make_header(static_cast<int>(8 + text.size() + tail.size()),
                       static_cast<int>(tail.size())) +
           text + tail;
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
