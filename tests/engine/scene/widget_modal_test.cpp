/*
 * Checks that a touch-enabled layout with the touch area Anywhere cuts off the widgets under it. A
 * button as large as the screen lies at order 0 and logs its events; the tests put a dialog, a
 * message box or a menu above it, or a list with a dialog on top, and send touches or wheel steps
 * through the fixture. The event logs tell who took a touch: an empty one means it was held back,
 * Began then Ended means a whole tap arrived.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/Button.h"
#include "engine/scene/Layout.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/widget_test_support.h"

namespace engine {
namespace {

using Events = std::vector<TouchEventType>;

// A drop-down menu as the screens build it: a frame that takes every touch
// on the screen and closes itself when a touch that no item took ends.
class MenuFrame : public Layout {
public:
    static MenuFrame* create() { return Node::create_initialised<MenuFrame>(); }
    bool init() override {
        set_content_size(Size(160, 120));
        set_touch_enabled(true);
        set_touch_area(TouchListener::Area::Anywhere);
        return true;
    }
    int began = 0;

protected:
    MenuFrame() = default;
    friend class Node;
    // Returning true claims the touch, so its end is delivered to on_touch_ended and the widgets
    // below get none of it. The count shows whether a touch reached the frame itself or stopped at
    // an item.
    bool on_touch_began(const Touch&) override {
        ++began;
        return true;
    }
    // There is no position check: a claimed touch closes the menu wherever it ends.
    void on_touch_ended(const Touch&) override { remove_from_parent(); }
};

class ModalTest : public widget_test::WidgetFixture {
protected:
    void SetUp() override {
        // The base call must come first, because it creates the scene_ that the button is added
        // to.
        widget_test::WidgetFixture::SetUp();
        // A button covering the whole screen below everything.
        below_ = button(scene_.get(), Point(240, 360), Size(480, 720), &below_events_, 0);
    }
    Button* button(Node* parent, Point at, Size size, Events* log, int z) {
        Button* b = Button::create("image/t_nine.png");
        b->set_scale9_enabled(true);
        b->set_content_size(size);
        b->set_position(at);
        b->add_touch_event_listener([log](Button*, TouchEventType e) { log->push_back(e); });
        parent->add_child(b, z);
        return b;
    }
    // A dialog frame at x 140..340, y 260..460 with an OK button in it.
    Layout* dialog(int z, Events* ok_log) {
        Layout* d = Layout::create();
        d->set_content_size(Size(200, 200));
        d->set_position(140, 260);
        d->set_touch_enabled(true);
        d->set_touch_area(TouchListener::Area::Anywhere);
        // (100, 30) in the frame is (240, 290) on the screen, so the button covers x 150..330 and
        // y 270..310.
        button(d, Point(100, 30), Size(180, 40), ok_log, 99);
        scene_->add_child(d, z);
        return d;
    }
    Button* below_ = nullptr;
    Events below_events_;
};

TEST_F(ModalTest, DialogFrameTakesEveryTouchItsOwnWidgetsLeave) {
    Events ok;
    dialog(990, &ok);
    tap(Point(20, 700));   // far outside the dialog
    tap(Point(240, 400));  // on the dialog, not on its button
    down(Point(20, 20));   // a drag that ends on the button below
    move(Point(30, 30));
    up(Point(30, 30));
    EXPECT_TRUE(below_events_.empty());
    tap(Point(240, 290));  // the dialog's own button still works
    EXPECT_EQ(ok, (Events{TouchEventType::Began, TouchEventType::Ended}));
    EXPECT_TRUE(below_events_.empty());
}

TEST_F(ModalTest, HiddenFrameTakesNothing) {
    Events ok;
    Layout* d = dialog(990, &ok);
    d->set_visible(false);
    // The same spot is held back while the frame is visible, so the tap arriving here is due to
    // the hiding alone.
    tap(Point(20, 700));
    EXPECT_EQ(below_events_, (Events{TouchEventType::Began, TouchEventType::Ended}));
}

TEST_F(ModalTest, MessageBoxAboveADialogMustBeClosedFirst) {
    Events dialog_ok;
    Events box_ok;
    dialog(990, &dialog_ok);
    Layout* box = Layout::create();
    box->set_content_size(Size(480, 240));
    // The box covers y 100..340 and thus lies over the dialog's OK button at y 270..310.
    box->set_position(0, 100);
    box->set_touch_enabled(true);
    box->set_touch_area(TouchListener::Area::Anywhere);
    button(box, Point(360, 30), Size(200, 40), &box_ok, 99)
        ->add_touch_event_listener([box](Button*, TouchEventType e) {
            if (e == TouchEventType::Ended) box->remove_from_parent();
        });
    scene_->add_child(box, 9999);
    tap(Point(240, 290));  // the dialog's OK, under the box's frame
    EXPECT_TRUE(dialog_ok.empty());
    tap(Point(360, 130));  // the box's OK closes the box
    EXPECT_EQ(box->get_parent(), nullptr);
    tap(Point(240, 290));
    EXPECT_EQ(dialog_ok.back(), TouchEventType::Ended);
    EXPECT_TRUE(below_events_.empty());
}

TEST_F(ModalTest, TouchOutsideAMenuClosesItAndReachesNothingBelow) {
    MenuFrame* menu = MenuFrame::create();
    menu->set_position(300, 500);
    Events item;
    button(menu, Point(80, 90), Size(150, 40), &item, 1);
    scene_->add_child(menu, 1000);
    // The menu removes itself from the scene during the tap, and the test still reads its counter
    // and parent afterwards; this reference keeps it alive until then.
    Ref<MenuFrame> keep(menu);
    tap(Point(50, 50));
    EXPECT_EQ(menu->began, 1);
    EXPECT_EQ(menu->get_parent(), nullptr);
    EXPECT_TRUE(below_events_.empty());
    EXPECT_TRUE(item.empty());
    tap(Point(50, 50));  // closed: the screen answers again
    EXPECT_EQ(below_events_.back(), TouchEventType::Ended);
}

TEST_F(ModalTest, ItemOfAMenuIsTakenByTheItemFirst) {
    MenuFrame* menu = MenuFrame::create();
    menu->set_position(300, 500);
    Events item;
    button(menu, Point(80, 90), Size(150, 40), &item, 1);
    scene_->add_child(menu, 1000);
    // The item's centre: 300 + 80 and 500 + 90.
    tap(Point(380, 590));
    EXPECT_EQ(item, (Events{TouchEventType::Began, TouchEventType::Ended}));
    EXPECT_EQ(menu->began, 0);
    EXPECT_TRUE(below_events_.empty());
}

TEST_F(ModalTest, WheelDoesNotScrollAListBehindADialog) {
    ScrollView* list = ScrollView::create();
    list->set_content_size(Size(480, 720));
    list->set_inner_container_size(Size(480, 2000));
    scene_->add_child(list, 1);
    EXPECT_TRUE(touches().wheel(Point(240, 600), -1));
    // Puts the offset back to 0 after the first wheel step, so the last check can tell that the
    // second step moved nothing.
    list->jump_to_top();
    Events ok;
    dialog(990, &ok);
    // (240, 600) lies above the dialog's y 260..460, so it is the Anywhere area, not the frame's
    // rectangle, that blocks the wheel.
    EXPECT_FALSE(touches().wheel(Point(240, 600), -1));
    EXPECT_FLOAT_EQ(list->get_scroll_offset(), 0);
}

}  // namespace
}  // namespace engine
