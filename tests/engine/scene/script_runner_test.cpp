/*
 * These tests feed ScriptRunner short text scripts, first checking the parser alone and then whole
 * runs against a live headless scene. Parser tests look at error() for refused scripts and at
 * commands() for accepted ones. Run tests share a fixture whose scene holds a Toggle with tag 7
 * and a focused Typist, so taps and typed text each have a target whose state can be read back.
 * Results come straight from those nodes, from dump files the script writes, or from SceneDump
 * called directly. The tests work on the one Director instance, so each fixture has to build its
 * own scene and give up the focus afterwards.
 */
#include <gtest/gtest.h>
#include <json/json.h>
#include <unistd.h>

#include "engine/scene/CoreTestSupport.h"
#include "engine/scene/SceneDump.h"
#include "engine/scene/ScriptRunner.h"
#include "engine/scene/TextInput.h"
#include "files/Files.h"

namespace engine {
namespace {

// One refused script, the line number its error must carry (counted from 1), and a fragment the
// message must contain.
struct BadLine {
    const char* script;
    int line;
    const char* says;
};

class ScriptWithABadLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptWithABadLine, IsRefusedWithTheLineNamed) {
    const BadLine& c = GetParam();
    ScriptRunner runner(Director::instance());
    EXPECT_FALSE(runner.parse(c.script, "s.txt"));
    EXPECT_NE(runner.error().find("s.txt:" + std::to_string(c.line) + ":"), std::string::npos)
        << runner.error();
    EXPECT_NE(runner.error().find(c.says), std::string::npos) << runner.error();
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptWithABadLine,
    ::testing::Values(
        BadLine{"tap 1 2\njump 3 4\n", 2, "unknown command 'jump'"},
        BadLine{"# c\n\ntap 1\n", 3, "tap takes 2 arguments"},
        BadLine{"tap 1 two\n", 1, "two numbers"}, BadLine{"tap nan 2\n", 1, "two numbers"},
        BadLine{"key enter\n", 1, "unknown key 'enter'"}, BadLine{"wait -5\n", 1, "not below 0"},
        BadLine{"advance 1e12\n", 1, "too large"}, BadLine{"shot\n", 1, "shot takes 1 argument"},
        BadLine{"quit now\n", 1, "quit takes 0 arguments"}, BadLine{"type\n", 1, "type needs"},
        BadLine{"Tap 1 2\n", 1, "unknown command 'Tap'"},
        BadLine{"waitfor\n", 1, "waitfor needs the text"},
        BadLine{"waitfor \"Board 1 2000\n", 1, "quoted text has no end"},
        BadLine{"waitfor on 10 20\n", 1, "waitfor takes a text and optionally MS"},
        BadLine{"waitfor on soon\n", 1, "needs MS not below 0"},
        BadLine{"dump f.json everything\n", 1, "optionally 'all'"}));

TEST(ScriptParse, CommentsBlankLinesAndTypedTextAreReadAsWritten) {
    ScriptRunner runner(Director::instance());
    ASSERT_TRUE(
        runner.parse("# heading\n  \n  tap 10.5 -2   # trailing\ntype  a #b 密码\r\n"
                     "key backspace\nwait 0\nadvance 2.5\ndump out.json\n"));
    const auto& cmds = runner.commands();
    ASSERT_EQ(cmds.size(), 6u);
    EXPECT_EQ(cmds[0].kind, ScriptRunner::Command::Kind::Tap);
    EXPECT_EQ(cmds[0].line, 3);
    EXPECT_EQ(cmds[0].point, Point(10.5f, -2));
    // Only the single space after "type" is a separator. The second space stays in the text, '#'
    // does not start a comment here although it does after a tap, and the carriage return is
    // dropped.
    EXPECT_EQ(cmds[1].text, " a #b 密码");
    EXPECT_EQ(cmds[4].number, 2.5);
    EXPECT_EQ(cmds[5].text, "out.json");
}

TEST(ScriptParse, WaitForTakesAWordOrAQuotedTextAndAnOptionalTime) {
    ScriptRunner runner(Director::instance());
    ASSERT_TRUE(
        runner.parse("waitfor 8\nwaitfor \"Round 1 - Table 1\" 2500  # list\n"
                     "dump d.json all\n"));
    const auto& cmds = runner.commands();
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(cmds[0].kind, ScriptRunner::Command::Kind::WaitFor);
    EXPECT_EQ(cmds[0].text, "8");
    // Without a time the parser itself fills in the default, so run() finds a number in either
    // form.
    EXPECT_EQ(cmds[0].number, ScriptRunner::kWaitForDefaultMs);
    // The quotes are removed, the spaces inside them stay, and what follows the closing quote is
    // read as the time.
    EXPECT_EQ(cmds[1].text, "Round 1 - Table 1");
    EXPECT_EQ(cmds[1].number, 2500);
    EXPECT_TRUE(cmds[2].all);
}

// A toggle that says what it is: enough to see a tap change the dump.
class Toggle : public Node {
public:
    static Toggle* create() {
        Toggle* t = Node::create_initialised<Toggle>();
        TouchListener l;
        l.swallow = true;
        // Accepting the touch here lets on_ended follow. The state flips on release, so a scripted
        // tap has to deliver both the press and the release.
        l.on_began = [](const Touch&) { return true; };
        l.on_ended = [t](const Touch&) {
            t->on_ = !t->on_;
            t->mark_dirty();
        };
        t->set_touch_listener(l);
        return t;
    }
    // Switches on without a touch, for the test in which a timer changes the scene.
    void turn_on() {
        on_ = true;
        mark_dirty();
    }
    void describe(NodeInfo& info) const override {
        info.type = "Toggle";
        info.text = on_ ? "on" : "off";
        info.selected = on_;
    }

protected:
    Toggle() = default;
    // The constructor is protected, so Node needs friendship to build the object inside
    // create_initialised().
    friend class Node;

private:
    bool on_ = false;
};

// Records what the focus sends it: inserted text is appended and Return leaves a visible mark, so
// one string shows both content and order.
class Typist : public Node, public TextInputClient {
public:
    static Typist* create() { return Node::create_initialised<Typist>(); }
    void insert_text(const std::string& s) override { text += s; }
    void on_key(EditKey k) override {
        // Removes one byte, which is a whole character for the ASCII digit erased in these tests.
        if (k == EditKey::Backspace && !text.empty()) text.pop_back();
        if (k == EditKey::Return) text += "⏎";
    }
    void describe(NodeInfo& info) const override {
        info.type = "Typist";
        info.text = text;
    }
    std::string text;

protected:
    Typist() = default;
    friend class Node;
};

class ScriptRunTest : public test::NodeFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::open_headless_view(480, 720));
        Scene* scene = Scene::create();
        toggle_ = Toggle::create();
        toggle_->set_content_size(Size(100, 50));
        toggle_->set_position(100, 100);
        // The toggle covers x 100 to 200 and y 100 to 150, so "tap 150 125" hits its centre and
        // "tap 1 1" misses it.
        scene->add_child(toggle_, 1, 7);
        typist_ = Typist::create();
        scene->add_child(typist_);
        Director::instance().run_with_scene(scene);
        TextInput::focus(typist_, typist_);
    }
    void TearDown() override {
        TextInput::clear_focus();
        test::NodeFixture::TearDown();
    }
    Json::Value read_json(const std::string& path) { return test_files::read_json_file(path); }
    // Returns the first entry with this tag, or a null value when there is none; tests use
    // isNull() on the result to prove absence.
    Json::Value entry_with_tag(const Json::Value& dump, int tag) {
        for (const Json::Value& e : dump)
            if (e["tag"].asInt() == tag) return e;
        return Json::Value();
    }
    Toggle* toggle_ = nullptr;
    Typist* typist_ = nullptr;
};

