// Load generator: N terminals play whole boards at once over loopback
// against the scoring server started here, one connection per request as
// the terminal does it; then the same request stream against an echo server
// with the same framing, so that the figure to read is the ratio.
//
//   server_load [--terminals N] [--boards B] [--db FILE]
//
// Addresses: the server listens on 127.0.0.60, the echo server on
// 127.0.0.61, both on port 9975.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bridge/BidList_data_zr.h"
#include "engine/base/FileUtils.h"
#include "net/CommMsg_kk.h"
#include "net/JsonFunc_std.h"
#include "net/SendRcvBinary_onePacket_wy.h"
#include "server/EventLoader.h"
#include "server/Listener.h"
#include "server/RequestHandler.h"
#include "server/Storage.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPort = 9975;
constexpr const char* kServerAddress = "127.0.0.60";
constexpr const char* kEchoAddress = "127.0.0.61";

std::string demo_path() {
    std::string here = __FILE__;
    here.erase(here.find_last_of('/'));
    here.erase(here.find_last_of('/'));
    return here + "/server/events/demo.json";
}

// The demo event with one table and one recorder per terminal.
std::string event_text(int tables) {
    std::string text;
    engine::FileUtils::read_file(demo_path(), text);
    Json::Value v;
    JsonFunc_std::fromString(&v, text);
    v["tables"] = Json::Value(Json::arrayValue);
    v["recorders"] = Json::Value(Json::arrayValue);
    for (int i = 1; i <= tables; ++i) {
        Json::Value t;
        t["table"] = i;
        v["tables"].append(t);
        Json::Value r;
        r["recorder"] = i;
        r["table"] = i;
        v["recorders"].append(r);
    }
    for (auto& round : v["rounds"]) {
        round["movement"] = Json::Value(Json::arrayValue);
        for (int i = 1; i <= tables; ++i) {
            Json::Value s;
            s["table"] = i;
            s["ns"] = "home";
            s["ew"] = "away";
            round["movement"].append(s);
        }
    }
    return v.toStyledString();
}

// One request cycle: connect, send, read the whole answer, close.
bool cycle(const char* address, CommMsg_kk& request, CommMsg_kk* answer) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kPort);
    inet_pton(AF_INET, address, &to.sin_addr);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    SendRcvBinary_onePacket_wy packet;
    packet.Put_CommMessage(&request);
    int sent = 0;
    while (ok && sent < packet.m_buffer.m_iLen) {
        const ssize_t n = ::send(fd, packet.m_buffer.m_pData + sent,
                                 static_cast<size_t>(packet.m_buffer.m_iLen - sent), MSG_NOSIGNAL);
        ok = n > 0;
        sent += ok ? static_cast<int>(n) : 0;
    }
    std::string in;
    int total = -1;
    while (ok && total < 0) {
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        ok = n > 0;
        if (ok) in.append(chunk, static_cast<size_t>(n));
        total =
            SendRcvBinary_onePacket_wy::GetLen_FirstPackage(in.data(), static_cast<int>(in.size()));
    }
    ::close(fd);
    if (!ok) return false;
    SendRcvBinary_onePacket_wy reply;
    reply.m_buffer.Init_BinaryBuffer(total);
    std::copy(in.data(), in.data() + total, reply.m_buffer.m_pData);
    return reply.Get_CommMessage_(answer);
}

CommMsg_kk base(int id, int recorder) {
    CommMsg_kk r(id);
    JsonFunc_std::Add_str_(&r, 99, r.getVertion_VarnolServer());
    JsonFunc_std::Add_int_(&r, 21, recorder);
    JsonFunc_std::Add_str_(&r, 2, "DEMO2026");
    JsonFunc_std::Add_int_(&r, 97, 1);
    return r;
}

struct Measured {
    std::vector<double> latencies_us;
    double seconds = 0;
    int failures = 0;
};

