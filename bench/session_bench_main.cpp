// A whole board at one table, tap by tap, against the built scoring server
// with the demo event: refresh, the board's button, every call through the
// bid box, the lead and the result through the result check. Each request
// cycle is timed from the tap that sends it to its answer on screen. Beside
// it, in the same run and against the same server, the floor: the same
// kind of exchange on a plain socket (connect, one request, the answer,
// close), once for an answer that only reads and once for one that stores.
// Between boards the TD clears the board (not timed), so the same board is
// played again.
//
//   session_bench [BOARDS]      (default 30)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/HelloWorld.h"
#include "bench/BenchReport.h"
#include "bench/TapToFrame.h"
#include "bench/TerminalBench.h"
#include "dialogs/Dlg_EW_Sure.h"
#include "engine/scene/AutoreleasePool.h"
#include "engine/scene/CheckBox.h"
#include "engine/scene/Director.h"
#include "engine/scene/ScriptRunner.h"
#include "net/CommMsg_kk.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "net/SendRcvBinary_onePacket_wy.h"
#include "panels/Input_Tray2024_Ctrl.h"
#include "support/Loopback.h"
#include "support/RealServer.h"
#include "support/ScriptedPeer.h"
#include "support/WireValues.h"
#include "ui/Button_bb.h"
#include "util/Clock.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kAddress = test_support::loopback_address();
using test_support::call;
using test_support::kPass;

// The terminal as the program launches it, headless, and the taps of a
// player on it.
class Driver {
public:
    bool start() {
        if (bench_support::launch_terminal(kAddress, "session") == nullptr) return false;
        util::Clock::set_mode(util::Clock::Mode::Manual);
        return true;
    }
    void stop() {
        d_.replace_scene(nullptr);
        engine::AutoreleasePool::drain();
        util::Clock::reset();
    }

    HelloWorld* scene() const { return HelloWorld::getInstance_zr(); }
    Input_Tray2024_Ctrl* tray() const { return scene()->getInput_Tray2024_Ctrl(); }
    Input_Tray_BidBox_BigWord* box() const { return tray()->getInput_Tray_BidBox_BigWord(); }

    bool tap(const engine::Node* node) {
        if (node == nullptr) return false;
        const engine::Rect b = node->get_world_bounding_box();
        const engine::Point o = d_.get_visible_origin();
        std::ostringstream line;
        line << "tap " << b.min_x() + b.width() / 2 - o.x << " " << b.min_y() + b.height() / 2 - o.y
             << "\n";
        return script(line.str());
    }
    // The manual clock forward, past the send guards and the panels' moves.
    bool advance(double seconds) {
        std::ostringstream line;
        line << "advance " << seconds << "\n";
        return script(line.str());
    }
    // The loop until `done`, at most five seconds; the loop sleeps until a
    // posted answer wakes it, as the program's does.
    bool wait(const std::function<bool()>& done) {
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (!done() && Clock::now() < deadline) d_.step(200);
        return done();
    }
    bool settled() const { return scene()->pending_answers() == 0; }

    // A tap that sends a request, timed from its release to the end of the
    // first frame that shows `answered`; then, interleaved, its floor: the
    // same kind of request on a plain socket to the same server and that
    // frame drawn once.
    bool timed_tap(const engine::Node* node, const std::function<bool()>& answered,
                   std::vector<double>& samples, const std::string& floor_packet,
                   std::vector<double>& floor) {
        const double us = tapper_.tap_until(node, answered);
        if (us < 0 || !wait([&] { return settled(); })) return false;
        samples.push_back(us);
        const auto t0 = Clock::now();
        if (!bench_support::plain_exchange(kAddress, floor_packet)) return false;
        d_.request_redraw();
        d_.draw_frame();
        floor.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        return advance(3);
    }

    engine::Node* notes_box() const {
        for (engine::Node* child : scene()->get_children()) {
            engine::NodeInfo info;
            child->describe(info);
            if (child->is_visible() && info.type == "MessageBox_20181012") return child;
        }
        return nullptr;
    }
    bool close_notes() {
        while (engine::Node* box = notes_box())
            if (!tap(box->get_children().back())) return false;
        return true;
    }

private:
    bench_support::TapToFrame tapper_;

