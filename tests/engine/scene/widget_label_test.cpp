#include <gtest/gtest.h>

#include "engine/scene/FontCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/widget_test_support.h"

namespace engine {
namespace {

class LabelTest : public widget_test::WidgetFixture {
protected:
    void SetUp() override {
        widget_test::WidgetFixture::SetUp();
        if (!widget_test::have_system_font()) {
            GTEST_SKIP() << "fonts-noto-cjk is not installed";
        }
        scene_->add_child(LayerColor::create(Color4B(255, 255, 255, 255)), -1);
    }
    Label* make(const std::string& text, float size = 24, Size dims = Size(),
                HAlign h = HAlign::Left) {
        Label* l = Label::create(text, widget_test::test_font(), size, dims, h);
        l->set_text_color(Color4B(0, 0, 0, 255));
        scene_->add_child(l);
        return l;
    }
    // Leftmost and rightmost columns with a dark pixel in the row band.
    std::pair<int, int> ink_columns(int y0, int y1) {
        draw();
        int left = 10000;
        int right = -1;
        for (int y = y0; y < y1; ++y) {
            for (int x = 0; x < 480; ++x) {
                if (read_pixel(Point(static_cast<float>(x), static_cast<float>(y))).r < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        return {left, right};
    }
};

TEST_F(LabelTest, ChineseWrapsWithinTheFixedWidth) {
    Label* l = make("请输入裁判密码后按确定", 24, Size(100, 0));
    ASSERT_GE(l->get_lines().size(), 3u);
    TTF_Font* f = FontCache::shared().get(widget_test::test_font(), 24, FontWeight::Regular, false);
    for (const std::string& line : l->get_lines()) {
        EXPECT_LE(FontCache::measure(f, line), 100) << line;
    }
    EXPECT_FLOAT_EQ(l->get_content_size().width, 100);
}

TEST_F(LabelTest, EnglishWrapsAtSpaces) {
    Label* l = make("Please enter the password", 24, Size(150, 0));
    for (const std::string& line : l->get_lines()) {
        EXPECT_NE(line.front(), ' ');
        EXPECT_NE(line.back(), ' ');
    }
    std::string joined;
    for (const std::string& line : l->get_lines()) {
        joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, "Please enter the password");
    EXPECT_GE(l->get_lines().size(), 2u);
}

TEST_F(LabelTest, WithoutDimensionsTheLabelIsAsLargeAsItsText) {
    Label* l = make("OK");
    Size one = l->get_content_size();
    EXPECT_GT(one.width, 10);
    l->set_string("OK\nCancel");
    EXPECT_GT(l->get_content_size().height, one.height * 1.5f);
    EXPECT_EQ(l->get_lines().size(), 2u);
}

TEST_F(LabelTest, NewTextResizesALabelThatWasSizedByHand) {
    Label* l = make("NS:0");
    l->set_content_size(Size(300, 50));
    l->set_string("  Title");
    Size fitted = l->get_content_size();
    EXPECT_LT(fitted.width, 300);
    EXPECT_LT(fitted.height, 50);
    l->set_content_size(Size(300, 50));
    l->set_string("  Title");
    EXPECT_EQ(l->get_content_size(), fitted);
}

TEST_F(LabelTest, AlignmentPlacesTheTextInsideTheWidth) {
    Label* l = make("OK", 24, Size(300, 40));
    l->set_anchor_point(Point(0, 0));
    l->set_position(90, 300);
    auto [left, right] = ink_columns(300, 340);
    int ink = right - left;
    EXPECT_LE(std::abs(left - 90), 4);

    l->set_horizontal_alignment(HAlign::Center);
    auto [cl, cr] = ink_columns(300, 340);
    EXPECT_LE(std::abs((cl + cr) / 2 - 240), 3);

    l->set_horizontal_alignment(HAlign::Right);
    auto [rl, rr] = ink_columns(300, 340);
    EXPECT_LE(std::abs(rr - 390), 4);
    EXPECT_EQ(rr - rl, ink);
}

TEST_F(LabelTest, TextureIsReusedUntilTheTextOrStyleChanges) {
    Label* l = make("南北 NS");
    draw();
    draw();
    EXPECT_EQ(l->get_build_count(), 1);
    l->set_string("南北 NS");
    l->set_text_color(Color4B(255, 0, 0, 255));
    l->set_position(10, 10);
    l->set_rotation(30);
    l->set_opacity(100);
    draw();
    EXPECT_EQ(l->get_build_count(), 1);
    l->set_string("东西 EW");
    draw();
    EXPECT_EQ(l->get_build_count(), 2);
    l->set_font_weight(FontWeight::Bold);
    draw();
    EXPECT_EQ(l->get_build_count(), 3);
    l->set_underline(true);
    draw();
    EXPECT_EQ(l->get_build_count(), 4);
}

TEST_F(LabelTest, TextColourIsDrawn) {
    Label* l = make("■", 60);
    l->set_text_color(Color4B(203, 36, 32, 255));
    l->set_position(240, 360);
    draw();
    shot("label-colour");
    EXPECT_TRUE(
        widget_test::same_color(read_pixel(Point(240, 360)), SDL_Color{203, 36, 32, 255}, 12));
}

TEST_F(LabelTest, UnderlineDrawsALineUnderTheText) {
    Label* plain = make("a      a", 30);
    plain->set_anchor_point(Point(0, 0));
    plain->set_position(20, 500);
    Label* under = make("a      a", 30);
    under->set_underline(true);
    under->set_anchor_point(Point(0, 0));
    under->set_position(20, 300);
    draw();
    // The gap between the letters is blank without the underline and
    // crossed by it with the underline.
    auto dark_rows = [this](float x, float y0) {
        int n = 0;
        for (int dy = 0; dy < 40; ++dy) {
            n += read_pixel(Point(x, y0 + dy)).r < 128 ? 1 : 0;
        }
        return n;
    };
    float gap_x = 20 + plain->get_content_size().width * 0.5f;
    EXPECT_GT(dark_rows(gap_x, 300), dark_rows(gap_x, 500));
}

TEST_F(LabelTest, DumpGivesTypeAndText) {
    Label* l = make("第 3 桌");
    NodeInfo info;
    l->describe(info);
    EXPECT_EQ(info.type, "Label");
    EXPECT_EQ(info.text, "第 3 桌");
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST_F(LabelTest, FixedDimensionsStayAcrossTextAndStyleChanges) {
    Label* l = make("NS:0", 24, Size(300, 80));
    EXPECT_EQ(l->get_content_size(), Size(300, 80));
    l->set_string("一段很长的中文文字，应当在固定的宽度之内换行，而尺寸保持不变。");
    EXPECT_EQ(l->get_content_size(), Size(300, 80));
    l->set_font_size(30);
    l->set_font_weight(FontWeight::Bold);
    l->set_string("");
    EXPECT_EQ(l->get_content_size(), Size(300, 80));
    EXPECT_EQ(l->get_dimensions(), Size(300, 80));
}

// The message box sizes its text after filling it, and the text wraps
// inside that size from then on.
TEST_F(LabelTest, FixedSizingMakesTheSizeSetByHandTheWrappingBox) {
    Label* l = make("");
    l->set_sizing(Label::Sizing::Fixed);
    l->set_string("Not connect to Scoring server. Please check the address and try again.");
    l->set_content_size(Size(200, 120));
    EXPECT_EQ(l->get_dimensions(), Size(200, 120));
    EXPECT_GE(l->get_lines().size(), 3u);
    l->set_string("Please input a password.");
    l->set_font_size(20);
    EXPECT_EQ(l->get_content_size(), Size(200, 120));
    l->set_content_size(Size(400, 60));
    EXPECT_EQ(l->get_lines().size(), 1u);
    EXPECT_EQ(l->get_content_size(), Size(400, 60));
}

}  // namespace
}  // namespace engine
