/*
 * Pins where dialogs and message boxes are placed, and what the small rectangle helpers return,
 * with numbers that can be worked out by hand. Rectangles are given as x, y, width, height with y
 * growing upwards, so a lifted dialog has a larger y. Most cases pass the screen explicitly; one
 * test leaves it out and so depends on the global ViewArea, which it sets and restores itself.
 */
#include "ui/RectFunc_ui.h"

#include <gtest/gtest.h>

#include "engine/base/ViewArea.h"

namespace {

using engine::Point;
using engine::Rect;
using engine::Size;

void expect_rect(const Rect& actual, const Rect& expected) {
    EXPECT_FLOAT_EQ(actual.min_x(), expected.min_x());
    EXPECT_FLOAT_EQ(actual.min_y(), expected.min_y());
    EXPECT_FLOAT_EQ(actual.width(), expected.width());
    EXPECT_FLOAT_EQ(actual.height(), expected.height());
}

// One call and its expected result: `kind` selects the height, `noRaise` keeps the dialog centred,
// `screen` is the area to place it in and `dialog` the rectangle that must come back.
struct DlgCase {
    int kind;
    bool noRaise;
    Rect screen;
    Rect dialog;
};

class DialogRect : public ::testing::TestWithParam<DlgCase> {};

TEST_P(DialogRect, SizedByKindAndLiftedUnlessNoRaise) {
    const DlgCase& c = GetParam();
    // Names the case in a failure message, since the comparison itself happens in a shared helper.
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " noRaise " << c.noRaise);
    expect_rect(RectFunc_ui::getcalcRect_Dlg_new(c.kind, c.noRaise, c.screen), c.dialog);
}

// 3:4 in shape; its short side of 450 is the width of each dialog placed in it.
const Rect kPortrait(0, 0, 450, 600);

// The gap below a centred dialog is half the height left over, and the lift adds 4/5 of that gap,
// at least 1. Kind -2 is 225 high: (600 - 225) / 2 = 187.5, lifted by 150 to 337.5. Kind 1 is 540
// high: a gap of 30, lifted by 24 to 54.
INSTANTIATE_TEST_SUITE_P(Cases, DialogRect,
                         ::testing::Values(
                             // Square: centred 75 below the top; lifted by 4/5 of that.
                             DlgCase{0, true, kPortrait, Rect(0, 75, 450, 450)},
                             DlgCase{0, false, kPortrait, Rect(0, 135, 450, 450)},
                             // Half a square.
                             DlgCase{-2, true, kPortrait, Rect(0, 187.5f, 450, 225)},
                             DlgCase{-2, false, kPortrait, Rect(0, 337.5f, 450, 225)},
                             // Every other negative kind: 0.7 of a square.
                             DlgCase{-1, true, kPortrait, Rect(0, 142.5f, 450, 315)},
                             DlgCase{-1, false, kPortrait, Rect(0, 256.5f, 450, 315)},
                             DlgCase{-7, true, kPortrait, Rect(0, 142.5f, 450, 315)},
                             // Positive kinds: 0.9 of the screen height.
                             DlgCase{1, true, kPortrait, Rect(0, 30, 450, 540)},
                             DlgCase{1, false, kPortrait, Rect(0, 54, 450, 540)},
                             DlgCase{12, true, kPortrait, Rect(0, 30, 450, 540)},
                             // The screen's own origin carries through.
                             DlgCase{0, false, Rect(175, 0, 450, 600), Rect(175, 135, 450, 450)},
                             // A dialog that touches the top edge still moves up by 1.
                             DlgCase{0, true, Rect(0, 0, 450, 450), Rect(0, 0, 450, 450)},
                             DlgCase{0, false, Rect(0, 0, 450, 450), Rect(0, 1, 450, 450)},
                             // A lift below 1 (here 0.8) becomes 1.
                             DlgCase{1, false, Rect(0, 0, 10, 20), Rect(0, 2, 10, 18)}));

