// Load generator: N terminals play whole boards at once over loopback
// against the scoring server started here, one connection per request as
// the terminal does it; then the same request stream against an echo server
// with the same framing, so that the figure to read is the ratio.
//
//   server_load [--terminals N] [--boards B] [--db FILE]
//
// Both servers are warmed up by a round that is not counted; then two
// measured rounds, the first with the scoring server first and the second
// with the echo server first, so that neither profits from going second.
// Each round plays fresh tables of one event (three sets of N tables).
//
// Addresses: the server and the echo server each listen on an address
// handed out to this run, both on port 9975.
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>

#include "bench/LoadTerminals.h"
#include "server/EventLoader.h"
#include "server/Listener.h"
#include "server/RequestHandler.h"
#include "server/RequestLog.h"
#include "server/Storage.h"
#include "support/Loopback.h"

namespace {

const std::string kServerAddress = test_support::loopback_address();
const std::string kEchoAddress = test_support::loopback_address();

// Time the batch thread spends handling batches, while counting.
struct BusyClock {
    std::atomic<bool> counting{false};
    std::atomic<long long> busy_us{0};
    std::atomic<long long> batches{0};
    std::atomic<long long> requests{0};
};

}  // namespace

int main(int argc, char** argv) {
    int terminals = 200;
    int boards = 8;
    std::string db;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        // Three sets of tables, and an event numbers its tables 1 to 999.
        if (option == "--terminals") terminals = std::clamp(std::atoi(argv[i + 1]), 1, 333);
        if (option == "--boards") boards = std::clamp(std::atoi(argv[i + 1]), 1, 8);
        if (option == "--db") db = argv[i + 1];
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    const std::string dir =
        std::filesystem::temp_directory_path() / ("tt-server-load-" + std::to_string(getpid()));
    if (db.empty()) {
        std::filesystem::create_directories(dir);
        db = dir + "/load.db";
    }
    std::string error;
    auto event = server::EventLoader::load_text(load::event_text(3 * terminals), "", &error);
    auto storage = event ? server::Storage::open(db, &error) : nullptr;
    if (!storage || !storage->bind_event(event->name, &error)) {
        std::fprintf(stderr, "server_load: %s\n", error.c_str());
        return 1;
    }
    server::RequestHandler handler(*event, *storage);
    server::RequestLog quiet(nullptr);

    BusyClock busy;
    server::ListenerOptions options;
    options.address = kServerAddress;
    options.port = load::kPort;
    // Here every terminal connects from the one loopback address, where an
    // event network gives each tablet its own; the count per address is
    // still kept, only not bounded.
    options.max_connections_per_address = 0;
    server::Listener scoring(
        [&handler, &busy](const std::vector<server::IncomingRequest>& batch) {
            const auto start = load::Clock::now();
            auto out = handler.handle_batch(batch);
            if (busy.counting) {
                busy.busy_us += std::chrono::duration_cast<std::chrono::microseconds>(
                                    load::Clock::now() - start)
                                    .count();
                ++busy.batches;
                busy.requests += static_cast<long long>(batch.size());
            }
            return out;
        },
        quiet, options);
    options.address = kEchoAddress;
    server::Listener echo(
        [](const std::vector<server::IncomingRequest>& batch) {
            std::vector<server::HandledRequest> out(batch.size());
            for (std::size_t i = 0; i < batch.size(); ++i) out[i].answer = *batch[i].message;
            return out;
        },
        quiet, options);
    if (!scoring.open(&error) || !echo.open(&error)) {
        std::fprintf(stderr, "server_load: %s\n", error.c_str());
        return 1;
    }
    std::thread scoring_thread([&] { scoring.run(); });
    std::thread echo_thread([&] { echo.run(); });

    std::printf("%d terminals, %d boards each (8 request cycles per board), database %s\n",
                terminals, boards, db.c_str());
    // Warm-up on the third set of tables: not counted.
    load::run_terminals(kServerAddress, 2 * terminals + 1, terminals, 1, boards);
    load::run_terminals(kEchoAddress, 1, terminals, 1, boards, false);

    load::Measured served, echoed;
    busy.counting = true;
    const load::Measured served_first = load::run_terminals(kServerAddress, 1, terminals, 1, boards);
    busy.counting = false;
    const load::Measured echo_second = load::run_terminals(kEchoAddress, 1, terminals, 1, boards, false);
    const load::Measured echo_first = load::run_terminals(kEchoAddress, 1, terminals, 1, boards, false);
    busy.counting = true;
    const load::Measured served_second =
        load::run_terminals(kServerAddress, terminals + 1, terminals, 1, boards);
    busy.counting = false;
    load::report("scoring server, first", served_first);
    load::report("echo server, second", echo_second);
    load::report("echo server, first", echo_first);
    load::report("scoring server, second", served_second);
    served.add(served_first);
    served.add(served_second);
    echoed.add(echo_first);
    echoed.add(echo_second);
    load::report("scoring server", served);
    load::report("echo server", echoed);
    std::printf("ratio server/echo: throughput %.3f, p50 latency %.2fx, p99 latency %.2fx\n",
                load::rate(served) / load::rate(echoed),
                load::percentile(served.latencies_us, 0.5) /
                    load::percentile(echoed.latencies_us, 0.5),
                load::percentile(served.latencies_us, 0.99) /
                    load::percentile(echoed.latencies_us, 0.99));
    std::printf("batch thread busy %.0f %% of the measured rounds: %lld batches, %.1f requests "
                "and %.0f us each\n",
                100.0 * static_cast<double>(busy.busy_us) / (served.seconds * 1e6),
                busy.batches.load(),
                static_cast<double>(busy.requests) / static_cast<double>(std::max(1LL, busy.batches.load())),
                static_cast<double>(busy.busy_us) / static_cast<double>(std::max(1LL, busy.batches.load())));

    scoring.stop();
    echo.stop();
    scoring_thread.join();
    echo_thread.join();
    storage.reset();
    std::filesystem::remove_all(dir);
    return served.failures + echoed.failures == 0 ? 0 : 1;
}
