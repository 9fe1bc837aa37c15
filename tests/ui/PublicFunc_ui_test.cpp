/*
 * Pins the numbers for the screen rectangle and for the button, menu and font sizes that scale
 * with it. The table cases pass the visible area as an argument; the Metrics tests set the global
 * ViewArea instead, and the fixture puts it back after each test.
 */
#include "ui/PublicFunc_ui.h"

#include <gtest/gtest.h>

#include "engine/base/ViewArea.h"

namespace {

using engine::Rect;

// Compares the four parts one by one, so a failure shows which is off, and allows for float
// rounding.
void expect_rect(const Rect& actual, const Rect& expected) {
    EXPECT_FLOAT_EQ(actual.min_x(), expected.min_x());
    EXPECT_FLOAT_EQ(actual.min_y(), expected.min_y());
    EXPECT_FLOAT_EQ(actual.width(), expected.width());
    EXPECT_FLOAT_EQ(actual.height(), expected.height());
}

struct ScreenCase {
    Rect visible;
    Rect screen;
};

class ScreenRect : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenRect, KeepsPortraitShapeInTheMiddle) {
    expect_rect(PublicFunc_ui::getcalcRect_Screen(GetParam().visible), GetParam().screen);
}

// An area wider than high is cut to 3/4 of its height and centred: 800 x 600 gives 600 * 0.75 =
// 450, with (800 - 450) / 2 = 175 on the left, or 185 when the area starts at x = 10. Squares and
// portraits pass unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenRect,
    ::testing::Values(ScreenCase{Rect(0, 0, 800, 600), Rect(175, 0, 450, 600)},
                      ScreenCase{Rect(10, 20, 800, 600), Rect(185, 20, 450, 600)},
                      ScreenCase{Rect(0, 0, 600, 800), Rect(0, 0, 600, 800)},
                      ScreenCase{Rect(0, 0, 500, 500), Rect(0, 0, 500, 500)},
                      ScreenCase{Rect(0, 0, 480, 720), Rect(0, 0, 480, 720)},
                      // The height is always kept whole.
                      ScreenCase{Rect(0, 0, 1000, 300), Rect(387.5f, 0, 225, 300)}));

class Metrics : public ::testing::Test {
protected:
    // ViewArea is shared by the whole process. TearDown also runs after a failed assertion, so no
    // test leaves its area behind.
    void SetUp() override { saved_ = engine::ViewArea::visible(); }
    void TearDown() override { engine::ViewArea::set_visible(saved_); }

private:
    Rect saved_;
};

// The overload without an argument must agree with the first table case.
TEST_F(Metrics, ScreenRectReadsTheVisibleArea) {
    engine::ViewArea::set_visible(Rect(0, 0, 800, 600));
    expect_rect(PublicFunc_ui::getcalcRect_Screen(), Rect(175, 0, 450, 600));
}

TEST_F(Metrics, ScaleWithTheShorterSide) {
    // A 450 x 600 portrait and an 800 x 600 landscape share one screen rectangle.
    for (Rect visible : {Rect(0, 0, 450, 600), Rect(0, 0, 800, 600)}) {
        engine::ViewArea::set_visible(visible);
        EXPECT_FLOAT_EQ(PublicFunc_ui::getWidth_screenShortBoder(), 450);
        // The expected sizes hang together: 450 * 0.095 = 42.75 for the button, times 0.76 = 32.49
        // for its font, times 1.35 = 57.7125 for a menu item. The small button's font is 32.49 *
        // 0.76 = 24.6924.
        EXPECT_FLOAT_EQ(PublicFunc_ui::getcalc_Height_button(), 42.75f);
        EXPECT_FLOAT_EQ(PublicFunc_ui::getcalc_FontSize_Button(), 32.49f);
        EXPECT_FLOAT_EQ(PublicFunc_ui::getcalc_Height_menuItem(), 57.7125f);
        EXPECT_FLOAT_EQ(PublicFunc_ui::getcalc_Height_smallButton(), 32.49f);
        EXPECT_FLOAT_EQ(PublicFunc_ui::getcalc_FontSize_smallButton(), 24.6924f);
    }
}

TEST_F(Metrics, ShorterSideOfAPortraitIsItsWidth) {
    engine::ViewArea::set_visible(Rect(0, 0, 480, 720));
    EXPECT_FLOAT_EQ(PublicFunc_ui::getWidth_screenShortBoder(), 480);
    // The same factor on another width: 480 * 0.095 = 45.6.
    EXPECT_FLOAT_EQ(PublicFunc_ui::getcalc_Height_button(), 45.6f);
}

TEST(FontName, IsTheOneFontFile) {
    EXPECT_EQ(PublicFunc_ui::getFontName_wy(), "fonts/SourceHanSansCN-Normal.otf");
}

}  // namespace
