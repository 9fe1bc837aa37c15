/*
 * Checks how NineSlice::patches cuts a picture into source and target rectangles. Sources count y
 * downwards and targets upwards, and patches come row by row from the top left. In the checked
 * cases the target areas add up to the whole target, which total_area confirms.
 */
#include <gtest/gtest.h>

#include "engine/scene/NineSlice.h"

namespace engine {
namespace {

float total_area(const std::vector<SlicePatch>& ps) {
    float a = 0;
    for (const auto& p : ps) {
        a += p.target.width() * p.target.height();
    }
    return a;
}

// A 30 x 30 picture with 10-pixel borders.
const Size kPicture(30, 30);
// Left, right, top, bottom, as the uneven case below shows.
const Insets kInsets{10, 10, 10, 10};

TEST(NineSlice, LargeTargetKeepsCornersAndStretchesTheMiddle) {
    auto ps = NineSlice::patches(kPicture, kInsets, Size(200, 50));
    ASSERT_EQ(ps.size(), 9u);
    // Picture top-left corner (y down) lands at the target's top-left (y up).
    EXPECT_EQ(ps[0].source, Rect(0, 0, 10, 10));
    // The top border starts at 50 - 10 = 40.
    EXPECT_EQ(ps[0].target, Rect(0, 40, 10, 10));
    // Centre.
    EXPECT_EQ(ps[4].source, Rect(10, 10, 10, 10));
    // The middle gets what the borders leave: 200 - 20 = 180 by 50 - 20 = 30.
    EXPECT_EQ(ps[4].target, Rect(10, 10, 180, 30));
    // Bottom-right corner.
    EXPECT_EQ(ps[8].source, Rect(20, 20, 10, 10));
    EXPECT_EQ(ps[8].target, Rect(190, 0, 10, 10));
    EXPECT_FLOAT_EQ(total_area(ps), 200 * 50);
}

TEST(NineSlice, TargetsOfSeveralSizesAreCoveredExactly) {
    // The borders need 20 each way, so {20, 20} leaves no middle and the last three must shrink
    // them.
    const Size sizes[] = {{30, 30}, {31, 200}, {480, 45}, {20, 20}, {5, 100}, {100, 3}, {1, 1}};
    for (Size s : sizes) {
        auto ps = NineSlice::patches(kPicture, kInsets, s);
        EXPECT_FLOAT_EQ(total_area(ps), s.width * s.height) << s.width << "x" << s.height;
        for (const auto& p : ps) {
            EXPECT_GE(p.target.min_x(), 0);
            EXPECT_GE(p.target.min_y(), 0);
            EXPECT_LE(p.target.max_x(), s.width + 1e-4);
            EXPECT_LE(p.target.max_y(), s.height + 1e-4);
        }
    }
}

TEST(NineSlice, TargetNarrowerThanTheBordersDropsTheCentreColumn) {
    auto ps = NineSlice::patches(kPicture, kInsets, Size(10, 50));
    ASSERT_EQ(ps.size(), 6u);  // two columns of three
    // Borders of 10 + 10 share a width of 10, so each is halved to 5.
    EXPECT_EQ(ps[0].target, Rect(0, 40, 5, 10));
    EXPECT_EQ(ps[1].target, Rect(5, 40, 5, 10));
    EXPECT_EQ(ps[1].source, Rect(20, 0, 10, 10));
}

TEST(NineSlice, UnevenBordersShrinkInProportion) {
    auto ps = NineSlice::patches(Size(50, 40), Insets{30, 10, 0, 0}, Size(20, 10));
    ASSERT_EQ(ps.size(), 2u);
    // Borders of 30 + 10 shrink by 20 / 40, giving 15 and 5.
    EXPECT_EQ(ps[0].target, Rect(0, 0, 15, 10));
    EXPECT_EQ(ps[1].target, Rect(15, 0, 5, 10));
}

TEST(NineSlice, InsetsThatLeaveNoCentreScaleThatAxisWhole) {
    auto ps = NineSlice::patches(Size(10, 10), Insets{8, 8, 0, 0}, Size(100, 10));
    ASSERT_EQ(ps.size(), 1u);
    // 8 + 8 exceeds the picture's 10, so the full width is one source.
    EXPECT_EQ(ps[0].source, Rect(0, 0, 10, 10));
    EXPECT_FLOAT_EQ(total_area(ps), 100 * 10);
}

TEST(NineSlice, EmptyPictureOrTargetGivesNothing) {
    EXPECT_TRUE(NineSlice::patches(Size(0, 0), kInsets, Size(10, 10)).empty());
    EXPECT_TRUE(NineSlice::patches(kPicture, kInsets, Size(0, 10)).empty());
    EXPECT_TRUE(NineSlice::patches(kPicture, kInsets, Size(-5, 10)).empty());
}

}  // namespace
}  // namespace engine
