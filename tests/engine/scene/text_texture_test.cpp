/*
 * These tests cover TextTexture, which lays out text and turns it into an SDL texture, together
 * with the two shared caches behind it. FontCache keeps open fonts that are switched between
 * sizes, and TextRasterCache keeps drawn pixels for reuse between labels. Because both outlive a
 * single test, tests that count openings or rasterisations clear them or compare with an earlier
 * count. Several tests draw the same text alone and again after other labels, then compare sizes
 * or pixels to show that no font state leaks from one label to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "engine/base/ViewArea.h"
#include "engine/scene/TextRasterCache.h"
#include "engine/scene/TextTexture.h"
#include "engine/scene/Utf8.h"
#include "engine/scene/widget_test_support.h"

namespace engine {
namespace {

class TextTextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without the font nothing here can be measured, so the tests are skipped rather than
        // failed.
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
    // The pixel buffers read back from this canvas are sized for the same 200 by 100.
    widget_test::HeadlessCanvas canvas_{200, 100};
};

TEST_F(TextTextureTest, TextureIsMadeOnceUntilSomethingChanges) {
    TextTexture t;
    t.set_style(style());
    t.set_text("确定 OK");
    SDL_Texture* first = t.texture(canvas_.renderer());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(t.build_count(), 1);
    // Setting equal values must not count as a change, and asking for the texture again must not
    // build it again.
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
    // A new scale needs new pixels even though text and style stay the same.
    t.set_scale(2);
    t.texture(canvas_.renderer());
    EXPECT_EQ(t.build_count(), 4);
}

TEST_F(TextTextureTest, SameTextInTheSameStyleIsRasterisedOnceForEveryLabel) {
    TextRasterCache& cache = TextRasterCache::shared();
    cache.clear();
    // Counts are taken relative to this value, so the test does not depend on what earlier tests
    // rasterised.
    const int before = cache.rasterised();
    TextTexture a, b, bigger;
    for (TextTexture* t : {&a, &b}) {
        t->set_style(style());
        t->set_text("北 N 3♠");
        ASSERT_NE(t->texture(canvas_.renderer()), nullptr);
    }
    // Two separate labels with equal text and style cost one rasterisation. The larger size below
    // is a different entry and adds a second.
    EXPECT_EQ(cache.rasterised(), before + 1);
    EXPECT_EQ(a.size(), b.size());
    EXPECT_EQ(a.lines(), b.lines());
    bigger.set_style(style(24));
    bigger.set_text("北 N 3♠");
    ASSERT_NE(bigger.texture(canvas_.renderer()), nullptr);
    EXPECT_EQ(cache.rasterised(), before + 2);
    // A label set back to a text it showed before finds it again.
    a.set_text("南 S");
    a.texture(canvas_.renderer());
    a.set_text("北 N 3♠");
    a.texture(canvas_.renderer());
    // Only "南 S" adds to the count, as the third; going back to the first text is served from the
    // cache.
    EXPECT_EQ(cache.rasterised(), before + 3);
}

TEST_F(TextTextureTest, RasterCacheStaysWithinItsBoundAndKeepsTheNewest) {
    TextRasterCache& cache = TextRasterCache::shared();
    cache.clear();
    TextTexture t;
    t.set_style(style(40));
    // Four hundred different texts at size 40 are more than the cache may hold, so older entries
    // have to go. The bound is checked after every addition, not just at the end.
    for (int i = 0; i < 400; ++i) {
        t.set_text("第 " + std::to_string(i) + " 桌 Table number " + std::to_string(i));
        ASSERT_NE(t.texture(canvas_.renderer()), nullptr);
        EXPECT_LE(cache.bytes(), TextRasterCache::kMaxBytes);
    }
    EXPECT_LT(cache.entries(), 400u);
    const int before = cache.rasterised();
    // The label still shows number 399, so asking for 398 forces a lookup in the cache instead of
    // reusing the label's own texture.
    t.set_text("第 398 桌 Table number 398");
    t.texture(canvas_.renderer());
    EXPECT_EQ(cache.rasterised(), before);
    cache.clear();
}

TEST_F(TextTextureTest, AnyTextIsCutToWhatTheViewCanShowBeforeItIsDrawn) {
    // The visible area is global, so it is saved here and put back at the end for later tests.
    const Rect saved = ViewArea::visible();
    ViewArea::set_visible(Rect(0, 0, 480, 720));
    struct Case {
        const char* what;
        std::string text;
        Size dimensions;
    };
    std::string lines_text;
    for (int i = 0; i < 2000; ++i) lines_text += "x\n";
    const Case cases[] = {
        {"a megabyte on one line", std::string(1 << 20, 'W'), Size()},
        {"Chinese past the length",
         [] {
             std::string t;
             for (int i = 0; i < 100000; ++i) t += "长";
             return t;
         }(),
         Size()},
        {"a megabyte wrapped", std::string(1 << 20, 'W'), Size(200, 0)},
        {"two thousand short lines", lines_text, Size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextTexture t;
        TextStyle s = style();
        s.dimensions = c.dimensions;
        t.set_style(s);
        t.set_text(c.text);
        // The extra character is the ellipsis that marks the cut.
        EXPECT_LE(Utf8::length(t.text()), TextTexture::kMaxCharacters + 1);
        // 720 is the longer side of the view set above; the height may reach twice that. The
        // texture's real size is checked against the same limits further down.
        EXPECT_LE(t.size().width, 720.0f);
        EXPECT_LE(t.size().height, 2 * 720.0f);
        ASSERT_FALSE(t.lines().empty());
        // The ellipsis U+2026 takes three bytes in UTF-8, hence the last three bytes of the last
        // line.
        EXPECT_EQ(t.lines().back().substr(t.lines().back().size() - 3), "\u2026");
        SDL_Texture* texture = t.texture(canvas_.renderer());
        ASSERT_NE(texture, nullptr);
        int w = 0;
        int h = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
        EXPECT_LE(w, 720);
        EXPECT_LE(h, 2 * 720);
    }
    // A text that fits is left whole.
    TextTexture t;
    t.set_style(style());
    t.set_text("Northern Lights");
    EXPECT_EQ(t.text(), "Northern Lights");
    ViewArea::set_visible(saved);
}

TEST_F(TextTextureTest, FixedWidthWrapsChineseAndKeepsTheDimensions) {
    TextTexture t;
    TextStyle s = style();
    // A height of 0 leaves the height free: the width stays at 70 and the height grows with the
    // number of lines.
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
    // The height must be an exact multiple of a single line's, measured by a separate label
    // without fixed dimensions.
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
    // The family is fetched before the resolver is replaced and captured by value, so the new
    // resolver does not call back into the cache.
    FontFamily regular_only = FontCache::shared().family(widget_test::test_font());
    // An empty bold face leaves only the regular one, so the extra width checked below has to come
    // from emboldening it.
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
    // The cache is shared, so the replacement must not stay in force for later tests.
    FontCache::shared().set_resolver(nullptr);
}

TEST_F(TextTextureTest, SizeFollowsThePixelScaleWithoutChangingDesignUnits) {
    TextTexture t;
    t.set_style(style());
    t.set_text("OK");
    Size at1 = t.size();
    t.set_scale(2);
    Size at2 = t.size();
    // size() reports design units, so doubling the pixel scale must not double it. The tolerance
    // leaves room for rounding at each scale.
    EXPECT_NEAR(at2.width, at1.width, 2);
    EXPECT_NEAR(at2.height, at1.height, 2);
}

TEST_F(TextTextureTest, EmptyTextHasNoTextureButKeepsFixedDimensions) {
    TextTexture t;
    TextStyle s = style();
    s.dimensions = Size(50, 30);
    t.set_style(s);
    // No text was ever set: there is nothing to draw, but the box still takes the space its style
    // asks for.
    EXPECT_EQ(t.texture(canvas_.renderer()), nullptr);
    EXPECT_EQ(t.size(), Size(50, 30));
}

// One open face per file and style serves every size: labels of different
// sizes laid out in turn measure as they do alone.
TEST_F(TextTextureTest, SizesShareOneFontPerFaceAndStyle) {
    FontCache& cache = FontCache::shared();
    cache.clear();
    // Size 12 comes first and last, so anything left over from 30 and 20 would show as a
    // difference between the two.
    const float sizes[] = {12, 30, 20, 12};
    struct Measured {
        Size alone;
        int line_skip = 0;
    };
    std::vector<Measured> alone;
    for (float size : sizes) {
        TextTexture t;
        t.set_style(style(size));
        t.set_text("Board 12 南北");
        // Asking for the font at this size also switches the shared face to it, so the line skip
        // read below belongs to this size.
        TTF_Font* f =
            cache.get(widget_test::test_font(), static_cast<int>(size), FontWeight::Regular, false);
        ASSERT_NE(f, nullptr);
        alone.push_back({t.size(), TTF_FontLineSkip(f)});
    }
    // Three different sizes were used, yet only one font was opened.
    EXPECT_EQ(cache.open_count(), 1u);
    EXPECT_LT(alone[0].alone.width, alone[2].alone.width);
    EXPECT_LT(alone[2].alone.width, alone[1].alone.width);
    EXPECT_LT(alone[0].line_skip, alone[1].line_skip);
    EXPECT_EQ(alone[0].alone, alone[3].alone) << "back at 12 px after 30 and 20";
    EXPECT_EQ(alone[0].line_skip, alone[3].line_skip);

    // Interleaved: each texture is laid out and drawn after the others have
    // switched the font to their own size.
    std::vector<TextTexture> interleaved(std::size(sizes));
    // All labels get their text before any is measured or drawn, so each finds the font at a size
    // another label may have left.
    for (std::size_t i = 0; i < interleaved.size(); ++i) {
        interleaved[i].set_style(style(sizes[i]));
        interleaved[i].set_text("Board 12 南北");
    }
    for (std::size_t i = 0; i < interleaved.size(); ++i) {
        EXPECT_EQ(interleaved[i].size(), alone[i].alone) << sizes[i];
        ASSERT_NE(interleaved[i].texture(canvas_.renderer()), nullptr) << sizes[i];
    }

    TextStyle bold = style();
    bold.weight = FontWeight::Bold;
    TextTexture b;
    b.set_style(bold);
    b.set_text("OK");
    // Called for its effect: laying out the text is what makes the cache open the font.
    b.size();
    TextStyle underline = style(16);
    underline.underline = true;
    TextTexture u;
    u.set_style(underline);
    u.set_text("OK");
    u.size();
    EXPECT_EQ(cache.open_count(), 2u) << "regular and bold; the underline shares the regular";
}

// Underlined and plain text of one face come from one open font: each is
// drawn as it is alone, whatever was laid out before it, in any size.
TEST_F(TextTextureTest, UnderlinedAndPlainTextDrawAsAloneFromOneFont) {
    FontCache& fonts = FontCache::shared();
    TextRasterCache& rasters = TextRasterCache::shared();
    // Draws one label on a black canvas and returns every pixel, so two drawings can be compared
    // exactly.
    auto drawn = [&](bool underline, float size) {
        TextStyle s = style(size);
        s.underline = underline;
        TextTexture t;
        t.set_style(s);
        t.set_text("a 南 a");
        canvas_.clear(SDL_Color{0, 0, 0, 255});
        const Size box = t.size();
        const SDL_Rect to{0, 0, static_cast<int>(box.width), static_cast<int>(box.height)};
        SDL_RenderCopy(canvas_.renderer(), t.texture(canvas_.renderer()), nullptr, &to);
        std::vector<Uint32> pixels(200 * 100);
        SDL_RenderReadPixels(canvas_.renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                             200 * 4);
        return pixels;
    };
    struct Case {
        bool underline;
        float size;
    };
    // Neighbouring turns change the underline, the size or both, and the last repeats the second
    // after the others have used the font.
    const Case turns[] = {{false, 30}, {true, 30}, {true, 20}, {false, 20}, {true, 30}};
    std::vector<std::vector<Uint32>> alone;
    for (const Case& c : turns) {
        // With both caches empty, each reference drawing starts from a freshly opened font.
        fonts.clear();
        rasters.clear();
        alone.push_back(drawn(c.underline, c.size));
    }
    // Without this check, an underline that was never drawn would let the comparisons below pass.
    ASSERT_NE(alone[0], alone[1]) << "the underline is drawn";
    fonts.clear();
    for (std::size_t i = 0; i < std::size(turns); ++i) {
        // Only the rasters are cleared in this loop. The font must stay open to carry its state
        // from turn to turn, while kept rasters would let the last turn reuse the second's pixels
        // without touching the font.
        rasters.clear();
        EXPECT_EQ(drawn(turns[i].underline, turns[i].size), alone[i]) << i;
    }
    EXPECT_EQ(fonts.open_count(), 1u);
}

// A label on screen draws its lines while it lays them out and makes its
// pixels from them later, without the font; the pixels are those of a
// label that drew them only then, whatever the shared font did between.
TEST_F(TextTextureTest, LinesDrawnAtLayoutMakeThePixelsOfLinesDrawnLater) {
    widget_test::HeadlessCanvas canvas(600, 300);
    ASSERT_TRUE(canvas.ok());
    struct Case {
        const char* name;
        std::string text;
        float size;
        Size dimensions;
        HAlign h;
        VAlign v;
        bool underline;
        bool all_drawn;  // at layout: the pixels need no font
    };
    const std::string far(600, 'w');  // measured and cut, never drawn whole
    const Case cases[] = {
        {"one line", "确定 OK 3♠", 20, {}, HAlign::Left, VAlign::Top, false, true},
        {"lines and an empty one",
         "北 N\n\n  南 S",
         24,
         {},
         HAlign::Right,
         VAlign::Top,
         false,
         true},
        {"wrapped", "请仔细核对这副牌的结果然后确认", 20, Size(90, 120), HAlign::Center,
         VAlign::Center, false, true},
        {"underlined", "a 南 a", 30, {}, HAlign::Left, VAlign::Bottom, true, true},
        {"a line cut", "short\n" + far, 20, {}, HAlign::Left, VAlign::Top, false, false},
    };
    auto pixels = [&](const Case& c, TextTexture::Drawing drawing) {
        // Otherwise the second way of drawing would be handed the pixels of the first, and the
        // comparison would prove nothing.
        TextRasterCache::shared().clear();
        TextStyle s = style(c.size);
        s.dimensions = c.dimensions;
        s.h_align = c.h;
        s.v_align = c.v;
        s.underline = c.underline;
        TextTexture t;
        t.set_drawing(drawing);
        t.set_style(s);
        t.set_text(c.text);
        // Measuring forces the layout, which is the moment when a label set to Soon draws its
        // lines.
        const Size box = t.size();
        // Another label in between switches the shared font to its size.
        TextTexture other;
        other.set_style(style(c.size + 7));
        other.set_text("其它 other");
        other.size();
        TTF_Font* shared = FontCache::shared().get(s.font_file, static_cast<int>(c.size + 7),
                                                   FontWeight::Regular, false);
        // The font's height serves as a probe of its current size. If making the texture switched
        // the font back to the label's own size, the height read afterwards would differ.
        const int other_height = shared ? TTF_FontHeight(shared) : 0;
        canvas.clear(SDL_Color{0, 0, 0, 255});
        const SDL_Rect to{0, 0, static_cast<int>(box.width), static_cast<int>(box.height)};
        SDL_RenderCopy(canvas.renderer(), t.texture(canvas.renderer()), nullptr, &to);
        // Checked only where the layout drew every line. The case with the cut line may need the
        // font again, and so may labels set to Later.
        if (drawing == TextTexture::Drawing::Soon && c.all_drawn) {
            EXPECT_EQ(shared ? TTF_FontHeight(shared) : 0, other_height)
                << c.name << ": the pixels asked for the font";
        }
        std::vector<Uint32> px(600 * 300);
        SDL_RenderReadPixels(canvas.renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(),
                             600 * 4);
        return px;
    };
    for (const Case& c : cases) {
        const std::vector<Uint32> later = pixels(c, TextTexture::Drawing::Later);
        // 0xFF000000 is the opaque black the canvas was cleared to. A count equal to the whole
        // image would mean a blank drawing, and two blank drawings would compare equal.
        EXPECT_NE(std::count(later.begin(), later.end(), 0xFF000000u),
                  static_cast<std::ptrdiff_t>(later.size()))
            << c.name << " draws nothing";
        EXPECT_EQ(pixels(c, TextTexture::Drawing::Soon), later) << c.name;
    }
}

// Switching the shared font's size drops the glyphs it had rendered; a
// label without text has nothing to measure and leaves the size alone.
TEST_F(TextTextureTest, EmptyTextLeavesTheSharedFontAtItsSize) {
    TTF_Font* f = FontCache::shared().get(widget_test::test_font(), 20, FontWeight::Regular, false);
    ASSERT_NE(f, nullptr);
    const int height_at_20 = TTF_FontHeight(f);
    TextTexture empty;
    // Size 40 differs from the 20 the font was left at, so any request made for this label would
    // change the height checked at the end.
    empty.set_style(style(40));
    EXPECT_EQ(empty.size(), Size(0, 0));
    EXPECT_EQ(empty.texture(canvas_.renderer()), nullptr);
    EXPECT_EQ(TTF_FontHeight(f), height_at_20);
}

TEST_F(TextTextureTest, SuitSymbolsAndSignsHaveGlyphs) {
    TTF_Font* f = FontCache::shared().get(widget_test::test_font(), 20, FontWeight::Regular, false);
    ASSERT_NE(f, nullptr);
    // Suit symbols, arrows and signs are checked next to an ordinary Chinese character, because a
    // missing glyph would not make drawing fail and would go unnoticed elsewhere.
    for (char32_t cp : {U'♠', U'♥', U'♦', U'♣', U'≡', U'←', U'↓', U'▪', U'确'}) {
        EXPECT_TRUE(TTF_GlyphIsProvided32(f, cp)) << static_cast<unsigned>(cp);
    }
}

}  // namespace
}  // namespace engine
