// What strangers on the event network cost the served event, measured from
// outside against the built server process, in one run:
//  1. a header flood on the console: what eight requests with endless
//     headers cost the server's memory while held, and after they close;
//  2. what one byte of a slow console client costs the server's CPU; then
//     500 slow console clients (a byte every 4 s each) and 500 live-stream
//     subscribers: how long a login takes among them, and the terminals'
//     request-cycle p99 with that crowd and without it, in eight phases
//     A S Y A A Y S A (A without the crowd). The figure the goal is about
//     is S, the crowd spread: separate slow clients are not in step, so
//     each keeps its own phase. Y, the same crowd in step (every slow
//     client's byte in the same millisecond), is the worst case, reported
//     beside it. The server, the terminals and the crowd (a process of its
//     own) each run on cores of their own, by default 0-1, 2-5 and 6-7: the
//     crowd's own work then does not slow the terminals that measure it.
//     Each phase plays at tables of its own for about --phase-seconds
//     (default 1), which is shorter than the server's 10 s request
//     deadline: the slow clients stay connected throughout;
//  3. 150 addresses holding 30 idle terminal connections each (more than
//     the server's bound): how many of a fresh address's requests are
//     answered within 1 s.
//
//   stranger_load [--server-cpus A-B] [--terminal-cpus A-B] [--crowd-cpus A-B]
//                 [--phase-seconds S] [--crowd both|slow|streams] [--crowd-only]
//                 [SCORING_SERVER]
//
// --crowd slow or streams leaves the other half of the crowd out, to tell
// what each half costs; --crowd-only runs the crowd (2. above) without
// the two floods.
//
// Without an argument it runs this build's server; any scoring-server
// taking --event, --db, --listen and --http can be measured the same way.
// Addresses: the server on an address handed out to this run (terminals
// 9975, console 18460), the idle crowd from 127.0.142.1-150, the fresh
// tablet from 127.0.143.1, the terminals from 127.1.0.1-216 (sources only
// that server sees).
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>

#include "bench/LoadTerminals.h"
#include "support/HttpClient.h"
#include "support/Loopback.h"

extern char** environ;

namespace {

const std::string kServer = test_support::loopback_address();
constexpr int kConsolePort = 18460;
// Two terminals a table.
constexpr int kTables = 12;
// The crowd's phases: without it, with it spread, with it synchronised,
// in the order A S Y A A Y S A. Each phase lasts about g_phase_seconds
// (as many boards as the warm-up's pace gives, at most kMaxBoardsAPhase).
constexpr int kCrowdPhases = 8;
// Each phase, and the warm-up before them, plays at tables of its own, so
// that every phase meets the same board lists and results as the others.
constexpr int kEventTables = kTables * (kCrowdPhases + 1);
// Boards in the round: each half of the terminals takes its boards from
// its own half. About as many as a round has, since every board list
// names them all.
constexpr int kBoards = 32;
constexpr int kMaxBoardsAPhase = kBoards / 2;
double g_phase_seconds = 1;
int g_crowd_slow = 500;
int g_crowd_streams = 500;
constexpr const char* kTdPassword = "td-demo";

using std::chrono::milliseconds;

double ms_since(load::Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(load::Clock::now() - start).count();
}

long rss_kb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

// A blocking connect from `from` (any when empty) that gives up after
// `timeout_ms`; -1 when it fails. The socket is left non-blocking.
int connect_to(const std::string& from, int port, int timeout_ms) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    if (!from.empty()) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from.c_str(), &local.sin_addr);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            ::close(fd);
            return -1;
        }
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, kServer.c_str(), &to.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    pollfd p{fd, POLLOUT, 0};
    int err = 0;
    socklen_t len = sizeof err;
    if (::poll(&p, 1, timeout_ms) != 1 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 ||
        err != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool send_all(int fd, const std::string& bytes, int timeout_ms) {
    std::size_t sent = 0;
    const auto start = load::Clock::now();
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (ms_since(start) > timeout_ms) return false;
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 50);
        } else {
            return false;
        }
    }
    return true;
}

