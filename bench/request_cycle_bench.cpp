// One request cycle on the terminal's side: the tap on Refresh, the request
// over a fresh loopback connection, the answer posted to the UI thread and
// dispatched onto the main screen. The floor beside it is what the network
// alone costs: a plain connect, one request and its answer, and close, to
// the same peer. The terminal's loop waits in step() with a long timeout, so
// the cycle is only near the floor when a posted answer wakes the loop.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/app/ScriptedPeer.h"
#include "app/AppDelegate.h"
#include "app/HelloWorld.h"
#include "bridge/BoardNumList_toPad.h"
#include "engine/base/FileUtils.h"
#include "engine/scene/AutoreleasePool.h"
#include "engine/scene/Director.h"
#include "engine/scene/ScriptRunner.h"
#include "engine/scene/TextureCache.h"
#include "engine/scene/View.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "ui/Button_bb.h"
#include "util/Clock.h"

namespace {

namespace fs = std::filesystem;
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

HelloWorld* start_scene() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::ViewOptions options;
    options.headless = true;
    engine::View::set_default_options(options);
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    const fs::path data = fs::temp_directory_path() / ("tt-cycle-" + std::to_string(getpid()));
    fs::create_directories(data);
    std::ofstream(data / "Setting_zr1.txt")
        << R"({"1":")" << kAddress << R"(","3":"DEMO2026","5":1,"9":1})";
    engine::FileUtils::set_writable_directory(data.string());
    // Pictures are generated into the build's bin/, beside the programs.
    engine::TextureCache::shared().set_resource_root((exe.parent_path().parent_path() / "bin").string());
    // Launched as the program is: the delegate makes the view and the main
    // scene.
    static AppDelegate app;
    engine::Director& d = engine::Director::instance();
    if (!d.launch(app)) return nullptr;
    d.step(0);
    return HelloWorld::getInstance_zr();
}

void BM_RefreshCycle(benchmark::State& state) {
    peer();
    HelloWorld* scene = start_scene();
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
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(test_support::ScriptedPeer::kPort);
    inet_pton(AF_INET, kAddress, &sa.sin_addr);
    char buf[65536];
    for (auto _ : state) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
            ::close(fd);
            state.SkipWithError("connect failed");
            break;
        }
        (void)!::write(fd, out.data(), out.size());
        // Read the answer's total from its first 4 bytes, then the rest.
        std::size_t got = 0, total = 4;
        while (got < total) {
            const ssize_t n = ::read(fd, buf + got, sizeof buf - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
            if (got >= 4 && total == 4) {
                // The packet's total, little-endian, as the terminal frames it.
                total = 0;
                for (int i = 3; i >= 0; --i)
                    total = (total << 8) | static_cast<unsigned char>(buf[i]);
                if (total < 4 || total > sizeof buf) break;
            }
        }
        ::close(fd);
        benchmark::DoNotOptimize(got);
    }
}
BENCHMARK(BM_LoopbackRoundTripFloor)->Unit(benchmark::kMicrosecond)->Iterations(300)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