TEST_F(ScriptRunTest, TapChangesWhatTheDumpShows) {
    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's dumps.
    const std::string before =
        testing::TempDir() + "dump_before_" + std::to_string(getpid()) + ".json";
    const std::string after =
        testing::TempDir() + "dump_after_" + std::to_string(getpid()) + ".json";
    ScriptRunner runner(Director::instance());
    ASSERT_TRUE(runner.parse("dump " + before + "\ntap 150 125\ndump " + after + "\n"));
    EXPECT_EQ(runner.run(), 0);
    const Json::Value b = entry_with_tag(read_json(before), 7);
    const Json::Value a = entry_with_tag(read_json(after), 7);
    EXPECT_EQ(b["text"].asString(), "off");
    EXPECT_EQ(a["text"].asString(), "on");
    EXPECT_TRUE(a["selected"].asBool());
    EXPECT_EQ(a["type"].asString(), "Toggle");
    EXPECT_EQ(a["x"].asDouble(), 100);
    EXPECT_EQ(a["w"].asDouble(), 100);
    EXPECT_EQ(a["z"].asInt(), 1);
    EXPECT_EQ(a["color"].size(), 4u);
    // Reaching the end of the script asks the Director to quit, even though the script has no quit
    // command.
    EXPECT_TRUE(Director::instance().quitting());
    std::remove(before.c_str());
    std::remove(after.c_str());
}

