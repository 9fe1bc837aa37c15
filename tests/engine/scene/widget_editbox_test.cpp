#include <gtest/gtest.h>

#include "engine/scene/EditBox.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/widget_test_support.h"

namespace engine {
namespace {

class EditBoxTest : public widget_test::WidgetFixture {
protected:
    // 210 x 38 centred at (240, 400): x 135..345, y 381..419.
    EditBox* make_box() {
        EditBox* e = EditBox::create(Size(210, 38), "image/t_edit.png");
        e->set_position(240, 400);
        e->set_font_size(24);
        e->set_font_color(Color4B(0, 0, 0, 255));
        scene_->add_child(e);
        return e;
    }
    static std::string dumped(const EditBox* e) {
        NodeInfo info;
        e->describe(info);
        return info.text;
    }
};

TEST_F(EditBoxTest, TapFocusesAndTypingAppends) {
    EditBox* e = make_box();
    TextInput::type("ignored");
    EXPECT_EQ(e->get_text(), "");
    tap(Point(240, 400));
    ASSERT_TRUE(e->is_focused());
    TextInput::type("Lin ");
    TextInput::type("林");
    EXPECT_EQ(e->get_text(), "Lin 林");
}

TEST_F(EditBoxTest, BackspaceRemovesOneWholeCharacter) {
    EditBox* e = make_box();
    e->focus();
    TextInput::type("a密码");
    TextInput::key(EditKey::Backspace);
    EXPECT_EQ(e->get_text(), "a密");
    TextInput::key(EditKey::Backspace);
    TextInput::key(EditKey::Backspace);
    EXPECT_EQ(e->get_text(), "");
    TextInput::key(EditKey::Backspace);
    EXPECT_EQ(e->get_text(), "");
}

TEST_F(EditBoxTest, PasswordIsShownAndDumpedAsStarsOnly) {
    EditBox* e = make_box();
    e->set_input_flag(InputFlag::Password);
    e->focus();
    TextInput::type("s3cr密");
    EXPECT_EQ(e->get_text(), "s3cr密");
    EXPECT_EQ(e->get_shown_text(), "*****");
    EXPECT_EQ(dumped(e), "*****");
    TextInput::key(EditKey::Backspace);
    EXPECT_EQ(dumped(e), "****");
    EXPECT_EQ(e->get_text(), "s3cr");
}

TEST_F(EditBoxTest, ReturnEndsEditingAndReports) {
    EditBox* e = make_box();
    int returns = 0;
    int changes = 0;
    e->set_on_return([&](EditBox*) { ++returns; });
    e->set_on_text_changed([&](EditBox*) { ++changes; });
    e->focus();
    TextInput::type("12");
    TextInput::key(EditKey::Return);
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(e->is_focused());
    TextInput::type("3");
    EXPECT_EQ(e->get_text(), "12");
}

TEST_F(EditBoxTest, TouchElsewhereTakesTheFocusAway) {
    EditBox* e = make_box();
    tap(Point(240, 400));
    ASSERT_TRUE(e->is_focused());
    tap(Point(240, 100));
    EXPECT_FALSE(e->is_focused());
}

TEST_F(EditBoxTest, ControlCharactersAndMalformedBytesAreDropped) {
    EditBox* e = make_box();
    e->focus();
    TextInput::type(
        "a\nb\tc\x7F\xFF"
        "d");
    EXPECT_EQ(e->get_text(), "abcd");
}

TEST_F(EditBoxTest, MaxLengthCountsCharacters) {
    EditBox* e = make_box();
    e->set_max_length(3);
    e->focus();
    TextInput::type("南北东西");
    EXPECT_EQ(e->get_text(), "南北东");
    e->set_text("abcdef");
    EXPECT_EQ(e->get_text(), "abc");
}

TEST_F(EditBoxTest, SetTextIsNotAPlayersChange) {
    EditBox* e = make_box();
    int changes = 0;
    e->set_on_text_changed([&](EditBox*) { ++changes; });
    e->set_text("127.0.0.2");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(dumped(e), "127.0.0.2");
}

TEST_F(EditBoxTest, DisabledBoxTakesNoFocus) {
    EditBox* e = make_box();
    e->set_enabled(false);
    tap(Point(240, 400));
    EXPECT_FALSE(e->is_focused());
}

TEST_F(EditBoxTest, HiddenBoxTakesNoTyping) {
    EditBox* e = make_box();
    e->focus();
    TextInput::type("1");
    e->set_visible(false);
    TextInput::type("2");
    TextInput::key(EditKey::Backspace);
    EXPECT_EQ(e->get_text(), "1");
    EXPECT_FALSE(e->is_focused());
}

TEST_F(EditBoxTest, RemovedBoxLosesTheFocus) {
    EditBox* e = make_box();
    e->focus();
    e->remove_from_parent();
    EXPECT_EQ(TextInput::focused_node(), nullptr);
}

TEST_F(EditBoxTest, LongTextShowsItsEndInsideTheBox) {
    if (!widget_test::have_system_font()) {
        GTEST_SKIP() << "fonts-noto-cjk is not installed";
    }
    scene_->add_child(LayerColor::create(Color4B(255, 0, 255, 255)), -1);
    EditBox* e = make_box();
    e->focus();
    TextInput::type("a very long line of typed text that cannot fit the box END");
    draw();
    // Nothing of the text spills out on either side of the box.
    for (int y = 385; y < 416; ++y) {
        SDL_Color left = read_pixel(Point(132, static_cast<float>(y)));
        SDL_Color right = read_pixel(Point(348, static_cast<float>(y)));
        EXPECT_TRUE(widget_test::same_color(left, SDL_Color{255, 0, 255, 255}));
        EXPECT_TRUE(widget_test::same_color(right, SDL_Color{255, 0, 255, 255}));
    }
    shot("editbox-long");
}

TEST_F(EditBoxTest, MaskedTextIsDrawnAsStars) {
    if (!widget_test::have_system_font()) {
        GTEST_SKIP() << "fonts-noto-cjk is not installed";
    }
    EditBox* e = make_box();
    e->set_input_flag(InputFlag::Password);
    e->set_text("abc");
    draw();
    // Dark glyph pixels appear on the white background, left of centre.
    int dark = 0;
    for (int x = 140; x < 240; ++x) {
        for (int y = 385; y < 416; ++y) {
            SDL_Color c = read_pixel(Point(static_cast<float>(x), static_cast<float>(y)));
            dark += c.r < 100 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 10);
    shot("editbox-masked");
}

}  // namespace
}  // namespace engine
