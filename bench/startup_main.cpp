// The terminal measured from outside, as a player's tablet would see it,
// beside a minimal SDL program in the same run:
//  - start to the main screen's first frame (the whole run of
//    `table-terminal --headless --script` with a script that quits after the
//    first frame, against minimal_sdl, which opens a window, a software
//    renderer and one CJK face and presents one frame), on a start that
//    finds the font face remembered in its data directory (every start after
//    the first) and, beside it, one that has to ask fontconfig;
//  - peak resident memory on the main screen with 36 boards, the board list
//    answered by a scripted peer on loopback;
//  - CPU while that screen stands still.
//
//   startup [RUNS] [SHOT.png]   (default 10 runs of each program; SHOT.png keeps
//                               a picture of the 36-board screen)
//
// Goals: first frame within 1.5x of the minimal program, peak RSS <= 30 MB,
// CPU while still under 1 % of a core.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/ChildRun.h"
#include "bridge/BoardNumList_toPad.h"
#include "engine/base/FileUtils.h"
#include "engine/base/FontLocator.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "support/Loopback.h"
#include "support/ScriptedPeer.h"

namespace {

namespace fs = std::filesystem;
using bench_support::centre_of_tag;
using bench_support::Child;
using bench_support::finish;
using bench_support::read_file;
using bench_support::run;
using bench_support::Run;
using bench_support::spawn;
using bench_support::write_file;
using Clock = std::chrono::steady_clock;

const std::string kPeerAddress = test_support::loopback_address();
constexpr int kBoards = 36;
constexpr int kStillSeconds = 5;

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double least(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

Json::Value board_list(int boards) {
    Json::Value a(Json::objectValue);
    a["pub_MsgID"] = msg::kBoardList;
    BoardNumList_toPad list;
    for (int i = 1; i <= boards; ++i) list.m_vecBoardNum.emplace_back(i, i % 7 != 0);
    Json::Value record(Json::objectValue);
    list.Data_x_Json(&record, true);
    JsonFunc_std::AddItem_JsonValue(&a, key::kRecord, &record);
    JsonFunc_std::Add_str_(&a, key::kHomeTeam, "Northern Lights");
    JsonFunc_std::Add_str_(&a, key::kAwayTeam, "Harbour Club");
    JsonFunc_std::Add_str_(&a, key::kSubtitle, "Round 3, Table 12");
    return a;
}

// Board buttons on screen: buttons whose title is a board number.
int board_buttons(const fs::path& dump) {
    Json::Value nodes;
    JsonFunc_std::fromString(&nodes, read_file(dump));
    int count = 0;
    for (const Json::Value& n : nodes) {
        if (n["type"].asString().find("Button") == std::string::npos) continue;
        const int tag = n["tag"].asInt();
        if (tag >= 1 && tag <= kBoards && n["text"].asString() == std::to_string(tag)) ++count;
    }
    return count;
}

// CPU time of every thread of a running process, in seconds: the
// scheduler's nanosecond count, where utime and stime tick in 10 ms.
double cpu_of(pid_t pid) {
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    double ns = 0;
    for (const fs::directory_entry& t : fs::directory_iterator(tasks, ec)) {
        std::istringstream stat(read_file(t.path() / "schedstat"));
        double on_cpu = 0;
        if (stat >> on_cpu) ns += on_cpu;
    }
    return ns / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const std::string shot = argc > 2 ? fs::absolute(argv[2]).string() : std::string();
    const fs::path here = engine::FileUtils::executable_directory();
    const fs::path bin = here.parent_path() / "bin";
    const std::string terminal = (bin / "table-terminal").string();
    const std::string minimal = (here / "minimal_sdl").string();
    const engine::FontLookup font =
        engine::FontLocator::locate(bin.string(), engine::FontStyle::Regular);
    if (!font.found) {
        std::fprintf(stderr, "startup: %s\n", font.error.c_str());
        return 1;
    }

    const fs::path work = bench_support::make_work_directory("startup-bench", kPeerAddress);
    if (work.empty()) return 1;
    const fs::path data = work / "data";
    test_support::ScriptedPeer peer(kPeerAddress);
    if (!peer.listening()) {
        std::fprintf(stderr, "startup: cannot listen on %s\n", kPeerAddress.c_str());
        return 1;
    }
    peer.answer_with(msg::kBoardList, [](const Json::Value&) { return board_list(kBoards); });

    auto terminal_with = [&](const std::string& name, const std::string& script) {
        write_file(work / name, script);
        return std::vector<std::string>{terminal,      "--headless", "--data-dir",
                                        data.string(), "--script",   (work / name).string()};
    };
    const std::vector<std::string> first_frame = terminal_with("quit.txt", "quit\n");
    const std::vector<std::string> floor = {minimal, font.path, std::to_string(font.index)};

    // Where the refresh button is, from the program's own dump.
    double rx = 0, ry = 0;
    const fs::path screen = work / "screen.json";
    if (!run(terminal_with("find.txt", "dump " + screen.string() + "\nquit\n")).ok ||
        !centre_of_tag(screen, 121, rx, ry)) {
        std::fprintf(stderr, "startup: no refresh button on the main screen\n");
        return 1;
    }
    const std::string tap = "tap " + std::to_string(rx) + " " + std::to_string(ry) + "\n";

    // Warm the page cache for both programs before anything is timed.
    run(floor);
    run(first_frame);
    const fs::path memo = data / "font-faces.txt";
    if (!fs::exists(memo)) {
        std::fprintf(stderr, "startup: the terminal left no %s\n", memo.string().c_str());
        return 1;
    }
    std::vector<double> t_floor, t_terminal, t_lookup, m_floor, m_terminal;
    for (int i = 0; i < runs; ++i) {
        const Run a = run(floor);
        const Run b = run(first_frame);
        fs::remove(memo);
        const Run c = run(first_frame);
        if (!a.ok || !b.ok || !c.ok) {
            std::fprintf(stderr, "startup: a run failed (minimal %d, terminal %d, %d)\n", a.ok,
                         b.ok, c.ok);
            return 1;
        }
        t_floor.push_back(a.seconds);
        t_terminal.push_back(b.seconds);
        t_lookup.push_back(c.seconds);
        m_floor.push_back(a.peak_rss_mb);
        m_terminal.push_back(b.peak_rss_mb);
    }

    // The main screen with 36 boards, then standing still.
    const fs::path boards = work / "boards.json";
    const std::vector<std::string> still = terminal_with(
        "still.txt", tap + "wait 500\n" + (shot.empty() ? "" : "shot " + shot + "\n") + "dump " +
                         boards.string() + "\nwait " + std::to_string((kStillSeconds + 2) * 1000) +
                         "\nquit\n");
    const Child c = spawn(still);
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    while (!fs::exists(boards) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double cpu0 = cpu_of(c.pid);
    const Clock::time_point t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(kStillSeconds));
    const double cpu1 = cpu_of(c.pid);
    const double span = std::chrono::duration<double>(Clock::now() - t0).count();
    const double rss_still = bench_support::status_mb(c.pid, "VmRSS:");
    const Run r = finish(c);
    const int shown = board_buttons(boards);
    if (!r.ok || shown != kBoards) {
        std::fprintf(stderr, "startup: the 36-board screen did not come up (%d buttons)\n", shown);
        return 1;
    }

    const double ff = median(t_terminal), fl = median(t_floor);
    const double ff_min = least(t_terminal), fl_min = least(t_floor);
    std::printf("runs of each program:               %d (median, least)\n", runs);
    std::printf("minimal SDL program, whole run:     %7.1f ms %7.1f ms  (peak RSS %5.1f MB)\n",
                fl * 1e3, fl_min * 1e3, median(m_floor));
    std::printf("terminal to first frame, whole run: %7.1f ms %7.1f ms  (peak RSS %5.1f MB)\n",
                ff * 1e3, ff_min * 1e3, median(m_terminal));
    std::printf("first frame ratio (goal <= 1.5):    %7.2f    %7.2f\n", ff / fl, ff_min / fl_min);
    std::printf("same, font looked up (no memo):     %7.1f ms %7.1f ms  (ratio %.2f)\n",
                median(t_lookup) * 1e3, least(t_lookup) * 1e3, median(t_lookup) / fl);
    std::printf(
        "main screen, %d boards, peak RSS:   %7.1f MB  (goal <= 30; %.1f MB resident "
        "while still)\n",
        kBoards, r.peak_rss_mb, rss_still);
    std::printf("CPU while still, %.1f s:             %7.3f %% of a core (goal < 1)\n", span,
                (cpu1 - cpu0) / span * 100.0);
    std::printf("requests answered by the peer:      %zu\n", peer.requests().size());
    fs::remove_all(work);
    return 0;
}
