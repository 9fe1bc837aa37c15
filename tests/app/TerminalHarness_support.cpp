/*
 * Runs the terminal's scene inside the test process and connects it to a scripted peer. SetUp
 * prepares the view, a private data directory, the peer and the settings file; start() then
 * creates the scene, which must come after them. Input becomes script lines run by script(),
 * answers are taken in while run_until() steps the loop, and results are read from the scene dump,
 * the node tree or the peer's list of requests. The Director, its view and the clock are shared by
 * all tests of a process, so TearDown puts back what a test changed.
 */
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "TerminalHarness.h"
#include "app/HelloWorld.h"
#include "bridge/BoardNumList_toPad.h"
#include "engine/base/FileUtils.h"
#include "engine/scene/AutoreleasePool.h"
#include "engine/scene/Director.h"
#include "engine/scene/SceneDump.h"
#include "engine/scene/ScriptRunner.h"
#include "engine/scene/TextureCache.h"
#include "engine/scene/View.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "support/Loopback.h"
#include "support/WireValues.h"
#include "util/Clock.h"

namespace fs = std::filesystem;

namespace test_support {

namespace {

// Test programs are built next to the terminal, in the build's bin/, where
// the pictures are generated too.
fs::path bin_directory() {
    std::error_code ec;
    // The link names the running program, so the result does not depend on the working directory:
    // /b/bin/some_test gives /b/bin. On an error the path is empty and nothing is thrown.
    return fs::read_symlink("/proc/self/exe", ec).parent_path();
}

bool open_view() {
    // SDL chooses its drivers when it is initialised, so both variables must be set before
    // init_sdl(). The 1 overrides values from the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::Director& d = engine::Director::instance();
    // The view is made once per process; later tests reuse it.
    if (d.get_view() != nullptr) return true;
    engine::ViewOptions options;
    options.width = 480;
    options.height = 720;
    options.headless = true;
    engine::View::set_default_options(options);
    if (!d.init_sdl()) return false;
    auto view = engine::View::create("Quenlar", options);
    if (!view) return false;
    view->set_design_resolution_size(480, 720);
    // The move leaves `view` empty, so the design size has to be set before it.
    d.set_view(std::move(view));
    d.on_frame_size_changed();
    d.set_animation_interval(1.0 / 10.5);
    return true;
}

std::string test_name() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
}

// Depth first, a node before its children. An invisible node hides its whole subtree. An empty
// text or a null tag matches anything. The node is used unchecked, so a scene must be running.
const engine::Node* node_matching(const engine::Node* node, const std::string& type,
                                  const std::string& text, const int* tag) {
    if (!node->is_visible()) return nullptr;
    engine::NodeInfo info;
    node->describe(info);
    if (info.type == type && (text.empty() || info.text == text) &&
        (tag == nullptr || node->get_tag() == *tag))
        return node;
    // Drawing order reversed: the node on top is found first.
    const auto& children = node->get_children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (const engine::Node* hit = node_matching(*it, type, text, tag)) return hit;
    return nullptr;
}

}  // namespace

// Counts all tests of the suite, also those filtered out, so the index is the same when a test
// runs alone. Outside a test it is 0, like the index of the first test.
int TerminalTest::test_index() {
    const ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
    const ::testing::TestSuite* suite = unit->current_test_suite();
    const ::testing::TestInfo* self = unit->current_test_info();
    for (int i = 0; suite && self && i < suite->total_test_count(); ++i) {
        if (suite->GetTestInfo(i) == self) return i;
    }
    return 0;
}

