#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/scene/NineSlice.h"
#include "engine/scene/TextInput.h"
#include "engine/scene/TextTexture.h"
#include "engine/scene/TextureCache.h"
#include "engine/scene/Widget.h"

namespace engine {

enum class InputFlag { Normal, Password };

// One line of typed text over a nine-slice background picture. A tap gives
// it the keyboard focus; typing arrives through SDL text input (or the
// harness), backspace removes one whole character, return ends the editing.
//
// With InputFlag::Password the box shows one '*' per character and keeps
// the real text only for get_text(): what is drawn and what the scene dump
// reports are the stars.
class EditBox : public Widget, public TextInputClient {
public:
    // The argument-taking init below would otherwise hide Node's.
    using Node::init;
    using Callback = std::function<void(EditBox* sender)>;

    // Null when the background picture is named but cannot be loaded.
    static EditBox* create(Size size, const std::string& background_picture);
    bool init(Size size, const std::string& background_picture);

    void set_text(const std::string& text);
    const std::string& get_text() const { return text_; }
    // What the box shows: the text, or its mask.
    std::string get_shown_text() const;

    void set_input_flag(InputFlag flag);
    InputFlag get_input_flag() const { return flag_; }
    // In characters; 0 means no limit.
    void set_max_length(int characters);
    int get_max_length() const { return max_length_; }

    void set_font_name(const std::string& font_file);
    void set_font_size(float size);
    float get_font_size() const { return font_size_; }
    void set_font_color(Color4B color);
    Color4B get_font_color() const { return font_color_; }
    // Shown, in its own colour, while the box is empty.
    void set_placeholder(const std::string& text);
    void set_placeholder_font_color(Color4B color);

    // After every change a player makes (not after set_text).
    void set_on_text_changed(Callback callback) { on_changed_ = std::move(callback); }
    // When the player presses return; the focus has gone by then.
    void set_on_return(Callback callback) { on_return_ = std::move(callback); }

    bool is_focused() const { return focused_; }
    // Gives the box the keyboard focus, as a tap does.
    void focus();

    // TextInputClient
    void insert_text(const std::string& utf8) override;
    void on_key(EditKey key) override;
    void on_focus_changed(bool focused) override;

    void draw(Renderer& renderer, const AffineTransform& world) override;
    void describe(NodeInfo& info) const override;

protected:
    EditBox() = default;
    friend class Node;

    bool on_touch_began(const Touch& touch) override;
    void on_touch_ended(const Touch& touch) override;
    void on_enabled_changed() override;

private:
    void refresh();
    void changed_by_player();
    bool takes_typing();

    std::shared_ptr<Picture> background_;
    std::string text_;
    std::string placeholder_;
    InputFlag flag_ = InputFlag::Normal;
    int max_length_ = 0;
    std::string font_file_;
    float font_size_ = 20;
    Color4B font_color_;
    Color4B placeholder_color_{160, 160, 160, 255};
    bool focused_ = false;
    TextTexture shown_;
    Callback on_changed_;
    Callback on_return_;
};

}  // namespace engine
