#include <gtest/gtest.h>

#include "engine/scene/ResolutionPolicy.h"

namespace engine {
namespace {

struct FitCase {
    Size frame;
    float scale;
    Rect visible;
};

class NoBorderFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(NoBorderFit, CoversTheFrameUniformlyAndCropsTheOverflowCentred) {
    const FitCase& c = GetParam();
    const ViewportFit fit = ResolutionPolicy::no_border(c.frame, Size(480, 720));
    EXPECT_NEAR(fit.scale, c.scale, 1e-4);
    EXPECT_NEAR(fit.visible.min_x(), c.visible.min_x(), 1e-3);
    EXPECT_NEAR(fit.visible.min_y(), c.visible.min_y(), 1e-3);
    EXPECT_NEAR(fit.visible.width(), c.visible.width(), 1e-3);
    EXPECT_NEAR(fit.visible.height(), c.visible.height(), 1e-3);
    // No border: the visible area times the scale is exactly the frame.
    if (c.frame.width > 0 && c.frame.height > 0) {
        EXPECT_NEAR(fit.visible.width() * fit.scale, c.frame.width, 1e-2);
        EXPECT_NEAR(fit.visible.height() * fit.scale, c.frame.height, 1e-2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, NoBorderFit,
    ::testing::Values(
        FitCase{{480, 720}, 1, {0, 0, 480, 720}},                 // the design itself
        FitCase{{960, 1440}, 2, {0, 0, 480, 720}},                // HiDPI, same shape
        FitCase{{1024, 768}, 1024.0f / 480, {0, 180, 480, 360}},  // landscape: top and bottom cut
        FitCase{{720, 720}, 1.5f, {0, 120, 480, 480}},            // square
        FitCase{{480, 1000}, 1000.0f / 720, {67.2f, 0, 345.6f, 720}},  // taller: sides cut
        FitCase{{0, 0}, 1, {0, 0, 480, 720}}));                        // no frame yet

}  // namespace
}  // namespace engine
