/*
 * Drives a ScrollView by touch, wheel and direct calls and checks its offset, its scroll bar, its
 * clipping and which child a tap reaches. The offset is 0 at the top and grows as the content
 * moves up, to a maximum of inner height minus view height, here 1000 - 300 = 700. Touches go
 * through the dispatcher, so view and buttons compete for them as on a real screen, and glides
 * advance only while run_for steps the manual clock. The last group covers child calls made on the
 * view, which act on its inner container.
 */
#include <gtest/gtest.h>

#include "engine/scene/Button.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/widget_test_support.h"

namespace engine {
namespace {

using Events = std::vector<TouchEventType>;

// A 200 x 300 view at (100, 200) (x 100..300, y 200..500) over a 1000-unit
// inner container; ten 200 x 100 buttons stand in it, the first at the top.
class ScrollViewTest : public widget_test::WidgetFixture {
protected:
    void SetUp() override {
        widget_test::WidgetFixture::SetUp();
        view_ = ScrollView::create();
        view_->set_content_size(Size(200, 300));
        view_->set_position(100, 200);
        view_->set_inner_container_size(Size(200, 1000));
        for (int i = 0; i < 10; ++i) {
            Button* b = Button::create("image/t_nine.png");
            b->set_scale9_enabled(true);
            b->set_content_size(Size(200, 100));
            b->set_anchor_point(Point(0, 0));
            // Button i covers inner y 900 - 100i to 1000 - 100i. At offset 0 the view shows inner
            // y 700..1000, which is buttons 0, 1 and 2; a screen point y then lies at inner y +
            // 500.
            b->set_position(0, 900 - 100 * i);
            b->set_tag(i);
            b->add_touch_event_listener([this, i](Button*, TouchEventType e) {
                // Only the closing event of a touch is kept, so one gesture on a button leaves one
                // entry: its tag with Ended for a tap, or with Canceled when the view took the
                // touch over.
                if (e == TouchEventType::Ended || e == TouchEventType::Canceled) {
                    ends_.push_back({i, e});
                }
            });
            view_->get_inner_container()->add_child(b);
        }
        scene_->add_child(view_);
    }
    ScrollView* view_ = nullptr;
    std::vector<std::pair<int, TouchEventType>> ends_;
};

TEST_F(ScrollViewTest, StartsAtTheTop) {
    EXPECT_FLOAT_EQ(view_->get_scroll_offset(), 0);
    EXPECT_FLOAT_EQ(view_->get_max_scroll_offset(), 700);
    // The top 100 units of the view show button 0.
    tap(Point(200, 450));
    ASSERT_EQ(ends_.size(), 1u);
    EXPECT_EQ(ends_[0], std::make_pair(0, TouchEventType::Ended));
}

TEST_F(ScrollViewTest, SmallWobbleIsStillATap) {
    down(Point(200, 350));
    move(Point(203, 355));
    // The finger strays 5 units up or down and 3 sideways, which is too little to start a drag.
    // Inner y is 850 at the start, so the tap belongs to button 1.
    move(Point(200, 345));
    up(Point(200, 345));
    ASSERT_EQ(ends_.size(), 1u);
    EXPECT_EQ(ends_[0], std::make_pair(1, TouchEventType::Ended));
    EXPECT_FLOAT_EQ(view_->get_scroll_offset(), 0);
}

TEST_F(ScrollViewTest, DragCancelsTheChildAndScrolls) {
    down(Point(200, 350));
    // These 20 units are enough for the view to take the touch from the button. The distance up to
    // this point is not scrolled; only what follows counts, 450 - 370 = 80.
    move(Point(200, 370));
    move(Point(200, 450));
    EXPECT_TRUE(view_->is_dragging());
    up(Point(200, 450));
    ASSERT_EQ(ends_.size(), 1u);
    EXPECT_EQ(ends_[0], std::make_pair(1, TouchEventType::Canceled));
    // The drag took over at 370 and followed the finger to 450.
    EXPECT_NEAR(view_->get_scroll_offset(), 80, 1);
    // The release may leave some speed, so the offset can go on growing. The test only asks that
    // it does not fall back, stays in the range and comes to rest.
    run_for(3);
    EXPECT_GE(view_->get_scroll_offset(), 80);
    EXPECT_LE(view_->get_scroll_offset(), 700);
    EXPECT_FALSE(view_->is_moving());
}

TEST_F(ScrollViewTest, AfterScrollingTheTapReachesTheButtonNowUnderTheFinger) {
    view_->jump_to_bottom();
    // At the bottom the view shows buttons 7, 8 and 9.
    tap(Point(200, 450));
    ASSERT_EQ(ends_.size(), 1u);
    EXPECT_EQ(ends_[0].first, 7);
}

TEST_F(ScrollViewTest, ButtonsScrolledOutOfTheViewCannotBeTapped) {
    // Button 3 lies at inner y 600..700, below the view (view shows 700..1000).
    Node* b3 = view_->get_inner_container()->get_child_by_tag(3);
    // The button's middle is inner y 650, so screen y 150, which is under the view's lower edge at
    // 200. The assertion guards the test itself: if the point were inside the view, the empty log
    // would prove nothing.
    Point world = b3->convert_to_world_space(Point(100, 50));
    ASSERT_LT(world.y, 200);
    tap(world);
    EXPECT_TRUE(ends_.empty());
}

TEST_F(ScrollViewTest, AThrowGlidesOnAndStops) {
    // The speed of a throw depends on the time between moves, so the clock is set by hand before
    // the first touch. Each step is 20 units in 16 ms, or 1250 units a second, on a machine of any
    // speed.
    util::Clock::set_mode(util::Clock::Mode::Manual);
    down(Point(200, 300));
    for (int i = 1; i <= 6; ++i) {
        util::Clock::advance(std::chrono::milliseconds(16));
        move(Point(200, 300 + 20.0f * i));
    }
    // The finger lifts where the last move left it, so the release adds no distance of its own.
    up(Point(200, 420));
    float released = view_->get_scroll_offset();
    EXPECT_TRUE(view_->is_moving());
    run_for(3);
    // The margin of 20 units tells a real glide from a rounding difference.
    EXPECT_GT(view_->get_scroll_offset(), released + 20);
    EXPECT_LE(view_->get_scroll_offset(), 700);
    EXPECT_FALSE(view_->is_moving());
}

TEST_F(ScrollViewTest, PullingPastTheTopBouncesBack) {
    down(Point(200, 350));
    move(Point(200, 330));
    // After the takeover at 330 the finger pulls 80 units down, which would need an offset below
    // 0. With bounce on the view gives way for as long as the finger holds it, and returns to 0
    // after the release.
    move(Point(200, 250));
    EXPECT_LT(view_->get_scroll_offset(), -10);
    up(Point(200, 250));
    run_for(2);
    EXPECT_FLOAT_EQ(view_->get_scroll_offset(), 0);
    EXPECT_FALSE(view_->is_moving());
}

TEST_F(ScrollViewTest, WithoutBounceTheEndsHold) {
    // The same gesture as in the bounce test, but now the offset must already be held at 0 while
    // the finger is down.
    view_->set_bounce_enabled(false);
    down(Point(200, 350));
    move(Point(200, 330));
    move(Point(200, 250));
    EXPECT_FLOAT_EQ(view_->get_scroll_offset(), 0);
    up(Point(200, 250));
}

TEST_F(ScrollViewTest, DragOnTheBackgroundScrollsToo) {
    // Button 1 lies under the starting point. Hidden, it leaves the touch to the view, so this
    // drag has no child to cancel.
    view_->get_inner_container()->get_child_by_tag(1)->set_visible(false);
    down(Point(200, 350));
    // Here 10 units are enough to take over, and the scroll is counted from 360: 420 - 360 = 60.
    move(Point(200, 360));
    move(Point(200, 420));
    EXPECT_NEAR(view_->get_scroll_offset(), 60, 0.5);
    up(Point(200, 420));
}

TEST_F(ScrollViewTest, WheelScrollsWithinTheRange) {
    // A negative wheel value moves towards the end of the content, one kWheelStep for each unit.
    EXPECT_TRUE(touches().wheel(Point(200, 350), -1));
    EXPECT_FLOAT_EQ(view_->get_scroll_offset(), ScrollView::kWheelStep);
    // Five steps back from an offset of one step would pass the top, so the offset stops at 0.
    touches().wheel(Point(200, 350), 5);
    EXPECT_FLOAT_EQ(view_->get_scroll_offset(), 0);
    // A hundred steps from 0 stop at 700. This holds while kWheelStep is at least 7.
    touches().wheel(Point(200, 350), -100);
    EXPECT_FLOAT_EQ(view_->get_scroll_offset(), 700);
}

TEST_F(ScrollViewTest, ScrollToTopGlidesThere) {
    view_->jump_to_bottom();
    view_->scroll_to_top(0.3f);
    EXPECT_TRUE(view_->is_moving());
    // Longer than the 0.3 seconds of the glide, so it has ended when the offset is read.
    run_for(0.5f);
    EXPECT_FLOAT_EQ(view_->get_scroll_offset(), 0);
    EXPECT_FALSE(view_->is_moving());
}

TEST_F(ScrollViewTest, ScrollBarFollowsTheOffsetFromItsCorner) {
    view_->set_scroll_bar_color(Color3B(0, 128, 128));
    view_->set_scroll_bar_opacity(255);
    view_->set_scroll_bar_position_from_corner(Point(2, 2));
    Rect top = view_->get_scroll_bar_rect();
    // The bar's rectangle is in the view's own coordinates: 200 - 2 on the right and 300 - 2 at
    // the top, with the corner distance kept on both axes.
    EXPECT_FLOAT_EQ(top.max_x(), 198);
    EXPECT_FLOAT_EQ(top.max_y(), 298);
    view_->jump_to_bottom();
    Rect bottom = view_->get_scroll_bar_rect();
    EXPECT_FLOAT_EQ(bottom.min_y(), 2);
    // The bar's length depends on the ratio of view to content, not on the offset, so it must not
    // change by scrolling.
    EXPECT_FLOAT_EQ(bottom.height(), top.height());
    draw();
    // The point is 3 units from the right edge and 5 above the bottom, inside the bar once the
    // list is at its end.
    EXPECT_TRUE(widget_test::same_color(read_pixel(Point(100 + 197, 200 + 5)),
                                        SDL_Color{0, 128, 128, 255}));
}

TEST_F(ScrollViewTest, ShortContentHasNoBarAndDoesNotScroll) {
    view_->set_inner_container_size(Size(200, 100));
    // An inner size smaller than the view is raised to the view's own height, so the largest
    // offset is 300 - 300 = 0 and the wheel step is declined.
    EXPECT_FLOAT_EQ(view_->get_inner_container_size().height, 300);
    EXPECT_EQ(view_->get_scroll_bar_rect().height(), 0);
    EXPECT_FALSE(touches().wheel(Point(200, 350), -1));
}

TEST_F(ScrollViewTest, ChildrenAreClippedToTheView) {
    LayerColor* wide = LayerColor::create(Color4B(10, 20, 200, 255), Size(600, 1000));
    // Unclipped, the layer would cover x 0..600 on the screen and reach below the view, so both
    // outside points would show its colour. Order 100 puts it above the buttons.
    wide->set_position(-100, 0);
    view_->get_inner_container()->add_child(wide, 100);
    draw();
    EXPECT_TRUE(widget_test::same_color(read_pixel(Point(150, 300)), SDL_Color{10, 20, 200, 255}));
    SDL_Color outside_left = read_pixel(Point(50, 300));
    SDL_Color outside_below = read_pixel(Point(150, 150));
    EXPECT_FALSE(widget_test::same_color(outside_left, SDL_Color{10, 20, 200, 255}));
    EXPECT_FALSE(widget_test::same_color(outside_below, SDL_Color{10, 20, 200, 255}));
}

TEST_F(ScrollViewTest, ClippingFollowsAScaledAndMovedParent) {
    Node* holder = Node::create();
    holder->set_scale(0.5f);
    // The screen position of a point in the holder is half of it plus (200, 0): the view's corner
    // (100, 200) goes to (250, 100), and its size becomes 100 x 150.
    holder->set_position(200, 0);
    view_->remove_from_parent(Cleanup::No);
    holder->add_child(view_);
    scene_->add_child(holder);
    LayerColor* wide = LayerColor::create(Color4B(10, 20, 200, 255), Size(600, 1000));
    wide->set_position(-100, 0);
    view_->get_inner_container()->add_child(wide, 100);
    // The view now covers x 250..350, y 100..250 in the world.
    draw();
    EXPECT_TRUE(widget_test::same_color(read_pixel(Point(300, 200)), SDL_Color{10, 20, 200, 255}));
    EXPECT_FALSE(widget_test::same_color(read_pixel(Point(240, 200)), SDL_Color{10, 20, 200, 255}));
    EXPECT_FALSE(widget_test::same_color(read_pixel(Point(300, 260)), SDL_Color{10, 20, 200, 255}));
}

// Counts scroll notices without looking at the view that sent them.
class CountingDelegate : public ScrollViewDelegate {
public:
    void scroll_view_did_scroll(ScrollView*) override { ++calls; }
    int calls = 0;
};

TEST_F(ScrollViewTest, DelegateHearsEveryScroll) {
    CountingDelegate d;
    view_->set_delegate(&d);
    touches().wheel(Point(200, 350), -1);
    view_->jump_to_top();
    // One notice for the wheel step and one for the jump, which reports too although no finger or
    // wheel is involved.
    EXPECT_EQ(d.calls, 2);
    // The delegate is a local object and the view lives until the fixture is torn down, so the
    // view must let go of it here.
    view_->set_delegate(nullptr);
}

TEST_F(ScrollViewTest, DumpsAsScrollView) {
    NodeInfo info;
    view_->describe(info);
    EXPECT_EQ(info.type, "ScrollView");
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Screens fill a list through the ordinary node calls, clear it and count
// it ("tag = the view's child count"); those calls reach the content.
TEST_F(ScrollViewTest, ChildCallsOnTheViewActOnItsContent) {
    EXPECT_EQ(view_->get_children_count(), 10u);
    EXPECT_EQ(view_->get_children(), view_->get_inner_container()->get_children());
    Button* extra = Button::create("image/t_nine.png");
    // The count is taken before the call adds the button, so the new tag is 10, the first one not
    // used by tags 0 to 9.
    view_->add_child(extra, 2, static_cast<int>(view_->get_children_count()));
    EXPECT_EQ(extra->get_parent(), view_->get_inner_container());
    EXPECT_EQ(extra->get_tag(), 10);
    EXPECT_EQ(view_->get_child_by_tag(10), extra);
    EXPECT_EQ(view_->get_children_count(), 11u);
    view_->remove_child(extra);
    EXPECT_EQ(view_->get_children_count(), 10u);
    EXPECT_EQ(view_->get_child_by_tag(10), nullptr);
}

TEST_F(ScrollViewTest, RemovingAllChildrenKeepsTheContainerAndBarAndTheViewWorks) {
    Layout* inner = view_->get_inner_container();
    view_->remove_all_children();
    EXPECT_EQ(view_->get_children_count(), 0u);
    EXPECT_EQ(view_->get_inner_container(), inner);
    EXPECT_EQ(inner->get_parent(), view_);
    // Its own parts are still there: the container and the bar.
    EXPECT_EQ(view_->get_tree_children().size(), 2u);
    // A resize and a scroll after the clear used to reach freed nodes.
    view_->set_content_size(Size(200, 250));
    view_->set_inner_container_size(Size(200, 600));
    view_->jump_to_bottom();
    // The new sizes give 600 - 250 = 350 as the largest offset.
    EXPECT_FLOAT_EQ(view_->get_scroll_offset(), 350);
    EXPECT_GT(view_->get_scroll_bar_rect().height(), 0);
    // Filled again, a tap reaches the new row.
    Button* row = Button::create("image/t_nine.png");
    row->set_content_size(Size(200, 100));
    row->set_anchor_point(Point(0, 0));
    row->set_position(0, 0);
    int ended = 0;
    row->add_touch_event_listener([&](Button*, TouchEventType e) {
        if (e == TouchEventType::Ended) ++ended;
    });
    view_->add_child(row);
    draw();
    // At the bottom the row at inner y 0..100 stands at screen y 200..300, so this is its middle.
    tap(Point(200, 250));
    EXPECT_EQ(ended, 1);
}

TEST_F(ScrollViewTest, ItsOwnPartsCannotBeRemovedFromOutside) {
    Layout* inner = view_->get_inner_container();
    // Tries both ways out, from the part itself and through the view. Neither may detach the
    // container, since the view's child calls and scrolling work on it.
    inner->remove_from_parent();
    view_->remove_child(inner);
    EXPECT_EQ(inner->get_parent(), view_);
    EXPECT_EQ(view_->get_children_count(), 10u);
}

}  // namespace
}  // namespace engine
