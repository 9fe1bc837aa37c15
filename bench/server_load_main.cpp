// Load generator: N terminals play whole boards at once over loopback, one
// connection per request as the terminal does it, each from its own source
// address as on an event's network. It plays against the scoring server
// (the real program, a process of its own) and against echo_floor, a plain
// epoll server with the same framing, so that the figure to read is the
// ratio of the two.
//
//   server_load [--terminals N] [--boards B] [--rounds R]
//               [--server-cpus LIST] [--load-cpus LIST] [--dir DIR]
//               [--server PROGRAM] [--against PROGRAM]
//               [--generator evented|threads]
//
// The servers run on the cores of --server-cpus (default 0-1; the echo gets
// one thread per core there), the terminals on those of --load-cpus
// (default 2-5), so that neither takes the other's cores; a LIST is as
// taskset's ("0-1,4"), or "any". Both servers are warmed up by a round that
// is not counted; then R measured rounds (default 4), alternating which
// server goes first. The database and the server's log are in DIR
// (default the temporary directory): what the disk under it costs is part
// of the figure. --server plays another build of the scoring server;
// --against plays a second one (an older build, say) in the same rounds,
// for a figure before and after that the machine's load moves alike.
//
// The terminals are played by one thread per load core, each driving its
// share with epoll (bench/EventedTerminals.h): with one thread a terminal,
// as `--generator threads` still plays them, a thousand threads on three
// cores were the bottleneck of the echo, which then showed latencies
// far below terminals / throughput and a throughput that did not grow
// with its cores; its p99 was no floor for the server's.
//
// An event numbers its tables 1 to 999: beyond 999 terminals two or more
// share a table, each on boards of its own.
//
// Beside the terminals, one more tablet refreshes its board list (111, a
// request that only reads) every 5 ms while a server is under load, from
// the next address on and with a recorder of its own: what a refresh waits
// for while the batches commit. Against the echo the same request is a
// round trip under the same load, the floor of that figure.
//
// Addresses: the scoring server, the echo and the one --against names
// each listen on an address handed out to this run, all on port 9975; the
// terminals connect from 127.1.0.1 onwards (sources that only these
// servers see).
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "bench/BenchReport.h"
#include "bench/EventedTerminals.h"
#include "bench/LoadTerminals.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "support/Loopback.h"

#ifndef TT_SCORING_SERVER
#define TT_SCORING_SERVER "scoring-server"
#endif
#ifndef TT_ECHO_FLOOR
#define TT_ECHO_FLOOR "echo_floor"
#endif