class ServerProcess {
public:
    ServerProcess(const std::string& binary, const std::filesystem::path& dir) {
        std::ofstream(dir / "event.json") << load::event_text(kEventTables, 3, kBoards);
        const std::string event = (dir / "event.json").string();
        const std::string db = (dir / "event.db").string();
        const std::string log = (dir / "server.log").string();
        const std::string http = kServer + ":" + std::to_string(kConsolePort);
        std::vector<std::string> args = {binary,     "--event", event,    "--db", db,
                                         "--listen", kServer,   "--http", http};
        pid_ = test_support::spawn_logged(std::move(args), log, false);
    }
    ~ServerProcess() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    bool serving() const {
        for (int i = 0; i < 400 && pid_ > 0; ++i) {
            servertest::HttpClient c(kServer, kConsolePort, 500);
            if (c.get("/login").status == 200) return true;
            std::this_thread::sleep_for(milliseconds(25));
        }
        return false;
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

// 1. Eight requests whose headers never end.
void header_flood(pid_t server) {
    constexpr int kConnections = 8;
    constexpr int kLines = 2000;
    const long before = rss_kb(server);
    std::vector<int> fds(kConnections, -1);
    std::vector<long long> accepted(kConnections, 0);
    std::vector<std::thread> senders;
    for (int i = 0; i < kConnections; ++i) {
        senders.emplace_back([&, i] {
            fds[i] = connect_to("", kConsolePort, 2000);
            if (fds[i] < 0) return;
            const std::string line = "X-Fill: " + std::string(8000, 'a') + "\r\n";
            if (!send_all(fds[i], "GET /login HTTP/1.1\r\nHost: flood\r\n", 2000)) return;
            for (int l = 0; l < kLines; ++l) {
                if (!send_all(fds[i], line, 5000)) return;
                accepted[i] += static_cast<long long>(line.size());
            }
        });
    }
    for (auto& t : senders) t.join();
    std::this_thread::sleep_for(milliseconds(500));
    const long held = rss_kb(server);
    for (int fd : fds) {
        if (fd >= 0) ::close(fd);
    }
    std::this_thread::sleep_for(milliseconds(2000));
    const long after = rss_kb(server);
    long long taken = 0;
    for (long long a : accepted) taken += a;
    std::printf("header flood: %d requests of %d header lines of 8,000 bytes (%.1f MB each)\n",
                kConnections, kLines, kLines * 8010.0 / 1e6);
    std::printf("  %.2f MB of them were sent in all before the server stopped reading or closed\n",
                static_cast<double>(taken) / 1e6);
    std::printf(
        "  resident: %.1f MB before, %.1f MB while held (%+.0f KB a connection), %.1f MB "
        "2 s after they closed (%+.0f KB)\n",
        before / 1024.0, held / 1024.0, static_cast<double>(held - before) / kConnections,
        after / 1024.0, static_cast<double>(after - before));
}

// 2. Slow clients and live-stream subscribers on the console, kept up by one
// thread: whatever the server closes is opened again (at most once a
// second each), as a crowd would. Each slow client sends a byte every 4 s.
// Spread, as slow clients of their own would, each keeps its own phase:
// the slow clients open 8 ms apart, and each drips 4 s after its last byte
// or its opening. Synchronised, all open at once and drip in the same
// millisecond, the worst case of the same crowd, which no crowd of
// separate clients keeps up.
class ConsoleCrowd {
public:
    static constexpr int kDripMs = 4000;

    ConsoleCrowd(int slow, int streams, std::string cookie, bool spread)
        : cookie_(std::move(cookie)), spread_(spread) {
        const auto start = load::Clock::now();
        for (int i = 0; i < slow; ++i) {
            Member m{Kind::Slow};
            if (spread_) m.due = start + milliseconds(i * kDripMs / slow);
            members_.push_back(m);
        }
        for (int i = 0; i < streams; ++i) members_.push_back({Kind::Stream});
        thread_ = std::thread([this] { run(); });
    }
    ~ConsoleCrowd() {
        done_ = true;
        thread_.join();
        for (auto& m : members_) {
            if (m.fd >= 0) ::close(m.fd);
        }
    }
    // Members connected and, for streams, that have had the whole state
    // since.
    int connected() const { return connected_; }
    int streaming() const { return streaming_; }
    long long reopened() const { return reopened_; }

private:
    enum class Kind { Slow, Stream };
    struct Member {
        Kind kind;
        int fd = -1;
        load::Clock::time_point opened{};
        // A slow client's next byte, or its first opening when spread.
        load::Clock::time_point due{};
        bool got_state = false;
    };

    void open(Member& m) {
        m.opened = load::Clock::now();
        m.due = m.opened + milliseconds(kDripMs);
        m.got_state = false;
        m.fd = connect_to("", kConsolePort, 1000);
        if (m.fd < 0) return;
        const std::string head = m.kind == Kind::Slow
                                     ? std::string("GET /login HTTP/1.1\r\nHost: slow\r\nX-Slow: ")
                                     : "GET /api/events HTTP/1.1\r\nHost: " + kServer + ":" +
                                           std::to_string(kConsolePort) + "\r\nCookie: " + cookie_ +
                                           "\r\n\r\n";
        if (!send_all(m.fd, head, 1000)) {
            ::close(m.fd);
            m.fd = -1;
        }
    }

    void run() {
        // In step, the first burst comes a second after the start, once the
        // crowd is in: each phase with this crowd then holds one.
        auto last_drip = load::Clock::now() - milliseconds(kDripMs - 1000);
        std::vector<pollfd> polls;
        char sink[65536];
        while (!done_) {
            const auto now = load::Clock::now();
            auto next = now + milliseconds(100);
            int connected = 0, streaming = 0;
            for (auto& m : members_) {
                const bool first = m.opened == load::Clock::time_point{};
                if (m.fd < 0 && (first ? now >= m.due : ms_since(m.opened) > 1000)) {
                    if (!first) ++reopened_;
                    open(m);
                }
                if (m.fd < 0 && first) next = std::min(next, m.due);
                connected += m.fd >= 0;
                streaming += m.fd >= 0 && m.kind == Kind::Stream && m.got_state;
            }
            connected_ = connected;
            streaming_ = streaming;
            const bool burst = !spread_ && ms_since(last_drip) >= kDripMs;
            if (burst) last_drip = now;
            polls.clear();
            for (auto& m : members_) {
                if (m.fd >= 0 && m.kind == Kind::Slow && (spread_ ? now >= m.due : burst)) {
                    m.due = now + milliseconds(kDripMs);
                    if (::send(m.fd, "a", 1, MSG_NOSIGNAL) != 1 && errno != EAGAIN) {
                        ::close(m.fd);
                        m.fd = -1;
                    }
                }
                if (spread_ && m.fd >= 0 && m.kind == Kind::Slow) next = std::min(next, m.due);
                polls.push_back({m.fd, POLLIN, 0});
            }
            const auto wait = std::chrono::duration_cast<milliseconds>(next - load::Clock::now());
            if (::poll(polls.data(), polls.size(), std::max<int>(0, wait.count())) <= 0) continue;
            for (std::size_t i = 0; i < polls.size(); ++i) {
                Member& m = members_[i];
                if (m.fd < 0 || polls[i].revents == 0) continue;
                // All there is, as a page reads its stream: a reader that
                // lags behind the events would be closed by the server.
                for (;;) {
                    const ssize_t n = ::recv(m.fd, sink, sizeof sink, 0);
                    if (n > 0) {
                        // The state is the stream's first event; its name may
                        // be cut between two reads, which only delays the count.
                        if (!m.got_state &&
                            std::string_view(sink, static_cast<std::size_t>(n))
                                    .find("event: state") != std::string_view::npos) {
                            m.got_state = true;
                        }
                        continue;
                    }
                    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                        ::close(m.fd);
                        m.fd = -1;
                    }
                    break;
                }
            }
        }
    }

    std::string cookie_;
    const bool spread_;
    std::vector<Member> members_;
    std::thread thread_;
    std::atomic<bool> done_{false};
    std::atomic<int> connected_{0};
    std::atomic<int> streaming_{0};
    std::atomic<long long> reopened_{0};
};

std::string log_in() {
    servertest::HttpClient c(kServer, kConsolePort, 5000);
    const auto a = c.post_form("/login", {{"password", kTdPassword}});
    const std::string set = a.header("Set-Cookie");
    return a.status == 303 ? set.substr(0, set.find(';')) : std::string();
}

// Both halves of the terminals at once, at the kTables tables of `group`
// (0 for the warm-up): the first recorder of each table plays `boards`
// boards from 1 + skip, the second as many from kBoards / 2 + 1 + skip.
// Each terminal connects from its own address, as on an event's network:
// from one, a terminal's next connection could be counted before the
// server had seen its last one close, and the address's bound refused it.
load::Measured terminals(int group, int boards, int skip = 0) {
    const int first_table = group * kTables + 1;
    load::Spread own;
    own.own_addresses = true;
    load::Measured halves[2];
    std::thread other([&] {
        halves[1] = load::run_terminals(kServer, kEventTables + first_table, kTables,
                                        kBoards / 2 + 1 + skip, boards, true, own);
    });
    halves[0] = load::run_terminals(kServer, first_table, kTables, 1 + skip, boards, true, own);
    other.join();
    load::Measured m = halves[0];
    m.add(halves[1]);
    return m;
}

// What the crowd's process tells the measuring one.
struct CrowdState {
    std::atomic<int> connected{0};
    std::atomic<int> streaming{0};
    std::atomic<long long> reopened{0};
    std::atomic<bool> stop{false};
};

struct Cores {
    int first;
    int last;
    std::string text() const {
        return first == last ? std::to_string(first)
                             : std::to_string(first) + "-" + std::to_string(last);
    }
};
Cores g_server_cores{0, 1};
Cores g_terminal_cores{2, 5};
Cores g_crowd_cores{6, 7};

// "A-B" or "A".
bool parse_cores(const char* text, Cores* out) {
    int a = -1, b = -1;
    const int n = std::sscanf(text, "%d-%d", &a, &b);
    if (n < 1 || a < 0) return false;
    if (n == 1) b = a;
    if (b < a || b >= CPU_SETSIZE) return false;
    *out = {a, b};
    return true;
}

cpu_set_t cores(Cores c) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int i = c.first; i <= c.last; ++i) CPU_SET(i, &set);
    return set;
}

