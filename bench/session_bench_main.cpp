// A whole board at one table, tap by tap, against the built scoring server
// with the demo event: refresh, the board's button, every call through the
// bid box, the lead and the result through the result check. Each request
// cycle is timed from the tap that sends it to its answer on screen.
//
// Beside each cycle, right after it, its floor: the same request on a plain
// socket to the same server (connect, the request, the whole answer,
// close), then the frame that shows the cycle's answer drawn once. A
// refresh only reads: its floor sends the very bytes the terminal sent. The
// board's opening, each call and the result are stored before the answer;
// sent again for table 1 they would be refused or store nothing, so their
// floor sends the same request for table 2, which plays the same board
// call by call on the plain socket. Each floor's answer must be the one the
// terminal got (not a refusal), or the run stops.
//
// Between boards the TD clears the board at both tables (not timed), so the
// same board is played again.
//
//   session_bench [BOARDS] [REFRESHES]   (default 30 boards, 10 refreshes
//                                          before each)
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
#include "engine/base/UiThreadQueue.h"
#include "engine/scene/AutoreleasePool.h"
#include "engine/scene/CheckBox.h"
#include "engine/scene/Director.h"
#include "engine/scene/ScriptRunner.h"
#include "engine/scene/TextureCache.h"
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

double micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// What a floor sends, and the answer the terminal got to the same request.
struct FloorRequest {
    int id = 0;
    std::string packet;
    int answer = 0;
};

// One kind's floor, and its two parts, sample by sample.
struct Floor {
    std::vector<double> total, round_trip, frame;
};

int answer_id(const std::string& packet) {
    SendRcvBinary_onePacket_wy framed;
    framed.m_buffer.Init_BinaryBuffer(static_cast<int>(packet.size()));
    std::copy(packet.begin(), packet.end(), framed.m_buffer.m_pData);
    CommMsg_kk m(0);
    return framed.Get_CommMessage_(&m) ? m.Get_yaMsgID() : msg::kNone;
}