TEST_F(ScriptRunTest, TypeAndKeysReachTheFocusedNode) {
    ScriptRunner runner(Director::instance());
    ASSERT_TRUE(runner.parse("type 密码 12\nkey backspace\nkey return\n"));
    EXPECT_EQ(runner.run(), 0);
    // "密码 12" loses its last digit to the backspace, then Return adds its mark.
    EXPECT_EQ(typist_->text, "密码 1⏎");
}

TEST_F(ScriptRunTest, QuitStopsBeforeTheRest) {
    ScriptRunner runner(Director::instance());
    ASSERT_TRUE(runner.parse("quit\ntap 150 125\n"));
    EXPECT_EQ(runner.run(), 0);
    NodeInfo info;
    toggle_->describe(info);
    // The tap after quit would have turned the toggle on, so "off" proves that it was not run.
    EXPECT_EQ(info.text, "off");
}

TEST_F(ScriptRunTest, AdvanceRunsTheTimersThatFallDue) {
    util::Clock::set_mode(util::Clock::Mode::Manual);
    int fired = 0;
    // An interval of 10 falls due at 10 and 20 within an advance of 25, hence two calls. The
    // manual clock keeps real time from adding others.
    toggle_->schedule([&fired](float) { ++fired; }, 10, "idle");
    ScriptRunner runner(Director::instance());
    ASSERT_TRUE(runner.parse("advance 25\n"));
    EXPECT_EQ(runner.run(), 0);
    EXPECT_EQ(fired, 2);
}

TEST_F(ScriptRunTest, WaitForGoesOnOnceTheTextIsVisible) {
    // The toggle turns on by itself a little later, as an answer would.
    util::Clock::set_mode(util::Clock::Mode::Real);
    // The real clock is needed for this timer to fall due while waitfor is waiting. The 20000 ms
    // in the script is an upper limit, not a delay.
    toggle_->schedule_once([this](float) { toggle_->turn_on(); }, 0.05f, "later");
    ScriptRunner runner(Director::instance());
    ASSERT_TRUE(runner.parse("waitfor on 20000\n", "s"));
    EXPECT_EQ(runner.run(), 0) << runner.error();
    NodeInfo info;
    toggle_->describe(info);
    EXPECT_EQ(info.text, "on");
}

TEST_F(ScriptRunTest, WaitForFailsNamingTheLineAndTheTextWhenItNeverShows) {
    // "off" is there but hidden: a hidden node is never waited for.
    toggle_->set_visible(false);
    ScriptRunner runner(Director::instance());
    ASSERT_TRUE(runner.parse("tap 1 1\nwaitfor off 30\ntap 150 125\n", "s"));
    EXPECT_EQ(runner.run(), ScriptRunner::kBadScript);
    EXPECT_NE(runner.error().find("s:2: waitfor: nothing visible shows \"off\" after 30 ms"),
              std::string::npos)
        << runner.error();
}

