#pragma once
// The terminals of run_terminals, played by one thread per load core
// instead of one thread each. With a thousand threads on three cores the
// generator itself was the bottleneck of a fast server: a cycle's time was
// mostly a terminal waiting to be scheduled, which the echo's figures
// showed as a throughput that did not grow with its cores and a latency
// far below terminals / throughput. Each thread here drives its share of
// the terminals with non-blocking sockets and epoll; every request's
// packet is made before the clock starts, so what is measured is the
// server and the network, as a terminal sees it: connect, send, the whole
// answer, close.
#include <fcntl.h>
#include <sys/epoll.h>

#include <cerrno>

#include "bench/LoadTerminals.h"

namespace load {

namespace evented {

struct Terminal {
    sockaddr_in from{};
    bool bound = false;
    // The packets to send, in order, and the message each answer should be.
    std::vector<std::string> packets;
    std::vector<int> expected;
    std::size_t next = 0;
    int fd = -1;
    std::size_t sent = 0;
    std::string in;
    Clock::time_point start{};
};

inline std::string packet_of(CommMsg_kk& message) {
    SendRcvBinary_onePacket_wy packet;
    packet.Put_CommMessage(&message);
    return std::string(packet.m_buffer.m_pData, static_cast<std::size_t>(packet.m_buffer.m_iLen));
}

// Plays `terms` to their end against `to`; the latencies go to `out`.
inline void drive(const sockaddr_in& to, std::vector<Terminal>& terms, bool check_answers,
                  std::vector<double>* out, std::atomic<int>* failures) {
    const int ep = ::epoll_create1(0);
    std::size_t running = terms.size();
    auto finish_cycle = [&](Terminal& t, bool ok) {
        out->push_back(std::chrono::duration<double, std::micro>(Clock::now() - t.start).count());
        if (t.fd >= 0) ::close(t.fd);  // also leaves the epoll set
        t.fd = -1;
        if (ok && check_answers) {
            const int total = SendRcvBinary_onePacket_wy::GetLen_FirstPackage(
                t.in.data(), static_cast<int>(t.in.size()));
            SendRcvBinary_onePacket_wy reply;
            reply.m_buffer.Init_BinaryBuffer(total);
            std::copy(t.in.data(), t.in.data() + total, reply.m_buffer.m_pData);
            CommMsg_kk answer(0);
            ok = reply.Get_CommMessage_(&answer) && answer.Get_yaMsgID() == t.expected[t.next];
        }
        if (!ok) ++*failures;
        ++t.next;
    };
    // Sends what is left of the request; false when the connection failed.
    auto send_rest = [](Terminal& t) {
        const std::string& p = t.packets[t.next];
        while (t.sent < p.size()) {
            const ssize_t n = ::send(t.fd, p.data() + t.sent, p.size() - t.sent, MSG_NOSIGNAL);
            if (n > 0) {
                t.sent += static_cast<std::size_t>(n);
            } else {
                return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
            }
        }
        return true;
    };
    auto watch = [&](Terminal& t, int op, unsigned events) {
        epoll_event ev{};
        ev.events = events;
        ev.data.ptr = &t;
        ::epoll_ctl(ep, op, t.fd, &ev);
    };
    // Opens the next cycle's connection, or counts the terminal done.
    auto begin = [&](Terminal& t) {
        while (t.next < t.packets.size()) {
            t.start = Clock::now();
            t.sent = 0;
            t.in.clear();
            t.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            bool ok = t.fd >= 0 && (!t.bound || ::bind(t.fd, reinterpret_cast<sockaddr*>(&t.from),
                                                       sizeof t.from) == 0);
            if (ok) {
                const int r = ::connect(t.fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
                ok = r == 0 || errno == EINPROGRESS;
                // Until it is connected, the request waits for room to write.
                if (ok) watch(t, EPOLL_CTL_ADD, EPOLLOUT | EPOLLIN);
            }
            if (ok) return;
            finish_cycle(t, false);
        }
        --running;
    };
    for (Terminal& t : terms) begin(t);
    std::vector<epoll_event> ready(256);
    while (running > 0) {
        const int n = ::epoll_wait(ep, ready.data(), static_cast<int>(ready.size()), 1000);
        for (int i = 0; i < n; ++i) {
            Terminal& t = *static_cast<Terminal*>(ready[i].data.ptr);
            bool ok = true;
            bool done = false;
            if (t.sent < t.packets[t.next].size()) {
                int error = 0;
                socklen_t len = sizeof error;
                ok = ::getsockopt(t.fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0 &&
                     send_rest(t);
                if (ok && t.sent == t.packets[t.next].size()) watch(t, EPOLL_CTL_MOD, EPOLLIN);
            } else {
                char chunk[4096];
                for (;;) {
                    const ssize_t got = ::recv(t.fd, chunk, sizeof chunk, 0);
                    if (got > 0) {
                        t.in.append(chunk, static_cast<std::size_t>(got));
                        continue;
                    }
                    ok = got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
                    break;
                }
                done = SendRcvBinary_onePacket_wy::GetLen_FirstPackage(
                           t.in.data(), static_cast<int>(t.in.size())) > 0;
                ok = ok || done;
            }
            if (done || !ok) {
                finish_cycle(t, done);
                begin(t);
            }
        }
    }
    ::close(ep);
}

}  // namespace evented

// run_terminals' load, on `threads` threads (on the cores this process
// may run on).
inline Measured run_terminals_evented(const std::string& address, int first_recorder, int terminals,
                                      int first_board, int boards, bool check_answers,
                                      Spread spread, int threads) {
    threads = std::max(1, std::min(threads, terminals));
    std::vector<std::vector<evented::Terminal>> shares(static_cast<std::size_t>(threads));
    for (int t = first_recorder; t < first_recorder + terminals; ++t) {
        evented::Terminal term;
        term.from = source_address(t - 1);
        term.bound = spread.own_addresses;
        const int first =
            first_board + (spread.tables > 0 ? (t - 1) / spread.tables * spread.board_span : 0);
        for (int board = first; board < first + boards; ++board) {
            for (auto& [request, expected] : board_cycles(t, board)) {
                term.packets.push_back(evented::packet_of(request));
                term.expected.push_back(expected);
            }
        }
        shares[static_cast<std::size_t>((t - first_recorder) % threads)].push_back(std::move(term));
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kPort);
    inet_pton(AF_INET, address.c_str(), &to.sin_addr);
    Measured m;
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(threads));
    std::atomic<int> failures{0};
    const auto start = Clock::now();
    std::vector<std::thread> pool;
    for (std::size_t i = 0; i < shares.size(); ++i) {
        pool.emplace_back(
            [&, i] { evented::drive(to, shares[i], check_answers, &latencies[i], &failures); });
    }
    for (auto& th : pool) th.join();
    m.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (const auto& l : latencies) m.latencies_us.insert(m.latencies_us.end(), l.begin(), l.end());
    m.failures = failures.load();
    std::sort(m.latencies_us.begin(), m.latencies_us.end());
    return m;
}

}  // namespace load
