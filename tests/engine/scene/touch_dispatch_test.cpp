/*
 * Checks which nodes get a touch, in what order, and who keeps it until it ends. Each test builds
 * boxes under a running scene, gives them listeners that write to a shared log, feeds touches to
 * the dispatcher and compares the whole log, so an extra callback fails as surely as a lost one. A
 * touch is offered from the topmost node down until a listener that claims it also swallows it.
 * Moves and the end then go to those who claimed it, wherever the finger is. Later tests change
 * the tree or hand the touch over while it is being dispatched.
 */
#include <gtest/gtest.h>

#include "engine/scene/CoreTestSupport.h"
#include "engine/scene/HitTest.h"
#include "engine/scene/TouchDispatcher.h"

namespace engine {
namespace {

using test::recording_listener;
using Log = std::vector<std::string>;

class TouchDispatchTest : public test::NodeFixture {
protected:
    void SetUp() override {
        root_ = Scene::create();
        root_->set_content_size(Size(480, 720));
        dispatcher_.set_root(root_.get());
        // Dispatch skips nodes that are not in a running tree.
        Director::instance().replace_scene(root_.get());
    }
    void TearDown() override {
        // The dispatcher was given a bare pointer, so it is detached before root_ drops its
        // reference to the scene.
        dispatcher_.set_root(nullptr);
        root_.reset();
        test::NodeFixture::TearDown();
    }

    // Adds a node whose position is r.origin in the parent's space and whose size is r.size. The
    // parent owns it; the returned pointer is only borrowed and goes stale once the node is
    // removed and released.
    Node* box(Node* parent, Rect r, int z = 0) {
        Node* n = Node::create();
        n->set_content_size(r.size);
        n->set_position(r.origin);
        parent->add_child(n, z);
        return n;
    }

    // Both calls use touch id 1, so a tap must not be made while another touch with that id is
    // still down.
    void tap(Point p) {
        dispatcher_.touch_began(1, p);
        dispatcher_.touch_ended(1, p);
    }

