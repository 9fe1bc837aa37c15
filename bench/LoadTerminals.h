#pragma once
// What the load programs share: terminals that play tray boards over
// loopback, one connection per request as the terminal does it, and the
// figures of a run.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bridge/BidList_data_zr.h"
#include "engine/base/FileUtils.h"
#include "net/CommMsg_kk.h"
#include "net/JsonFunc_std.h"
#include "net/SendRcvBinary_onePacket_wy.h"
#include "support/RealServer.h"
#include "support/WireValues.h"

namespace load {

using test_support::k;

using Clock = std::chrono::steady_clock;
constexpr int kPort = 9975;

inline std::string demo_path() {
    return std::string(TT_SOURCE_DIR) + "/server/events/demo.json";
}

// The demo event with `tables` tables scored by matchpoints and
// `recorders_per_table` recorders at each: recorder r sits at table
// (r - 1) % tables + 1.
// `boards` > 0: one round of boards 1 to `boards` instead of the demo's
// rounds, for runs that play many boards at each table.
inline std::string event_text(int tables, int recorders_per_table = 1, int boards = 0) {
    std::string text;
    engine::FileUtils::read_file(demo_path(), text);
    Json::Value v;
    JsonFunc_std::fromString(&v, text);
    v["scoring"] = "matchpoints";
    v["tables"] = Json::Value(Json::arrayValue);
    v["recorders"] = Json::Value(Json::arrayValue);
    for (int i = 1; i <= tables; ++i) {
        Json::Value t;
        t["table"] = i;
        v["tables"].append(t);
    }
    for (int r = 1; r <= tables * recorders_per_table; ++r) {
        Json::Value rec;
        rec["recorder"] = r;
        rec["table"] = (r - 1) % tables + 1;
        v["recorders"].append(rec);
    }
    test_support::give_each_table_its_teams(&v, tables);
    if (boards > 0) {
        Json::Value round = v["rounds"][0];
        round["boards"] = Json::Value(Json::arrayValue);
        for (int b = 1; b <= boards; ++b) round["boards"].append(b);
        v["rounds"] = Json::Value(Json::arrayValue);
        v["rounds"].append(round);
    }
    for (auto& round : v["rounds"]) {
        round["movement"] = Json::Value(Json::arrayValue);
        for (int i = 1; i <= tables; ++i) {
            Json::Value s;
            s["table"] = i;
            s["ns"] = "home" + std::to_string(i);
            s["ew"] = "away" + std::to_string(i);
            round["movement"].append(s);
        }
    }
    return v.toStyledString();
}

// The address terminal `index` (from 0) connects from when each has its
// own, as on an event's network: 127.1.0.1 onwards, 250 to a /24.
inline sockaddr_in source_address(int index) {
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr =
        htonl((127u << 24) | (1u << 16) | (static_cast<unsigned>(index / 250) << 8) |
              static_cast<unsigned>(index % 250 + 1));
    return from;
}

// One request cycle: connect (from `from` when given), send, read the whole
// answer, close.
inline bool cycle(const std::string& address, CommMsg_kk& request, CommMsg_kk* answer,
                  const sockaddr_in* from = nullptr) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    if (from != nullptr && ::bind(fd, reinterpret_cast<const sockaddr*>(from), sizeof *from) != 0) {
        ::close(fd);
        return false;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kPort);
    inet_pton(AF_INET, address.c_str(), &to.sin_addr);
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

inline CommMsg_kk base(int id, int recorder) {
    CommMsg_kk r(id);
    JsonFunc_std::Add_str_(&r, 99, r.getVertion_VarnolServer());
    JsonFunc_std::Add_int_(&r, 21, recorder);
    JsonFunc_std::Add_str_(&r, 2, "DEMO2026");
    JsonFunc_std::Add_int_(&r, 97, 1);
    return r;
}

// What terminal `recorder` sends to play `board` from the tray, in order,
// each with the message its answer should be: open, six calls, result.
inline std::vector<std::pair<CommMsg_kk, int>> board_cycles(int recorder, int board) {
    std::vector<std::pair<CommMsg_kk, int>> out;
    CommMsg_kk open = base(131, recorder);
    JsonFunc_std::Add_int_(&open, 25, board);
    out.emplace_back(open, 131);
    BidList_data_zr bidding;
    for (int bid : {36, 67, 46, 67, 67, 67}) {
        CommMsg_kk call = base(151, recorder);
        JsonFunc_std::Add_int_(&call, 25, board);
        JsonFunc_std::Add_int_(&call, 27, bid);
        JsonFunc_std::Add_str_(&call, 83, bidding.BidList_2_str(std::string(), true));
        out.emplace_back(call, 151);
        bidding.ReceiveOneBid(static_cast<char>(bid), false);
    }
    Json::Value record;
    record[k(key::kInputBoardNum)] = board;
    record[k(key::kInputDeclarer)] = -1;
    record[k(key::kInputLead)] = CCard_brg::kLastCard;
    CommMsg_kk result = base(141, recorder);
    JsonFunc_std::AddItem_JsonValue(&result, 85, &record);
    out.emplace_back(result, 111);
    return out;
}

struct Measured {
    std::vector<double> latencies_us;
    double seconds = 0;
    int failures = 0;

