#include <gtest/gtest.h>

#include "engine/scene/TextTexture.h"
#include "engine/scene/widget_test_support.h"

namespace engine {
namespace {

class TextTextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!widget_test::have_system_font()) {
            GTEST_SKIP() << "fonts-noto-cjk is not installed";
        }
        ASSERT_TRUE(canvas_.ok());
    }
    TextStyle style(float size = 20) {
        TextStyle s;
        s.font_file = widget_test::test_font();
        s.font_size = size;
        return s;
    }
    widget_test::HeadlessCanvas canvas_{200, 100};
};

TEST_F(TextTextureTest, TextureIsMadeOnceUntilSomethingChanges) {
    TextTexture t;
    t.set_style(style());
    t.set_text("确定 OK");
    SDL_Texture* first = t.texture(canvas_.renderer());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(t.build_count(), 1);
    t.set_text("确定 OK");
    t.set_style(style());
    t.texture(canvas_.renderer());
    t.texture(canvas_.renderer());
    EXPECT_EQ(t.build_count(), 1);

    t.set_text("取消");
    t.texture(canvas_.renderer());
    EXPECT_EQ(t.build_count(), 2);
    t.set_style(style(24));
    t.texture(canvas_.renderer());
    EXPECT_EQ(t.build_count(), 3);
    t.set_scale(2);
    t.texture(canvas_.renderer());
    EXPECT_EQ(t.build_count(), 4);
}

TEST_F(TextTextureTest, FixedWidthWrapsChineseAndKeepsTheDimensions) {
    TextTexture t;
    TextStyle s = style();
    s.dimensions = Size(70, 0);
    t.set_style(s);
    t.set_text("请输入裁判密码");
    ASSERT_GE(t.lines().size(), 2u);
    for (const auto& line : t.lines()) {
        EXPECT_FALSE(line.empty());
    }
    EXPECT_FLOAT_EQ(t.size().width, 70);
    Size one_line;
    {
        TextTexture single;
        single.set_style(style());
        single.set_text("请");
        one_line = single.size();
    }
    EXPECT_FLOAT_EQ(t.size().height, one_line.height * t.lines().size());
}

TEST_F(TextTextureTest, BoldIsWiderThanRegular) {
    TextTexture regular;
    regular.set_style(style());
    regular.set_text("Board 12 南北");
    TextTexture bold;
    TextStyle s = style();
    s.weight = FontWeight::Bold;
    bold.set_style(s);
    bold.set_text("Board 12 南北");
    EXPECT_GT(bold.size().width, regular.size().width);
}

TEST_F(TextTextureTest, BoldWithoutABoldFaceIsEmboldened) {
    FontFamily regular_only = FontCache::shared().family(widget_test::test_font());
    regular_only.bold = FontFace();
    FontCache::shared().set_resolver([regular_only](const std::string&) { return regular_only; });
    TextTexture regular;
    regular.set_style(style());
    regular.set_text("Board 12");
    TextTexture bold;
    TextStyle s = style();
    s.weight = FontWeight::Bold;
    bold.set_style(s);
    bold.set_text("Board 12");
    EXPECT_GT(bold.size().width, regular.size().width);
    EXPECT_NE(bold.texture(canvas_.renderer()), nullptr);
    FontCache::shared().set_resolver(nullptr);
}

TEST_F(TextTextureTest, SizeFollowsThePixelScaleWithoutChangingDesignUnits) {
    TextTexture t;
    t.set_style(style());
    t.set_text("OK");
    Size at1 = t.size();
    t.set_scale(2);
    Size at2 = t.size();
    EXPECT_NEAR(at2.width, at1.width, 2);
    EXPECT_NEAR(at2.height, at1.height, 2);
}

TEST_F(TextTextureTest, EmptyTextHasNoTextureButKeepsFixedDimensions) {
    TextTexture t;
    TextStyle s = style();
    s.dimensions = Size(50, 30);
    t.set_style(s);
    EXPECT_EQ(t.texture(canvas_.renderer()), nullptr);
    EXPECT_EQ(t.size(), Size(50, 30));
}

TEST_F(TextTextureTest, SuitSymbolsAndSignsHaveGlyphs) {
    TTF_Font* f = FontCache::shared().get(widget_test::test_font(), 20, FontWeight::Regular, false);
    ASSERT_NE(f, nullptr);
    for (char32_t cp : {U'♠', U'♥', U'♦', U'♣', U'≡', U'←', U'↓', U'▪', U'确'}) {
        EXPECT_TRUE(TTF_GlyphIsProvided32(f, cp)) << static_cast<unsigned>(cp);
    }
}

}  // namespace
}  // namespace engine
