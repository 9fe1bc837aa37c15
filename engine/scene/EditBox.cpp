/*
 * A one-line text box that edits UTF-8 text while it holds the TextInput focus. A touch released
 * inside asks for that focus; typed text and keys then change text_, and refresh() rebuilds
 * shown_, the laid-out string that draw() paints. Player edits also run the change callback,
 * whereas set_text() does not. Colours are applied only while drawing, so changing one needs a
 * redraw but no new layout.
 */
#include "engine/scene/EditBox.h"

#include <algorithm>

#include "engine/base/FontLocator.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/Utf8.h"

namespace engine {

EditBox* EditBox::create(Size size, const std::string& background_picture) {
    return Node::create_initialised<EditBox>(size, background_picture);
}

// An empty picture name gives a box without a background; a named picture that the cache cannot
// supply makes init fail.
bool EditBox::init(Size size, const std::string& background_picture) {
    if (!background_picture.empty()) {
        background_ = TextureCache::shared().picture(background_picture);
        if (!background_) {
            return false;
        }
    }
    font_file_ = FontLocator::kShippedFont;
    set_anchor_point(Point(0.5f, 0.5f));
    set_content_size(size);
    set_touch_enabled(true);
    refresh();
    return true;
}

std::string EditBox::get_shown_text() const {
    if (flag_ == InputFlag::Password) {
        // One star per character rather than per byte, so the mask is as long as the text the
        // player typed.
        return std::string(Utf8::length(text_), '*');
    }
    return text_;
}

void EditBox::refresh() {
    TextStyle s;
    s.font_file = font_file_;
    s.font_size = font_size_;
    s.h_align = HAlign::Left;
    shown_.set_style(s);
    // The placeholder is shown unmasked even in a password box. draw() tests text_.empty() as well
    // to pick the colour, so every change to text_ has to be followed by a refresh().
    shown_.set_text(text_.empty() ? placeholder_ : get_shown_text());
    mark_dirty();
}

void EditBox::set_text(const std::string& text) {
    text_ = text;
    if (max_length_ > 0) {
        // Cuts whole characters from the end, so no UTF-8 sequence is split. A max_length_ of 0
        // means no limit.
        while (Utf8::length(text_) > static_cast<std::size_t>(max_length_)) {
            Utf8::pop_back(text_);
        }
    }
    refresh();
}

void EditBox::set_input_flag(InputFlag flag) {
    flag_ = flag;
    refresh();
}

void EditBox::set_max_length(int characters) {
    max_length_ = std::max(characters, 0);
    // Setting the current text again trims it to the new limit at once.
    set_text(text_);
}

void EditBox::set_font_name(const std::string& font_file) {
    font_file_ = font_file;
    refresh();
}

void EditBox::set_font_size(float size) {
    font_size_ = size;
    refresh();
}

void EditBox::set_font_color(Color4B color) {
    font_color_ = color;
    mark_dirty();
}

void EditBox::set_placeholder(const std::string& text) {
    placeholder_ = text;
    refresh();
}

void EditBox::set_placeholder_font_color(Color4B color) {
    placeholder_color_ = color;
    mark_dirty();
}

void EditBox::focus() {
    if (is_enabled() && is_visible_in_tree()) {
        TextInput::focus(this, this);
    }
}

void EditBox::changed_by_player() {
    refresh();
    if (on_changed_) {
        // The callback may drop the last other reference to this box or replace on_changed_, so
        // both the node and the function are held until it returns.
        Ref<Node> keep(this);
        Callback cb = on_changed_;
        cb(this);
    }
}

bool EditBox::takes_typing() {
    // Hidden or disabled while it had the focus (a dialog hiding its
    // password box): the typing must not land in a box nobody sees.
    if (is_enabled() && is_visible_in_tree()) {
        return true;
    }
    TextInput::clear_focus();
    return false;
}

void EditBox::insert_text(const std::string& utf8) {
    if (!takes_typing()) {
        return;
    }
    // Characters are accepted one by one until the limit: with a limit of 5 and "abcd" in the box,
    // typing "xyz" adds only "x". Skipped characters do not count.
    std::string accepted;
    std::size_t count = Utf8::length(text_);
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        std::size_t start = pos;
        char32_t cp = Utf8::next(utf8, pos);
        // One line only: line breaks and other control characters would
        // end up in names and passwords invisibly.
        if (cp < 0x20 || cp == 0x7F) {
            continue;
        }
        if (max_length_ > 0 && count >= static_cast<std::size_t>(max_length_)) {
            break;
        }
        if (cp == Utf8::kReplacement && utf8.compare(start, pos - start, "\xEF\xBF\xBD") != 0) {
            continue;  // a malformed byte, not a typed U+FFFD
        }
        accepted.append(utf8, start, pos - start);
        ++count;
    }
    // Nothing usable was typed, so the change callback stays silent.
    if (accepted.empty()) {
        return;
    }
    text_ += accepted;
    changed_by_player();
}