void TerminalTest::SetUp() {
    // Comes first because peer_address() returns it by default, and both the peer and the settings
    // below use that.
    address_ = loopback_address();
    ASSERT_TRUE(open_view());
    // The process ID keeps test programs running side by side apart. Process IDs come round again,
    // so leftovers under the same name are removed first.
    data_dir_ =
        fs::temp_directory_path() / ("tt-" + test_name() + "-" + std::to_string(::getpid()));
    fs::remove_all(data_dir_);
    fs::create_directories(data_dir_);
    engine::FileUtils::set_writable_directory(data_dir_.string());
    engine::TextureCache::shared().set_resource_root(bin_directory().string());
    // Without a scripted peer peer_ stays null: sent() then returns an empty list, and peer() must
    // not be called.
    if (use_scripted_peer()) {
        peer_ = std::make_unique<ScriptedPeer>(peer_address());
        ASSERT_TRUE(peer_->listening()) << peer_address();
    }

    // The settings point at this test's peer before any request is made.
    Json::Value settings(Json::objectValue);
    JsonFunc_std::Add_str_(&settings, settings::kServerAddress, peer_address());
    JsonFunc_std::Add_str_(&settings, settings::kJoinCode, join_code());
    JsonFunc_std::Add_int_(&settings, settings::kRecorderNum, recorder());
    JsonFunc_std::Add_int_(&settings, settings::kLanguage, language());
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // start() can run.
    std::ofstream(data_dir_ / "Setting_zr1.txt") << JsonFunc_std::to_string(&settings);
}

// The scene goes first and the pool is drained. The peer must be gone before the final step, so
// that no new answer can be queued behind it.
void TerminalTest::TearDown() {
    engine::Director& d = engine::Director::instance();
    d.replace_scene(nullptr);
    engine::AutoreleasePool::drain();
    d.clear_end();
    peer_.reset();
    // Answers still queued for the scene that is gone are dropped here.
    d.step(0);
    // advance() may have switched the clock to manual, which would otherwise carry over to the
    // next test.
    util::Clock::reset();
    std::error_code ec;
    // With an error code a failed clean-up does not throw out of TearDown.
    fs::remove_all(data_dir_, ec);
}

void TerminalTest::start() {
    HelloWorld* s = HelloWorld::createScene();
    ASSERT_NE(s, nullptr);
    engine::Director::instance().run_with_scene(s);
    engine::Director::instance().step(0);
}

HelloWorld* TerminalTest::scene() const {
    return HelloWorld::getInstance_zr();
}

bool TerminalTest::run_until(const std::function<bool()>& done, int ms) {
    // Real time: the clock may be the manual one, and the answers come from
    // the peer's thread in real time.
    engine::Director& d = engine::Director::instance();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
        // Steps before asking, so `done` sees the effects of this round.
        d.step(5);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asks once more, for a condition that came true during the last round. With ms = 0 this is
    // the only check and the loop is not stepped.
    return done();
}

void TerminalTest::run_for(int ms) {
    engine::Director::instance().run_for(ms);
}

bool TerminalTest::script(const std::string& lines) {
    engine::ScriptRunner runner(engine::Director::instance());
    // A script that does not parse is not run at all, not even its valid first lines.
    if (!runner.parse(lines, test_name())) {
        ADD_FAILURE() << runner.error();
        return false;
    }
    const int status = runner.run();
    // The end of a script asks the loop to end, as a program's last line
    // would; the test's loop goes on after it.
    engine::Director::instance().clear_end();
    // Looked at only after clear_end(), so a failed script leaves the loop usable too.
    if (status != 0) {
        ADD_FAILURE() << runner.error();
        return false;
    }
    return true;
}

bool TerminalTest::tap(engine::Point p) {
    // The stream writes six significant digits: 123.4567 is sent as 123.457.
    std::ostringstream s;
    s << "tap " << p.x << " " << p.y << "\n";
    return script(s.str());
}

bool TerminalTest::tap(const engine::Node* node) {
    if (node == nullptr) {
        ADD_FAILURE() << "nothing to tap";
        return false;
    }
    // Taps the centre of the box, moved from world to design coordinates. A box from x = 100 to
    // 180 with the visible origin at 10 is tapped at 100 + 40 - 10 = 130.
    const engine::Rect box = node->get_world_bounding_box();
    const engine::Point origin = engine::Director::instance().get_visible_origin();
    return tap(engine::Point(box.min_x() + box.width() / 2 - origin.x,
                             box.min_y() + box.height() / 2 - origin.y));
}