    bool script(const std::string& lines) {
        engine::ScriptRunner runner(d_);
        if (!runner.parse(lines, "session")) return false;
        const int status = runner.run();
        d_.clear_end();
        return status == 0;
    }

    engine::Director& d_ = engine::Director::instance();
};

std::string request_packet(int id);

// The floors: a request that only reads (111) and one that is stored before
// its answer (181), each on a plain socket, with the frame drawn once.
struct Floors {
    std::string read = request_packet(msg::kBoardList);
    std::string write = request_packet(msg::kCallTd);
    std::vector<double> read_samples, write_samples;
};

struct Samples {
    std::map<std::string, std::vector<double>> by_kind;
    Floors floors;
    std::vector<double> all() const {
        std::vector<double> out;
        for (const auto& [kind, v] : by_kind) out.insert(out.end(), v.begin(), v.end());
        return out;
    }
};

using bench_support::percentile;

// Board 1, dealt by North: 1NT, pass, 3NT, three passes; ♠2 led; made.
bool play_board(Driver& t, Samples& s) {
    Button_bb* button = nullptr;
    for (const auto& b : t.scene()->board_buttons())
        if (b->get_title_text() == "1") button = b.get();
    if (!t.timed_tap(
            button, [&] { return t.scene()->is_tray_visible(); }, s.by_kind["board"],
            s.floors.write, s.floors.write_samples))
        return false;
    for (int code : {call(1, 4), kPass, call(3, 4), kPass, kPass, kPass}) {
        const std::size_t calls = t.tray()->bid_list().m_vecBid.size();
        if (!t.tap(t.tray()->getBtn_CallBidBox_())) return false;
        if (code == kPass) {
            if (!t.tap(t.box()->getCheckBox_Level(8))) return false;
        } else {
            const int level = (code - 27) / 5;
            if (!t.box()->getCheckBox_Level(level)->is_visible() &&
                !t.tap(t.box()->getCheckBox_more()))
                return false;
            if (!t.tap(t.box()->getCheckBox_Level(level)) ||
                !t.tap(t.box()->getCheckBox_Suit((code - 27) % 5)))
                return false;
        }
        if (!t.timed_tap(
                t.box()->getBtn_SureSend_bidbox(),
                [&] { return t.tray()->bid_list().m_vecBid.size() == calls + 1; },
                s.by_kind["call"], s.floors.write, s.floors.write_samples))
            return false;
    }
    if (!t.tap(t.tray()->getCheckBox_Openning_suit(3)) ||
        !t.tap(t.tray()->getCheckBox_Openning_Rank(2)) || !t.advance(1) ||
        !t.tap(t.tray()->getCheckBox_Result_(0)) || !t.tap(t.tray()->getBtn_Send_OK()))
        return false;
    Dlg_EW_Sure* check = nullptr;
    for (engine::Node* child : t.scene()->get_children())
        if (auto* c = dynamic_cast<Dlg_EW_Sure*>(child); c && c->is_visible()) check = c;
    if (check == nullptr) return false;
    if (!t.timed_tap(
            check->GetButton_sure(), [&] { return t.notes_box() != nullptr; }, s.by_kind["result"],
            s.floors.write, s.floors.write_samples))
        return false;
    return t.close_notes();
}

// The TD clears board 1 and its calls, so that it can be played again.
bool clear_board(Driver& t, const std::string& password) {
    CommMsg_kk msg(msg::kClearInput);
    t.scene()->BuildCommMsg_recorderBaseData(&msg, "", 0);
    JsonFunc_std::Add_str_(&msg, key::kBoardRange, "1");
    JsonFunc_std::Add_str_(&msg, key::kTdPassword, password);
    JsonFunc_std::Add_bool_byINT(&msg, key::kClearBids, true);
    if (!t.scene()->SendMessage_toServer(&msg)) return false;
    if (!t.wait([&] { return t.notes_box() != nullptr && t.settled(); })) return false;
    return t.close_notes() && t.advance(3);
}

// The request as the terminal frames it, with its base fields (version,
// recorder, join code, language), so that the server does for the floor
// what it does for the terminal.
std::string request_packet(int id) {
    CommMsg_kk m(id);
    HelloWorld::getInstance_zr()->BuildCommMsg_recorderBaseData(&m, "", 0);
    SendRcvBinary_onePacket_wy framed;
    framed.Put_CommMessage(&m);
    return std::string(framed.m_buffer.m_pData, static_cast<std::size_t>(framed.m_buffer.m_iLen));
}