void EditBox::on_key(EditKey key) {
    if (!takes_typing()) {
        return;
    }
    switch (key) {
        case EditKey::Backspace:
            // On an empty text nothing is removed and no change is reported.
            if (Utf8::pop_back(text_)) {
                changed_by_player();
            }
            break;
        case EditKey::Return: {
            Ref<Node> keep(this);
            // The focus goes before the callback runs, so a handler that focuses another box keeps
            // that focus.
            TextInput::clear_focus();
            if (on_return_) {
                Callback cb = on_return_;
                cb(this);
            }
            break;
        }
        case EditKey::Escape:
            TextInput::clear_focus();
            break;
    }
}

void EditBox::on_focus_changed(bool focused) {
    focused_ = focused;
    mark_dirty();
}

void EditBox::on_enabled_changed() {
    // Disabling gives up the focus at once; hiding is noticed by takes_typing() at the next input.
    if (!is_enabled() && focused_) {
        TextInput::clear_focus();
    }
}

bool EditBox::on_touch_began(const Touch&) {
    // Claims the touch wherever it began on the box; whether it focuses is decided on release.
    return true;
}

void EditBox::on_touch_ended(const Touch& touch) {
    if (hit(touch.location)) {
        focus();
    }
}

void EditBox::draw(Renderer& renderer, const AffineTransform& world) {
    Size box = get_content_size();
    Color3B c = get_color();
    std::uint8_t opacity = get_displayed_opacity();
    if (background_) {
        SDL_Texture* tex = is_enabled() ? background_->texture(renderer.sdl())
                                        : background_->grey_texture(renderer.sdl());
        NineSlice::draw(renderer, world, tex, background_->size(),
                        NineSlice::default_insets(background_->size()), box, Color4B(c, opacity));
    }
    // The scale is set before the size and texture are read below, so that the text is made for
    // the pixels it will cover.
    if (renderer.pixels_per_unit() > 0) {
        shown_.set_scale(renderer.pixels_per_unit());
    }
    float pad = std::max(4.0f, font_size_ * 0.25f);
    Size text = shown_.size();
    // A text longer than the box shows its end, where the caret is.
    float x = pad;
    float room = box.width - 2 * pad;
    if (text.width > room) {
        // Aligns the text's right end with the padding. For a box 200 wide and font size 20, pad
        // is 5 and room 190; a text 250 wide starts at -55 and ends at 195.
        x = pad + room - text.width;
    }
    float y = (box.height - text.height) / 2;
    Color4B fc = text_.empty() ? placeholder_color_ : font_color_;
    Color4B tint(static_cast<std::uint8_t>(fc.r * c.r / 255),
                 static_cast<std::uint8_t>(fc.g * c.g / 255),
                 static_cast<std::uint8_t>(fc.b * c.b / 255),
                 static_cast<std::uint8_t>(fc.a * opacity / 255));
    bool clip = text.width > room || focused_;
    if (clip) {
        // Inside the frame of the background, so text never covers it.
        float inset = pad / 2;
        renderer.push_clip(world.apply(Rect(inset, 0, box.width - 2 * inset, box.height)));
    }
    if (SDL_Texture* t = shown_.texture(renderer.sdl())) {
        int tw = 0;
        int th = 0;
        // The source rectangle is in texture pixels, while the target uses the box's own units, so
        // the two sizes can differ.
        SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
        renderer.draw_texture(t, world, Rect(x, y, text.width, text.height),
                              Rect(0, 0, static_cast<float>(tw), static_cast<float>(th)), tint);
    }
    if (focused_) {
        // With no text, x and text.width belong to the placeholder, so the caret stands at the
        // left padding instead of behind it.
        float caret_x = text_.empty() ? pad : x + text.width + 1;
        float caret_h = font_size_ * 1.1f;
        Color4B cc(font_color_.r, font_color_.g, font_color_.b,
                   static_cast<std::uint8_t>(font_color_.a * opacity / 255));
        renderer.fill_rect(world, Rect(caret_x, (box.height - caret_h) / 2, 2, caret_h), cc);
    }
    if (clip) {
        renderer.pop_clip();
    }
}

void EditBox::describe(NodeInfo& info) const {
    Widget::describe(info);
    info.type = "EditBox";
    // Reports the masked form, so a password does not reach the node description. An empty box
    // reports empty text, not its placeholder.
    info.text = get_shown_text();
    info.color = tinted(font_color_, get_color(), get_displayed_opacity());
}

}  // namespace engine