// Every terminal plays `boards` tray boards: open, six calls, result.
Measured run_terminals(const char* address, int terminals, int boards) {
    Measured m;
    std::mutex mutex;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    const auto start = Clock::now();
    for (int t = 1; t <= terminals; ++t) {
        threads.emplace_back([&, t] {
            std::vector<double> mine;
            auto timed = [&](CommMsg_kk& r, CommMsg_kk* a) {
                const auto s = Clock::now();
                const bool ok = cycle(address, r, a);
                mine.push_back(std::chrono::duration<double, std::micro>(Clock::now() - s).count());
                if (!ok) ++failures;
                return ok;
            };
            for (int board = 1; board <= boards; ++board) {
                CommMsg_kk answer(0);
                CommMsg_kk open = base(131, t);
                JsonFunc_std::Add_int_(&open, 25, board);
                timed(open, &answer);
                BidList_data_zr bidding;
                for (int bid : {36, 67, 46, 67, 67, 67}) {
                    CommMsg_kk call = base(151, t);
                    JsonFunc_std::Add_int_(&call, 25, board);
                    JsonFunc_std::Add_int_(&call, 27, bid);
                    JsonFunc_std::Add_str_(&call, 83, bidding.BidList_2_str(std::string(), true));
                    timed(call, &answer);
                    bidding.ReceiveOneBid(static_cast<char>(bid), false);
                }
                Json::Value record;
                record["3"] = board;
                record["13"] = -1;
                record["15"] = 99;
                CommMsg_kk result = base(141, t);
                JsonFunc_std::AddItem_JsonValue(&result, 85, &record);
                timed(result, &answer);
            }
            std::lock_guard<std::mutex> lock(mutex);
            m.latencies_us.insert(m.latencies_us.end(), mine.begin(), mine.end());
        });
    }
    for (auto& th : threads) th.join();
    m.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    m.failures = failures.load();
    std::sort(m.latencies_us.begin(), m.latencies_us.end());
    return m;
}

double percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    const size_t i =
        std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size())));
    return sorted[i];
}

void report(const char* name, const Measured& m) {
    std::printf(
        "%-14s %8zu cycles in %6.2f s: %9.0f cycles/s, p50 %7.0f us, p99 %7.0f us, %d failed\n",
        name, m.latencies_us.size(), m.seconds,
        static_cast<double>(m.latencies_us.size()) / m.seconds, percentile(m.latencies_us, 0.5),
        percentile(m.latencies_us, 0.99), m.failures);
}

}  // namespace

int main(int argc, char** argv) {
    int terminals = 200;
    int boards = 8;
    std::string db;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        // One table per terminal, and an event numbers its tables 1 to 999.
        if (option == "--terminals") terminals = std::clamp(std::atoi(argv[i + 1]), 1, 999);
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
    auto event = server::EventLoader::load_text(event_text(terminals), "", &error);
    auto storage = event ? server::Storage::open(db, &error) : nullptr;
    if (!storage) {
        std::fprintf(stderr, "server_load: %s\n", error.c_str());
        return 1;
    }
    server::RequestHandler handler(*event, *storage);
    server::RequestLog quiet(nullptr);

    server::ListenerOptions options;
    options.address = kServerAddress;
    options.port = kPort;
    // Here every terminal connects from the one loopback address, where an
    // event network gives each tablet its own; the count per address is
    // still kept, only not bounded.
    options.max_connections_per_address = 0;
    server::Listener scoring(
        [&handler](const std::vector<server::IncomingRequest>& batch) {
            return handler.handle_batch(batch);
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
    const Measured served = run_terminals(kServerAddress, terminals, boards);
    const Measured echoed = run_terminals(kEchoAddress, terminals, boards);
    report("scoring server", served);
    report("echo server", echoed);
    const double served_rate = static_cast<double>(served.latencies_us.size()) / served.seconds;
    const double echo_rate = static_cast<double>(echoed.latencies_us.size()) / echoed.seconds;
    std::printf("ratio server/echo: throughput %.3f, p50 latency %.2fx, p99 latency %.2fx\n",
                served_rate / echo_rate,
                percentile(served.latencies_us, 0.5) / percentile(echoed.latencies_us, 0.5),
                percentile(served.latencies_us, 0.99) / percentile(echoed.latencies_us, 0.99));

    scoring.stop();
    echo.stop();
    scoring_thread.join();
    echo_thread.join();
    storage.reset();
    std::filesystem::remove_all(dir);
    return served.failures + echoed.failures == 0 ? 0 : 1;
}