// A suite apart from the table above, whose cases run as Cases/DialogRect. The 800 x 600 area is
// first reduced to the 450 x 600 screen at x = 175, so the dialog matches the table case with that
// origin.
TEST(DialogRect, NoScreenArgumentUsesTheVisibleArea) {
    Rect saved = engine::ViewArea::visible();
    engine::ViewArea::set_visible(Rect(0, 0, 800, 600));
    expect_rect(RectFunc_ui::getcalcRect_Dlg_new(0, false), Rect(175, 135, 450, 450));
    expect_rect(RectFunc_ui::getcalcRect_MessegeBox(), Rect(175, 187.5f, 450, 225));
    // Restored by hand, without a fixture. The EXPECT checks above go on after a failure and so
    // reach this line; an ASSERT in this body would skip it.
    engine::ViewArea::set_visible(saved);
}

TEST(MessageBoxRect, IsShortSideWideHalfAsHighAndCentred) {
    expect_rect(RectFunc_ui::getcalcRect_MessegeBox(kPortrait), Rect(0, 187.5f, 450, 225));
    // The short side is 400, so the box is 400 x 200. Centred from the origin 10, 10 it starts at
    // 10 + (600 - 400) / 2 = 110 and 10 + (400 - 200) / 2 = 110.
    expect_rect(RectFunc_ui::getcalcRect_MessegeBox(Rect(10, 10, 600, 400)),
                Rect(110, 110, 400, 200));
}

TEST(CenterRect, MovesCentreKeepsSize) {
    // The second rectangle gives the centre, (110, 70); taking off half of 100 x 50 leaves (60,
    // 45).
    expect_rect(RectFunc_ui::CenterRect(Rect(0, 0, 100, 50), Rect(10, 20, 200, 100)),
                Rect(60, 45, 100, 50));
    // A rectangle larger than its target is not clamped: 50 - 150 = -100. Its own origin of 5, 5
    // plays no part.
    expect_rect(RectFunc_ui::CenterRect(Rect(5, 5, 300, 300), Rect(0, 0, 100, 100)),
                Rect(-100, -100, 300, 300));
}

TEST(RectAddSub, GrowsOrShrinksOnEverySide) {
    // The amount applies to each side, so the size changes by twice as much: x 10 - 5 = 5, width
    // 100 + 10 = 110. Negative amounts shrink in the same way.
    expect_rect(RectFunc_ui::Rect_add_sub(Rect(10, 10, 100, 50), Size(5, 2)), Rect(5, 8, 110, 54));
    expect_rect(RectFunc_ui::Rect_add_sub(Rect(10, 10, 100, 50), Size(-5, -2)),
                Rect(15, 12, 90, 46));
}

TEST(RectSub, ShrinksByFractionOfOwnSize) {
    // The fraction is taken per axis and off both sides: 0.1 of 100 is 10, leaving 80, and 0.1 of
    // 200 is 20, leaving 160.
    expect_rect(RectFunc_ui::Rect_sub(Rect(0, 0, 100, 200), 0.1f), Rect(10, 20, 80, 160));
    expect_rect(RectFunc_ui::Rect_sub(Rect(4, 4, 100, 200), 0), Rect(4, 4, 100, 200));
    // A negative fraction grows the rectangle: 50 more on the left and right, 100 more below and
    // above.
    expect_rect(RectFunc_ui::Rect_sub(Rect(0, 0, 100, 200), -0.5f), Rect(-50, -100, 200, 400));
}

TEST(RectPoints, CentreCornerAndEdgeMidpoint) {
    Rect r(10, 20, 100, 50);
    EXPECT_FLOAT_EQ(RectFunc_ui::CenterX(r), 60);
    EXPECT_FLOAT_EQ(RectFunc_ui::CenterY(r), 45);
    // The top is the larger y: 20 + 50 = 70.
    EXPECT_EQ(RectFunc_ui::LeftTopPoint(r), Point(10, 70));
    EXPECT_EQ(RectFunc_ui::RightCenterPoint(r), Point(110, 45));
}

}  // namespace
