// The director's console under load: a 100-table event played by 200
// terminals (two at each table, on different boards), served twice in one
// run, once without a console and once with the console open (a live
// stream held as a page holds it). Reports the terminals' request-cycle
// latency for both, and for the console how long an accepted request takes
// to reach the page: from the moment its change is committed to the moment
// the stream's event that carries it is read.
//
//   console_load
//
// Both servers are warmed up by one board that is not counted; the three
// measured boards alternate which server goes first.
//
// Addresses: the server without console and the one with it each on an
// address handed out to this run (terminals' port 9975, console 18100).
#include <sys/resource.h>

#include <filesystem>
#include <memory>

#include "bench/LoadTerminals.h"
#include "server/ConsoleHost.h"
#include "server/EventLoader.h"
#include "server/Listener.h"
#include "server/RequestHandler.h"
#include "server/RequestLog.h"
#include "server/Storage.h"
#include "support/HttpClient.h"
#include "support/Loopback.h"

namespace {

constexpr int kTables = 100;
constexpr int kTerminals = 200;
const std::string kPlainAddress = test_support::loopback_address();
const std::string kConsoleAddress = test_support::loopback_address();
constexpr int kConsolePort = 18100;

std::int64_t wall_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// One event served on `address`, with its own database.
struct Served {
    Served(const std::string& address, const std::string& db, std::string* error) : log(nullptr) {
        event = server::EventLoader::load_text(load::event_text(kTables, 2), "", error);
        if (!event) return;
        storage = server::Storage::open(db, error);
        if (!storage || !storage->bind_event(event->name, error)) return;
        handler = std::make_unique<server::RequestHandler>(*event, *storage);
        server::ListenerOptions options;
        options.address = address;
        options.port = load::kPort;
        // Every terminal here connects from the one loopback address.
        options.max_connections_per_address = 0;
        listener = std::make_unique<server::Listener>(
            [this](const std::vector<server::IncomingRequest>& batch) {
                return handler->handle_batch(batch);
            },
            log, options);
        if (!listener->open(error)) return;
        thread = std::thread([this] { listener->run(); });
        ok = true;
    }
    ~Served() {
        console.reset();
        if (listener) listener->stop();
        if (thread.joinable()) thread.join();
    }

    std::optional<server::EventConfig> event;
    std::unique_ptr<server::Storage> storage;
    std::unique_ptr<server::RequestHandler> handler;
    server::RequestLog log;
    std::unique_ptr<server::Listener> listener;
    std::unique_ptr<server::ConsoleHost> console;
    std::thread thread;
    bool ok = false;
};

// Both halves of the terminals at once: recorders 1..100 play board
// `board`, recorders 101..200 board `board + 4`, of the same tables.
load::Measured phase(const std::string& address, int board) {
    load::Measured halves[2];
    std::thread other(
        [&] { halves[1] = load::run_terminals(address, kTables + 1, kTables, board + 4, 1); });
    halves[0] = load::run_terminals(address, 1, kTables, board, 1);
    other.join();
    load::Measured m = halves[0];
    m.add(halves[1]);
    m.seconds = std::max(halves[0].seconds, halves[1].seconds);
    return m;
}

// A page's live stream: every table in every event is a change that
// reached the page; while `counting`, how long each took.
class StreamReader {
public:
    StreamReader(const std::string& cookie) : cookie_(cookie) {
        thread_ = std::thread([this] { read(); });
    }
    ~StreamReader() {
        done_ = true;
        thread_.join();
    }
    void count(bool on) { counting_ = on; }
    std::vector<double> latencies() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<double> out = latencies_us_;
        std::sort(out.begin(), out.end());
        return out;
    }
    long long events() const { return events_; }

private:
    void read() {
        servertest::HttpClient client(kConsoleAddress, kConsolePort, 30000);
        std::string pending;
        client.stream("/api/events", {{"Cookie", cookie_}}, [&](const std::string& data) {
            pending.append(data);
            std::size_t end;
            while ((end = pending.find("\n\n")) != std::string::npos) {
                take(pending.substr(0, end));
                pending.erase(0, end + 2);
            }
            return !done_.load();
        });
    }
    void take(const std::string& block) {
        const std::int64_t now = wall_us();
        if (block.rfind("event: tables\n", 0) != 0) return;
        const std::size_t data = block.find("data: ");
        Json::Value v;
        if (data == std::string::npos || !JsonFunc_std::fromString(&v, block.substr(data + 6)))
            return;
        ++events_;
        if (!counting_) return;
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& t : v["tables"]) {
            latencies_us_.push_back(static_cast<double>(now - t["changed_us"].asInt64()));
        }
    }

    std::string cookie_;
    std::thread thread_;
    std::atomic<bool> done_{false};
    std::atomic<bool> counting_{false};
    std::atomic<long long> events_{0};
    std::mutex mutex_;
    std::vector<double> latencies_us_;
};

}  // namespace

int main() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tt-console-load-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string error;
    int failures = 0;
    {
        Served plain(kPlainAddress, (dir / "plain.db").string(), &error);
        Served watched(kConsoleAddress, (dir / "console.db").string(), &error);
        if (!plain.ok || !watched.ok) {
            std::fprintf(stderr, "console_load: %s\n", error.c_str());
            return 1;
        }
        watched.console =
            std::make_unique<server::ConsoleHost>(*watched.event, *watched.handler, watched.log);
        server::ConsoleOptions options;
        options.address = kConsoleAddress;
        options.port = kConsolePort;
        if (!watched.console->start((dir / "console.db").string(), options, &error)) {
            std::fprintf(stderr, "console_load: %s\n", error.c_str());
            return 1;
        }
        servertest::HttpClient client(kConsoleAddress, kConsolePort);
        auto login = client.post_form("/login", {{"password", "td-demo"}});
        if (!login.ok || login.status != 303) {
            std::fprintf(stderr, "console_load: the console refused the login\n");
            return 1;
        }
        const std::string set = login.header("Set-Cookie");
        StreamReader page(set.substr(0, set.find(';')));

        std::printf(
            "%d tables, %d terminals; one board warm-up, then three boards of 8 request "
            "cycles each per terminal\n",
            kTables, kTerminals);
        phase(kPlainAddress, 1);
        phase(kConsoleAddress, 1);
        load::Measured without, with;
        page.count(true);
        for (int board = 2; board <= 4; ++board) {
            // Boards 2 and 4 without the console first, board 3 with it first.
            const bool plain_first = board != 3;
            const load::Measured a = phase(plain_first ? kPlainAddress : kConsoleAddress, board);
            const load::Measured b = phase(plain_first ? kConsoleAddress : kPlainAddress, board);
            without.add(plain_first ? a : b);
            with.add(plain_first ? b : a);
        }
        page.count(false);
        load::report("without console", without);
        load::report("with console open", with);
        std::printf("p99 with/without console: %.2fx; throughput %.3f\n",
                    load::percentile(with.latencies_us, 0.99) /
                        load::percentile(without.latencies_us, 0.99),
                    load::rate(with) / load::rate(without));
        const auto seen = page.latencies();
        std::printf(
            "accepted request to the page: %zu changes in %lld stream events, p50 %.0f us, "
            "p99 %.0f us, max %.0f us\n",
            seen.size(), page.events(), load::percentile(seen, 0.5), load::percentile(seen, 0.99),
            seen.empty() ? 0.0 : seen.back());
        failures = without.failures + with.failures;
    }
    std::filesystem::remove_all(dir);
    return failures == 0 ? 0 : 1;
}
