// One request cycle as a player sees it: the release of a tap on Refresh,
// through the terminal's own loop (Director::step, with the tap as SDL mouse
// events), the request over a fresh loopback connection, the answer posted
// to the UI thread and dispatched, to the end of the first frame drawn that
// shows it. The peer (a scripted server) is a process of its own.
//
// The floor, measured in the same run and interleaved with the cycles
// (cycle, floor, cycle, floor, ...): a plain connect, the same request, its
// whole answer and close to the same peer, then that answer's screen drawn
// once. Goal: the cycle within 1.5x of the floor.
//
//   request_cycle_bench [CYCLES]   (default 1000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/HelloWorld.h"
#include "bench/BenchReport.h"
#include "bench/PeerProcess.h"
#include "bench/TapToFrame.h"
#include "bench/TerminalBench.h"
#include "bridge/BoardNumList_toPad.h"
#include "engine/base/UiThreadQueue.h"
#include "engine/scene/AutoreleasePool.h"
#include "engine/scene/Director.h"
#include "engine/scene/TextureCache.h"
#include "net/CommMsg_kk.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "net/SendRcvBinary_onePacket_wy.h"
#include "support/Loopback.h"
#include "support/ScriptedPeer.h"
#include "ui/Button_bb.h"
#include "util/Clock.h"

namespace {

using Clock = std::chrono::steady_clock;
const std::string kAddress = test_support::loopback_address();

Json::Value board_list(int boards) {
    Json::Value a(Json::objectValue);
    a["pub_MsgID"] = msg::kBoardList;
    BoardNumList_toPad list;
    for (int i = 1; i <= boards; ++i) list.m_vecBoardNum.emplace_back(i, true);
    Json::Value record(Json::objectValue);
    list.Data_x_Json(&record, true);
    JsonFunc_std::AddItem_JsonValue(&a, key::kRecord, &record);
    JsonFunc_std::Add_str_(&a, key::kHomeTeam, "Northern Lights");
    JsonFunc_std::Add_str_(&a, key::kAwayTeam, "Harbour Club");
    return a;
}

double micros_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

void print_row(const char* what, const std::vector<double>& v) {
    std::printf("  %-44s %8.0f %8.0f\n", what, bench_support::percentile(v, 0.5),
                bench_support::percentile(v, 0.99));
}

}  // namespace

int main(int argc, char** argv) {
    // A p99 of 300 cycles was their third slowest, and changed by half
    // between two runs of the same build on a shared machine.
    const int cycles = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    // Answers go round 8, 9 and 10 boards; with the floor's request between
    // two of the terminal's, each cycle's answer is a change on screen.
    bench_support::PeerProcess peer(kAddress, [](test_support::ScriptedPeer& p) {
        static int n = 0;
        p.answer_with(msg::kBoardList,
                      [](const Json::Value&) { return board_list(8 + (n++ % 3)); });
    });
    if (!peer.ready()) {
        std::fprintf(stderr, "request_cycle_bench: no peer on %s\n", kAddress.c_str());
        return 1;
    }
    HelloWorld* scene = bench_support::launch_terminal(kAddress, "cycle");
    if (scene == nullptr) {
        std::fprintf(stderr, "request_cycle_bench: no headless view\n");
        return 1;
    }
    engine::Director& d = engine::Director::instance();
    // The manual clock only steps over the refresh button's repeat guard;
    // the loop waits and draws in real time.
    util::Clock::set_mode(util::Clock::Mode::Manual);
    bench_support::TapToFrame tapper;
    // As in session_bench: the first tap once the terminal has done what it
    // does after its first frame (the tray's pictures decoded on a thread
    // and made into textures on the loop). Tapped meanwhile, the first
    // cycles shared the two cores with the decoder and stood as the p99.
    if (!tapper.wait([] {
            return !engine::TextureCache::shared().prefetching() &&
                   engine::UiThreadQueue::instance().empty();
        })) {
        std::fprintf(stderr, "request_cycle_bench: the terminal's start did not settle\n");
        return 1;
    }

    // The floor sends the very bytes the terminal sends.
    CommMsg_kk request(msg::kBoardList);
    scene->BuildCommMsg_recorderBaseData(&request, "", 0);
    SendRcvBinary_onePacket_wy framed;
    framed.Put_CommMessage(&request);
    const std::string packet(framed.m_buffer.m_pData,
                             static_cast<std::size_t>(framed.m_buffer.m_iLen));

    const bench_support::CoreShare cores;
    std::vector<double> cycle, floor, round_trip, frame;
    std::size_t shown = scene->board_buttons().size();
    for (int i = 0; i < cycles; ++i) {
        util::Clock::advance(std::chrono::seconds(3));
        const double us = tapper.tap_until(scene->getButton_Refresh_(),
                                           [&] { return scene->board_buttons().size() != shown; });
        if (us < 0) {
            std::fprintf(stderr, "request_cycle_bench: no answer on screen (cycle %d)\n", i);
            return 1;
        }
        cycle.push_back(us);
        shown = scene->board_buttons().size();
        // The connection closes after its answer; let it, untimed.
        if (!tapper.wait([&] { return scene->pending_answers() == 0; })) return 1;

        const Clock::time_point t0 = Clock::now();
        if (!bench_support::plain_exchange(kAddress, packet)) {
            std::fprintf(stderr, "request_cycle_bench: the plain exchange failed\n");
            return 1;
        }
        const double rt = micros_since(t0);
        const Clock::time_point t1 = Clock::now();
        d.request_redraw();
        d.draw_frame();
        const double fr = micros_since(t1);
        floor.push_back(micros_since(t0));
        round_trip.push_back(rt);
        frame.push_back(fr);
    }
    d.replace_scene(nullptr);
    engine::AutoreleasePool::drain();
    util::Clock::reset();
    std::filesystem::remove_all(bench_support::data_directory("cycle"));

    std::printf(
        "request cycle, Refresh to the board list on screen, %d cycles, peer on %s in its "
        "own process\n",
        cycles, kAddress.c_str());
    std::printf(
        "timed from the tap's release (SDL mouse events through Director::step) to the end "
        "of the first frame drawn that shows the answer\n"
        "the first tap once the terminal's work after its first frame is done (the tray's "
        "pictures decoded ahead)\n");
    bench_support::print_conditions();
    std::printf("the usable cores during the cycles: %s\n", cores.share().c_str());
    std::printf("  %-44s %8s %8s\n", "", "p50 us", "p99 us");
    print_row("cycle: release to the answer's frame", cycle);
    print_row("floor: plain round trip + that frame, drawn", floor);
    print_row("  of which the round trip", round_trip);
    print_row("  of which the frame", frame);
    std::printf("  cycle / floor: p50 %.2fx, p99 %.2fx (goal <= 1.5x)\n",
                bench_support::percentile(cycle, 0.5) / bench_support::percentile(floor, 0.5),
                bench_support::percentile(cycle, 0.99) / bench_support::percentile(floor, 0.99));
    return 0;
}
