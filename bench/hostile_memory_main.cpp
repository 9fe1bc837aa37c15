// Peak resident memory of the terminal after what a hostile server sends,
// beside the same terminal after an ordinary session, in the same run and
// interleaved (ABAB), each a run of the real program (`table-terminal
// --headless --script`) against a scripted peer on a handed-out address:
//  - ordinary: a refresh with the usual names, a second refresh, a tray
//    board with a four-call bidding;
//  - hostile: a refresh whose home team is named with a megabyte, a
//    refresh answered with a 64 MiB packet, a tray board whose bidding
//    has 100,000 calls.
//
//   hostile_memory [RUNS]   (default 3 runs of each)
//
// Goal: the hostile run's peak within 10 MB of the ordinary one's.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/ChildRun.h"
#include "bridge/BoardNumList_toPad.h"
#include "engine/base/FileUtils.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "support/Loopback.h"
#include "support/ScriptedPeer.h"
#include "support/WireValues.h"

namespace {

using test_support::k;
using test_support::board::kBidding;
using test_support::board::kBoardNum;
using test_support::board::kElectronicBidBox;

namespace fs = std::filesystem;
using bench_support::centre_of_tag;
using bench_support::finish;
using bench_support::read_file;
using bench_support::run;
using bench_support::Run;
using bench_support::write_file;

const std::string kPeerAddress = test_support::loopback_address();
constexpr int kBoardCalls = 100000;

Json::Value board_list(const std::string& home) {
    Json::Value a(Json::objectValue);
    a["pub_MsgID"] = msg::kBoardList;
    BoardNumList_toPad list;
    for (int i = 1; i <= 8; ++i) list.m_vecBoardNum.emplace_back(i, true);
    list.set_strPlayerName_n("Alice Chen");
    list.set_strPlayerName_s("Bo Li");
    list.set_strPlayerName_e("Gina Rossi");
    list.set_strPlayerName_w("Hugo Martin");
    Json::Value record(Json::objectValue);
    list.Data_x_Json(&record, true);
    JsonFunc_std::AddItem_JsonValue(&a, key::kRecord, &record);
    JsonFunc_std::Add_str_(&a, key::kHomeTeam, home);
    JsonFunc_std::Add_str_(&a, key::kAwayTeam, "Harbour Club");
    JsonFunc_std::Add_str_(&a, key::kSubtitle, "Round 1, Table 1");
    return a;
}

Json::Value tray_board(int calls) {
    Json::Value a(Json::objectValue);
    a["pub_MsgID"] = msg::kBoardDetail;
    std::string bidding;
    bidding.reserve(2 * static_cast<std::size_t>(calls));
    for (int i = 0; i < calls; ++i) {
        // An opening 1♠ and passes: legal for four calls, far past any
        // auction for a hundred thousand.
        bidding.push_back(i == 0 ? test_support::call(1, 3) : CBid_static::kPass);
        bidding.push_back(' ');
    }
    Json::Value record(Json::objectValue);
    record[k(kElectronicBidBox)] = 1;
    record[k(kBoardNum)] = 1;
    record[k(kBidding)] = bidding;
    a[k(key::kRecord)] = record;
    return a;
}

// A packet that announces 64 MiB and brings them.
std::string huge_packet() {
    const std::uint32_t total = 64u << 20;
    std::string p(total, ' ');
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((total >> (8 * i)) & 0xff);
    for (int i = 4; i < 8; ++i) p[i] = 0;
    const std::string head = "{\"pub_MsgID\":111,\"121\":\"";
    p.replace(8, head.size(), head);
    p[p.size() - 2] = '"';
    p[p.size() - 1] = '}';
    return p;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const fs::path here = engine::FileUtils::executable_directory();
    const std::string terminal = (here.parent_path() / "bin" / "table-terminal").string();

    const fs::path work = bench_support::make_work_directory("hostile-memory", kPeerAddress);
    if (work.empty()) return 1;
    const fs::path data = work / "data";
    test_support::ScriptedPeer peer(kPeerAddress);
    if (!peer.listening()) {
        std::fprintf(stderr, "hostile_memory: cannot listen on %s\n", kPeerAddress.c_str());
        return 1;
    }
    const std::string ordinary_list =
        test_support::ScriptedPeer::packet(board_list("Northern Lights"));
    const std::string named_list =
        test_support::ScriptedPeer::packet(board_list(std::string(1 << 20, 'N')));
    const std::string huge = huge_packet();
    const std::string ordinary_board = test_support::ScriptedPeer::packet(tray_board(4));
    const std::string long_board = test_support::ScriptedPeer::packet(tray_board(kBoardCalls));
    std::atomic<bool> hostile{false};
    std::atomic<int> refreshes{0};
    peer.set_responder([&](const Json::Value& request) {
        using Reply = test_support::ScriptedPeer::Reply;
        const int id = request["pub_MsgID"].asInt();
        if (id == msg::kBoardList) {
            const int n = refreshes.fetch_add(1);
            if (!hostile) return Reply{ordinary_list, false};
            return n % 2 == 0 ? Reply{named_list, false} : Reply{huge, true};
        }
        if (id == msg::kBoardDetail) return Reply{hostile ? long_board : ordinary_board, false};
        return Reply{};
    });

    auto terminal_with = [&](const std::string& name, const std::string& script) {
        write_file(work / name, script);
        return std::vector<std::string>{terminal,      "--headless", "--data-dir",
                                        data.string(), "--script",   (work / name).string()};
    };
    // Where the refresh button and board 1 are, from the program's own dump.
    double rx = 0, ry = 0, bx = 0, by = 0;
    const fs::path screen = work / "screen.json";
    if (!run(terminal_with("find.txt", "dump " + screen.string() + "\nquit\n")).ok ||
        !centre_of_tag(screen, 121, rx, ry)) {
        std::fprintf(stderr, "hostile_memory: no refresh button on the main screen\n");
        return 1;
    }
    auto tap = [](double x, double y) {
        return "tap " + std::to_string(x) + " " + std::to_string(y) + "\n";
    };
    if (!run(terminal_with("boards.txt",
                           tap(rx, ry) + "wait 1000\ndump " + screen.string() + "\nquit\n"))
             .ok ||
        !centre_of_tag(screen, 1, bx, by)) {
        std::fprintf(stderr, "hostile_memory: no board button after a refresh\n");
        return 1;
    }
    const fs::path end = work / "end.json";
    const std::vector<std::string> session =
        terminal_with("session.txt", tap(rx, ry) + "wait 1500\nadvance 3\n" + tap(rx, ry) +
                                         "wait 1500\nadvance 3\n" + tap(bx, by) +
                                         "wait 1500\ndump " + end.string() + "\nwait 3000\nquit\n");

    std::vector<double> m_ordinary, m_hostile;
    for (int i = 0; i < runs; ++i) {
        for (bool h : {false, true}) {
            hostile = h;
            refreshes = 0;
            const bench_support::Child c = bench_support::spawn(session);
            for (int t = 0; t < 3000 && !fs::exists(end); ++t)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            // The child's own peak: wait4's figure would also hold the memory of
            // this program, which the child shared until it started the terminal.
            const double peak = bench_support::status_mb(c.pid, "VmHWM:");
            const Run r = finish(c);
            const std::string dump = read_file(end);
            // The run did what it was for: the tray is open, with its four
            // calls or with the note that the bidding was refused.
            const bool shown = h ? dump.find("cannot be read") != std::string::npos
                                 : dump.find("Input_Tray2024_Ctrl") != std::string::npos;
            if (!r.ok || !shown || refreshes.load() != 2) {
                std::fprintf(stderr, "hostile_memory: the %s session did not end on the tray\n",
                             h ? "hostile" : "ordinary");
                return 1;
            }
            (h ? m_hostile : m_ordinary).push_back(peak);
            fs::remove(end);
        }
    }
    const double a = median(m_ordinary), b = median(m_hostile);
    std::printf("runs of each session:               %d (median; %u cores, %s build)\n", runs,
                std::thread::hardware_concurrency(), TT_BUILD_TYPE);
    std::printf("ordinary session, peak RSS:         %7.1f MB\n", a);
    std::printf(
        "hostile session, peak RSS:          %7.1f MB  (1 MB name, 64 MiB answer, "
        "%d-call bidding)\n",
        b, kBoardCalls);
    std::printf("difference (goal <= 10 MB):         %7.1f MB  ratio %.2f\n", b - a, b / a);
    fs::remove_all(work);
    return 0;
}
