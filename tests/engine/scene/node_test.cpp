/*
 * Checks the node tree: child order, ownership, transforms, actions, timers and the enter and exit
 * hooks. The fixture runs a scene in the shared director and sets the clock to manual, so time
 * moves only when a test calls advance, which also ticks the scheduler once. Nodes start out held
 * by the autorelease pool, and a test that watches for destruction drains the pool first, so that
 * the parent or a Ref holds the last reference.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/scene/CoreTestSupport.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

// Counts destructions, to see when the engine frees a node.
class Counted : public Node {
public:
    // The counter belongs to the test and must outlive the node, whose destructor writes to it.
    static Counted* create(int* deaths) {
        Counted* n = Node::create_initialised<Counted>();
        n->deaths_ = deaths;
        return n;
    }

protected:
    Counted() = default;
    ~Counted() override {
        // The pointer is set only after construction, so it can still be null here.
        if (deaths_) ++*deaths_;
    }
    friend class Node;

private:
    int* deaths_ = nullptr;
};

class NodeTest : public test::NodeFixture {
protected:
    void SetUp() override {
        // Set before any timer or action exists, so that all of them run on the manual time. The
        // base TearDown resets the clock.
        util::Clock::set_mode(util::Clock::Mode::Manual);
        scene_ = Scene::create();
        Director::instance().replace_scene(scene_.get());
    }
    void TearDown() override {
        scene_.reset();
        test::NodeFixture::TearDown();
    }
    void advance(float seconds) {
        util::Clock::advance(std::chrono::duration_cast<util::Clock::Duration>(
            std::chrono::duration<float>(seconds)));
        // One tick whatever the length: advance(3) reaches the nodes as a single step of three
        // seconds.
        Director::instance().scheduler().tick();
    }
    Ref<Scene> scene_;
};

TEST_F(NodeTest, EqualZKeepsTheOrderOfAddingAndLowerZComesFirst) {
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* d = Node::create();
    scene_->add_child(a, 1);
    scene_->add_child(b, 0);
    scene_->add_child(c, 1);
    scene_->add_child(d, -3);
    // Sorted by z: -3, 0, then the two at 1 in the order they were added.
    EXPECT_EQ(scene_->get_children(), (std::vector<Node*>{d, b, a, c}));
    a->set_local_z_order(1);  // unchanged z: stays where it is
    EXPECT_EQ(scene_->get_children(), (std::vector<Node*>{d, b, a, c}));
    d->set_local_z_order(1);  // a new z: on top of its new level
    EXPECT_EQ(scene_->get_children(), (std::vector<Node*>{b, a, c, d}));
}

TEST_F(NodeTest, ChildIsFoundByItsTag) {
    Node* a = Node::create();
    scene_->add_child(a, 0, 42);
    EXPECT_EQ(scene_->get_child_by_tag(42), a);
    EXPECT_EQ(scene_->get_child_by_tag(7), nullptr);
}

TEST_F(NodeTest, NodeNeverAddedIsFreedAtTheEndOfTheTurnAndAnAddedOneLives) {
    int deaths = 0;
    // The result is dropped on purpose: only the pool holds this node, so the drain frees it.
    Counted::create(&deaths);
    Counted* kept = Counted::create(&deaths);
    scene_->add_child(kept);
    AutoreleasePool::drain();
    EXPECT_EQ(deaths, 1);
    // After the drain the scene holds the last reference, so removal frees the node at once.
    kept->remove_from_parent();
    EXPECT_EQ(deaths, 2);
}

TEST_F(NodeTest, RefKeepsARemovedNodeAliveUntilItGoes) {
    int deaths = 0;
    Counted* n = Counted::create(&deaths);
    scene_->add_child(n);
    AutoreleasePool::drain();
    {
        // A second reference beside the parent's. Removal drops the parent's, and the end of this
        // block drops the last one.
        Ref<Node> keep(n);
        n->remove_from_parent();
        EXPECT_EQ(deaths, 0);
        EXPECT_EQ(n->get_parent(), nullptr);
    }
    EXPECT_EQ(deaths, 1);
}

TEST_F(NodeTest, AddingANodeThatAlreadyHasAParentOrItsAncestorIsRefused) {
    Node* a = Node::create();
    Node* b = Node::create();
    scene_->add_child(a);
    a->add_child(b);
    scene_->add_child(b);
    // Here a is b's parent, so accepting the call would close a loop. Both refused calls leave the
    // tree as it was.
    b->add_child(a);
    EXPECT_EQ(b->get_parent(), a);
    EXPECT_EQ(a->get_parent(), scene_.get());
    EXPECT_TRUE(b->get_children().empty());
}

TEST_F(NodeTest, WorldTransformFollowsEveryAncestorChange) {
    Node* outer = Node::create();
    Node* inner = Node::create();
    scene_->add_child(outer);
    outer->add_child(inner);
    inner->set_position(10, 0);
    EXPECT_EQ(inner->convert_to_world_space(Point()), Point(10, 0));
    outer->set_position(100, 100);
    EXPECT_EQ(inner->convert_to_world_space(Point()), Point(110, 100));
    // The child's offset of 10 doubles: 100 + 10 * 2 = 120.
    outer->set_scale(2);
    EXPECT_EQ(inner->convert_to_world_space(Point()), Point(120, 100));
    // The scaled offset (20, 0) becomes (0, -20), so the point moves to (100, 80).
    outer->set_rotation(90);  // clockwise: +x turns to -y
    const Point p = inner->convert_to_world_space(Point());
    EXPECT_NEAR(p.x, 100, 1e-4);
    EXPECT_NEAR(p.y, 80, 1e-4);
    // Going back through the inverse has to give the node's own origin again.
    const Point back = inner->convert_to_node_space(p);
    EXPECT_NEAR(back.x, 0, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);
}

TEST_F(NodeTest, ZeroScaleNodeIsNeverHit) {
    Node* n = Node::create();
    n->set_content_size(Size(100, 100));
    scene_->add_child(n);
    // A scale of 0 flattens the node to a line and leaves its transform without an inverse, so
    // even its own corner must not count as a hit.
    n->set_scale_x(0);
    EXPECT_FALSE(n->hit(Point(0, 0)));
}

TEST_F(NodeTest, OpacityCascadesAndColourDoesNot) {
    Node* outer = Node::create();
    Node* inner = Node::create();
    scene_->add_child(outer);
    outer->add_child(inner);
    outer->set_opacity(128);
    inner->set_opacity(128);
    outer->set_color(Color3B(10, 20, 30));
    // Displayed opacity is the product over the ancestors: 128 * 128 / 255 is about 64.
    EXPECT_EQ(inner->get_displayed_opacity(), 64);
    EXPECT_EQ(inner->get_color(), Color3B(255, 255, 255));
}

TEST_F(NodeTest, SequenceMovesFadesWaitsAndCallsBackAtTheEnd) {
    Node* n = Node::create();
    scene_->add_child(n);
    n->set_position(0, 0);
    int calls = 0;
    // On the clock the move runs from 0 to 1, the delay to 1.5 and the fade to 2.5, where the
    // callback follows.
    n->run_action(Action::sequence({Action::move_to(1, Point(100, 0)), Action::delay(0.5f),
                                    Action::fade_out(1), Action::call([&calls] { ++calls; })}));
    advance(0.5f);
    EXPECT_NEAR(n->get_position().x, 50, 1e-3);
    advance(0.5f);
    EXPECT_EQ(n->get_position(), Point(100, 0));
    advance(1.0f);  // the delay and half the fade
    // At time 2 the fade is halfway, about 127.5, so the check allows one step of rounding either
    // way.
    EXPECT_NEAR(n->get_opacity(), 128, 1);
    EXPECT_EQ(calls, 0);
    // Time 2.6 is past the end at 2.5, so this one tick finishes the fade and makes the call.
    advance(0.6f);
    EXPECT_EQ(n->get_opacity(), 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(n->number_of_running_actions(), 0u);
    // A finished sequence must also leave the scheduler, or the loop would keep ticking for
    // nothing.
    EXPECT_FALSE(Director::instance().scheduler().has_updates());
}

TEST_F(NodeTest, MoveByStartsFromWhereTheNodeIsWhenTheStepBegins) {
    Node* n = Node::create();
    scene_->add_child(n);
    n->set_position(10, 10);
    n->run_action(
        Action::sequence({Action::move_to(1, Point(20, 10)), Action::move_by(1, Point(0, 5))}));
    // Both steps end inside one tick. The second has to start from the first one's end at (20,
    // 10); measured from where the node began, the result would be (10, 15).
    advance(3);
    EXPECT_EQ(n->get_position(), Point(20, 15));
}

TEST_F(NodeTest, CallbackAtTheEndMayRemoveItsOwnNode) {
    int deaths = 0;
    Counted* n = Counted::create(&deaths);
    scene_->add_child(n);
    // Leaves the scene as the only owner, so the callback really destroys the node while its own
    // action is running.
    AutoreleasePool::drain();
    n->run_action(
        Action::sequence({Action::delay(1), Action::call([n] { n->remove_from_parent(); })}));
    advance(2);
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(scene_->get_children().empty());
}

TEST_F(NodeTest, RemovalWithCleanupStopsActionsAndTimers) {
    Node* n = Node::create();
    scene_->add_child(n);
    int fired = 0;
    n->schedule([&fired](float) { ++fired; }, 1, "tick");
    n->run_action(Action::move_by(5, Point(100, 0)));
    // Without this the removal could end the node itself, and the test would say nothing about
    // cleanup.
    Ref<Node> keep(n);
    n->remove_from_parent(Cleanup::Yes);
    advance(3);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(n->get_position(), Point(0, 0));
}

TEST_F(NodeTest, RemovalWithoutCleanupKeepsTimersRunning) {
    Node* n = Node::create();
    scene_->add_child(n);
    int fired = 0;
    n->schedule([&fired](float) { ++fired; }, 1, "tick");
    Ref<Node> keep(n);
    n->remove_from_parent(Cleanup::No);
    advance(1);
    EXPECT_EQ(fired, 1);
    // The timer outlived the removal and refers to the local fired, so it must be stopped by hand.
    n->unschedule_all();
}

TEST_F(NodeTest, DestroyedNodeLeavesNoTimerBehind) {
    int fired = 0;
    {
        Node* n = Node::create();
        n->schedule([&fired](float) { ++fired; }, 1, "tick");
        // The node never had a parent, so this drain destroys it with its timer still scheduled.
        AutoreleasePool::drain();
    }
    advance(2);
    EXPECT_EQ(fired, 0);
}

TEST_F(NodeTest, EnterAndExitHooksRunWhenJoiningAndLeavingTheRunningScene) {
    struct Hooked : Node {
        int enters = 0, exits = 0;
        void on_enter() override { ++enters; }
        void on_exit() override { ++exits; }
    };
    Ref<Hooked> h(new Hooked());
    h->release();  // the Ref holds the only reference
    Node* holder = Node::create();
    holder->add_child(h.get());
    // Having a parent is not enough: the holder is not yet in the running scene, so the hook waits
    // until the whole branch joins.
    EXPECT_EQ(h->enters, 0);
    scene_->add_child(holder);
    EXPECT_EQ(h->enters, 1);
    EXPECT_TRUE(h->is_running());
    holder->remove_from_parent();
    EXPECT_EQ(h->exits, 1);
    EXPECT_FALSE(h->is_running());
}

TEST_F(NodeTest, SizeChangeStepRunsOnEverySetEvenWithTheSameSize) {
    struct Sized : Node {
        int steps = 0;
        void on_content_size_changed() override { ++steps; }
    };
    Ref<Sized> s(new Sized());
    // As above, new gives one reference and the Ref adds another; this drops the first.
    s->release();
    s->set_content_size(Size(10, 10));
    s->set_content_size(Size(10, 10));
    // The second call sets the same size and must still run the step, so code in the hook has to
    // allow for repeats.
    EXPECT_EQ(s->steps, 2);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Silently dropping such a call hides a fault in the screen that made it.
TEST_F(NodeTest, AddingANodeThatAlreadyHasAParentIsReportedInEveryBuild) {
    Node* a = Node::create();
    Node* b = Node::create();
    scene_->add_child(a);
    scene_->add_child(b);
    ::testing::internal::CaptureStderr();
    a->add_child(b);
    // The scene has no parent of its own, so this call can only be refused because the scene is
    // b's ancestor, which gives the second message.
    b->add_child(scene_.get());
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("already has a parent"), std::string::npos) << log;
    EXPECT_NE(log.find("ancestor"), std::string::npos) << log;
    EXPECT_EQ(b->get_parent(), scene_.get());
}

// The sanitizer build stops at the first change made off the UI thread
// rather than leaving a race for TSan to find by luck.
TEST_F(NodeTest, AddingOrRemovingOffTheUiThreadStopsTheCheckingBuild) {
#ifdef NDEBUG
    GTEST_SKIP() << "assertions are compiled out of this build";
#else
    // This style runs the test program afresh for each death check instead of only forking, which
    // matters when threads are in use.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Node* a = Node::create();
    Node* b = Node::create();
    scene_->add_child(a);
    // Joined at once, so the change is over, or has ended the process, before the call returns.
    auto off_the_ui_thread = [](auto change) { std::thread(change).join(); };
    EXPECT_DEATH(off_the_ui_thread([&] { scene_->add_child(b); }), "UI thread");
    EXPECT_DEATH(off_the_ui_thread([&] { scene_->remove_child(a); }), "UI thread");
    // The dying calls ran in child processes, so the tree in this one is untouched.
    EXPECT_EQ(a->get_parent(), scene_.get());
#endif
}

}  // namespace
}  // namespace engine
