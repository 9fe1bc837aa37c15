/*
 * Lays out the widgets with the app's pictures, saves the result as an image for a person to look
 * at, and checks only a few facts by itself. The fixture skips its tests when the pictures or the
 * font are not there, and otherwise points the texture cache at the app's resources. The first
 * test fills one screen and keeps a finger down while the image is taken; the second repeats a
 * scrolled list on a frame of twice the size.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/scene/Button.h"
#include "engine/scene/CheckBox.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/EditBox.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Layout.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/widget_test_support.h"

namespace engine {
namespace {

// Every widget on the app's own pictures and font, kept as a screenshot to
// be looked at (crisp text in both languages, the suit symbols and signs,
// nine-slice buttons at several sizes, greyed and pressed looks).
class WidgetShowcase : public widget_test::WidgetFixture {
protected:
    void SetUp() override {
        widget_test::WidgetFixture::SetUp();
        struct stat st {};
        std::string probe = std::string(TT_TEST_RESOURCE_DIR) + "/image/button_back_blue.png";
        // GTEST_SKIP returns from SetUp, and the test body is then not run, so a machine without
        // these files reports a skip and not a failure.
        if (stat(probe.c_str(), &st) != 0 || !widget_test::have_system_font()) {
            GTEST_SKIP() << "the app's pictures or the font are missing";
        }
        // The base SetUp has set the root to the small generated pictures. This must come after
        // it, and before a test creates its first widget.
        TextureCache::shared().set_resource_root(TT_TEST_RESOURCE_DIR);
    }
    Label* label(const std::string& text, float size, Point at, Color4B color = {40, 40, 40}) {
        Label* l = Label::create(text, widget_test::test_font(), size);
        l->set_text_color(color);
        // The anchor at the left middle makes `at` the left end of the text at half its height, so
        // labels of different sizes line up in a row.
        l->set_anchor_point(Point(0, 0.5f));
        l->set_position(at);
        scene_->add_child(l, 5);
        return l;
    }
    Button* button(const std::string& title, Rect r, const std::string& picture) {
        Button* b = Button::create(picture);
        b->set_scale9_enabled(true);
        b->set_content_size(r.size);
        // The rectangle gives the lower left corner and size, while the button is placed by its
        // centre: Rect(12, 440, 130, 44) goes to (77, 462).
        b->set_position(r.mid_x(), r.mid_y());
        b->set_title_text(title);
        b->set_title_color(Color4B(216, 226, 228, 255));
        // The title grows with the button: a height of 44 gives a font size of 24.2, a height of
        // 32 gives 17.6.
        b->set_title_font_size(r.height() * 0.55f);
        scene_->add_child(b, 5);
        return b;
    }
};

TEST_F(WidgetShowcase, EveryWidgetOnTheAppsPictures) {
    scene_->add_child(LayerColor::create(Color4B(236, 238, 240, 255)), -10);
    label("桥牌记分终端 Table terminal", 26, Point(12, 700));
    Label* suits = label("♠ ", 40, Point(12, 655), Color4B(19, 53, 143));
    // Each symbol starts where the measured width of those before it ends, so the row stays
    // together whatever widths the font has. The three are separate labels because each has its
    // own colour.
    Label* hearts =
        label("♥ ♦", 40, Point(12 + suits->get_content_size().width, 655), Color4B(203, 36, 32));
    label("♣", 40,
          Point(12 + suits->get_content_size().width + hearts->get_content_size().width + 10, 655),
          Color4B(48, 96, 0));
    label("≡  ←  ↓  ▪   1♠ 2♥ 3NT", 30, Point(200, 655));
    Label* bold = label("Board 12 第12副", 24, Point(12, 615));
    bold->set_font_weight(FontWeight::Bold);
    Label* under = label("Board Num 下划线", 24, Point(250, 615));
    under->set_underline(true);

    Label* wrapped =
        Label::create("请输入裁判密码后按确定。Please enter the TD password and press OK.",
                      widget_test::test_font(), 18, Size(220, 0), HAlign::Left);
    wrapped->set_text_color(Color4B(0, 0, 0, 255));
    // Anchored at the top left, the text hangs down from y 595 however many lines the wrapping at
    // 220 units gives.
    wrapped->set_anchor_point(Point(0, 1));
    wrapped->set_position(12, 595);
    scene_->add_child(wrapped, 5);
    Label* centred = Label::create("居中对齐\nCentred text", widget_test::test_font(), 18,
                                   Size(220, 0), HAlign::Center);
    centred->set_text_color(Color4B(0, 0, 0, 255));
    centred->set_anchor_point(Point(0, 1));
    centred->set_position(250, 595);
    scene_->add_child(centred, 5);
    Label* right =
        Label::create("右对齐\nRight", widget_test::test_font(), 18, Size(220, 0), HAlign::Right);
    right->set_text_color(Color4B(0, 0, 0, 255));
    right->set_anchor_point(Point(0, 1));
    right->set_position(250, 540);
    scene_->add_child(right, 5);

    Label* turned = label("北 North", 22, Point(440, 420));
    // Replaces the left middle anchor set by label(), so that (440, 420) is the centre of the
    // turned text.
    turned->set_anchor_point(Point(0.5f, 0.5f));
    turned->set_rotation(90);

    button("确定", Rect(12, 440, 130, 44), "image/button_back_blue.png");
    Button* disabled = button("取消 Cancel", Rect(150, 440, 160, 44), "image/button_back_blue.png");
    disabled->set_enabled(false);
    button("OK", Rect(320, 446, 60, 32), "image/button_back_green.png");
    Button* wide = button("叫牌 Bid", Rect(12, 385, 300, 48), "image/button_back_green.png");
    wide->set_title_color(Color4B(0, 0, 0, 255));
    Button* pressed = button("Pressed", Rect(320, 385, 100, 48), "image/button_back_blue.png");
    // The centre of the pressed button. The finger stays down until after the screenshot, because
    // lifting it here would lose the pressed look.
    down(Point(370, 409));
    EXPECT_TRUE(pressed->is_highlighted());

    for (int i = 0; i < 4; ++i) {
        CheckBox* c = CheckBox::create("image/zr_checkbox_off.png", "image/zr_checkbox_on.png");
        // Stops the test before the null pointer is used when a picture could not be loaded.
        ASSERT_NE(c, nullptr);
        // As the panels do: scaled to fill a rectangle, here 44 x 44.
        c->set_scale_x(44 / c->get_content_size().width);
        c->set_scale_y(44 / c->get_content_size().height);
        c->set_position(30 + 50 * i, 345);
        // The second and fourth boxes are on, the ones numbered 8 and 10, so both looks are in the
        // image.
        c->set_selected(i % 2 == 1);
        scene_->add_child(c, 5);
        Label* n = Label::create(std::to_string(7 + i), widget_test::test_font(), 16);
        n->set_text_color(Color4B(0, 0, 0, 255));
        // The number is a child of the box, so its place is given in the box's unscaled size and
        // not in the 44 units seen on the screen.
        n->set_position(c->get_content_size().width / 2, c->get_content_size().height / 2);
        c->add_child(n, 100);
    }

    EditBox* password = EditBox::create(Size(210, 38), "image/edit_back.png");
    password->set_font_size(24);
    password->set_font_color(Color4B(0, 0, 0, 255));
    password->set_input_flag(InputFlag::Password);
    password->set_text("secret");
    password->set_position(330, 345);
    scene_->add_child(password, 5);
    EditBox* name = EditBox::create(Size(210, 38), "image/edit_back.png");
    name->set_font_size(22);
    name->set_font_color(Color4B(0, 0, 0, 255));
    name->set_position(330, 300);
    scene_->add_child(name, 5);
    name->focus();
    // The call names no box: the text goes to the one that has the focus, so focus() must come
    // first. The fixture clears the focus again when the test ends.
    TextInput::type("127.0.0.8 林");

    ScrollView* list = ScrollView::create();
    list->set_content_size(Size(220, 240));
    list->set_position(12, 20);
    list->set_background_color_type(BackgroundColorType::Solid);
    list->set_background_color(Color3B(172, 197, 197));
    list->set_scroll_bar_color(Color3B(0, 128, 128));
    list->set_scroll_bar_position_from_corner(Point(2, 2));
    // Twelve rows of 40 units make 480, twice the view's height, so there is something to scroll
    // and the bar is shown.
    list->set_inner_container_size(Size(220, 12 * 40));
    const char* names[] = {"张伟", "王芳", "Li Na", "刘洋",  "陈静", "Smith",
                           "杨帆", "赵磊", "黄敏",  "Jones", "周杰", "吴霞"};
    for (int i = 0; i < 12; ++i) {
        Button* b = Button::create("image/button_back_green.png");
        b->set_scale9_enabled(true);
        b->set_content_size(Size(210, 38));
        // Row centres run from 460 for the first name down to 20 for the last. The buttons are 38
        // high, which leaves a gap of 2 units in each step of 40.
        b->set_position(110, 12 * 40 - 20 - 40 * i);
        b->set_title_text(names[i]);
        b->set_title_color(Color4B(0, 0, 0, 255));
        b->set_title_font_size(20);
        list->get_inner_container()->add_child(b);
    }
    list->jump_to_top();
    scene_->add_child(list, 5);

    Layout* panel = Layout::create();
    panel->set_content_size(Size(220, 120));
    panel->set_position(250, 20);
    panel->set_background_color_type(BackgroundColorType::Solid);
    panel->set_background_color(Color3B(192, 192, 192));
    scene_->add_child(panel, 5);
    Sprite* vul = Sprite::create("image/seat_back_vul_noframe.png");
    ASSERT_NE(vul, nullptr);
    vul->set_content_size(Size(100, 40));
    vul->set_position(60, 85);
    panel->add_child(vul);
    Sprite* novul = Sprite::create("image/seat_back_novul_noframe.png");
    ASSERT_NE(novul, nullptr);
    novul->set_content_size(Size(100, 40));
    novul->set_position(165, 85);
    panel->add_child(novul);
    DrawNode* d = DrawNode::create(2);
    d->draw_solid_rect(Point(10, 10), Point(100, 45), Color4B(128, 128, 128, 232));
    d->draw_rect(Point(115, 10), Point(210, 45), Color4B(19, 53, 143, 255));
    panel->add_child(d);

    std::string path = shot("widget-showcase");
    struct stat st {};
    // Only the existence of the image is tested; how the widgets look is left to the person who
    // opens it.
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    // Ends the touch begun on the pressed button, now that the image is saved.
    up(Point(370, 409));
}

TEST_F(WidgetShowcase, ScrolledListClipsAtTwiceTheScale) {
    // The same list on a 960 x 1440 frame: text rasterised at twice the size.
    Director::instance().get_view()->set_frame_size(960, 1440);
    Director::instance().on_frame_size_changed();
    scene_->add_child(LayerColor::create(Color4B(236, 238, 240, 255)), -10);
    ScrollView* list = ScrollView::create();
    list->set_content_size(Size(300, 200));
    list->set_position(90, 300);
    list->set_background_color_type(BackgroundColorType::Solid);
    list->set_background_color(Color3B(172, 197, 197));
    list->set_inner_container_size(Size(300, 600));
    for (int i = 0; i < 15; ++i) {
        Button* b = Button::create("image/button_back_blue.png");
        b->set_scale9_enabled(true);
        b->set_content_size(Size(280, 36));
        // Fifteen rows of 40 units fill the inner height of 600: centres run from 580 down to 20.
        b->set_position(150, 600 - 20 - 40 * i);
        b->set_title_text("第" + std::to_string(i + 1) + "轮 Round " + std::to_string(i + 1));
        b->set_title_color(Color4B(216, 226, 228, 255));
        b->set_title_font_size(20);
        list->get_inner_container()->add_child(b);
    }
    scene_->add_child(list, 5);
    // Touch points stay in the 480 x 720 units of the scene, whatever the frame size. The list
    // covers y 300..500, so the finger starts on one of its rows.
    down(Point(240, 350));
    move(Point(240, 365));
    // The drag takes over at 365 and follows to 425, so the offset is 425 - 365 = 60 units, not
    // 120 as it would be in pixels of the frame.
    move(Point(240, 425));
    up(Point(240, 425));
    EXPECT_NEAR(list->get_scroll_offset(), 60, 1);
    shot("widget-scroll-hidpi");
}

}  // namespace
}  // namespace engine