    void add(const Measured& other) {
        latencies_us.insert(latencies_us.end(), other.latencies_us.begin(),
                            other.latencies_us.end());
        std::sort(latencies_us.begin(), latencies_us.end());
        seconds += other.seconds;
        failures += other.failures;
    }
};

// How a run spreads its terminals, beyond the defaults of one source
// address for all and the same boards at every table.
struct Spread {
    // Each terminal connects from its own source_address(recorder - 1).
    bool own_addresses = false;
    // > 0: recorder r is the ((r - 1) / tables)-th at its table and plays
    // its boards that many times `board_span` further on, so that the
    // recorders sharing a table never play the same board.
    int tables = 0;
    int board_span = 0;
};

// Recorders first_recorder .. first_recorder + terminals - 1 play tray
// boards first_board .. first_board + boards - 1 at once, each board: open,
// six calls, result. A request without an answer counts as a failure, and
// with `check_answers` also one whose answer is a refusal.
inline Measured run_terminals(const std::string& address, int first_recorder, int terminals,
                              int first_board, int boards, bool check_answers = true,
                              Spread spread = Spread()) {
    Measured m;
    std::mutex mutex;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    const auto start = Clock::now();
    for (int t = first_recorder; t < first_recorder + terminals; ++t) {
        threads.emplace_back([&, t] {
            std::vector<double> mine;
            const sockaddr_in from = source_address(t - 1);
            const sockaddr_in* bound = spread.own_addresses ? &from : nullptr;
            const int first =
                first_board + (spread.tables > 0 ? (t - 1) / spread.tables * spread.board_span : 0);
            auto timed = [&](CommMsg_kk& r, int expected) {
                CommMsg_kk answer(0);
                const auto s = Clock::now();
                const bool ok = cycle(address, r, &answer, bound);
                mine.push_back(std::chrono::duration<double, std::micro>(Clock::now() - s).count());
                if (!ok || (check_answers && answer.Get_yaMsgID() != expected)) ++failures;
            };
            for (int board = first; board < first + boards; ++board) {
                for (auto& [request, expected] : board_cycles(t, board)) timed(request, expected);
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

inline double percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    const size_t i =
        std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size())));
    return sorted[i];
}

inline double rate(const Measured& m) {
    return m.seconds > 0 ? static_cast<double>(m.latencies_us.size()) / m.seconds : 0;
}

inline void report(const char* name, const Measured& m) {
    std::printf(
        "%-22s %8zu cycles in %6.2f s: %9.0f cycles/s, p50 %7.0f us, p99 %7.0f us, %d failed\n",
        name, m.latencies_us.size(), m.seconds, rate(m), percentile(m.latencies_us, 0.5),
        percentile(m.latencies_us, 0.99), m.failures);
}

}  // namespace load
