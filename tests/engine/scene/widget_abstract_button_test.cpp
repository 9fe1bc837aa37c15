/*
 * Checks the press behaviour that widgets inherit from AbstractButton: which events are reported,
 * when the highlight shows and when a release fires. A card that only records its callbacks is put
 * in a scene, and scripted finger steps are played on it through the fixture. The table covers a
 * single finger; the tests after it cover disabling, a second finger, removal and a scroll view
 * taking over. Button and CheckBox are then held to the same rules.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/AbstractButton.h"
#include "engine/scene/Button.h"
#include "engine/scene/CheckBox.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/widget_test_support.h"

namespace engine {
namespace {

// A widget that only paints, as a bid card or a menu item would: all its
// press behaviour comes from the base.
class PaintOnlyCard : public AbstractButton {
public:
    static PaintOnlyCard* create() { return Node::create_initialised<PaintOnlyCard>(); }
    bool init() override {
        set_content_size(Size(100, 60));
        set_anchor_point(Point(0.5f, 0.5f));
        set_touch_enabled(true);
        return true;
    }
    std::vector<TouchEventType> events;
    std::vector<bool> highlight_seen;  // is_highlighted() inside each on_press
    std::function<void(PaintOnlyCard*)> on_ended;

protected:
    // Construction is left to create(): Node is a friend because create_initialised() has to reach
    // this constructor.
    PaintOnlyCard() = default;
    friend class Node;
    void on_press(TouchEventType event, const Touch&) override {
        events.push_back(event);
        // Recorded inside the callback, since the highlight is off again after each press and the
        // final state could not show when it changed.
        highlight_seen.push_back(is_highlighted());
        // Called last because the handler may remove this card; no member is touched after it
        // returns.
        if (event == TouchEventType::Ended && on_ended) on_ended(this);
    }
};

using E = TouchEventType;

// A press, step by step: 'd' down, 'm' move, 'u' up, each at a point.
struct Step {
    char what;
    Point at;
};

// The two expected lists are of equal length, as each callback adds one entry to both.
struct PressCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<E> events;
    std::vector<bool> highlighted;  // as seen by each on_press
};

// The card spans x 190..290, y 330..390.
const Point kIn(240, 360);
const Point kIn2(200, 340);
// Lies 110 to the right of the card's edge at x 290.
const Point kOut(400, 360);

class AbstractButtonTest : public widget_test::WidgetFixture,
                           public ::testing::WithParamInterface<PressCase> {
protected:
    PaintOnlyCard* make_card() {
        PaintOnlyCard* c = PaintOnlyCard::create();
        c->set_position(240, 360);
        scene_->add_child(c);
        return c;
    }
    void play(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            if (s.what == 'd') down(s.at);
            if (s.what == 'm') move(s.at);
            if (s.what == 'u') up(s.at);
        }
    }
};

TEST_P(AbstractButtonTest, PressFollowsTheFingerAndFiresOnlyWhenReleasedInside) {
    const PressCase& c = GetParam();
    PaintOnlyCard* card = make_card();
    play(c.steps);
    EXPECT_EQ(card->events, c.events);
    EXPECT_EQ(card->highlight_seen, c.highlighted);
    // Whatever the steps were, no highlight and no press may be left over.
    EXPECT_FALSE(card->is_highlighted());
    EXPECT_FALSE(card->is_being_pressed());
}

INSTANTIATE_TEST_SUITE_P(
    Presses, AbstractButtonTest,
    ::testing::Values(
        PressCase{"TapInside", {{'d', kIn}, {'u', kIn}}, {E::Began, E::Ended}, {true, false}},
        PressCase{"MoveInsideThenRelease",
                  {{'d', kIn}, {'m', kIn2}, {'u', kIn2}},
                  {E::Began, E::Moved, E::Ended},
                  {true, true, false}},
        PressCase{"SlideOffAndRelease",
                  {{'d', kIn}, {'m', kOut}, {'u', kOut}},
                  {E::Began, E::Moved, E::Canceled},
                  {true, false, false}},
        PressCase{"SlideOffAndBackOn",
                  {{'d', kIn}, {'m', kOut}, {'m', kIn2}, {'u', kIn2}},
                  {E::Began, E::Moved, E::Moved, E::Ended},
                  {true, false, true, false}},
        PressCase{"BeganOutsideIsNeverOffered", {{'d', kOut}, {'m', kIn}, {'u', kIn}}, {}, {}}),
    [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

// These tests reuse make_card() and the touch helpers but have no PressCase, so GetParam() must
// not be called in them.
class AbstractButtonPressTest : public AbstractButtonTest {};

TEST_F(AbstractButtonPressTest, DisabledWhilePressedIsCanceledAndAReleaseInsideDoesNotFire) {
    PaintOnlyCard* card = make_card();
    down(kIn);
    card->set_enabled(false);
    move(kIn2);
    EXPECT_FALSE(card->is_highlighted());
    up(kIn2);
    // The move is still reported after disabling, without the highlight, and the release becomes
    // Canceled although it is inside the card.
    EXPECT_EQ(card->events, (std::vector<E>{E::Began, E::Moved, E::Canceled}));
}

TEST_F(AbstractButtonPressTest, TheLatestTouchOwnsThePress) {
    PaintOnlyCard* card = make_card();
    // The second finger takes the press over with a Began of its own. Lifting the first then
    // produces no event, so the press ends once, with the second.
    down(kIn, 1);
    down(kIn2, 2);
    up(kIn, 1);  // the first finger no longer counts
    EXPECT_TRUE(card->is_being_pressed());
    up(kIn2, 2);
    EXPECT_EQ(card->events, (std::vector<E>{E::Began, E::Began, E::Ended}));
}

TEST_F(AbstractButtonPressTest, HandlerMayRemoveTheWidgetThatFired) {
    PaintOnlyCard* card = make_card();
    // The card may be gone when tap() returns, so only the scene's child list is checked.
    card->on_ended = [](PaintOnlyCard* c) { c->remove_from_parent(); };
    tap(kIn);
    EXPECT_TRUE(scene_->get_children().empty());
}

TEST_F(AbstractButtonPressTest, ScrollViewTakingTheTouchCancelsThePress) {
    ScrollView* view = ScrollView::create();
    view->set_content_size(Size(300, 300));
    view->set_position(90, 210);
    view->set_inner_container_size(Size(300, 900));
    PaintOnlyCard* card = PaintOnlyCard::create();
    // The content is 900 high in a view of 300 and starts at its top, so it is shifted down by
    // 600: x is 90 + 150 = 240 and y is 210 + 750 - 600 = 360.
    card->set_position(150, 750);  // in the view at world (240, 360)
    view->add_child(card);
    scene_->add_child(view);
    down(kIn);
    move(Point(240, 300));
    EXPECT_FALSE(card->is_highlighted());
    up(Point(240, 300));
    // The drag of 60 is taken by the view before the card hears of it, so there is a Canceled and
    // no Moved.
    EXPECT_EQ(card->events, (std::vector<E>{E::Began, E::Canceled}));
}

TEST_F(AbstractButtonPressTest, CardLeavingTheSceneMidPressAnswersTheNextPress) {
    PaintOnlyCard* card = make_card();
    // Holds the card while it has no parent; otherwise taking it out of the scene could destroy
    // it.
    Ref<PaintOnlyCard> keep(card);
    down(kIn, 1);
    card->remove_from_parent(Cleanup::No);
    scene_->add_child(card);
    // The first finger never went up. Its unfinished press must not keep a second finger from
    // pressing and firing.
    tap(kIn, 2);
    EXPECT_EQ(card->events.back(), E::Ended);
}

// Button and CheckBox are built on the same base: a release outside does
// nothing for either, a release inside fires once.
TEST_F(AbstractButtonPressTest, ButtonAndCheckBoxShareThePressRules) {
    Button* b = Button::create("image/t_nine.png");
    b->set_content_size(Size(100, 60));
    b->set_position(240, 360);
    std::vector<E> button_events;
    b->add_touch_event_listener([&](Button*, E e) { button_events.push_back(e); });
    scene_->add_child(b);
    CheckBox* box = CheckBox::create("image/t_off.png", "image/t_on.png");
    box->set_scale(2);
    box->set_position(100, 100);
    int box_changes = 0;
    box->add_event_listener([&](CheckBox*, CheckBoxEvent) { ++box_changes; });
    scene_->add_child(box);

    down(kIn);
    EXPECT_TRUE(b->is_highlighted());
    move(kOut);
    EXPECT_FALSE(b->is_highlighted());
    up(kOut);
    down(Point(100, 100));
    EXPECT_TRUE(box->is_highlighted());
    move(Point(300, 300));
    up(Point(300, 300));
    EXPECT_EQ(button_events, (std::vector<E>{E::Began, E::Moved, E::Canceled}));
    EXPECT_EQ(box_changes, 0);
    EXPECT_FALSE(box->is_selected());
    // The earlier presses slid off and changed nothing; this tap shows that the box was not left
    // stuck by its cancelled press.
    tap(Point(100, 100));
    tap(kIn);
    EXPECT_EQ(box_changes, 1);
    EXPECT_EQ(button_events.back(), E::Ended);
}

}  // namespace
}  // namespace engine