// Affinity belongs to each thread: the server's loop and batch threads
// are pinned one by one, with the threads of this process that measure.
class Pinned {
public:
    Pinned(pid_t server, Cores server_cores, Cores own_cores) {
        const cpu_set_t s = cores(server_cores);
        for (pid_t task : tasks(server)) {
            cpu_set_t was;
            if (sched_getaffinity(task, sizeof was, &was) == 0) server_was_.push_back({task, was});
            sched_setaffinity(task, sizeof s, &s);
        }
        sched_getaffinity(0, sizeof mine_was_, &mine_was_);
        const cpu_set_t m = cores(own_cores);
        sched_setaffinity(0, sizeof m, &m);
    }
    ~Pinned() {
        for (const auto& [task, was] : server_was_) sched_setaffinity(task, sizeof was, &was);
        sched_setaffinity(0, sizeof mine_was_, &mine_was_);
    }
    Pinned(const Pinned&) = delete;
    Pinned& operator=(const Pinned&) = delete;

    static std::vector<pid_t> tasks(pid_t pid) {
        std::vector<pid_t> out;
        std::error_code ec;
        for (const auto& e :
             std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
            out.push_back(static_cast<pid_t>(std::atol(e.path().filename().c_str())));
        }
        return out;
    }

private:
    std::vector<std::pair<pid_t, cpu_set_t>> server_was_;
    cpu_set_t mine_was_;
};

