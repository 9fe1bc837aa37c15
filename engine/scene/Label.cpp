#include "engine/scene/Label.h"

#include "engine/scene/Director.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/View.h"

namespace engine {

namespace {

// Text is measured at the pixel scale of the view, so the sizes layouts
// read match what will be drawn.
float current_scale() {
    View* v = Director::instance().get_view();
    return v != nullptr && v->fit().scale > 0 ? v->fit().scale : 1.0f;
}

}  // namespace

Label* Label::create(const std::string& text, const std::string& font_file, float font_size,
                     Size dimensions, HAlign h_align, VAlign v_align) {
    return Node::create_initialised<Label>(text, font_file, font_size, dimensions, h_align,
                                           v_align);
}

bool Label::init(const std::string& text, const std::string& font_file, float font_size,
                 Size dimensions, HAlign h_align, VAlign v_align) {
    TextStyle style;
    style.font_file = font_file;
    style.font_size = font_size;
    style.dimensions = dimensions;
    style.h_align = h_align;
    style.v_align = v_align;
    set_anchor_point(Point(0.5f, 0.5f));
    texture_.set_scale(current_scale());
    texture_.set_style(style);
    texture_.set_text(text);
    refit();
    return true;
}

void Label::refit() {
    texture_.set_drawing(is_running() && is_visible_in_tree() ? TextTexture::Drawing::Soon
                                                              : TextTexture::Drawing::Later);
    refitting_ = true;
    set_content_size(texture_.size());
    refitting_ = false;
    mark_dirty();
}

void Label::set_sizing(Sizing sizing) {
    sizing_ = sizing;
    if (sizing_ == Sizing::Fixed) {
        on_content_size_changed();
    }
}

void Label::on_content_size_changed() {
    if (sizing_ != Sizing::Fixed || refitting_) {
        return;
    }
    // A zero side keeps following the text, as zero dimensions do.
    set_dimensions(get_content_size());
}

void Label::set_string(const std::string& text) {
    if (text == texture_.text()) {
        // The same text still takes back a size set by hand, as a new text
        // would: callers size a label and then fill it, every time.
        if (!(get_content_size() == texture_.size())) {
            refit();
        }
        return;
    }
    texture_.set_text(text);
    refit();
}

void Label::set_text_color(Color4B color) {
    if (color == text_color_) {
        return;
    }
    text_color_ = color;
    mark_dirty();
}

void Label::change_style(const TextStyle& style) {
    if (style == texture_.style()) {
        return;
    }
    texture_.set_style(style);
    refit();
}

void Label::set_font_file(const std::string& font_file) {
    change_style_field(&TextStyle::font_file, font_file);
}

void Label::set_font_size(float size) {
    change_style_field(&TextStyle::font_size, size);
}

void Label::set_font_weight(FontWeight weight) {
    change_style_field(&TextStyle::weight, weight);
}

void Label::set_underline(bool underline) {
    change_style_field(&TextStyle::underline, underline);
}

void Label::set_dimensions(Size dimensions) {
    change_style_field(&TextStyle::dimensions, dimensions);
}

void Label::set_horizontal_alignment(HAlign align) {
    change_style_field(&TextStyle::h_align, align);
}

void Label::set_vertical_alignment(VAlign align) {
    change_style_field(&TextStyle::v_align, align);
}

void Label::draw(Renderer& renderer, const AffineTransform& world) {
    if (renderer.pixels_per_unit() > 0 && renderer.pixels_per_unit() != texture_.scale()) {
        // The window was resized: rasterise for the new pixel size. The
        // design size stays within a rounding of what it was.
        texture_.set_scale(renderer.pixels_per_unit());
    }
    SDL_Texture* t = texture_.texture(renderer.sdl());
    if (t == nullptr) {
        return;
    }
    int tw = 0;
    int th = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
    Size s = texture_.size();
    const Color4B c = tinted(text_color_, get_color(), get_displayed_opacity());
    // Drawn at the top of the content rectangle, where the first line of a
    // label sized by someone else would sit.
    Size box = get_content_size();
    renderer.draw_texture(t, world, Rect(0, box.height - s.height, s.width, s.height),
                          Rect(0, 0, static_cast<float>(tw), static_cast<float>(th)), c);
}

void Label::describe(NodeInfo& info) const {
    info.type = "Label";
    info.text = texture_.text();
    info.color = tinted(text_color_, get_color(), get_displayed_opacity());
}

}  // namespace engine