void print_row(const char* what, const std::vector<double>& v) {
    std::printf("%-34s %6zu %10.0f %10.0f\n", what, v.size(), percentile(v, 0.5),
                percentile(v, 0.99));
}

}  // namespace

namespace {

// The start-up program beside this one in bench/ measures the terminal's
// start to its first frame and the minimal SDL program, each as its own
// child. A child of this process could not be measured here: it would
// inherit this process's high-water mark of memory at exec.
void print_startup_beside() {
    const std::filesystem::path program =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "startup";
    const std::string command = "'" + program.string() + "' 3";
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return;
    std::printf("the same run, from bench/startup:\n");
    char line[512];
    while (std::fgets(line, sizeof line, p)) std::printf("  %s", line);
    pclose(p);
}

}  // namespace

int main(int argc, char** argv) {
    const int boards = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    const fs::path bin = exe.parent_path().parent_path() / "bin";
    const std::string event = TT_DEMO_EVENT;
    test_support::RealServer server((bin / "scoring-server").string(), event, kAddress);
    if (!server.serving()) {
        std::fprintf(stderr, "session_bench: the scoring server did not start:\n%s\n",
                     server.log().c_str());
        return 1;
    }
    Driver t;
    if (!t.start()) {
        std::fprintf(stderr, "session_bench: no headless view\n");
        return 1;
    }
    const std::string password = test_support::event_td_password(event);
    Samples s;
    bool ok = true;
    for (int b = 0; b < boards && ok; ++b) {
        ok = t.advance(3) &&
             t.timed_tap(
                 t.scene()->getButton_Refresh_(),
                 [&] { return !t.scene()->board_buttons().empty(); }, s.by_kind["refresh"],
                 s.floors.read, s.floors.read_samples) &&
             play_board(t, s) && clear_board(t, password);
    }
    t.stop();
    fs::remove_all(bench_support::data_directory("session"));
    if (!ok) {
        std::fprintf(stderr, "session_bench: the session stopped early:\n%s\n",
                     server.log().c_str());
        return 1;
    }

    const std::vector<double> cycles = s.all();
    const std::vector<double>& read_floor = s.floors.read_samples;
    const std::vector<double>& write_floor = s.floors.write_samples;

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%d boards at one table against the scoring server on %s\n", boards,
                kAddress.c_str());
    std::printf(
        "each cycle timed from the tap's release (SDL mouse events through "
        "Director::step) to the end of the first frame that shows its answer; each "
        "floor measured right after its cycle\n");
    bench_support::print_conditions();
    std::printf("%-34s %6s %10s %10s\n", "request cycle (tap to screen)", "n", "p50 us", "p99 us");
    for (const auto& [kind, v] : s.by_kind) print_row(("  " + kind).c_str(), v);
    print_row("  every cycle", cycles);
    print_row("floor: plain read (111) + frame", read_floor);
    print_row("floor: plain stored write (181) + frame", write_floor);
    // A refresh only reads; the board (its opening is stored), each call
    // and the result are stored before the server answers.
    std::printf("cycle / floor of its kind (p50, p99):\n");
    for (const auto& [kind, v] : s.by_kind) {
        const std::vector<double>& floor = kind == "refresh" ? read_floor : write_floor;
        std::printf("  %-10s %5.1fx %5.1fx\n", kind.c_str(),
                    percentile(v, 0.5) / percentile(floor, 0.5),
                    percentile(v, 0.99) / percentile(floor, 0.99));
    }
    std::printf("  %-10s %5.1fx %5.1fx   (against the read floor)\n", "every",
                percentile(cycles, 0.5) / percentile(read_floor, 0.5),
                percentile(cycles, 0.99) / percentile(read_floor, 0.99));
    std::printf("peak resident memory of the terminal's process: %ld KiB\n", usage.ru_maxrss);
    // Beside it, the minimal SDL program (a window, a software renderer, one
    // CJK face, one frame) and the terminal's first frame.
    print_startup_beside();
    return 0;
}