// How many descriptors the process has open.
int descriptors(pid_t pid) {
    std::error_code ec;
    int n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        ++n;
    }
    return n;
}

// The CPU time the server's threads have had, in ns.
long long cpu_ns(pid_t pid) {
    long long sum = 0;
    for (pid_t task : Pinned::tasks(pid)) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(task) +
                         "/schedstat");
        long long ns = 0;
        if (in >> ns) sum += ns;
    }
    return sum;
}

// What one byte of a slow client costs the server: 500 connections with a
// request begun, then rounds of one byte on each, against as long a quiet
// window just before.
void slow_byte_cost(pid_t server) {
    constexpr int kClients = 500;
    constexpr int kRounds = 20;
    constexpr int kRoundMs = 50;
    Pinned pinned(server, g_server_cores, g_crowd_cores);
    std::vector<int> fds;
    for (int i = 0; i < kClients; ++i) {
        const int fd = connect_to("", kConsolePort, 1000);
        if (fd < 0) continue;
        if (send_all(fd, "GET /login HTTP/1.1\r\nHost: slow\r\nX-Slow: ", 1000)) {
            fds.push_back(fd);
        } else {
            ::close(fd);
        }
    }
    std::this_thread::sleep_for(milliseconds(300));
    auto window = [&](bool drip) {
        const long long before = cpu_ns(server);
        for (int r = 0; r < kRounds; ++r) {
            const auto start = load::Clock::now();
            if (drip) {
                for (int fd : fds) ::send(fd, "a", 1, MSG_NOSIGNAL);
            }
            std::this_thread::sleep_until(start + milliseconds(kRoundMs));
        }
        // The last round's reads.
        std::this_thread::sleep_for(milliseconds(100));
        return cpu_ns(server) - before;
    };
    const long long quiet = window(false);
    const long long dripping = window(true);
    const double bytes = static_cast<double>(fds.size()) * kRounds;
    std::printf(
        "slow bytes: %zu clients x %d bytes, a byte on each every %d ms: the server's CPU "
        "%.1f us a byte (%.1f ms dripping, %.1f ms quiet)\n",
        fds.size(), kRounds, kRoundMs, bytes > 0 ? (dripping - quiet) / 1e3 / bytes : 0.0,
        dripping / 1e6, quiet / 1e6);
    for (int fd : fds) ::close(fd);
    std::this_thread::sleep_for(milliseconds(300));
}

