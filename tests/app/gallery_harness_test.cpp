/*
 * Exercises the terminal both inside the test process, through the Director, and as a child
 * process started from the test program's own directory. The in-process tests launch an
 * AppDelegate, then inspect the running scene or drive it with a ScriptRunner. The child tests
 * start table-terminal, some of them with a script file, and judge it by its exit status, its
 * captured output or the dumps and pictures it leaves. The fixture gives both kinds a scratch
 * directory named after the process id, and the child tests skip when the binary has not been
 * built.
 */
#include <gtest/gtest.h>
#include <json/json.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/AppDelegate.h"
#include "app/GalleryScene.h"
#include "app/HelloWorld.h"
#include "engine/base/FileUtils.h"
#include "engine/scene/AutoreleasePool.h"
#include "engine/scene/Director.h"
#include "engine/scene/ScriptRunner.h"
#include "engine/scene/TextureCache.h"
#include "engine/scene/View.h"
#include "files/Files.h"
#include "support/Loopback.h"

namespace {

namespace fs = std::filesystem;
using test_support::loopback_address;

// Test programs are built next to the terminal, in the build's bin/, where
// the pictures are generated too.
fs::path bin_directory() {
    std::error_code ec;
    // The link names the running test program, so the result does not depend on the working
    // directory. With the error code overload a failed read gives an empty path and no exception.
    return fs::read_symlink("/proc/self/exe", ec).parent_path();
}

Json::Value read_json(const fs::path& path) {
    return test_files::read_json_file(path.string());
}

std::string text_of_tag(const Json::Value& dump, int tag) {
    // The first entry with the tag wins. The isObject check comes first because jsoncpp allows
    // member lookup by name on objects and null values, not on numbers or strings.
    for (const Json::Value& e : dump)
        if (e.isObject() && e["tag"].asInt() == tag) return e["text"].asString();
    // A marker that differs from the expected labels, so an absent tag fails the comparison and
    // shows up in its message.
    return "<missing>";
}

void write_file(const fs::path& path, const std::string& text) {
    std::ofstream f(path, std::ios::trunc);
    f << text;
}

struct ChildRun {
    // Stays -1 when the child could not be started, and is set to -1 when it did not exit
    // normally, so a check for 0 fails in both cases.
    int status = -1;
    std::string output;
};

// The terminal as a child process, output and errors captured.
ChildRun run_terminal(const std::string& args) {
    ChildRun r;
    // The two variables apply to this one command and keep the child off the real display and
    // sound device. Sending stderr into the pipe puts error messages in output as well.
    const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                            (bin_directory() / "table-terminal").string() + "' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) r.output += buf;
    // The loop above has read to the end of the pipe by now, so the child cannot block on a full
    // pipe while pclose waits for it.
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// The boundary values belong to the smaller factor: a height of 320 still gives 320/720 and 321
// moves to 768/720, while 768 keeps 768/720 and 769 moves to 1536/720.
TEST(ContentScaleFactor, FollowsTheFrameHeightWithStrictComparisons) {
    struct Case {
        float height;
        float factor;
    };
    const Case cases[] = {{200, 320.0f / 720},  {320, 320.0f / 720}, {321, 768.0f / 720},
                          {720, 768.0f / 720},  {768, 768.0f / 720}, {769, 1536.0f / 720},
                          {1536, 1536.0f / 720}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(AppDelegate::content_scale_for_frame_height(c.height), c.factor)
            << c.height;
}

class GalleryHarness : public ::testing::Test {
protected:
    void SetUp() override {
        // The drivers have to be chosen before a test calls launch, since SDL reads these
        // variables when it starts its video and audio.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine::TextureCache::shared().set_resource_root(bin_directory().string());
        engine::ViewOptions v;
        v.headless = true;
        engine::View::set_default_options(v);
        dir_ = fs::path(testing::TempDir()) / ("gallery_" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // The Director is a singleton that outlives the test, so the scene is dropped here and the
        // pool drained before the next test launches another. The scratch directory goes last.
        engine::Director::instance().replace_scene(nullptr);
        engine::AutoreleasePool::drain();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

TEST_F(GalleryHarness, LaunchMakesTheQuenlarViewWithTheDesignResolution) {
    AppDelegate app;
    app.set_gallery(true);
    engine::Director& d = engine::Director::instance();
    ASSERT_TRUE(d.launch(app));
    ASSERT_NE(d.get_view(), nullptr);
    EXPECT_EQ(d.get_view()->name(), "Quenlar");
    EXPECT_EQ(d.get_win_size(), engine::Size(480, 720));
    EXPECT_FLOAT_EQ(static_cast<float>(d.get_animation_interval()), 1.0f / 10.5f);
    // The factor is the middle one of content_scale_for_frame_height, which means the frame is
    // taller than 320 and at most 768.
    EXPECT_FLOAT_EQ(d.get_content_scale_factor(), 768.0f / 720);
    EXPECT_NE(dynamic_cast<GalleryScene*>(d.get_running_scene()), nullptr);
}

TEST_F(GalleryHarness, LaunchStartsTheMainSceneUnlessTheGalleryIsAskedFor) {
    // Set before launch, so that what the main scene writes lands in the scratch directory and is
    // removed by TearDown.
    engine::FileUtils::set_writable_directory((dir_ / "data").string());
    AppDelegate app;
    engine::Director& d = engine::Director::instance();
    ASSERT_TRUE(d.launch(app));
    EXPECT_NE(dynamic_cast<HelloWorld*>(d.get_running_scene()), nullptr);
}

TEST_F(GalleryHarness, TerminalOpensTheMainScreenHeadless) {
    if (!fs::exists(bin_directory() / "table-terminal")) GTEST_SKIP() << "table-terminal not built";
    const fs::path data = dir_ / "main-data", script = dir_ / "main.txt", dump = dir_ / "m.json";
    fs::create_directories(data);
    // English, recorder 3, and an address where nothing listens: the main
    // screen opens without a server.
    write_file(data / "Setting_zr1.txt",
               R"({"1":")" + loopback_address() + R"(","3":"","5":3,"9":1})");
    write_file(script, "dump " + dump.string() + "\n");
    const ChildRun r =
        run_terminal("--headless --data-dir " + data.string() + " --script " + script.string());
    EXPECT_EQ(r.status, 0) << r.output;
    bool refresh = false;
    // The 3 in the label is the recorder number from the settings file written above, which ties
    // the screen to the directory passed with --data-dir.
    for (const Json::Value& e : read_json(dump))
        if (e.isObject() && e["text"].asString() == "Main 3") refresh = true;
    EXPECT_TRUE(refresh) << r.output;
}

TEST_F(GalleryHarness, TappingTheGalleryButtonChangesTheDump) {
    AppDelegate app;
    app.set_gallery(true);
    engine::Director& d = engine::Director::instance();
    ASSERT_TRUE(d.launch(app));
    const fs::path before = dir_ / "before.json", after = dir_ / "after.json";
    engine::ScriptRunner runner(d);
    // The whole script is parsed before run starts it. The two dumps surround a single tap, so the
    // counter must go from 0 to 1 between them.
    ASSERT_TRUE(
        runner.parse("dump " + before.string() + "\ntap 84 452\ndump " + after.string() + "\n"));
    ASSERT_EQ(runner.run(), 0) << runner.error();
    EXPECT_EQ(text_of_tag(read_json(before), GalleryScene::kTagTapCount), "点击次数 Taps: 0");
    EXPECT_EQ(text_of_tag(read_json(after), GalleryScene::kTagTapCount), "点击次数 Taps: 1");
}

TEST_F(GalleryHarness, EveryPictureOfTheAppIsInTheGallery) {
    const auto names = GalleryScene::picture_names(bin_directory().string());
    ASSERT_FALSE(names.empty());
    EXPECT_NE(std::find(names.begin(), names.end(), "image/button_back_blue.png"), names.end());
    AppDelegate app;
    app.set_gallery(true);
    engine::Director& d = engine::Director::instance();
    ASSERT_TRUE(d.launch(app));
    std::size_t sprites = 0;
    std::vector<engine::Node*> stack{d.get_running_scene()};
    // Walks the scene tree with an explicit stack. Nodes are counted by the type they report in
    // describe, and the order of the visit does not matter for the count.
    while (!stack.empty()) {
        engine::Node* n = stack.back();
        stack.pop_back();
        engine::NodeInfo info;
        n->describe(info);
        if (info.type == "Sprite") ++sprites;
        stack.insert(stack.end(), n->get_children().begin(), n->get_children().end());
    }
    // Equality works in both directions: a picture left out of the gallery fails, and so does a
    // sprite that stands for no picture.
    EXPECT_EQ(sprites, names.size());
}

TEST_F(GalleryHarness, TerminalRunsAScriptHeadlessAndQuitsAtItsEnd) {
    if (!fs::exists(bin_directory() / "table-terminal")) GTEST_SKIP() << "table-terminal not built";
    const fs::path script = dir_ / "ok.txt", shot = dir_ / "g.png", dump = dir_ / "d.json";
    write_file(script,
               "tap 84 452\ntap 84 452\nshot " + shot.string() + "\ndump " + dump.string() + "\n");
    const ChildRun r = run_terminal("--gallery --headless --data-dir " + (dir_ / "data").string() +
                                    " --script " + script.string());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::exists(shot));
    EXPECT_EQ(text_of_tag(read_json(dump), GalleryScene::kTagTapCount), "点击次数 Taps: 2");
}

TEST_F(GalleryHarness, AStartWithTheRememberedFaceDrawsTheSameCjkScreen) {
    if (!fs::exists(bin_directory() / "table-terminal")) GTEST_SKIP() << "table-terminal not built";
    // Both starts share this data directory. The memo written by the first is therefore there for
    // the second to use.
    const fs::path data = dir_ / "data", memo = data / "font-faces.txt";
    std::string shots[2];
    for (int i = 0; i < 2; ++i) {
        const fs::path script = dir_ / "cjk.txt",
                       shot = dir_ / ("cjk" + std::to_string(i) + ".png");
        write_file(script, "shot " + shot.string() + "\n");
        const ChildRun r = run_terminal("--gallery --headless --data-dir " + data.string() +
                                        " --script " + script.string());
        ASSERT_EQ(r.status, 0) << r.output;
        // The first start looked the face up and left it for the second.
        ASSERT_TRUE(fs::exists(memo));
        std::ifstream f(shot, std::ios::binary);
        shots[i].assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    // Two unreadable pictures would give two empty strings and compare equal, so the first must
    // hold bytes.
    ASSERT_FALSE(shots[0].empty());
    // Compares the files byte by byte. Wrapping the comparison in EXPECT_TRUE keeps the binary
    // contents out of a failure message.
    EXPECT_TRUE(shots[0] == shots[1]) << "the gallery's Chinese labels drew differently";
}

TEST_F(GalleryHarness, TerminalStopsAtABadLineWithItsNumberAndAFailureStatus) {
    if (!fs::exists(bin_directory() / "table-terminal")) GTEST_SKIP() << "table-terminal not built";
    const fs::path script = dir_ / "bad.txt", dump = dir_ / "never.json";
    write_file(script, "# fine\ndump " + dump.string() + "\nclick 1 2\n");
    const ChildRun r = run_terminal("--headless --data-dir " + (dir_ / "data").string() +
                                    " --script " + script.string());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find(script.string() + ":3: unknown command 'click'"), std::string::npos)
        << r.output;
    // Checked before anything ran.
    EXPECT_FALSE(fs::exists(dump));
}

TEST_F(GalleryHarness, HeadlessTerminalWithoutAScriptStopsCleanlyOnSigterm) {
    if (!fs::exists(bin_directory() / "table-terminal")) GTEST_SKIP() << "table-terminal not built";
    // TERM after three seconds, well after start-up even on a loaded machine
    // (a TERM before SDL has installed its handler would simply kill the
    // process); a terminal that ignores it is killed 20 s later and reports
    // 137 instead of its own status.
    const std::string cmd =
        "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout "
        "--preserve-status -k 20 -s TERM 3 '" +
        (bin_directory() / "table-terminal").string() + "' --headless --data-dir '" +
        (dir_ / "data").string() + "' >/dev/null 2>&1";
    // Without --preserve-status, timeout would report 124 after sending TERM, even for a terminal
    // that had exited with 0.
    const int st = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0);
}

TEST_F(GalleryHarness, TerminalRefusesBadArguments) {
    if (!fs::exists(bin_directory() / "table-terminal")) GTEST_SKIP() << "table-terminal not built";
    // The option is given a lone number. Its name must appear in the message, which can arrive on
    // stderr because run_terminal joins both streams.
    const ChildRun r = run_terminal("--size 12");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("--size"), std::string::npos) << r.output;
}

}  // namespace
