// The floor the scoring server is weighed against: a plain epoll server
// that cuts the same length-prefixed packets and sends each one straight
// back, as many as a connection sends until it closes. It shares nothing
// with the server's listener but the framing, so that what it costs is what
// the network and the kernel cost.
//
//   echo_floor --address ADDR [--port N] [--threads N]
//
// Each thread has its own listening socket on the same address
// (SO_REUSEPORT, the kernel spreads the connections) and its own epoll
// loop. It serves until SIGTERM or SIGINT.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "net/SendRcvBinary_onePacket_wy.h"

namespace {

std::atomic<bool> g_stop{false};

void on_signal(int) {
    g_stop = true;
}

struct Peer {
    std::string in;
    std::string out;
    std::size_t sent = 0;
};

int listen_on(const char* address, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, address, &at.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(fd, 4096) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends what is pending; false when the peer is gone.
bool flush(int fd, Peer& p) {
    while (p.sent < p.out.size()) {
        const ssize_t n = ::send(fd, p.out.data() + p.sent, p.out.size() - p.sent, MSG_NOSIGNAL);
        if (n > 0) {
            p.sent += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;
        } else {
            return false;
        }
    }
    p.out.clear();
    p.sent = 0;
    return true;
}

// Reads what has come and echoes every whole packet; false when the peer
// closed or sent what is no packet.
bool take(int fd, Peer& p) {
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n == 0) return false;
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            return false;
        }
        p.in.append(chunk, static_cast<std::size_t>(n));
    }
    for (;;) {
        if (SendRcvBinary_onePacket_wy::has_bad_total(p.in.data(), static_cast<int>(p.in.size())))
            return false;
        const int total = SendRcvBinary_onePacket_wy::GetLen_FirstPackage(
            p.in.data(), static_cast<int>(p.in.size()));
        if (total <= 0) break;
        p.out.append(p.in, 0, static_cast<std::size_t>(total));
        p.in.erase(0, static_cast<std::size_t>(total));
    }
    return flush(fd, p);
}

void serve(int listener) {
    const int ep = ::epoll_create1(0);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = listener;
    ::epoll_ctl(ep, EPOLL_CTL_ADD, listener, &ev);
    std::unordered_map<int, Peer> peers;
    std::vector<epoll_event> ready(256);
    auto drop = [&](int fd) {
        ::epoll_ctl(ep, EPOLL_CTL_DEL, fd, nullptr);
        ::close(fd);
        peers.erase(fd);
    };
    while (!g_stop) {
        // Wakes now and then to see the stop flag; a signal interrupts it too.
        const int n = ::epoll_wait(ep, ready.data(), static_cast<int>(ready.size()), 200);
        for (int i = 0; i < n; ++i) {
            const int fd = ready[i].data.fd;
            if (fd == listener) {
                for (;;) {
                    const int c = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK);
                    if (c < 0) break;
                    epoll_event cev{};
                    cev.events = EPOLLIN | EPOLLRDHUP;
                    cev.data.fd = c;
                    ::epoll_ctl(ep, EPOLL_CTL_ADD, c, &cev);
                    peers[c];
                }
                continue;
            }
            auto it = peers.find(fd);
            if (it == peers.end()) continue;
            Peer& p = it->second;
            bool alive = true;
            if (ready[i].events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) alive = take(fd, p);
            if (alive && (ready[i].events & EPOLLOUT)) alive = flush(fd, p);
            if (!alive) {
                drop(fd);
                continue;
            }
            // Waits for room only while an echo is pending.
            epoll_event cev{};
            cev.events =
                EPOLLIN | EPOLLRDHUP | (p.out.empty() ? 0u : static_cast<unsigned>(EPOLLOUT));
            cev.data.fd = fd;
            ::epoll_ctl(ep, EPOLL_CTL_MOD, fd, &cev);
        }
    }
    for (auto& [fd, peer] : peers) ::close(fd);
    ::close(ep);
}

}  // namespace

int main(int argc, char** argv) {
    std::string address;
    int port = 9975;
    int threads = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--address") address = argv[i + 1];
        if (option == "--port") port = std::atoi(argv[i + 1]);
        if (option == "--threads") threads = std::atoi(argv[i + 1]);
    }
    if (address.empty() || threads < 1 || port < 1 || port > 65535) {
        std::fprintf(stderr, "usage: echo_floor --address ADDR [--port N] [--threads N]\n");
        return 2;
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    std::vector<int> listeners;
    for (int i = 0; i < threads; ++i) {
        const int fd = listen_on(address.c_str(), port);
        if (fd < 0) {
            std::fprintf(stderr, "echo_floor: %s:%d: %s\n", address.c_str(), port,
                         std::strerror(errno));
            return 1;
        }
        listeners.push_back(fd);
    }
    std::vector<std::thread> pool;
    for (int fd : listeners) pool.emplace_back([fd] { serve(fd); });
    for (auto& t : pool) t.join();
    for (int fd : listeners) ::close(fd);
    return 0;
}