    Ref<Scene> root_;
    TouchDispatcher dispatcher_;
    Log log_;
};

struct TransformCase {
    // Also becomes the suffix of the generated test name, so it has to be unique and made of
    // letters, digits or underscores.
    const char* name;
    Point anchor;
    float rotation;
    float scale_x;
    float scale_y;
    Point inside;
    Point outside;
};

// The outer node sits at (200, 300) with its anchor; the inner 20 × 10 node
// lies at (10, 10) in it. Points are world coordinates worked out by hand.
class HitUnderAncestorTransform : public TouchDispatchTest,
                                  public ::testing::WithParamInterface<TransformCase> {};

TEST_P(HitUnderAncestorTransform, InnerNodeIsHitExactlyWhereItIsDrawn) {
    const TransformCase& c = GetParam();
    Node* outer = box(root_.get(), Rect(200, 300, 100, 100));
    outer->set_anchor_point(c.anchor);
    outer->set_rotation(c.rotation);
    outer->set_scale_x(c.scale_x);
    outer->set_scale_y(c.scale_y);
    Node* inner = box(outer, Rect(10, 10, 20, 10));
    inner->set_touch_listener(recording_listener(&log_, "inner"));

    // hit() is asked directly first, then the same points go through the dispatcher. The log must
    // hold one tap, so the outside point has to leave no trace.
    EXPECT_TRUE(inner->hit(c.inside)) << c.name;
    EXPECT_FALSE(inner->hit(c.outside)) << c.name;
    tap(c.inside);
    tap(c.outside);
    EXPECT_EQ(log_, (Log{"inner:began", "inner:ended"})) << c.name;
}

// In the scaled, anchored and rotated cases the outside point is (225, 315), which is inside for
// the plain case, so a hit test that ignored the transform would fail. In the anchored case the
// inner node covers x 160..180 and y 260..270, since the outer's corner moves by half of 100 each
// way.
INSTANTIATE_TEST_SUITE_P(Transforms, HitUnderAncestorTransform,
                         ::testing::Values(
                             // Plain: inner covers world x 210..230, y 310..320.
                             TransformCase{"plain", {0, 0}, 0, 1, 1, {225, 315}, {235, 315}},
                             // Scale 2 about the lower-left: inner covers x 220..260, y 320..340.
                             TransformCase{"scaled", {0, 0}, 0, 2, 2, {255, 335}, {225, 315}},
                             // Anchor at the centre: the outer's lower-left lies at (150, 250).
                             TransformCase{
                                 "anchored", {0.5f, 0.5f}, 0, 1, 1, {175, 265}, {225, 315}},
                             // 90° clockwise about the lower-left: local (x, y) goes to
                             // (200 + y, 300 - x); inner covers x 210..220, y 270..290.
                             TransformCase{"rotated", {0, 0}, 90, 1, 1, {215, 280}, {225, 315}},
                             // Mirrored x scale of 1 and stretched y of 3: x 210..230, y 330..360.
                             TransformCase{"stretched", {0, 0}, 0, 1, 3, {220, 355}, {220, 325}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both listeners would take the touch, so the log shows that z decides: 5 comes before 1, and
// swallowing stops the search there.
TEST_F(TouchDispatchTest, TopmostSwallowingListenerHidesTheTouchFromThoseBelow) {
    Node* low = box(root_.get(), Rect(0, 0, 100, 100), 1);
    Node* high = box(root_.get(), Rect(0, 0, 100, 100), 5);
    low->set_touch_listener(recording_listener(&log_, "low"));
    high->set_touch_listener(recording_listener(&log_, "high"));
    tap(Point(50, 50));
    EXPECT_EQ(log_, (Log{"high:began", "high:ended"}));
}

TEST_F(TouchDispatchTest, EqualZGoesToTheLastAddedFirst) {
    Node* first = box(root_.get(), Rect(0, 0, 100, 100));
    Node* second = box(root_.get(), Rect(0, 0, 100, 100));
    first->set_touch_listener(recording_listener(&log_, "first"));
    second->set_touch_listener(recording_listener(&log_, "second"));
    tap(Point(50, 50));
    EXPECT_EQ(log_, (Log{"second:began", "second:ended"}));
}

// The order is the reverse of drawing: z 1, the parent itself, then z -1. The first flag after the
// name says whether the listener claims the touch, the second whether it swallows it. Here none of
// the first two stops the touch, so all three are offered it.
TEST_F(TouchDispatchTest, ChildDrawnAboveItsParentIsOfferedFirstAndNegativeZAfter) {
    Node* parent = box(root_.get(), Rect(0, 0, 100, 100));
    Node* above = box(parent, Rect(0, 0, 100, 100), 1);
    Node* below = box(parent, Rect(0, 0, 100, 100), -1);
    parent->set_touch_listener(recording_listener(&log_, "parent", true, false));
    above->set_touch_listener(recording_listener(&log_, "above", false));
    below->set_touch_listener(recording_listener(&log_, "below", true, false));
    dispatcher_.touch_began(1, Point(10, 10));
    EXPECT_EQ(log_, (Log{"above:began", "parent:began", "below:began"}));
}

TEST_F(TouchDispatchTest, NonSwallowingClaimLetsTheTouchGoOnDownAndBothGetTheEnd) {
    Node* low = box(root_.get(), Rect(0, 0, 100, 100), 1);
    Node* high = box(root_.get(), Rect(0, 0, 100, 100), 2);
    low->set_touch_listener(recording_listener(&log_, "low"));
    high->set_touch_listener(recording_listener(&log_, "high", true, false));
    tap(Point(50, 50));
    // The end is delivered in the order in which the listeners claimed the touch.
    EXPECT_EQ(log_, (Log{"high:began", "low:began", "high:ended", "low:ended"}));
}

TEST_F(TouchDispatchTest, ClaimedTouchKeepsComingWhenItLeavesTheNode) {
    Node* n = box(root_.get(), Rect(0, 0, 100, 100));
    n->set_touch_listener(recording_listener(&log_, "n"));
    Node* other = box(root_.get(), Rect(200, 0, 100, 100));
    other->set_touch_listener(recording_listener(&log_, "other"));
    dispatcher_.touch_began(1, Point(50, 50));
    // This point lies over the other node, which still hears nothing because offers are made only
    // when a touch begins.
    dispatcher_.touch_moved(1, Point(250, 50));
    dispatcher_.touch_ended(1, Point(250, 50));
    EXPECT_EQ(log_, (Log{"n:began", "n:moved", "n:ended"}));
}

TEST_F(TouchDispatchTest, TouchThatNobodyClaimedDeliversNoMoves) {
    Node* n = box(root_.get(), Rect(0, 0, 100, 100));
    n->set_touch_listener(recording_listener(&log_, "n", false));
    dispatcher_.touch_began(1, Point(50, 50));
    dispatcher_.touch_moved(1, Point(60, 50));
    dispatcher_.touch_ended(1, Point(60, 50));
    EXPECT_EQ(log_, (Log{"n:began"}));
    // A touch without a claimant must not leave an entry behind after it ends.
    EXPECT_EQ(dispatcher_.active_touches(), 0u);
}

// The hidden node and the child would each swallow the tap if it were offered to them, so the
// lowest box is reached only when both are skipped. The child is itself visible; only its parent
// is not.
TEST_F(TouchDispatchTest, InvisibleNodeAndNodesUnderAnInvisibleAncestorGetNothing) {
    Node* hidden = box(root_.get(), Rect(0, 0, 100, 100), 2);
    hidden->set_touch_listener(recording_listener(&log_, "hidden"));
    hidden->set_visible(false);
    Node* parent = box(root_.get(), Rect(0, 0, 100, 100), 1);
    Node* child = box(parent, Rect(0, 0, 100, 100));
    child->set_touch_listener(recording_listener(&log_, "child"));
    parent->set_visible(false);
    Node* under = box(root_.get(), Rect(0, 0, 100, 100), 0);
    under->set_touch_listener(recording_listener(&log_, "under"));
    tap(Point(50, 50));
    EXPECT_EQ(log_, (Log{"under:began", "under:ended"}));
}

TEST_F(TouchDispatchTest, AnywhereListenerTakesTouchesOutsideItsNode) {
    Node* modal = box(root_.get(), Rect(100, 100, 10, 10), 9);
    TouchListener l = recording_listener(&log_, "modal");
    // Set before the listener is handed over. The modal covers just 100..110 each way, far from
    // the tap at (400, 600).
    l.area = TouchListener::Area::Anywhere;
    modal->set_touch_listener(l);
    Node* behind = box(root_.get(), Rect(0, 0, 480, 720), 0);
    behind->set_touch_listener(recording_listener(&log_, "behind"));
    tap(Point(400, 600));
    EXPECT_EQ(log_, (Log{"modal:began", "modal:ended"}));
}

TEST_F(TouchDispatchTest, ClippingParentHidesChildrenOutsideItsBounds) {
    Node* clip = box(root_.get(), Rect(0, 0, 100, 100));
    clip->set_clipping_enabled(true);
    // The child spans 50..250 but shows only up to 100. So (150, 150) is inside the child and yet
    // clipped away, while (75, 75) is in both.
    Node* child = box(clip, Rect(50, 50, 200, 200));
    child->set_touch_listener(recording_listener(&log_, "child"));
    tap(Point(150, 150));
    tap(Point(75, 75));
    EXPECT_EQ(log_, (Log{"child:began", "child:ended"}));
}

TEST_F(TouchDispatchTest, CallbackThatRemovesItsOwnNodeWithCleanupIsSafe) {
    Node* dialog = box(root_.get(), Rect(0, 0, 100, 100), 2);
    Node* button = box(dialog, Rect(0, 0, 50, 50));
    Node* under = box(root_.get(), Rect(0, 0, 100, 100), 1);
    under->set_touch_listener(recording_listener(&log_, "under", true, false));
    bool alive_after = false;
    TouchListener l;
    l.swallow = true;
    l.on_began = [](const Touch&) { return true; };
    // The callback removes the dialog, and with it the button whose listener is running at that
    // moment. Reading the button's size afterwards checks that removal does not destroy it before
    // the dispatch is over.
    l.on_ended = [&, button, dialog](const Touch&) {
        dialog->remove_from_parent(Cleanup::Yes);
        // Still a live object for the rest of the dispatch.
        alive_after = button->get_content_size().width == 50;
    };
    button->set_touch_listener(l);
    dispatcher_.touch_began(1, Point(10, 10));
    dispatcher_.touch_ended(1, Point(10, 10));
    // Releases what was kept alive for the dispatch, so the button must not be used from here on.
    AutoreleasePool::drain();
    EXPECT_TRUE(alive_after);
    EXPECT_EQ(root_->get_children().size(), 1u);
    tap(Point(10, 10));
    // Only the second tap is logged: the first was swallowed by the button, and with the dialog
    // gone the box below gets the next one.
    EXPECT_EQ(log_, (Log{"under:began", "under:ended"}));
}

TEST_F(TouchDispatchTest, ListenerRemovedByAnEarlierCallbackIsNotOfferedTheTouch) {
    Node* top = box(root_.get(), Rect(0, 0, 100, 100), 2);
    Node* low = box(root_.get(), Rect(0, 0, 100, 100), 1);
    low->set_touch_listener(recording_listener(&log_, "low"));
    TouchListener l;
    // Returning false lets the touch go on down, so the lower node would be next in line had it
    // not just been removed.
    l.on_began = [low](const Touch&) {
        low->remove_from_parent();
        return false;
    };
    top->set_touch_listener(l);
    dispatcher_.touch_began(1, Point(10, 10));
    EXPECT_TRUE(log_.empty());
}

TEST_F(TouchDispatchTest, ContainerTakesOverADragFromTheChildThatClaimedIt) {
    Node* scroll = box(root_.get(), Rect(0, 0, 200, 200));
    Node* button = box(scroll, Rect(0, 0, 100, 100));
    button->set_touch_listener(recording_listener(&log_, "button"));
    TouchListener sl = recording_listener(&log_, "scroll");
    // Returning true takes the touch away from the child. That happens on a move more than 10
    // above the start: from y 50, a move to 55 is left to the button and one to 80 is taken.
    sl.on_descendant_touch = [this](TouchPhase phase, const Touch& t) {
        log_.push_back(phase == TouchPhase::Began ? "scroll:saw-began" : "scroll:saw");
        return phase == TouchPhase::Moved && t.location.y - t.start.y > 10;
    };
    scroll->set_touch_listener(sl);

    // A tap without a drag reaches the button.
    tap(Point(50, 50));
    // At the beginning the button is called before the container sees the touch; at moves and the
    // end the container comes first, so it can step in before the child hears of them.
    EXPECT_EQ(log_, (Log{"button:began", "scroll:saw-began", "scroll:saw", "button:ended"}));
    log_.clear();

    dispatcher_.touch_began(1, Point(50, 50));
    dispatcher_.touch_moved(1, Point(50, 55));
    dispatcher_.touch_moved(1, Point(50, 80));
    dispatcher_.touch_ended(1, Point(50, 90));
    // The move to y 80 is seen, cancels the button and is then delivered to the container itself.
    // From there on the container is the owner, so the end reaches it directly.
    EXPECT_EQ(log_, (Log{"button:began", "scroll:saw-began", "scroll:saw", "button:moved",
                         "scroll:saw", "button:cancelled", "scroll:moved", "scroll:ended"}));
}

TEST_F(TouchDispatchTest, WheelGoesToTheTopmostNodeThatUsesIt) {
    Node* list = box(root_.get(), Rect(0, 0, 100, 100));
    float got = 0;
    TouchListener l;
    l.on_wheel = [&got](Point, float dy) {
        got = dy;
        return true;
    };
    list->set_touch_listener(l);
    Node* cover = box(root_.get(), Rect(0, 0, 100, 100), 3);
    cover->set_touch_listener(recording_listener(&log_, "cover"));
    // The cover lies on top and takes touches, but it does not use the wheel, so the wheel passes
    // through to the list. The result says whether a node used it.
    EXPECT_TRUE(dispatcher_.wheel(Point(10, 10), 2));
    EXPECT_EQ(got, 2);
    EXPECT_FALSE(dispatcher_.wheel(Point(300, 300), 1));
}

}  // namespace
}  // namespace engine