TEST_F(ScriptRunTest, DumpGivesCentresAndNamesAndLeavesTheUnseenOutUnlessAllAreAsked) {
    Scene* scene = Director::instance().get_running_scene();
    toggle_->set_name("On/off");
    // Adds a plain node above the toggle, so that each call below varies just the property that
    // decides whether it is seen.
    auto add = [&](int tag, Size size, Point at, std::uint8_t opacity) {
        Node* n = Node::create();
        n->set_content_size(size);
        n->set_position(at);
        n->set_opacity(opacity);
        scene->add_child(n, 2, tag);
    };
    add(91, Size(0, 0), Point(10, 10), 255);     // no area
    add(92, Size(20, 20), Point(10, 10), 0);     // transparent
    add(93, Size(20, 20), Point(900, 10), 255);  // off the screen
    add(94, Size(20, 20), Point(10, 10), 255);   // seen
    const Json::Value seen = SceneDump::dump(scene);
    const Json::Value all = SceneDump::dump(scene, true);
    const Json::Value t = entry_with_tag(seen, 7);
    EXPECT_EQ(t["cx"].asDouble(), 150);
    EXPECT_EQ(t["cy"].asDouble(), 125);
    EXPECT_EQ(t["name"].asString(), "On/off");
    EXPECT_TRUE(t["visible"].asBool());
    // Each of the three is unseen for a different reason. The full dump must still list them,
    // marked as not visible.
    for (int tag : {91, 92, 93}) {
        EXPECT_TRUE(entry_with_tag(seen, tag).isNull()) << tag;
        ASSERT_FALSE(entry_with_tag(all, tag).isNull()) << tag;
        EXPECT_FALSE(entry_with_tag(all, tag)["visible"].asBool()) << tag;
    }
    EXPECT_TRUE(entry_with_tag(seen, 94)["visible"].asBool());
    // shows() accepts a node's name as well as its text: "On/off" is the name set above, "off" the
    // toggle's current text.
    EXPECT_TRUE(SceneDump::shows(scene, "On/off"));
    EXPECT_TRUE(SceneDump::shows(scene, "off"));
}

TEST_F(ScriptRunTest, DumpListsOnlyVisibleNodesInDrawingOrder) {
    Node* hidden = Node::create();
    hidden->set_visible(false);
    // This node is not hidden itself; it must be left out because its parent is.
    Node* under_hidden = Node::create();
    under_hidden->set_tag(99);
    hidden->add_child(under_hidden);
    Director::instance().get_running_scene()->add_child(hidden, 5, 98);
    const Json::Value dump = SceneDump::dump(Director::instance().get_running_scene());
    ASSERT_TRUE(dump.isArray());
    EXPECT_EQ(dump[0]["type"].asString(), "Scene");
    // The hidden node has z 5 and would take this last place if it were listed.
    EXPECT_EQ(dump[dump.size() - 1]["tag"].asInt(), 7);  // z 1 comes last
    EXPECT_TRUE(entry_with_tag(dump, 98).isNull());
    EXPECT_TRUE(entry_with_tag(dump, 99).isNull());
    // Asked for, the hidden ones come too, marked.
    const Json::Value all = SceneDump::dump(Director::instance().get_running_scene(), true);
    EXPECT_FALSE(entry_with_tag(all, 98)["visible"].asBool());
    EXPECT_FALSE(entry_with_tag(all, 99)["visible"].asBool());
}

TEST_F(ScriptRunTest, UnwritableShotFailsNamingTheLine) {
    ScriptRunner runner(Director::instance());
    // Parsing accepts the path, because the failure only appears when the shot is written. The
    // run-time error must carry the line number too.
    ASSERT_TRUE(runner.parse("tap 1 1\nshot /nonexistent-dir/x.png\n", "s"));
    EXPECT_NE(runner.run(), 0);
    EXPECT_NE(runner.error().find("s:2:"), std::string::npos) << runner.error();
}

}  // namespace
}  // namespace engine
