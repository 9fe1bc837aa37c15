#include <gtest/gtest.h>

#include "engine/scene/CheckBox.h"
#include "engine/scene/widget_test_support.h"

namespace engine {
namespace {

using Events = std::vector<CheckBoxEvent>;

class CheckBoxTest : public widget_test::WidgetFixture {
protected:
    // 40 x 40 after scaling the 20 x 20 pictures, centred at (100, 100).
    CheckBox* make_box() {
        CheckBox* c = CheckBox::create("image/t_off.png", "image/t_on.png");
        c->set_scale(2);
        c->set_position(100, 100);
        c->add_event_listener([this](CheckBox*, CheckBoxEvent e) { events_.push_back(e); });
        scene_->add_child(c);
        return c;
    }
    Events events_;
};

TEST_F(CheckBoxTest, TapTogglesAndReportsEachChange) {
    CheckBox* c = make_box();
    tap(Point(115, 85));
    EXPECT_TRUE(c->is_selected());
    tap(Point(100, 100));
    EXPECT_FALSE(c->is_selected());
    EXPECT_EQ(events_, (Events{CheckBoxEvent::Selected, CheckBoxEvent::Unselected}));
}

TEST_F(CheckBoxTest, SelectionSetByTheProgramReportsNothing) {
    CheckBox* c = make_box();
    c->set_selected(true);
    c->set_selected(false);
    c->set_selected(true);
    EXPECT_TRUE(c->is_selected());
    EXPECT_TRUE(events_.empty());
}

TEST_F(CheckBoxTest, ReleaseOutsideChangesNothing) {
    CheckBox* c = make_box();
    down(Point(100, 100));
    move(Point(200, 200));
    up(Point(200, 200));
    EXPECT_FALSE(c->is_selected());
    EXPECT_TRUE(events_.empty());
}

TEST_F(CheckBoxTest, DisabledBoxIgnoresTaps) {
    CheckBox* c = make_box();
    c->set_enabled(false);
    tap(Point(100, 100));
    EXPECT_FALSE(c->is_selected());
    EXPECT_TRUE(events_.empty());
}

TEST_F(CheckBoxTest, ShowsTheOnPictureWhenSelectedAndDumpsIt) {
    CheckBox* c = make_box();
    EXPECT_TRUE(widget_test::same_color(pixel_at(Point(100, 100)), SDL_Color{128, 128, 128, 255}));
    c->set_selected(true);
    EXPECT_TRUE(widget_test::same_color(pixel_at(Point(100, 100)), SDL_Color{0, 0, 220, 255}));
    NodeInfo info;
    c->describe(info);
    EXPECT_EQ(info.type, "CheckBox");
    EXPECT_TRUE(info.selected);
}

TEST_F(CheckBoxTest, MissingPictureGivesNoBox) {
    EXPECT_EQ(CheckBox::create("image/t_off.png", "image/absent.png"), nullptr);
}

}  // namespace
}  // namespace engine
