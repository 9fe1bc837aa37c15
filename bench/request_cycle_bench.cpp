// One request cycle on the terminal's side: the tap on Refresh, the request
// over a fresh loopback connection, the answer posted to the UI thread and
// dispatched onto the main screen. The floor beside it is what the network
// alone costs: a plain connect, one request and its answer, and close, to
// the same peer. The terminal's loop waits in step() with a long timeout, so
// the cycle is only near the floor when a posted answer wakes the loop.
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>

#include "app/HelloWorld.h"
#include "bench/TerminalBench.h"
#include "bridge/BoardNumList_toPad.h"
#include "engine/scene/AutoreleasePool.h"
#include "engine/scene/Director.h"
#include "engine/scene/ScriptRunner.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "ui/Button_bb.h"
#include "tests/app/ScriptedPeer.h"
#include "util/Clock.h"

namespace {

constexpr const char* kAddress = "127.0.4.230";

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

test_support::ScriptedPeer& peer() {
    // Answers alternate between 8 and 9 boards, so that each cycle's answer
    // is seen on screen as a change.
    static test_support::ScriptedPeer p(kAddress);
    static bool set = false;
    if (!set) {
        set = true;
        static int n = 0;
        p.answer_with(msg::kBoardList, [](const Json::Value&) { return board_list(8 + (n++ % 2)); });
    }
    return p;
}

void BM_RefreshCycle(benchmark::State& state) {
    peer();
    HelloWorld* scene = bench_support::launch_terminal(kAddress, "cycle");
    if (!scene) {
        state.SkipWithError("no headless view");
        return;
    }
    engine::Director& d = engine::Director::instance();
    util::Clock::set_mode(util::Clock::Mode::Manual);
    const engine::Rect box = scene->getButton_Refresh_()->get_world_bounding_box();
    const engine::Point origin = d.get_visible_origin();
    std::ostringstream line;
    line << "tap " << box.min_x() + box.width() / 2 - origin.x << " "
         << box.min_y() + box.height() / 2 - origin.y << "\n";
    engine::ScriptRunner runner(d);
    runner.parse(line.str());
    std::size_t shown = scene->board_buttons().size();
    long steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        util::Clock::advance(std::chrono::seconds(3));  // past the refresh guard
        state.ResumeTiming();
        runner.run();
        // A script's end asks the loop to end, as the program's last line
        // would; here the loop goes on.
        d.clear_end();
        // A long wait per turn: a loop that only woke for its next frame
        // would show here as some 100 ms per cycle.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while ((scene->board_buttons().size() == shown || scene->pending_answers() != 0) &&
               std::chrono::steady_clock::now() < deadline) {
            d.step(200);
            ++steps;
        }
        if (scene->board_buttons().size() == shown) {
            state.SkipWithError("no answer on screen");
            break;
        }
        shown = scene->board_buttons().size();
    }
    state.counters["steps"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
    d.replace_scene(nullptr);
    engine::AutoreleasePool::drain();
    util::Clock::reset();
}
BENCHMARK(BM_RefreshCycle)->Unit(benchmark::kMicrosecond)->Iterations(300)->UseRealTime();

// The floor: what the same exchange costs without the terminal.
void BM_LoopbackRoundTripFloor(benchmark::State& state) {
    peer();
    Json::Value request(Json::objectValue);
    request["pub_MsgID"] = msg::kBoardList;
    const std::string out = test_support::ScriptedPeer::packet(request);
    for (auto _ : state) {
        if (!bench_support::plain_exchange(kAddress, out)) {
            state.SkipWithError("no whole answer");
            break;
        }
    }
}
BENCHMARK(BM_LoopbackRoundTripFloor)->Unit(benchmark::kMicrosecond)->Iterations(300)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
