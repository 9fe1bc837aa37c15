/*
 * Checks what the basic nodes report about themselves and which pixels they put on the output.
 * Most tests add nodes to the fixture's scene, draw a frame and read single pixels back, or
 * compare the scene dump with the colours that were set. The two tests at the end deal with
 * quarter turns: one compares whole frames of labels and buttons before and after turning, the
 * other drives Renderer directly with small textures. World y goes up while pixel rows go down,
 * which matters wherever the two are converted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/scene/Button.h"
#include "engine/scene/CheckBox.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/EditBox.h"
#include "engine/scene/GpuTexture.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/SceneDump.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/widget_test_support.h"

namespace engine {
namespace {

class BasicNodesTest : public widget_test::WidgetFixture {};

TEST_F(BasicNodesTest, EveryWidgetNamesItsTypeInTheDump) {
    struct Case {
        Node* node;
        const char* type;
    };
    const Case cases[] = {
        {LayerColor::create(Color4B(1, 2, 3, 4), Size(10, 10)), "Layer"},
        {DrawNode::create(), "DrawNode"},
        {Sprite::create("image/t_off.png"), "Sprite"},
        {Label::create("x", widget_test::test_font(), 12), "Label"},
        {Button::create("image/t_nine.png"), "Button"},
        {CheckBox::create("image/t_off.png", "image/t_on.png"), "CheckBox"},
        {EditBox::create(Size(50, 20), "image/t_edit.png"), "EditBox"},
        {ScrollView::create(), "ScrollView"},
        {Layout::create(), "Layout"},
    };
    for (const Case& c : cases) {
        // Creation can return null, for instance when a picture is not found, so this comes before
        // the node is used.
        ASSERT_NE(c.node, nullptr) << c.type;
        NodeInfo info;
        c.node->describe(info);
        EXPECT_EQ(info.type, c.type);
    }
}

TEST_F(BasicNodesTest, DumpGivesTheColourTheContentIsDrawnIn) {
    Label* label = Label::create("x", widget_test::test_font(), 12);
    label->set_text_color(Color4B(232, 232, 0, 255));
    EditBox* edit = EditBox::create(Size(50, 20), "image/t_edit.png");
    // Alpha is left at its default of 255, so the opacity of 128 below gives the 128 expected in
    // the dump.
    edit->set_font_color(Color4B(0, 0, 0));
    edit->set_opacity(128);
    Layout* layout = Layout::create();
    layout->set_background_color_type(BackgroundColorType::Solid);
    layout->set_background_color(Color3B(192, 192, 192));
    layout->set_content_size(Size(40, 40));  // a layout without an area is not visible
    Sprite* sprite = Sprite::create("image/t_off.png");
    sprite->set_color(Color3B(10, 20, 30));
    struct Case {
        Node* node;
        Color4B color;
    };
    const Case cases[] = {
        {label, Color4B(232, 232, 0, 255)},
        {edit, Color4B(0, 0, 0, 128)},
        {layout, Color4B(192, 192, 192, 255)},
        {sprite, Color4B(10, 20, 30, 255)},
    };
    for (const Case& c : cases) scene_->add_child(c.node);
    const Json::Value dump = SceneDump::dump(scene_.get());
    // The scene itself is the first entry and the four nodes follow in the order they were added,
    // hence the i + 1 below.
    ASSERT_EQ(dump.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i) {
        const Json::Value& color = dump[static_cast<Json::ArrayIndex>(i + 1)]["color"];
        const Color4B want = cases[i].color;
        // Widened to int so that the channels compare with asInt() and print as numbers.
        const int expected[] = {want.r, want.g, want.b, want.a};
        ASSERT_EQ(color.size(), 4u);
        for (Json::ArrayIndex k = 0; k < 4; ++k)
            EXPECT_EQ(color[k].asInt(), expected[k])
                << dump[static_cast<Json::ArrayIndex>(i + 1)]["type"].asString() << " " << k;
    }
}

TEST_F(BasicNodesTest, LayerColorFillsItsSizeWithItsColourAndOpacity) {
    LayerColor* l = LayerColor::create(Color4B(128, 128, 128, 232));
    // Without a size the layer takes that of the window.
    EXPECT_EQ(l->get_content_size(), Director::instance().get_win_size());
    LayerColor* red = LayerColor::create(Color4B(255, 0, 0, 255), Size(50, 50));
    red->set_position(100, 100);
    scene_->add_child(red);
    EXPECT_TRUE(widget_test::same_color(pixel_at(Point(125, 125)), SDL_Color{255, 0, 0, 255}));
    red->set_opacity(0);
    // pixel_at() draws a new frame before it reads, so the changed opacity shows without a call to
    // draw().
    EXPECT_FALSE(widget_test::same_color(pixel_at(Point(125, 125)), SDL_Color{255, 0, 0, 255}));
}

// Fills along the pixel axes go out as rectangles, turned ones as
// triangles: both cover the same pixels and blend alike.
TEST_F(BasicNodesTest, FillsCoverTheirPixelsAndBlendWhetherTurnedOrNot) {
    scene_->add_child(LayerColor::create(Color4B(0, 0, 255, 255)));
    LayerColor* half = LayerColor::create(Color4B(255, 0, 0, 128), Size(50, 50));
    half->set_position(100, 100);
    scene_->add_child(half);
    // Unturned it would span 280..320. Turned by 45° its corners lie on the axes about 28.3 from
    // the centre, and (282, 282) is 18 + 18 = 36 away measured along them, so it falls outside.
    LayerColor* turned = LayerColor::create(Color4B(0, 255, 0, 255), Size(40, 40));
    turned->set_anchor_point(Point(0.5f, 0.5f));
    turned->set_position(300, 300);
    turned->set_rotation(45);
    scene_->add_child(turned);
    draw();
    const SDL_Color blue{0, 0, 255, 255};
    // Red at 128 of 255 over opaque blue leaves 128 of the red and 127 of the blue.
    const SDL_Color blended{128, 0, 127, 255};
    // The halves aim at pixel centres: 100.5 is in the first pixel of the square and 149.5 in the
    // last, so a fill that is one pixel short is caught.
    for (Point inside : {Point(100.5f, 100.5f), Point(149.5f, 149.5f), Point(125, 125)})
        EXPECT_TRUE(widget_test::same_color(read_pixel(inside), blended)) << inside.x;
    for (Point outside : {Point(98.5f, 125), Point(151.5f, 125), Point(125, 151.5f)})
        EXPECT_TRUE(widget_test::same_color(read_pixel(outside), blue)) << outside.x;
    EXPECT_TRUE(widget_test::same_color(read_pixel(Point(300, 300)), SDL_Color{0, 255, 0, 255}));
    // A corner of the unturned square lies outside the turned one.
    EXPECT_TRUE(widget_test::same_color(read_pixel(Point(282, 282)), blue));
}

TEST_F(BasicNodesTest, DrawNodeDrawsSolidRectanglesUntilCleared) {
    DrawNode* d = DrawNode::create(2);
    d->set_position(50, 50);
    // Shape points are relative to the node at (50, 50), so this covers x 50..90 and y 50..80 in
    // the world.
    d->draw_solid_rect(Point(0, 0), Point(40, 30), Color4B(0, 200, 0, 255));
    // An outline with its left edge at x 150: (151, 70) reads the line, while (170, 70) reads the
    // unfilled middle.
    d->draw_rect(Point(100, 0), Point(140, 40), Color4B(0, 0, 200, 255));
    scene_->add_child(d);
    draw();
    EXPECT_TRUE(widget_test::same_color(read_pixel(Point(70, 65)), SDL_Color{0, 200, 0, 255}));
    EXPECT_TRUE(widget_test::same_color(read_pixel(Point(151, 70)), SDL_Color{0, 0, 200, 255}));
    EXPECT_FALSE(widget_test::same_color(read_pixel(Point(170, 70)), SDL_Color{0, 0, 200, 255}));
    d->clear();
    // Clearing drops the shapes and leaves the node in the scene, so the next frame shows what
    // lies behind it.
    EXPECT_EQ(d->shape_count(), 0u);
    EXPECT_FALSE(widget_test::same_color(pixel_at(Point(70, 65)), SDL_Color{0, 200, 0, 255}));
}

TEST_F(BasicNodesTest, SpriteTakesThePictureSizeAndStretchesToAnother) {
    Sprite* s = Sprite::create("image/t_on.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->get_content_size(), Size(20, 20));
    EXPECT_EQ(s->get_anchor_point(), Point(0.5f, 0.5f));
    // Centred on (240, 360) the sprite now spans x 190..290 and y 340..380. The pixel read at
    // (195, 345) would lie outside it at the picture's own size of 20 × 20.
    s->set_content_size(Size(100, 40));
    s->set_position(240, 360);
    scene_->add_child(s);
    draw();
    EXPECT_TRUE(widget_test::same_color(read_pixel(Point(195, 345)), SDL_Color{0, 0, 220, 255}));
    EXPECT_EQ(Sprite::create("image/absent.png"), nullptr);
}

TEST_F(BasicNodesTest, LayoutDrawsItsSolidBackground) {
    Layout* l = Layout::create();
    l->set_content_size(Size(100, 100));
    l->set_position(300, 300);
    scene_->add_child(l);
    // Remembers what shows through while no background is set, so that switching it off again can
    // be compared with it.
    SDL_Color before = pixel_at(Point(350, 350));
    l->set_background_color_type(BackgroundColorType::Solid);
    l->set_background_color(Color3B(192, 192, 192));
    EXPECT_TRUE(widget_test::same_color(pixel_at(Point(350, 350)), SDL_Color{192, 192, 192, 255}));
    l->set_background_color_type(BackgroundColorType::None);
    EXPECT_TRUE(widget_test::same_color(pixel_at(Point(350, 350)), before));
}

TEST_F(BasicNodesTest, ModalLayoutCatchesTouchesAnywhere) {
    std::vector<std::string> below;
    Node* under = Node::create();
    under->set_content_size(Size(480, 720));
    under->set_touch_listener(test::recording_listener(&below, "under"));
    scene_->add_child(under);
    Layout* dialog = Layout::create();
    dialog->set_content_size(Size(100, 100));
    dialog->set_position(200, 300);
    dialog->set_touch_enabled(true);
    // The tap at (10, 10) is far outside the dialog's box, so only this setting lets the dialog
    // catch it.
    dialog->set_touch_area(TouchListener::Area::Anywhere);
    scene_->add_child(dialog, 990);
    tap(Point(10, 10));
    EXPECT_TRUE(below.empty());
    dialog->set_touch_enabled(false);
    tap(Point(10, 10));
    // Two entries, the beginning and the end of the one tap that got through.
    EXPECT_EQ(below.size(), 2u);
}

// Quarter turns are drawn from a copy turned once; the picture must be the
// unturned one's pixels, transposed, odd sides included: SDL's own
// quarter-turned blit garbles those, and its triangles drop the last row
// and column and repeat others.
TEST_F(BasicNodesTest, QuarterTurnedTextAndPicturesAreTheUnturnedOnesTransposed) {
    if (!widget_test::have_system_font()) GTEST_SKIP() << "fonts-noto-cjk is not installed";
    constexpr int kW = 480, kH = 720;
    const Color4B background(30, 60, 90);
    // An opaque backdrop below the node gives each pixel outside it a known value.
    scene_->add_child(LayerColor::create(background, Size(kW, kH)), -1);
    SDL_Renderer* sdl = Director::instance().get_view()->renderer();
    // Draws the scene and returns the whole output, with row 0 at the top.
    auto frame = [&] {
        draw();
        std::vector<Uint32> px(kW * kH);
        SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), kW * 4);
        return px;
    };
    // The output pixels a node covers, rounded as the renderer rounds them.
    auto covered = [](const Node* n) {
        const Rect b = n->get_world_bounding_box();
        const int x0 = static_cast<int>(std::round(b.min_x()));
        const int x1 = static_cast<int>(std::round(b.max_x()));
        // World y is flipped to rows, so the upper edge of the box gives the smaller row: a top at
        // world y 370 becomes row 350.
        const int y0 = static_cast<int>(std::round(kH - b.max_y()));
        const int y1 = static_cast<int>(std::round(kH - b.min_y()));
        return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
    };
    // Opaque ARGB of the backdrop, 0xFF1E3C5A for (30, 60, 90).
    const Uint32 bg = 0xFF000000u | background.r << 16 | background.g << 8 | background.b;
    int i = 0;
    // 270 and -90 are the same turn written in two ways, and both must take the same path through
    // the expected picture below.
    for (float rotation : {90.0f, 270.0f, -90.0f}) {
        for (float size : {17.0f, 18.0f, 23.0f}) {
            Label* l = Label::create("北 N 3♠ 叫牌", widget_test::test_font(), size);
            l->set_text_color(Color4B(250, 220, 40));
            Button* b = Button::create("image/t_nine.png");
            b->set_scale9_enabled(true);
            // Over the nine rounds this goes from 41 × 17 to 57 × 25: the width stays odd while
            // the height alternates between odd and even.
            b->set_content_size(Size(41 + 2 * i, 17 + i));  // odd sides and even ones
            // With partial opacity the turned copy matches only if it is also blended as the
            // unturned picture is.
            b->set_opacity(200);
            ++i;
            for (Node* n : {static_cast<Node*>(l), static_cast<Node*>(b)}) {
                SCOPED_TRACE(testing::Message()
                             << rotation << " " << size << (n == l ? " label" : " button"));
                n->set_anchor_point(Point(0.5f, 0.5f));
                // A width of 41 centred on 240.5 ends on whole pixels, 220 and 261, and so does a
                // height of 17 once it is turned into the width. The other direction then falls on
                // halves, which is why covered() has to round like the renderer.
                n->set_position(240.5f, 360);
                scene_->add_child(n);
                const std::vector<Uint32> flat = frame();
                const SDL_Rect f = covered(n);
                n->set_rotation(rotation);
                const std::vector<Uint32> turned = frame();
                const SDL_Rect t = covered(n);
                // Taken out before the next node is added, so each frame holds one node over the
                // backdrop.
                n->remove_from_parent();
                ASSERT_EQ(t.w, f.h);
                ASSERT_EQ(t.h, f.w);
                // Starting from the backdrop means that a stray pixel anywhere outside the node
                // counts as a difference too.
                std::vector<Uint32> expected(kW * kH, bg);
                for (int y = 0; y < f.h; ++y) {
                    for (int x = 0; x < f.w; ++x) {
                        // Clockwise, a row becomes a column counted from the right: with a height
                        // of 17 the top-left pixel goes to column 16, row 0. The other way it goes
                        // to column 0 and, with a width of 41, to row 40.
                        const int tx = rotation == 90 ? t.x + f.h - 1 - y : t.x + y;
                        const int ty = rotation == 90 ? t.y + x : t.y + f.w - 1 - x;
                        expected[ty * kW + tx] = flat[(f.y + y) * kW + f.x + x];
                    }
                }
                // Differences are counted first and checked once, rather than with a check for
                // each of the 345,600 pixels.
                int off = 0;
                for (std::size_t k = 0; k < expected.size(); ++k) off += expected[k] != turned[k];
                EXPECT_EQ(off, 0);
                if (off != 0) shot("quarter_turns_pre_turned");
            }
        }
    }
}

// A quarter turn moves every pixel and drops or doubles none, on a texture
// with two odd sides where each pixel has a colour of its own: each way
// alone, both ways in one frame with another texture turned between (one
// read back serves both), and a texture replaced within the frame, which
// must not be turned from what its predecessor at the same address held.
TEST(QuarterTurnTest, TurnedCopyHoldsEveryPixelOfTheTexture) {
    // The picture is 5 × 7 and becomes 7 × 5 when turned, so it fits well inside the 20 × 20
    // canvas with empty space around it.
    constexpr int kSide = 20, kW = 5, kH = 7;
    widget_test::HeadlessCanvas canvas(kSide, kSide);
    ASSERT_TRUE(canvas.ok());
    auto pixels = [](Uint32 step) {
        std::vector<Uint32> px(kW * kH);
        // The steps are odd numbers, so the 35 multiples differ from each other in their low 24
        // bits. For the first texture they run from 0xFF070503 to 0xFFF5AF69. The alpha set here
        // keeps every pixel nonzero, which the counting below relies on.
        for (std::size_t i = 0; i < px.size(); ++i)
            px[i] = 0xFF000000u | static_cast<Uint32>((i + 1) * step);
        return px;
    };
    const std::vector<Uint32> first = pixels(0x070503u), second = pixels(0x0305F1u),
                              aside = pixels(0x110D07u);
    auto texture_of = [&](const std::vector<Uint32>& px) {
        SDL_Texture* t = SDL_CreateTexture(canvas.renderer(), SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STATIC, kW, kH);
        if (t != nullptr) SDL_UpdateTexture(t, nullptr, px.data(), kW * 4);
        return t;
    };
    // Declared after the canvas and so destroyed before it, while the renderer that made the
    // textures still exists.
    GpuTexture owned, beside(texture_of(aside));
    auto make = [&](const std::vector<Uint32>& px) {
        owned.reset(texture_of(px));
        // Reports failure as a value because an ASSERT macro cannot be used in a lambda that
        // returns one.
        return owned.get() != nullptr;
    };
    Renderer r(canvas.renderer());
    struct Draw {
        float degrees;
        const std::vector<Uint32>* texture;  // made anew when it changes
    };
    const std::vector<std::vector<Draw>> frames = {
        {{90, &first}},
        {{270, &first}},
        {{-90, &first}},
        {{90, &first}, {90, &aside}, {-90, &first}},
        {{90, &first}, {90, &second}},
    };
    for (std::size_t f = 0; f < frames.size(); ++f) {
        // Set once for each list; the draws of one list follow without another call and so belong
        // to the same frame.
        r.set_viewport(Rect(0, 0, kSide, kSide), kSide, kSide);
        const std::vector<Uint32>* shown = nullptr;
        for (const Draw& d : frames[f]) {
            SCOPED_TRACE(testing::Message() << "frame " << f << ", " << d.degrees);
            // A texture is made at its first use in a frame and again only when another replaces
            // it. Drawing the one kept aside does not change `shown`, so in the fourth list both
            // draws of the first texture use the same object; in the fifth the second takes its
            // place.
            if (d.texture != shown && d.texture != &aside) {
                ASSERT_TRUE(make(*d.texture));
                shown = d.texture;
            }
            // Clearing to zero makes each nonzero pixel read back one that this draw produced.
            canvas.clear(SDL_Color{0, 0, 0, 0});
            // The rightmost factor applies first: the picture's centre moves to the origin, is
            // turned there and then goes to (10, 10). The turned 7 × 5 picture has its edges on
            // half pixels, 6.5 and 7.5, so its corner is searched for below instead of being
            // assumed.
            const AffineTransform world = AffineTransform::translation(10, 10) *
                                          AffineTransform::rotation_cw(d.degrees) *
                                          AffineTransform::translation(-kW / 2.0f, -kH / 2.0f);
            r.draw_texture(d.texture == &aside ? beside.get() : owned.get(), world,
                           Rect(0, 0, kW, kH), Rect(0, 0, kW, kH), Color4B(255, 255, 255, 255));
            std::vector<Uint32> out(kSide * kSide);
            ASSERT_EQ(SDL_RenderReadPixels(canvas.renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888,
                                           out.data(), kSide * 4),
                      0);
            // The turned picture's top-left corner on the output.
            int x0 = kSide, y0 = kSide;
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x)
                    if (out[y * kSide + x] != 0) x0 = std::min(x0, x), y0 = std::min(y0, y);
            int drawn = 0;
            for (Uint32 p : out) drawn += p != 0;
            // All 35 pixels, so none is dropped or drawn twice; the loop below checks that each is
            // in its place.
            EXPECT_EQ(drawn, kW * kH);
            const bool clockwise = d.degrees == 90;
            // The sides are swapped: the turned picture has kW rows of kH pixels.
            for (int y = 0; y < kW; ++y) {
                for (int x = 0; x < kH; ++x) {
                    // Going back from the turned picture to the texture: its top-left pixel comes
                    // from the bottom-left (0, 6) after a clockwise turn and from the top-right
                    // (4, 0) after the other.
                    const int sx = clockwise ? y : kW - 1 - y;
                    const int sy = clockwise ? kH - 1 - x : x;
                    const int ox = x0 + x, oy = y0 + y;
                    // If nothing was drawn, the corner is still at kSide; this stops the test
                    // before it reads past the end of the buffer.
                    ASSERT_TRUE(ox < kSide && oy < kSide);
                    EXPECT_EQ(out[oy * kSide + ox], (*d.texture)[sy * kW + sx]) << x << "," << y;
                }
            }
        }
    }
}

}  // namespace
}  // namespace engine
