// The bidding tray, in two parts, each against its floor in the same run,
// interleaved (figure, floor, figure, floor, ...):
//
//  - its frame after a 30-call auction: redrawn unchanged, and laid out
//    whole and redrawn as after a call, against the very draw calls of that
//    frame (recorded from the renderer) replayed as plain SDL calls, one
//    SDL_RenderFillRect or SDL_RenderCopy each. Goal: within 1.3x.
//  - a call's cycle as a player sees it: the release of a tap on the bid
//    box's send button, through the terminal's own loop (SDL mouse events,
//    Director::step), the request to a scripted peer in its own process
//    and its answer, to the end of the first frame drawn that shows the
//    card on the tray; against a plain round trip of the same request to
//    the same peer plus that frame drawn once. Goal: within 1.5x.
//
//   tray_bench [ROUNDS]   (default 200)
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/HelloWorld.h"
#include "bench/BenchReport.h"
#include "bench/PeerProcess.h"
#include "bench/PlainSdlReplay.h"
#include "bench/TapToFrame.h"
#include "bench/TerminalBench.h"
#include "engine/scene/AutoreleasePool.h"
#include "engine/scene/Director.h"
#include "engine/scene/Renderer.h"
#include "net/CommMsg_kk.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "net/SendRcvBinary_onePacket_wy.h"
#include "panels/Input_Tray2024_Ctrl.h"
#include "support/Loopback.h"
#include "support/ScriptedPeer.h"
#include "support/WireValues.h"
#include "ui/PublicFunc_ui.h"
#include "util/Clock.h"

