// The bidding tray: its whole relayout and redraw after a call on a 30-call
// auction (against a redraw of the same tray with nothing changed), and a
// call's cycle from the send button of the bid box to the card on the tray
// through a loopback peer (against the bare loopback exchange of the same
// packets on a fresh connection, which each request of the terminal pays).
// Loopback address: 127.0.5.240.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/HelloWorld.h"
#include "bench/TerminalBench.h"
#include "engine/base/UiThreadQueue.h"
#include "engine/scene/AutoreleasePool.h"
#include "engine/scene/Director.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "panels/Input_Tray2024_Ctrl.h"
#include "ui/PublicFunc_ui.h"
#include "tests/app/ScriptedPeer.h"
#include "util/Clock.h"

namespace {

constexpr const char* kPeerAddress = "127.0.5.240";

std::string long_auction() {
    std::string text;
    for (int i = 0; i < 10; ++i) {
        for (int c : {27 + 5 * (1 + i / 5) + i % 5, 67, 67}) {
            text.push_back(static_cast<char>(c));
            text.push_back(' ');
        }
    }
    return text;
}

struct Rig {
    test_support::ScriptedPeer peer{kPeerAddress};
    HelloWorld* scene = nullptr;

    Rig() {
        scene = bench_support::launch_terminal(kPeerAddress, "tray-bench");
        if (scene == nullptr) std::abort();
        // Each call's echo, as the server stores it.
        peer.answer_with(msg::kBid, [](const Json::Value& req) {
            Json::Value a(Json::objectValue);
            a["pub_MsgID"] = msg::kBid;
            a["27"] = req["27"];
            return a;
        });
        util::Clock::set_mode(util::Clock::Mode::Manual);
    }

    Input_Tray2024_Ctrl* tray() { return scene->getInput_Tray2024_Ctrl(); }

    void open(const std::string& bidding) {
        BidList_data_zr bids;
        bids.BidList_2_str(bidding, false);
        tray()->ShowWnd_Tray_ExternalCall(PublicFunc_ui::getcalcRect_Screen(), 1, 0, bids, true);
    }
};

Rig& rig() {
    static Rig r;
    return r;
}

void BM_TrayRelayoutAndRedrawAfterCall_30Calls(benchmark::State& state) {
    Rig& r = rig();
    r.open(long_auction());
    engine::Director& d = engine::Director::instance();
    d.draw_frame();
    SDL_Renderer* renderer = d.get_view()->renderer();
    for (auto _ : state) {
        // What the end of a call's move does: every card made again and
        // the tray laid out whole, then one frame.
        r.tray()->Show_Tray_BidList();
        d.draw_frame();
        SDL_RenderPresent(renderer);
    }
    engine::AutoreleasePool::drain();
}
BENCHMARK(BM_TrayRelayoutAndRedrawAfterCall_30Calls)->Unit(benchmark::kMillisecond);

void BM_TrayRelayoutOnly_30Calls(benchmark::State& state) {
    Rig& r = rig();
    r.open(long_auction());
    for (auto _ : state) r.tray()->Show_Tray_BidList();
    engine::AutoreleasePool::drain();
}
BENCHMARK(BM_TrayRelayoutOnly_30Calls)->Unit(benchmark::kMicrosecond);

void BM_TrayRedrawUnchanged_30Calls(benchmark::State& state) {
    Rig& r = rig();
    r.open(long_auction());
    engine::Director& d = engine::Director::instance();
    d.draw_frame();
    SDL_Renderer* renderer = d.get_view()->renderer();
    for (auto _ : state) {
        d.request_redraw();
        d.draw_frame();
        SDL_RenderPresent(renderer);
    }
}
BENCHMARK(BM_TrayRedrawUnchanged_30Calls)->Unit(benchmark::kMillisecond);

void BM_CallCycle_SendToCardOnTray(benchmark::State& state) {
    Rig& r = rig();
    engine::Director& d = engine::Director::instance();
    for (auto _ : state) {
        state.PauseTiming();
        r.open("");
        util::Clock::advance(std::chrono::seconds(3));  // past the send guard
        Input_Tray_BidBox_BigWord* box = r.tray()->getInput_Tray_BidBox_BigWord();
        r.tray()->OnClick_btn(Input_Tray2024_Ctrl::kBtnCallBidBox);
        box->getCheckBox_Level(8)->set_selected(true);
        state.ResumeTiming();
        box->OnClick_btn(Input_Tray_BidBox_BigWord::kBtnSend);
        // The answer reaches the tray through the run-on-UI-thread queue;
        // no frame is drawn here (a frame's cost is the redraw above).
        while (r.tray()->bid_cards().empty()) {
            engine::UiThreadQueue::instance().drain();
            std::this_thread::yield();
        }
        state.PauseTiming();
        while (r.scene->pending_answers() != 0) d.step(1);
        d.step(0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CallCycle_SendToCardOnTray)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The floor: connect, send the same call, read the echo, close.
void BM_LoopbackFloor_ConnectSendAnswerClose(benchmark::State& state) {
    Rig& r = rig();
    Json::Value request(Json::objectValue);
    request["pub_MsgID"] = msg::kBid;
    request["27"] = 67;
    request["25"] = 1;
    request["99"] = "7.20.28";
    request["21"] = 1;
    request["2"] = "DEMO2026";
    request["97"] = 1;
    const std::string packet = test_support::ScriptedPeer::packet(request);
    for (auto _ : state) {
        if (!bench_support::plain_exchange(kPeerAddress, packet)) std::abort();
    }
    (void)r;
}
BENCHMARK(BM_LoopbackFloor_ConnectSendAnswerClose)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