namespace {

const std::string kServerAddress = test_support::loopback_address();
const std::string kEchoAddress = test_support::loopback_address();
const std::string kAgainstAddress = test_support::loopback_address();
constexpr int kMaxTables = 999;

// "0-1,4" as taskset reads it; nullopt when it does not parse, an empty
// set for "any".
std::optional<cpu_set_t> parse_cpus(const std::string& text) {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (text == "any") return set;
    std::size_t at = 0;
    while (at < text.size()) {
        char* end = nullptr;
        const long first = std::strtol(text.c_str() + at, &end, 10);
        if (end == text.c_str() + at) return std::nullopt;
        long last = first;
        if (*end == '-') {
            const char* from = end + 1;
            last = std::strtol(from, &end, 10);
            if (end == from) return std::nullopt;
        }
        if (first < 0 || last < first || last >= CPU_SETSIZE) return std::nullopt;
        for (long c = first; c <= last; ++c) CPU_SET(static_cast<int>(c), &set);
        at = static_cast<std::size_t>(end - text.c_str());
        if (at < text.size()) {
            if (text[at] != ',') return std::nullopt;
            ++at;
        }
    }
    return set;
}

// A server program in a child of its own, on `cpus` (none: anywhere), its
// output in `log`; ended by SIGTERM.
class Child {
public:
    Child(const std::vector<std::string>& args, const cpu_set_t& cpus, const std::string& log) {
        pid_ = ::fork();
        if (pid_ != 0) return;
        if (CPU_COUNT(&cpus) > 0) sched_setaffinity(0, sizeof cpus, &cpus);
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ~Child() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Waits until `address` takes connections, or the child has ended.
    bool serving(const std::string& address) const {
        for (int i = 0; i < 500 && pid_ > 0; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return false;
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(load::kPort);
            inet_pton(AF_INET, address.c_str(), &to.sin_addr);
            const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
            ::close(fd);
            if (up) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // The CPU time its threads have used so far, user and system; what a
    // round costs the server is read from this, which the machine's other
    // load does not inflate as it does the wall-clock figures.
    double cpu_seconds() const {
        std::ifstream f("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        // Fields after the command name, which ends at the last ')'.
        const std::size_t end = text.rfind(')');
        if (end == std::string::npos) return 0;
        std::istringstream fields(text.substr(end + 2));
        std::string field;
        double ticks = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i)
            if (i == 14 || i == 15) ticks += std::atof(field.c_str());
        return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
    }

private:
    pid_t pid_ = -1;
};

// A measured round with the CPU time the server used for it.
struct Costed {
    load::Measured m;
    double cpu = 0;
};

Costed costed(const Child& server, const std::function<load::Measured()>& run) {
    const double before = server.cpu_seconds();
    Costed c;
    c.m = run();
    c.cpu = server.cpu_seconds() - before;
    return c;
}

// The refreshing tablet: from construction to finish(), one refresh every
// 5 ms on a thread of its own.
class RefreshProbe {
public:
    RefreshProbe(const std::string& address, int recorder, const sockaddr_in& from)
        : thread_([this, address, recorder, from] {
              while (!done_.load()) {
                  CommMsg_kk refresh = load::base(msg::kBoardList, recorder);
                  CommMsg_kk answer(0);
                  const auto start = std::chrono::steady_clock::now();
                  const bool ok = load::cycle(address, refresh, &answer, &from);
                  m_.latencies_us.push_back(std::chrono::duration<double, std::micro>(
                                                std::chrono::steady_clock::now() - start)
                                                .count());
                  if (!ok || answer.Get_yaMsgID() != msg::kBoardList) ++m_.failures;
                  std::unique_lock<std::mutex> lock(mutex_);
                  wake_.wait_for(lock, std::chrono::milliseconds(20),
                                 [this] { return done_.load(); });
              }
          }) {}
    ~RefreshProbe() {
        if (thread_.joinable()) finish();
    }
    RefreshProbe(const RefreshProbe&) = delete;
    RefreshProbe& operator=(const RefreshProbe&) = delete;

    load::Measured finish() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
        std::sort(m_.latencies_us.begin(), m_.latencies_us.end());
        return m_;
    }

private:
    load::Measured m_;
    std::atomic<bool> done_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
};

void report(const char* name, const Costed& c) {
    load::report(name, c.m);
    std::printf("%-22s %8.1f us of the server's CPU a cycle\n", "",
                c.m.latencies_us.empty()
                    ? 0.0
                    : 1e6 * c.cpu / static_cast<double>(c.m.latencies_us.size()));
}

int fail(const std::string& problem) {
    std::fprintf(stderr, "server_load: %s\n", problem.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int terminals = 200;
    int boards = 8;
    int rounds = 4;
    std::string server_cpus = "0-1";
    std::string load_cpus = "2-5";
    std::string dir_base = std::filesystem::temp_directory_path().string();
    std::string server_program = TT_SCORING_SERVER;
    std::string against_program;
    std::string generator = "evented";
    for (int i = 1; i < argc; i += 2) {
        const std::string option = argv[i];
        if (i + 1 >= argc) return fail(option + " needs a value");
        const std::string value = argv[i + 1];
        if (option == "--terminals") {
            terminals = std::atoi(value.c_str());
        } else if (option == "--boards") {
            boards = std::atoi(value.c_str());
        } else if (option == "--rounds") {
            rounds = std::atoi(value.c_str());
        } else if (option == "--server-cpus") {
            server_cpus = value;
        } else if (option == "--load-cpus") {
            load_cpus = value;
        } else if (option == "--dir") {
            dir_base = value;
        } else if (option == "--server") {
            server_program = value;
        } else if (option == "--against") {
            against_program = value;
        } else if (option == "--generator") {
            generator = value;
        } else {
            return fail("unknown option " + option);
        }
    }
    // Refused rather than cut: a figure for fewer terminals than asked is a
    // figure for another load.
    if (terminals < 1 || terminals > 50000) return fail("--terminals needs 1 to 50000");
    if (boards < 1 || rounds < 1 || (rounds + 1) * boards > 200)
        return fail("--boards and --rounds need 1 or more, (rounds + 1) x boards at most 200");
    if (generator != "evented" && generator != "threads")
        return fail("--generator is evented or threads");
    const auto server_set = parse_cpus(server_cpus);
    const auto load_set = parse_cpus(load_cpus);
    if (!server_set || !load_set) return fail("a cpu list is as taskset's: 0-1,4 (or any)");

    // Each terminal holds one descriptor at a time, and a few spare.
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    const rlim_t needed = static_cast<rlim_t>(terminals) + 64;
    if (limit.rlim_cur < needed) {
        limit.rlim_cur = std::min(std::max(needed, limit.rlim_cur), limit.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
        if (limit.rlim_cur < needed)
            return fail("--terminals " + std::to_string(terminals) + " needs " +
                        std::to_string(needed) + " descriptors, the limit is " +
                        std::to_string(limit.rlim_max));
    }

    const int per_table = (terminals + kMaxTables - 1) / kMaxTables;
    const int tables = (terminals + per_table - 1) / per_table;
    // Recorder slot s at a table plays boards s * span + 1 onwards; each
    // round of it the next `boards` of them, the warm-up first.
    const int span = (rounds + 1) * boards;
    const std::filesystem::path dir =
        std::filesystem::path(dir_base) / ("tt-server-load-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The refreshing tablet's recorder, at table 1 beside its terminals.
    const int probe_recorder = tables * per_table + 1;
    {
        Json::Value event;
        JsonFunc_std::fromString(&event, load::event_text(tables, per_table, per_table * span));
        Json::Value probe;
        probe["recorder"] = probe_recorder;
        probe["table"] = 1;
        event["recorders"].append(probe);
        std::ofstream(dir / "event.json") << event.toStyledString();
    }

    // The servers played, in the order of the first round: the scoring
    // server, another build of it with --against, the echo.
    struct Target {
        std::string name;
        std::string address;
        std::vector<std::string> args;
        bool scoring = true;
        std::unique_ptr<Child> child;
        Costed total;
        load::Measured refreshes;
    };
    std::vector<Target> targets;
    auto add_server = [&](const std::string& name, const std::string& program,
                          const std::string& address) {
        const std::string db = (dir / (name + ".db")).string();
        targets.push_back({name,
                           address,
                           {program, "--event", (dir / "event.json").string(), "--db", db,
                            "--listen", address, "--http", "off"},
                           true,
                           nullptr,
                           {},
                           {}});
    };
    add_server("scoring server", server_program, kServerAddress);
    if (!against_program.empty()) add_server("against", against_program, kAgainstAddress);
    const int echo_threads = CPU_COUNT(&*server_set) > 0 ? CPU_COUNT(&*server_set) : 4;
    targets.push_back(
        {"echo floor",
         kEchoAddress,
         {TT_ECHO_FLOOR, "--address", kEchoAddress, "--threads", std::to_string(echo_threads)},
         false,
         nullptr,
         {},
         {}});
    // All before this process pins itself: the children take their own cores.
    for (Target& t : targets)
        t.child = std::make_unique<Child>(t.args, *server_set, (dir / (t.name + ".log")).string());
    if (CPU_COUNT(&*load_set) > 0) sched_setaffinity(0, sizeof *load_set, &*load_set);
    for (const Target& t : targets) {
        if (!t.child->serving(t.address.c_str())) {
            std::fprintf(stderr, "server_load: %s did not start; see %s\n", t.name.c_str(),
                         dir.c_str());
            return 1;
        }
    }
    std::printf(
        "%d terminals from %d addresses (%d tables, %d a table), %d boards each a round "
        "(8 request cycles a board), %d rounds\n"
        "servers on cpus %s, terminals on cpus %s (generator: %s), database in %s\n",
        terminals, terminals, tables, per_table, boards, rounds, server_cpus.c_str(),
        load_cpus.c_str(), generator.c_str(), dir.c_str());
    if (!against_program.empty()) std::printf("against: %s\n", against_program.c_str());
    bench_support::print_conditions();

    load::Spread spread;
    spread.own_addresses = true;
    spread.tables = tables;
    spread.board_span = span;
    const int load_threads = CPU_COUNT(&*load_set) > 0 ? CPU_COUNT(&*load_set) : 4;
    auto play = [&](const Target& t, int round) {
        const int first_board = t.scoring ? round * boards + 1 : 1;
        if (generator == "threads")
            return load::run_terminals(t.address.c_str(), 1, terminals, first_board, boards,
                                       t.scoring, spread);
        return load::run_terminals_evented(t.address.c_str(), 1, terminals, first_board, boards,
                                           t.scoring, spread, load_threads);
    };
    for (const Target& t : targets) play(t, 0);  // warm-up, not counted

    for (int round = 1; round <= rounds; ++round) {
        // Each round starts with the next server, so that none always goes
        // first or last.
        for (std::size_t k = 0; k < targets.size(); ++k) {
            Target& t = targets[(k + static_cast<std::size_t>(round - 1)) % targets.size()];
            RefreshProbe probe(t.address, probe_recorder, load::source_address(terminals));
            const Costed c = costed(*t.child, [&] { return play(t, round); });
            t.refreshes.add(probe.finish());
            char name[64];
            std::snprintf(name, sizeof name, "round %d %s", round, t.name.c_str());
            report(name, c);
            t.total.m.add(c.m);
            t.total.cpu += c.cpu;
        }
    }
    const Costed& echoed = targets.back().total;
    auto cpu_a_cycle = [](const Costed& c) {
        return c.m.latencies_us.empty() ? 0.0
                                        : c.cpu / static_cast<double>(c.m.latencies_us.size());
    };
    int failures = 0;
    for (const Target& t : targets) {
        report(t.name.c_str(), t.total);
        failures += t.total.m.failures;
    }
    for (const Target& t : targets) {
        const load::Measured& r = t.refreshes;
        std::printf("%-22s %8zu %s under load: p50 %7.0f us, p99 %7.0f us, %d failed\n",
                    t.name.c_str(), r.latencies_us.size(), t.scoring ? "refreshes" : "round trips",
                    load::percentile(r.latencies_us, 0.5), load::percentile(r.latencies_us, 0.99),
                    r.failures);
        failures += r.failures;
    }
    for (std::size_t k = 0; k + 1 < targets.size(); ++k) {
        const Costed& served = targets[k].total;
        std::printf(
            "%s/echo: throughput %.3f (goal >= 0.6), p50 latency %.2fx, p99 latency %.2fx "
            "(goal <= 2x), CPU a cycle %.2fx\n",
            targets[k].name.c_str(), load::rate(served.m) / load::rate(echoed.m),
            load::percentile(served.m.latencies_us, 0.5) /
                load::percentile(echoed.m.latencies_us, 0.5),
            load::percentile(served.m.latencies_us, 0.99) /
                load::percentile(echoed.m.latencies_us, 0.99),
            cpu_a_cycle(echoed) > 0 ? cpu_a_cycle(served) / cpu_a_cycle(echoed) : 0.0);
        const load::Measured& read = targets[k].refreshes;
        const load::Measured& floor = targets.back().refreshes;
        std::printf(
            "%s/echo: a refresh under load, p50 %.2fx, p99 %.2fx\n", targets[k].name.c_str(),
            load::percentile(read.latencies_us, 0.5) / load::percentile(floor.latencies_us, 0.5),
            load::percentile(read.latencies_us, 0.99) / load::percentile(floor.latencies_us, 0.99));
    }
    targets.clear();  // the servers end before their files go
    std::filesystem::remove_all(dir);
    return failures == 0 ? 0 : 1;
}