// The text must not contain a newline, which would start another script command.
bool TerminalTest::type(const std::string& text) {
    return script("type " + text + "\n");
}

bool TerminalTest::advance(double seconds) {
    if (util::Clock::mode() != util::Clock::Mode::Manual)
        util::Clock::set_mode(util::Clock::Mode::Manual);
    std::ostringstream s;
    s << "advance " << seconds << "\n";
    return script(s.str());
}

Json::Value TerminalTest::dump() const {
    return engine::SceneDump::dump(engine::Director::instance().get_running_scene());
}

std::vector<Json::Value> TerminalTest::entries(const std::string& type,
                                               const std::string& text) const {
    // Holds copies, a snapshot of this moment; ask again after further input.
    std::vector<Json::Value> out;
    for (const Json::Value& e : dump())
        if (e["type"].asString() == type && (text.empty() || e["text"].asString() == text))
            out.push_back(e);
    return out;
}

// The search works on const nodes; the cast lets tests act on the result. The pointer is good only
// as long as the scene keeps that node.
engine::Node* TerminalTest::find_node(const std::string& type, const std::string& text) const {
    return const_cast<engine::Node*>(
        node_matching(engine::Director::instance().get_running_scene(), type, text, nullptr));
}

// The tag is passed by address, so every number, 0 and negatives included, can be searched for.
engine::Node* TerminalTest::find_node_by_tag(const std::string& type, int tag) const {
    return const_cast<engine::Node*>(
        node_matching(engine::Director::instance().get_running_scene(), type, "", &tag));
}

fs::path TerminalTest::shot(const std::string& name) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // For a program in /b/bin this is /b/test-artifacts/<suite>. An error in making the directory
    // is not reported here but shows when the picture cannot be saved.
    const fs::path dir = bin_directory().parent_path() / "test-artifacts" /
                         (info ? info->test_suite_name() : "tests");
    std::error_code ec;
    fs::create_directories(dir, ec);
    const fs::path path = dir / (name + ".png");
    EXPECT_TRUE(engine::Director::instance().save_screenshot(path.string())) << path;
    return path;
}

// Counts every request with this ID that the peer holds, not just those since the call: to wait
// for a second one, pass 2.
bool TerminalTest::wait_sent(int id, std::size_t count) {
    // The terminal's loop keeps running while the peer's thread answers.
    return run_until([&] { return sent(id).size() >= count; });
}

Json::Value TerminalTest::settings_file() const {
    std::ifstream f(data_dir_ / "Setting_zr1.txt");
    if (!f) return Json::Value();
    std::stringstream s;
    s << f.rdbuf();
    Json::Value v;
    JsonFunc_std::fromString(&v, s.str());
    return v;
}

Json::Value answer_message(int id) {
    Json::Value v(Json::objectValue);
    v["pub_MsgID"] = id;
    return v;
}

Json::Value board_list_answer(const std::vector<std::pair<int, bool>>& boards,
                              const std::string& subtitle, const std::string& home,
                              const std::string& away) {
    Json::Value a = answer_message(msg::kBoardList);
    // The record is written by the program's own class, so its layout follows that class and is
    // not repeated here.
    BoardNumList_toPad list;
    list.m_vecBoardNum = boards;
    list.strPlayerName_n = "Alice Chen";
    list.strPlayerName_s = "Bo Li";
    list.strPlayerName_e = "Gina Rossi";
    list.strPlayerName_w = "Hugo Martin";
    Json::Value record(Json::objectValue);
    list.Data_x_Json(&record, true);
    JsonFunc_std::AddItem_JsonValue(&a, key::kRecord, &record);
    JsonFunc_std::Add_str_(&a, key::kSubtitle, subtitle);
    JsonFunc_std::Add_str_(&a, key::kHomeTeam, home);
    JsonFunc_std::Add_str_(&a, key::kAwayTeam, away);
    return a;
}

}  // namespace test_support