// The crowd in a child process on its own cores, until `state->stop`.
pid_t start_crowd(const std::string& cookie, bool spread, CrowdState* state) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const cpu_set_t mine = cores(g_crowd_cores);
    sched_setaffinity(0, sizeof mine, &mine);
    {
        ConsoleCrowd crowd(g_crowd_slow, g_crowd_streams, cookie, spread);
        while (!state->stop) {
            state->connected = std::max(state->connected.load(), crowd.connected());
            state->streaming = std::max(state->streaming.load(), crowd.streaming());
            state->reopened = crowd.reopened();
            std::this_thread::sleep_for(milliseconds(50));
        }
    }
    ::_exit(0);
}

void console_crowd(pid_t server) {
    const std::string cookie = log_in();
    if (cookie.empty()) {
        std::printf("console crowd: the console refused the first login; not measured\n");
        return;
    }
    auto pinned = std::make_unique<Pinned>(server, g_server_cores, g_terminal_cores);
    // Shared with the crowd's process.
    void* shared = ::mmap(nullptr, sizeof(CrowdState), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) return;
    auto* state = new (shared) CrowdState;

    // Two warm-up boards, then the pace of the next four sets the boards a
    // phase.
    terminals(0, 2);
    const load::Measured paced = terminals(0, 4, 2);
    const double board_seconds = std::max(paced.seconds / 4, 1e-3);
    const int boards = std::clamp(static_cast<int>(std::ceil(g_phase_seconds / board_seconds)), 1,
                                  kMaxBoardsAPhase);

    enum Mode { kQuiet, kSpread, kSynchronised };
    const Mode order[kCrowdPhases] = {kQuiet, kSpread,       kSynchronised, kQuiet,
                                      kQuiet, kSynchronised, kSpread,       kQuiet};
    load::Measured measured[3];
    double phase_p99[kCrowdPhases] = {};
    std::vector<double> logins_ms;
    int logins_failed = 0;
    int most_connected = 0, most_streaming = 0;
    long long reopened = 0;
    pid_t crowd = -1;
    // The server's descriptors between phases, without the crowd.
    const int quiet_descriptors = descriptors(server);
    auto stop_crowd = [&] {
        if (crowd < 0) return;
        state->stop = true;
        ::waitpid(crowd, nullptr, 0);
        reopened += state->reopened;
        most_connected = std::max(most_connected, state->connected.load());
        most_streaming = std::max(most_streaming, state->streaming.load());
        crowd = -1;
        // The next phase is without the crowd only once the server has
        // closed the crowd's connections: closing a thousand is work that
        // would fall in it.
        const auto start = load::Clock::now();
        while (ms_since(start) < 10000 && descriptors(server) > quiet_descriptors + 8) {
            std::this_thread::sleep_for(milliseconds(20));
        }
    };
    for (int phase = 0; phase < kCrowdPhases; ++phase) {
        const Mode mode = order[phase];
        stop_crowd();
        if (mode != kQuiet) {
            state->stop = false;
            state->connected = 0;
            state->streaming = 0;
            state->reopened = 0;
            crowd = start_crowd(cookie, mode == kSpread, state);
            // The crowd is in once every member is connected and its streams
            // have had the state, their first event.
            const auto start = load::Clock::now();
            while (ms_since(start) < 15000 && (state->connected < g_crowd_slow + g_crowd_streams ||
                                               state->streaming < g_crowd_streams)) {
                std::this_thread::sleep_for(milliseconds(100));
            }
            for (int i = 0; i < 10; ++i) {
                const auto s = load::Clock::now();
                const bool in = !log_in().empty();
                logins_ms.push_back(ms_since(s));
                logins_failed += in ? 0 : 1;
            }
        }
        load::Measured m = terminals(phase + 1, boards);
        phase_p99[phase] = load::percentile(m.latencies_us, 0.99);
        measured[mode].add(m);
    }
    stop_crowd();
    pinned.reset();
    std::sort(logins_ms.begin(), logins_ms.end());
    const int within = static_cast<int>(std::count_if(logins_ms.begin(), logins_ms.end(),
                                                      [](double ms) { return ms <= 1000; })) -
                       logins_failed;
    std::printf(
        "console crowd: %d slow clients (a byte every 4 s each) + %d live streams; at most %d "
        "of the %d connected, %d streams receiving, %lld reopened after the server closed "
        "them; phases A S Y A A Y S A of %d boards (about %.1f s each)\n",
        g_crowd_slow, g_crowd_streams, most_connected, g_crowd_slow + g_crowd_streams,
        most_streaming, reopened, boards, g_phase_seconds);
    std::printf(
        "  logins among them: %zu tries, %d answered within 1 s, %d not logged in within "
        "5 s; p50 %.1f ms, max %.1f ms\n",
        logins_ms.size(), std::max(0, within), logins_failed, load::percentile(logins_ms, 0.5),
        logins_ms.empty() ? 0.0 : logins_ms.back());
    std::printf("  p99 a phase, us:");
    for (int phase = 0; phase < kCrowdPhases; ++phase) {
        std::printf(" %c %.0f", "ASY"[order[phase]], phase_p99[phase]);
    }
    std::printf("\n");
    load::report("terminals, no crowd", measured[kQuiet]);
    load::report("crowd spread (S)", measured[kSpread]);
    load::report("crowd in step (Y)", measured[kSynchronised]);
    const double quiet_p99 = load::percentile(measured[kQuiet].latencies_us, 0.99);
    std::printf(
        "  terminals' p99 with/without the crowd: spread %.2fx (goal <= 1.5x), synchronised "
        "%.2fx; server on cores %s, terminals %s, crowd %s\n",
        load::percentile(measured[kSpread].latencies_us, 0.99) / quiet_p99,
        load::percentile(measured[kSynchronised].latencies_us, 0.99) / quiet_p99,
        g_server_cores.text().c_str(), g_terminal_cores.text().c_str(),
        g_crowd_cores.text().c_str());
    state->~CrowdState();
    ::munmap(shared, sizeof(CrowdState));
}

