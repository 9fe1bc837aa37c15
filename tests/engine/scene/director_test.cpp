/*
 * Turns the one shared Director by hand over a headless 480 x 720 view and checks when it draws,
 * how it maps window and mouse input, and how it takes work from other threads. The fixture opens
 * a view and runs a new ResizableScene for each test. A test then changes nodes, sends SDL events
 * or posts to UiThreadQueue, calls step, and compares frames_drawn with the count it took before.
 * Pending changes have to be drawn before that count is taken, or their frame is mistaken for one
 * the test caused. HeldAnswer plays the reply that a frame may be held back for.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include "engine/base/UiThreadQueue.h"
#include "engine/base/ViewArea.h"
#include "engine/scene/CoreTestSupport.h"
#include "engine/scene/Renderer.h"

namespace engine {
namespace {

// A solid rectangle over its content size: the smallest thing that draws.
class Swatch : public Node {
public:
    // The caller gets a plain pointer and owns no reference. Unless a parent or a Ref takes the
    // node, it is freed when the pool is next drained.
    static Swatch* create(Color4B c, Size s) {
        Swatch* n = Node::create_initialised<Swatch>();
        n->colour_ = c;
        n->set_content_size(s);
        return n;
    }
    void draw(Renderer& r, const AffineTransform& world) override {
        // Counted here as well as in the director, so a test can tell that a frame really reached
        // this node.
        ++draws;
        // The rectangle is in the node's own space, starting at (0, 0). Position, anchor and
        // rotation come in through the world transform alone.
        r.fill_rect(world, Rect(Point(), get_content_size()), colour_);
    }
    int draws = 0;

protected:
    Swatch() = default;
    // Node::create_initialised builds the object, so Node needs access to the protected
    // constructor.
    friend class Node;

private:
    Color4B colour_;
};

class ResizableScene : public Scene {
public:
    static ResizableScene* create() { return Node::create_initialised<ResizableScene>(); }
    void on_view_resized() override { ++resizes; }
    int resizes = 0;

protected:
    ResizableScene() = default;
    friend class Node;
};

// Besides counting, it stops and starts the animation itself, so a test can read the effect of
// each call from is_animation_stopped.
class RecordingDelegate : public ApplicationDelegate {
public:
    bool did_finish_launching() override { return true; }
    void did_enter_background() override {
        ++backgrounds;
        Director::instance().stop_animation();
    }
    void will_enter_foreground() override {
        ++foregrounds;
        Director::instance().start_animation();
    }
    int backgrounds = 0;
    int foregrounds = 0;
};

class DirectorTest : public test::NodeFixture {
protected:
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body but still run TearDown, which
        // therefore has to cope with an empty scene_.
        ASSERT_TRUE(test::open_headless_view(480, 720));
        scene_ = ResizableScene::create();
        Director::instance().run_with_scene(scene_.get());
    }
    void TearDown() override {
        // A test's delegate is a local of its body and is already destroyed here, so the director
        // must let go of it before the steps below can reach it.
        Director::instance().set_delegate(nullptr);
        // A test that ended early may have left the animation stopped, and the next one would then
        // draw nothing.
        Director::instance().start_animation();
        // Dropped before the base class takes the scene from the director and drains the pool, so
        // the fixture does not keep the scene alive past that point.
        scene_.reset();
        test::NodeFixture::TearDown();
    }
    // A few loop turns without waiting.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            // With the interval of 0.001 that several tests set, this sleep lets a frame slot fall
            // due before each turn.
            SDL_Delay(1);
            Director::instance().step(0);
        }
    }
    // A swatch on screen, drawn, with a frame interval so long that no
    // frame slot comes during a test: only prompt frames are drawn.
    Swatch* drawn_without_slots() {
        // The caller puts the interval back to 1/60 when it is done, since the director is shared
        // with later tests.
        Director::instance().set_animation_interval(1000);
        Swatch* s = Swatch::create(Color4B(0, 0, 200), Size(10, 10));
        scene_->add_child(s);
        // Uses up the redraw that adding the swatch asked for, so frames counted afterwards come
        // from the test's own changes.
        Director::instance().draw_frame();
        return s;
    }
    SDL_Event window_event(Uint8 which) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = which;
        return e;
    }
    Ref<ResizableScene> scene_;
};

TEST_F(DirectorTest, StillSceneIsNotDrawnAgainUntilSomethingChanges) {
    Director& d = Director::instance();
    d.set_animation_interval(0.001);
    Swatch* s = Swatch::create(Color4B(200, 0, 0), Size(10, 10));
    scene_->add_child(s);
    settle();
    // Taken after settling, once the frame for the new swatch is out. The six turns that follow
    // change nothing and must leave both counters alone.
    const auto frames = d.frames_drawn();
    const int draws = s->draws;
    EXPECT_GE(draws, 1);
    settle();
    settle();
    EXPECT_EQ(d.frames_drawn(), frames);
    EXPECT_EQ(s->draws, draws);

    s->set_position(5, 5);
    settle();
    // Three turns but one frame: the first frame drawn uses up the request, and the later turns
    // find nothing to do.
    EXPECT_EQ(d.frames_drawn(), frames + 1);
    EXPECT_EQ(s->draws, draws + 1);
}

TEST_F(DirectorTest, ChangeOutsideTheRunningSceneCausesNoFrame) {
    Director& d = Director::instance();
    d.set_animation_interval(0.001);
    // The Ref alone keeps this node alive. It has no parent, so its changes have no path up to the
    // running scene.
    Ref<Node> loose(Node::create());
    settle();
    const auto frames = d.frames_drawn();
    loose->set_position(3, 3);
    loose->set_opacity(10);
    settle();
    EXPECT_EQ(d.frames_drawn(), frames);
}

TEST_F(DirectorTest, TaskPostedFromAnotherThreadRunsOnTheNextLoopTurn) {
    Director& d = Director::instance();
    settle();
    std::atomic<bool> ran{false};
    std::thread poster([&ran] { UiThreadQueue::instance().post([&ran] { ran = true; }); });
    // Joining first means the task is queued before the loop begins to wait, so the test covers a
    // wake that arrives ahead of the sleep it must end.
    poster.join();
    // The wake ends the wait; a lost wake would block here for ten seconds.
    d.step(10000);
    EXPECT_TRUE(ran.load());
}

TEST_F(DirectorTest, ScreenshotShowsTheSceneWithYUpwards) {
    Director& d = Director::instance();
    // With its position at its lower-left corner it covers x 10 to 50 and y 10 to 30.
    Swatch* red = Swatch::create(Color4B(255, 0, 0), Size(40, 20));
    red->set_position(10, 10);  // lower-left of the design area
    scene_->add_child(red);
    Swatch* blue = Swatch::create(Color4B(0, 0, 255), Size(40, 20));
    // Anchored at its middle, the box turns in place and its centre stays at (240, 600), which is
    // row 720 - 600 = 120.
    blue->set_anchor_point(Point(0.5f, 0.5f));
    blue->set_position(240, 600);
    blue->set_rotation(90);  // now 20 wide and 40 high
    scene_->add_child(blue);

    // The process id keeps test programs running at the same time from writing over each other's
    // picture.
    const std::string path =
        testing::TempDir() + "director_shot_" + std::to_string(getpid()) + ".png";
    // No loop turn has run since the swatches were added, so the picture must show the scene as it
    // is now and not the last frame drawn.
    ASSERT_TRUE(d.save_screenshot(path));
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr);
    // A PNG may load in any of several pixel layouts. Converting to 32 bits lets the reader below
    // take each pixel as one Uint32.
    SDL_Surface* img = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->w, 480);
    EXPECT_EQ(img->h, 720);
    auto pixel = [img](int x, int y) {
        Uint8 r, g, b;
        // The pitch is in bytes and may include padding, so a row's length in pixels comes from
        // pitch / 4 and not from the width.
        const Uint32 p = static_cast<Uint32*>(img->pixels)[y * (img->pitch / 4) + x];
        SDL_GetRGB(p, img->format, &r, &g, &b);
        return Color4B(r, g, b);
    };
    // Rows count from the top in a picture: design y 20 is row 700.
    EXPECT_EQ(pixel(30, 700), Color4B(255, 0, 0));
    EXPECT_EQ(pixel(30, 680), Color4B(0, 0, 0));          // above its top at y 30
    // The turned box covers x 230 to 250 and rows 100 to 140, so row 105 is blue and column 255 is
    // not. Unturned it would cover x 220 to 260 and rows 110 to 130, and both checks would fail.
    EXPECT_EQ(pixel(240, 120 - 15), Color4B(0, 0, 255));  // inside the turned box
    EXPECT_EQ(pixel(240 + 15, 120), Color4B(0, 0, 0));    // beyond its new width
    // The pixel lambda reads this surface, so it must not be called after this.
    SDL_FreeSurface(img);
    std::remove(path.c_str());
}

TEST_F(DirectorTest, ResizedFrameRefitsTheVisibleAreaAndTellsTheScene) {
    Director& d = Director::instance();
    // The larger ratio wins: 1024 / 480 = 2.133 against 768 / 720 = 1.067. At that scale the
    // height shows 768 / 2.133 = 360 design units, centred, so the visible area starts at (720 -
    // 360) / 2 = 180.
    d.get_view()->set_frame_size(1024, 768);
    d.on_frame_size_changed();
    EXPECT_EQ(scene_->resizes, 1);
    const Rect vis = ViewArea::visible();
    EXPECT_NEAR(vis.min_y(), 180, 1e-3);
    EXPECT_NEAR(vis.height(), 360, 1e-3);
    EXPECT_EQ(d.get_visible_origin(), vis.origin);
    // The top-left window pixel is the top-left corner of the visible area.
    const Point p = d.window_to_world(0, 0);
    // Window y runs down and world y runs up, so window row 0 is the top of the visible area, 180
    // + 360 = 540.
    EXPECT_NEAR(p.x, 0, 1e-3);
    EXPECT_NEAR(p.y, 540, 1e-3);
    // The frame now matches the design size, so the scale is 1 and nothing of the earlier offset
    // of 180 may remain. No rounding is involved, hence the exact comparison.
    d.get_view()->set_frame_size(480, 720);
    d.on_frame_size_changed();
    EXPECT_EQ(ViewArea::visible(), Rect(0, 0, 480, 720));
}

TEST_F(DirectorTest, MinimisingAndRestoringTheWindowSendsBackgroundAndForegroundOnce) {
    Director& d = Director::instance();
    RecordingDelegate delegate;
    d.set_delegate(&delegate);
    d.handle_event(window_event(SDL_WINDOWEVENT_MINIMIZED));
    // The same event again is no change of state, so the delegate must not hear of it a second
    // time.
    d.handle_event(window_event(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_EQ(delegate.backgrounds, 1);
    EXPECT_TRUE(d.is_animation_stopped());
    d.handle_event(window_event(SDL_WINDOWEVENT_RESTORED));
    d.handle_event(window_event(SDL_WINDOWEVENT_RESTORED));
    EXPECT_EQ(delegate.foregrounds, 1);
    EXPECT_FALSE(d.is_animation_stopped());

    // SDL reports the switch this way on mobile systems. It starts from the restored state, so
    // each count goes up by one more.
    SDL_Event app{};
    app.type = SDL_APP_DIDENTERBACKGROUND;
    d.handle_event(app);
    EXPECT_EQ(delegate.backgrounds, 2);
    app.type = SDL_APP_WILLENTERFOREGROUND;
    d.handle_event(app);
    EXPECT_EQ(delegate.foregrounds, 2);
}

TEST_F(DirectorTest, StoppedAnimationRunsNoTimersAndDrawsNothing) {
    Director& d = Director::instance();
    d.set_animation_interval(0.001);
    settle();
    int fired = 0;
    // An interval of 0 asks for a call on every tick, so a single tick while stopped would already
    // show in fired.
    scene_->schedule([&fired](float) { ++fired; }, 0, "every");
    d.stop_animation();
    const auto frames = d.frames_drawn();
    // A change made while stopped draws nothing now, but a frame must still come once the
    // animation starts again.
    scene_->set_position(1, 1);
    settle();
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(d.frames_drawn(), frames);
    d.start_animation();
    settle();
    EXPECT_GT(fired, 0);
    EXPECT_GT(d.frames_drawn(), frames);
    // The timer holds a reference to the local fired, so it has to go before the test returns.
    scene_->unschedule("every");
}

TEST_F(DirectorTest, MouseButtonBecomesATouchAtTheDesignPoint) {
    Director& d = Director::instance();
    Node* target = Node::create();
    target->set_content_size(Size(100, 100));
    // The node spans y 620 to 720. Window point (10, 10) is design point (10, 710), inside it;
    // without the flip of y the touch would land at y 10 and miss.
    target->set_position(0, 620);  // top-left corner of the design area
    scene_->add_child(target);
    std::vector<std::string> log;
    target->set_touch_listener(test::recording_listener(&log, "t"));
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 10;
    e.button.y = 10;
    d.handle_event(e);
    // The same struct is sent again, so the button and the point carry over from the press.
    e.type = SDL_MOUSEBUTTONUP;
    d.handle_event(e);
    EXPECT_EQ(log, (std::vector<std::string>{"t:began", "t:ended"}));
}

// Touches and answers are drawn in the turn that made them; what timers and
// animations change waits for the frame slot; a touch's frame waits for an
// answer on its way, but never past its deadline.
TEST_F(DirectorTest, ChangesFromEventsAndTasksAreDrawnAtOnceAndTimerChangesAtTheSlot) {
    Director& d = Director::instance();
    Swatch* s = drawn_without_slots();
    // Holds the expected count, raised only in the checks where a frame is due.
    auto frames = d.frames_drawn();

    s->set_position(2, 2);  // as a touch handler would
    d.step(0);
    EXPECT_EQ(d.frames_drawn(), ++frames);

    // The task runs and its change is drawn within the single step below, although no frame slot
    // is near.
    UiThreadQueue::instance().post([s] { s->set_position(3, 3); });
    d.step(0);
    EXPECT_EQ(d.frames_drawn(), ++frames);

    float x = 3;
    // The timer moves the swatch on the loop's tick. That leaves a redraw pending which is not
    // prompt, so with a slot 1000 seconds away no frame appears.
    scene_->schedule([s, &x](float) { s->set_position(++x, 3); }, 0, "moving");
    settle();
    EXPECT_EQ(d.frames_drawn(), frames);
    EXPECT_TRUE(d.needs_redraw());
    EXPECT_FALSE(d.redraw_is_prompt());
    // Stops the timer so that the next frame can only be owed to the direct change below; the
    // timer also refers to the local x.
    scene_->unschedule("moving");

    // A touch while an animation waits for its slot is drawn at once.
    s->set_position(0, 0);
    d.step(0);
    EXPECT_EQ(d.frames_drawn(), ++frames);
    d.set_animation_interval(1.0 / 60);
}

TEST_F(DirectorTest, TouchFrameWaitsForTheAnswerOnItsWayThenBothShowInOneFrame) {
    Director& d = Director::instance();
    Swatch* s = drawn_without_slots();
    const auto frames = d.frames_drawn();

    // The hold of 30 seconds outlasts the ten-second step below, so a frame drawn there comes from
    // the post and not from the deadline running out.
    UiThreadQueue::instance().expect_post(std::chrono::steady_clock::now() +
                                          std::chrono::seconds(30));
    s->set_position(4, 4);  // the button's release
    // Without the expected post this step would draw the move at once.
    d.step(0);
    EXPECT_EQ(d.frames_drawn(), frames);
    std::thread answer([s] { UiThreadQueue::instance().post([s] { s->set_opacity(100); }); });
    answer.join();
    // The post ends the hold and wakes the loop; a lost wake would block for
    // ten seconds and draw nothing.
    d.step(10000);
    // Exactly one more frame, so the move and the new opacity went out together.
    EXPECT_EQ(d.frames_drawn(), frames + 1);
    EXPECT_EQ(s->get_opacity(), 100);
    d.set_animation_interval(1.0 / 60);
}

TEST_F(DirectorTest, TouchFrameIsDrawnWhenTheAnswerDoesNotComeByItsDeadline) {
    Director& d = Director::instance();
    Swatch* s = drawn_without_slots();
    const auto frames = d.frames_drawn();

    UiThreadQueue::instance().expect_post(std::chrono::steady_clock::now() +
                                          std::chrono::milliseconds(20));
    s->set_position(4, 4);
    // A limit on the loop below: if the frame never comes, the test fails after about 20 seconds
    // instead of hanging.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (d.frames_drawn() == frames && std::chrono::steady_clock::now() < give_up) d.step(1000);
    EXPECT_EQ(d.frames_drawn(), frames + 1);
    // A hold that has run out must be forgotten, or it would go on affecting later frames.
    EXPECT_FALSE(UiThreadQueue::instance().expected_post().has_value());
    d.set_animation_interval(1.0 / 60);
}

// An answer the UI thread reads itself, standing in for a connection: its
// wait posts the answer at once or, for a slow server, sleeps out the time
// it is given, as a poll would.
class HeldAnswer : public AwaitedAnswer {
public:
    // An empty function stands for the slow server.
    explicit HeldAnswer(std::function<void()> answer) : answer_(std::move(answer)) {}
    void wait_on_ui_thread(std::chrono::steady_clock::time_point until) override {
        ++waits;
        waited_until = until;
        on_ui_thread = Director::instance().on_ui_thread();
        if (answer_) {
            UiThreadQueue::instance().post(std::move(answer_));
            // A moved-from std::function may still test as true. Clearing it makes a second wait
            // sleep instead of posting again.
            answer_ = nullptr;
        } else {
            std::this_thread::sleep_until(until);
        }
    }
    void hand_off() override {
        ++hand_offs;
        // Comparing this with the count before the change shows whether the frame went out first.
        frames_at_hand_off = Director::instance().frames_drawn();
    }
    int waits = 0;
    int hand_offs = 0;
    bool on_ui_thread = false;
    std::chrono::steady_clock::time_point waited_until{};
    std::uint64_t frames_at_hand_off = 0;

private:
    std::function<void()> answer_;
};

TEST_F(DirectorTest, TheUiThreadReadsTheAnswerItHoldsAFrameForAndHandsItsReaderOffAfter) {
    Director& d = Director::instance();
    Swatch* s = drawn_without_slots();
    struct Case {
        const char* what;
        bool answers;
        std::chrono::milliseconds hold;
    };
    const Case cases[] = {
        {"the answer comes in the hold", true, std::chrono::seconds(30)},
        {"a slow server: the hold runs out", false, std::chrono::milliseconds(30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto frames = d.frames_drawn();
        // The queue shares ownership, while the test keeps its own pointer to read the counters
        // after the queue has let go.
        auto answer = std::make_shared<HeldAnswer>(
            c.answers ? std::function<void()>([s] { s->set_opacity(100); }) : nullptr);
        const auto deadline = std::chrono::steady_clock::now() + c.hold;
        UiThreadQueue::instance().expect_post(deadline, answer);
        s->set_position(4, 4);  // the button's release
        // The first case leaves the opacity at 100. Starting from 255 lets the second case show
        // that no answer arrived.
        s->set_opacity(255);
        d.step(0);
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (d.frames_drawn() == frames && std::chrono::steady_clock::now() < give_up)
            d.step(10000);
        EXPECT_EQ(d.frames_drawn(), frames + 1);
        EXPECT_EQ(s->get_opacity(), c.answers ? 100 : 255);
        // Also gives the deadline check below its meaning: waited_until starts at the clock's
        // epoch and would pass if no wait had happened.
        EXPECT_GE(answer->waits, 1);
        EXPECT_TRUE(answer->on_ui_thread);
        // The loop never waits on the answer past its hold.
        EXPECT_LE(answer->waited_until, deadline);
        // Its reading goes elsewhere once, and only after the frame is out.
        EXPECT_EQ(answer->hand_offs, 1);
        EXPECT_EQ(answer->frames_at_hand_off, frames + 1);
        // The queue has dropped the answer, so the next case starts clean.
        EXPECT_EQ(UiThreadQueue::instance().awaited_answer(), nullptr);
    }
    d.set_animation_interval(1.0 / 60);
}

TEST_F(DirectorTest, AForgottenAwaitedAnswerIsNeitherWaitedOnNorHandedOff) {
    Director& d = Director::instance();
    Swatch* s = drawn_without_slots();
    const auto frames = d.frames_drawn();
    auto answer = std::make_shared<HeldAnswer>(nullptr);
    UiThreadQueue::instance().expect_post(
        std::chrono::steady_clock::now() + std::chrono::milliseconds(30), answer);
    // The answer is named by its address. After this call the queue must not use it, though the
    // frame still has to come.
    UiThreadQueue::instance().forget_awaited_answer(answer.get());
    s->set_position(4, 4);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (d.frames_drawn() == frames && std::chrono::steady_clock::now() < give_up) d.step(1000);
    // Passes whether forgetting the answer releases the frame at once or the hold of 30
    // milliseconds runs out first.
    EXPECT_EQ(d.frames_drawn(), frames + 1);
    EXPECT_EQ(answer->waits, 0);
    EXPECT_EQ(answer->hand_offs, 0);
    d.set_animation_interval(1.0 / 60);
}

}  // namespace
}  // namespace engine