// The terminal as the program launches it, headless, and the taps of a
// player on it.
class Driver {
public:
    bool start() {
        if (bench_support::launch_terminal(kAddress, "session") == nullptr) return false;
        util::Clock::set_mode(util::Clock::Mode::Manual);
        // No player taps within the first tenth of a second: the session
        // starts once the terminal has done what it does after its first
        // frame (the tray's pictures decoded ahead and made into textures).
        return wait([] {
            return !engine::TextureCache::shared().prefetching() &&
                   engine::UiThreadQueue::instance().empty();
        });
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
    // first frame that shows `answered`; then, interleaved, its floor.
    bool timed_tap(const engine::Node* node, const std::function<bool()>& answered,
                   std::vector<double>& samples, const FloorRequest& request, Floor& floor) {
        const double us = tapper_.tap_until(node, answered);
        if (us < 0 || !wait([&] { return settled(); })) return false;
        samples.push_back(us);
        return measure_floor(request, floor) && advance(3);
    }

    // The plain exchange of `request`, then the screen as the cycle's answer
    // left it, drawn once.
    bool measure_floor(const FloorRequest& request, Floor& floor) {
        const auto t0 = Clock::now();
        std::string answer;
        if (!bench_support::plain_exchange(kAddress, request.packet, &answer)) return false;
        const auto t1 = Clock::now();
        d_.request_redraw();
        d_.draw_frame();
        const auto t2 = Clock::now();
        if (answer_id(answer) != request.answer) {
            std::fprintf(stderr, "session_bench: the floor's request %d was answered %d\n",
                         request.id, answer_id(answer));
            return false;
        }
        floor.round_trip.push_back(micros(t1 - t0));
        floor.frame.push_back(micros(t2 - t1));
        floor.total.push_back(micros(t2 - t0));
        return true;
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

// The terminal's table and the one its floors play on the plain socket.
constexpr int kTerminalRecorder = 1;
constexpr int kFloorRecorder = 2;

struct Samples {
    std::map<std::string, std::vector<double>> cycles;
    std::map<std::string, Floor> floors;
    template <class F>
    std::vector<double> all(F of) const {
        std::vector<double> out;
        for (const auto& [kind, v] : cycles) {
            const std::vector<double>& part = of(kind, v);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }
};

using bench_support::percentile;

// A request as the terminal frames it, with its base fields (version,
// recorder, join code, language), so that the server does for the floor
// what it does for the terminal.
CommMsg_kk base_message(int id, int recorder) {
    CommMsg_kk m(id);
    HelloWorld::getInstance_zr()->BuildCommMsg_recorderBaseData(&m, "", recorder);
    return m;
}

FloorRequest floor_request(CommMsg_kk& m, int answer) {
    SendRcvBinary_onePacket_wy framed;
    framed.Put_CommMessage(&m);
    FloorRequest r;
    r.id = m.Get_yaMsgID();
    r.packet.assign(framed.m_buffer.m_pData, static_cast<std::size_t>(framed.m_buffer.m_iLen));
    r.answer = answer;
    return r;
}

// The refresh as HelloWorld::Send_getBoardNumList sends it.
FloorRequest refresh_request() {
    CommMsg_kk m = base_message(msg::kBoardList, kTerminalRecorder);
    JsonFunc_std::Add_bool_byINT(&m, key::kForClearInput, false);
    JsonFunc_std::Add_bool_byINT(&m, key::kCancelTimeout, false);
    return floor_request(m, msg::kBoardList);
}

// The board's opening as its button sends it, for the floor's table.
FloorRequest open_request(int board) {
    CommMsg_kk m = base_message(msg::kBoardDetail, kFloorRecorder);
    JsonFunc_std::Add_int_(&m, key::kBoardNum, board);
    return floor_request(m, msg::kBoardDetail);
}

// A call as the bid box sends it, after the same bidding, for the floor's
// table.
FloorRequest call_request(int board, int code, const std::string& before) {
    CommMsg_kk m = base_message(msg::kBid, kFloorRecorder);
    JsonFunc_std::Add_int_(&m, key::kBoardNum, board);
    JsonFunc_std::Add_int_(&m, key::kBid, code);
    JsonFunc_std::Add_bool_byINT(&m, key::kOwnAlert, false);
    JsonFunc_std::Add_str_(&m, key::kBidding, before);
    return floor_request(m, msg::kBid);
}

// The result the check dialog is about to send, for the floor's table.
FloorRequest result_request(const Dlg_EW_Sure& check) {
    CommMsg_kk m = check.message();
    JsonFunc_std::Add_int_(&m, key::kRecorderNum, kFloorRecorder);
    return floor_request(m, msg::kBoardList);
}

// The TD's clearing of board 1 and its calls at `recorder`'s table.
CommMsg_kk clear_message(int recorder, const std::string& password) {
    CommMsg_kk m = base_message(msg::kClearInput, recorder);
    JsonFunc_std::Add_str_(&m, key::kBoardRange, "1");
    JsonFunc_std::Add_str_(&m, key::kTdPassword, password);
    JsonFunc_std::Add_bool_byINT(&m, key::kClearBids, true);
    return m;
}

// Board 1, dealt by North: 1NT, pass, 3NT, three passes; ♠2 led; made.
bool play_board(Driver& t, Samples& s) {
    Button_bb* button = nullptr;
    for (const auto& b : t.scene()->board_buttons())
        if (b->get_title_text() == "1") button = b.get();
    // The session's first opening also builds the tray: a kind of its own,
    // or its one sample would stand as every board's p99.
    const std::string kind = s.cycles.count("board, first") == 0 ? "board, first" : "board";
    if (!t.timed_tap(
            button, [&] { return t.scene()->is_tray_visible(); }, s.cycles[kind], open_request(1),
            s.floors[kind]))
        return false;
    for (int code : {call(1, 4), kPass, call(3, 4), kPass, kPass, kPass}) {
        const std::size_t calls = t.tray()->bid_list().m_vecBid.size();
        const FloorRequest mirror =
            call_request(1, code, BidList_data_zr(t.tray()->bid_list()).BidList_2_str("", true));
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
                [&] { return t.tray()->bid_list().m_vecBid.size() == calls + 1; }, s.cycles["call"],
                mirror, s.floors["call"]))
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
            check->GetButton_sure(), [&] { return t.notes_box() != nullptr; }, s.cycles["result"],
            result_request(*check), s.floors["result"]))
        return false;
    return t.close_notes();
}

// The TD clears board 1 and its calls at both tables, so that it can be
// played again.
bool clear_board(Driver& t, const std::string& password) {
    CommMsg_kk floor_table = clear_message(kFloorRecorder, password);
    std::string answer;
    if (!bench_support::plain_exchange(kAddress, floor_request(floor_table, 0).packet, &answer) ||
        answer_id(answer) != msg::kBoardList)
        return false;
    CommMsg_kk msg = clear_message(kTerminalRecorder, password);
    if (!t.scene()->SendMessage_toServer(&msg)) return false;
    if (!t.wait([&] { return t.notes_box() != nullptr && t.settled(); })) return false;
    return t.close_notes() && t.advance(3);
}

void print_row(const char* what, const std::vector<double>& v) {
    std::printf("%-40s %6zu %10.0f %10.0f\n", what, v.size(), percentile(v, 0.5),
                percentile(v, 0.99));
}

void print_ratio(const char* what, const std::vector<double>& cycle,
                 const std::vector<double>& floor) {
    std::printf("  %-13s %5.2fx %5.2fx\n", what, percentile(cycle, 0.5) / percentile(floor, 0.5),
                percentile(cycle, 0.99) / percentile(floor, 0.99));
}

// The p99 ratio of each third of a kind's cycles, in the order they ran: a
// shared machine disturbs in stretches, and a third that stands apart from
// the other two shows one.
void print_thirds(const char* what, const std::vector<double>& cycle,
                  const std::vector<double>& floor) {
    std::printf("  %-13s", what);
    const std::size_t n = std::min(cycle.size(), floor.size());
    for (std::size_t k = 0; k < 3; ++k) {
        const auto from = static_cast<std::ptrdiff_t>(n * k / 3);
        const auto to = static_cast<std::ptrdiff_t>(n * (k + 1) / 3);
        const std::vector<double> c(cycle.begin() + from, cycle.begin() + to);
        const std::vector<double> f(floor.begin() + from, floor.begin() + to);
        std::printf(" %5.2fx", percentile(c, 0.99) / percentile(f, 0.99));
    }
    std::printf("\n");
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
    // Ten refreshes a board: 300 refreshes make their p99 the fourth
    // slowest of them, not the second of 90.
    const int refreshes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    const bench_support::CoreShare cores;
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
        ok = t.advance(3);
        for (int r = 0; r < refreshes && ok; ++r) {
            // The session's first refresh makes the board buttons and draws
            // the event's texts for the first time: a kind of its own, or
            // that one sample would stand as the p99 of every refresh.
            const std::string kind =
                s.cycles.count("refresh, first") == 0 ? "refresh, first" : "refresh";
            ok = t.timed_tap(
                t.scene()->getButton_Refresh_(),
                // The buttons are there before the answer too: what shows it is
                // the request no longer awaited.
                [&] { return t.settled() && !t.scene()->board_buttons().empty(); }, s.cycles[kind],
                refresh_request(), s.floors[kind]);
        }
        ok = ok && play_board(t, s) && clear_board(t, password);
    }
    t.stop();
    fs::remove_all(bench_support::data_directory("session"));
    if (!ok) {
        std::fprintf(stderr, "session_bench: the session stopped early:\n%s\n",
                     server.log().c_str());
        return 1;
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "%d boards at one table against the scoring server on %s, %d refreshes before "
        "each\n"
        "the first tap once the terminal's work after its first frame is done (the "
        "tray's pictures decoded ahead)\n",
        boards, kAddress.c_str(), refreshes);
    std::printf(
        "each cycle timed from the tap's release (SDL mouse events through "
        "Director::step) to the end of the first frame that shows its answer\n"
        "its floor, measured right after it: the same request on a plain socket to the "
        "same server (refresh: the terminal's own bytes; board, call, result: the same "
        "request for table 2, which plays the same board), then the frame that shows "
        "the cycle's answer, drawn once\n"
        "the session's first refresh and first board opening are kinds of their own: "
        "they make what every later one finds made\n");
    bench_support::print_conditions();
    std::printf("the usable cores during the session: %s\n", cores.share().c_str());
    std::printf("%-40s %6s %10s %10s\n", "request cycle (tap to screen)", "n", "p50 us", "p99 us");
    for (const auto& [kind, v] : s.cycles) print_row(("  " + kind).c_str(), v);
    const auto cycle_of = [](const std::string&,
                             const std::vector<double>& v) -> const std::vector<double>& {
        return v;
    };
    const auto floor_of = [&](const std::string& kind,
                              const std::vector<double>&) -> const std::vector<double>& {
        return s.floors.at(kind).total;
    };
    const std::vector<double> cycles = s.all(cycle_of);
    const std::vector<double> floors = s.all(floor_of);
    print_row("  every cycle", cycles);
    std::printf("floor of each kind: plain round trip + that frame\n");
    for (const auto& [kind, f] : s.floors) {
        print_row(("  " + kind).c_str(), f.total);
        print_row("    of which the round trip", f.round_trip);
        print_row("    of which the frame", f.frame);
    }
    print_row("  every floor", floors);
    std::printf("cycle / floor of its kind (p50, p99; goal <= 1.5x):\n");
    for (const auto& [kind, v] : s.cycles) print_ratio(kind.c_str(), v, s.floors.at(kind).total);
    print_ratio("every", cycles, floors);
    std::printf("p99 cycle / floor in each third of the session, for kinds of 150 or more:\n");
    for (const auto& [kind, v] : s.cycles)
        if (v.size() >= 150) print_thirds(kind.c_str(), v, s.floors.at(kind).total);
    std::printf("peak resident memory of the terminal's process: %ld KiB\n", usage.ru_maxrss);
    // Beside it, the minimal SDL program (a window, a software renderer, one
    // CJK face, one frame) and the terminal's first frame.
    print_startup_beside();
    return 0;
}