namespace {

using test_support::k;

using Clock = std::chrono::steady_clock;
const std::string kPeerAddress = test_support::loopback_address();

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

double micros_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

void row(const char* what, const std::vector<double>& v) {
    std::printf("  %-50s %8.0f %8.0f\n", what, bench_support::percentile(v, 0.5),
                bench_support::percentile(v, 0.99));
}

void ratio(const char* what, const std::vector<double>& a, const std::vector<double>& b,
           double goal) {
    std::printf("  %-50s p50 %.2fx, p99 %.2fx (goal <= %.1fx)\n", what,
                bench_support::percentile(a, 0.5) / bench_support::percentile(b, 0.5),
                bench_support::percentile(a, 0.99) / bench_support::percentile(b, 0.99), goal);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    // Each call's echo, as the server stores it.
    bench_support::PeerProcess peer(kPeerAddress, [](test_support::ScriptedPeer& p) {
        p.answer_with(msg::kBid, [](const Json::Value& req) {
            Json::Value a(Json::objectValue);
            a["pub_MsgID"] = msg::kBid;
            a[k(key::kBid)] = req[k(key::kBid)];
            return a;
        });
    });
    if (!peer.ready()) {
        std::fprintf(stderr, "tray_bench: no peer on %s\n", kPeerAddress.c_str());
        return 1;
    }
    HelloWorld* scene = bench_support::launch_terminal(kPeerAddress, "tray-bench");
    if (scene == nullptr) {
        std::fprintf(stderr, "tray_bench: no headless view\n");
        return 1;
    }
    engine::Director& d = engine::Director::instance();
    // The manual clock only steps over the send guard; the loop waits and
    // draws in real time.
    util::Clock::set_mode(util::Clock::Mode::Manual);
    Input_Tray2024_Ctrl* tray = scene->getInput_Tray2024_Ctrl();
    auto open = [&](const std::string& bidding) {
        BidList_data_zr bids;
        bids.BidList_2_str(bidding, false);
        tray->ShowWnd_Tray_ExternalCall(PublicFunc_ui::getcalcRect_Screen(), 1, 0, bids, true);
    };
    engine::Renderer* renderer = d.renderer();
    SDL_Renderer* sdl = d.get_view()->renderer();

    // The frame of a 30-call auction.
    open(long_auction());
    d.draw_frame();
    std::vector<double> unchanged, after_call, as_triangles, floor;
    std::vector<engine::Renderer::Recorded> calls;
    std::size_t quads = 0, fills = 0;
    for (int i = 0; i < rounds; ++i) {
        Clock::time_point t0 = Clock::now();
        tray->Show_Tray_BidList();
        d.draw_frame();
        after_call.push_back(micros_since(t0));

        t0 = Clock::now();
        d.request_redraw();
        d.draw_frame();
        unchanged.push_back(micros_since(t0));

        // The earlier way, for the comparison: quarter turns as triangles.
        renderer->set_quarter_turns(engine::Renderer::QuarterTurns::Triangles);
        t0 = Clock::now();
        d.request_redraw();
        d.draw_frame();
        as_triangles.push_back(micros_since(t0));
        renderer->set_quarter_turns(engine::Renderer::QuarterTurns::PreTurned);

        calls.clear();
        renderer->record_into(&calls);
        d.request_redraw();
        d.draw_frame();
        renderer->record_into(nullptr);
        t0 = Clock::now();
        bench_support::replay_plain_sdl(sdl, calls);
        floor.push_back(micros_since(t0));
    }
    for (const auto& c : calls) ++(c.texture ? quads : fills);

    // A call's cycle.
    CommMsg_kk request(msg::kBid);
    scene->BuildCommMsg_recorderBaseData(&request, "", 0);
    JsonFunc_std::Add_int_(&request, key::kBoardNum, 1);
    JsonFunc_std::Add_int_(&request, key::kBid, 67);
    SendRcvBinary_onePacket_wy framed;
    framed.Put_CommMessage(&request);
    const std::string packet(framed.m_buffer.m_pData,
                             static_cast<std::size_t>(framed.m_buffer.m_iLen));
    bench_support::TapToFrame tapper;
    std::vector<double> cycle, cycle_floor;
    for (int i = 0; i < rounds; ++i) {
        open("");
        util::Clock::advance(std::chrono::seconds(3));
        Input_Tray_BidBox_BigWord* box = tray->getInput_Tray_BidBox_BigWord();
        if (tapper.tap_until(tray->getBtn_CallBidBox_(), [&] { return box->is_visible(); }) < 0 ||
            tapper.tap_until(box->getCheckBox_Level(8),
                             [&] { return box->getCheckBox_Level(8)->is_selected(); }) < 0) {
            std::fprintf(stderr, "tray_bench: the bid box did not open (round %d)\n", i);
            return 1;
        }
        const double us = tapper.tap_until(box->getBtn_SureSend_bidbox(),
                                           [&] { return !tray->bid_cards().empty(); });
        if (us < 0) {
            std::fprintf(stderr, "tray_bench: no card on the tray (round %d)\n", i);
            return 1;
        }
        cycle.push_back(us);
        if (!tapper.wait([&] { return scene->pending_answers() == 0; })) return 1;

        const Clock::time_point t0 = Clock::now();
        if (!bench_support::plain_exchange(kPeerAddress, packet)) {
            std::fprintf(stderr, "tray_bench: the plain exchange failed\n");
            return 1;
        }
        d.request_redraw();
        d.draw_frame();
        cycle_floor.push_back(micros_since(t0));
    }
    d.replace_scene(nullptr);
    engine::AutoreleasePool::drain();
    util::Clock::reset();
    std::filesystem::remove_all(bench_support::data_directory("tray-bench"));

    std::printf("bidding tray, %d rounds of each, interleaved with their floors\n", rounds);
    bench_support::print_conditions();
    std::printf("  %-50s %8s %8s\n", "", "p50 us", "p99 us");
    std::printf("the frame of a 30-call auction (%zu textured quads, %zu fills):\n", quads, fills);
    row("redraw, unchanged", unchanged);
    row("whole layout and redraw, as after a call", after_call);
    row("redraw, unchanged, quarter turns drawn as triangles", as_triangles);
    row("floor: the same draw calls as plain SDL calls", floor);
    ratio("unchanged / floor", unchanged, floor, 1.3);
    ratio("after a call / floor", after_call, floor, 1.3);
    ratio("as triangles / floor", as_triangles, floor, 1.3);
    std::printf(
        "a call's cycle, timed from the send button's release (SDL mouse events through "
        "Director::step) to the end of the first frame that shows the card; peer on %s in "
        "its own process:\n",
        kPeerAddress.c_str());
    row("cycle", cycle);
    row("floor: plain round trip + that frame, drawn", cycle_floor);
    ratio("cycle / floor", cycle, cycle_floor, 1.5);
    return 0;
}