// 3. 150 addresses, 30 idle connections each, reopened as they are closed.
void idle_flood() {
    constexpr int kAddresses = 150;
    constexpr int kEach = 30;
    std::atomic<bool> done{false};
    std::atomic<int> open_now{0};
    std::atomic<long long> reopened{0};
    std::thread crowd([&] {
        struct Slot {
            std::string from;
            int fd = -1;
            load::Clock::time_point closed_at{};
        };
        std::vector<Slot> slots;
        for (int a = 1; a <= kAddresses; ++a) {
            for (int i = 0; i < kEach; ++i) slots.push_back({"127.0.142." + std::to_string(a)});
        }
        std::vector<pollfd> polls;
        char sink[256];
        while (!done) {
            int open = 0;
            for (auto& s : slots) {
                if (s.fd < 0 && ms_since(s.closed_at) > 50) {
                    if (s.closed_at != load::Clock::time_point{}) ++reopened;
                    s.fd = connect_to(s.from, load::kPort, 200);
                    if (s.fd < 0) s.closed_at = load::Clock::now();
                }
                open += s.fd >= 0;
            }
            open_now = open;
            polls.clear();
            for (auto& s : slots) polls.push_back({s.fd, POLLIN, 0});
            if (::poll(polls.data(), polls.size(), 50) <= 0) continue;
            for (std::size_t i = 0; i < polls.size(); ++i) {
                if (slots[i].fd < 0 || polls[i].revents == 0) continue;
                if (::recv(slots[i].fd, sink, sizeof sink, 0) <= 0) {
                    ::close(slots[i].fd);
                    slots[i].fd = -1;
                    slots[i].closed_at = load::Clock::now();
                }
            }
        }
        for (auto& s : slots) {
            if (s.fd >= 0) ::close(s.fd);
        }
    });
    const auto start = load::Clock::now();
    while (ms_since(start) < 20000 && open_now < kAddresses * kEach * 9 / 10) {
        std::this_thread::sleep_for(milliseconds(100));
    }
    std::this_thread::sleep_for(milliseconds(1000));
    const int held = open_now;
    // The fresh tablet asks for its board list, one connection a request.
    constexpr int kRequests = 200;
    int answered = 0, late = 0;
    std::vector<double> ms;
    for (int i = 0; i < kRequests; ++i) {
        const auto s = load::Clock::now();
        bool got = false;
        const int fd = connect_to("127.0.143.1", load::kPort, 1000);
        if (fd >= 0) {
            CommMsg_kk r = load::base(111, 2 * kEventTables + 1);
            SendRcvBinary_onePacket_wy packet;
            packet.Put_CommMessage(&r);
            const std::string bytes(packet.m_buffer.m_pData, packet.m_buffer.m_iLen);
            std::string in;
            if (send_all(fd, bytes, 1000)) {
                while (ms_since(s) < 1000) {
                    pollfd p{fd, POLLIN, 0};
                    const int left = std::max(1, 1000 - static_cast<int>(ms_since(s)));
                    if (::poll(&p, 1, left) != 1) break;
                    char chunk[4096];
                    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
                    if (n <= 0) break;
                    in.append(chunk, static_cast<std::size_t>(n));
                    const int total = SendRcvBinary_onePacket_wy::GetLen_FirstPackage(
                        in.data(), static_cast<int>(in.size()));
                    if (total > 0) {
                        got = true;
                        break;
                    }
                }
            }
            ::close(fd);
        }
        const double took = ms_since(s);
        ms.push_back(took);
        if (got && took <= 1000) {
            ++answered;
        } else if (got) {
            ++late;
        }
    }
    done = true;
    crowd.join();
    std::sort(ms.begin(), ms.end());
    std::printf(
        "idle flood: %d addresses x %d idle connections (%d held open at the start, "
        "%lld reopened in all)\n",
        kAddresses, kEach, held, reopened.load());
    std::printf(
        "  a fresh address: %d of %d requests answered within 1 s (%.1f %%), %d later, "
        "p50 %.1f ms, p99 %.1f ms\n",
        answered, kRequests, 100.0 * answered / kRequests, late, load::percentile(ms, 0.5),
        load::percentile(ms, 0.99));
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    std::string binary = TT_SCORING_SERVER;
    bool crowd_only = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--phase-seconds" && i + 1 < argc) {
            g_phase_seconds = std::atof(argv[++i]);
            continue;
        }
        if (a == "--crowd-only") {
            crowd_only = true;
            continue;
        }
        if (a == "--crowd" && i + 1 < argc) {
            const std::string kind = argv[++i];
            if (kind != "both" && kind != "slow" && kind != "streams") {
                std::fprintf(stderr, "stranger_load: --crowd takes both, slow or streams\n");
                return 2;
            }
            g_crowd_slow = kind == "streams" ? 0 : 500;
            g_crowd_streams = kind == "slow" ? 0 : 500;
            continue;
        }
        Cores* target = a == "--server-cpus"     ? &g_server_cores
                        : a == "--terminal-cpus" ? &g_terminal_cores
                        : a == "--crowd-cpus"    ? &g_crowd_cores
                                                 : nullptr;
        if (target != nullptr) {
            if (i + 1 >= argc || !parse_cores(argv[++i], target)) {
                std::fprintf(stderr, "stranger_load: %s takes A-B or A\n", a.c_str());
                return 2;
            }
        } else if (a.rfind("--", 0) == 0) {
            std::fprintf(stderr, "stranger_load: unknown option %s\n", a.c_str());
            return 2;
        } else {
            binary = a;
        }
    }
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tt-stranger-load-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    int status = 0;
    {
        ServerProcess server(binary, dir);
        if (!server.serving()) {
            std::fprintf(stderr, "stranger_load: %s does not serve its console\n", binary.c_str());
            status = 1;
        } else {
            std::printf(
                "server %s; %u cores; %d tables, %d terminals (2 a table), 8 request "
                "cycles each a board\n",
                binary.c_str(), std::thread::hardware_concurrency(), kTables, 2 * kTables);
            if (!crowd_only) {
                header_flood(server.pid());
                slow_byte_cost(server.pid());
            }
            console_crowd(server.pid());
            if (!crowd_only) idle_flood();
        }
    }
    std::filesystem::remove_all(dir);
    return status;
}
