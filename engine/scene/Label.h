#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "engine/scene/Node.h"
#include "engine/scene/TextTexture.h"

namespace engine {

// Text from a font file. Without fixed dimensions the label is as large as
// its text, one line per paragraph; with a fixed width it wraps (Chinese
// between any two characters) and aligns each line left, centred or right;
// with a fixed height it also aligns the block top, centre or bottom.
//
// Anchored at its centre. By default the content size follows the text:
// setting the text or the style sets it again, as the dialogs expect when
// they size a label and then fill it. Fixed dimensions (both sides above 0)
// are the size and stay it across text and style changes.
class Label : public Node {
public:
    // FollowText: a size set by hand lasts until the next text or style.
    // Fixed: a size set by hand becomes the label's dimensions (the text
    // wraps inside its width and aligns inside its height) and stays, as a
    // message box's text needs.
    enum class Sizing { FollowText, Fixed };

    // The argument-taking init below would otherwise hide Node's.
    using Node::init;
    static Label* create(const std::string& text, const std::string& font_file, float font_size,
                         Size dimensions = Size(), HAlign h_align = HAlign::Left,
                         VAlign v_align = VAlign::Top);
    bool init(const std::string& text, const std::string& font_file, float font_size,
              Size dimensions, HAlign h_align, VAlign v_align);

    void set_string(const std::string& text);
    const std::string& get_string() const { return texture_.text(); }

    // The colour of the glyphs; the node's own colour and opacity tint it
    // further, as they do every node.
    void set_text_color(Color4B color);
    Color4B get_text_color() const { return text_color_; }

    void set_font_file(const std::string& font_file);
    const std::string& get_font_file() const { return texture_.style().font_file; }
    void set_font_size(float size);
    float get_font_size() const { return texture_.style().font_size; }
    void set_font_weight(FontWeight weight);
    FontWeight get_font_weight() const { return texture_.style().weight; }
    void set_underline(bool underline);
    bool is_underline() const { return texture_.style().underline; }

    // From Fixed on, the current content size is the dimensions.
    void set_sizing(Sizing sizing);
    Sizing get_sizing() const { return sizing_; }

    // Zero width: no wrapping; zero height: as high as the text.
    void set_dimensions(Size dimensions);
    Size get_dimensions() const { return texture_.style().dimensions; }
    void set_horizontal_alignment(HAlign align);
    HAlign get_horizontal_alignment() const { return texture_.style().h_align; }
    void set_vertical_alignment(VAlign align);
    VAlign get_vertical_alignment() const { return texture_.style().v_align; }

    // The lines as laid out (for tests and for callers that measure).
    const std::vector<std::string>& get_lines() { return texture_.lines(); }
    // Times the text has been rasterised.
    int get_build_count() const { return texture_.build_count(); }

    void draw(Renderer& renderer, const AffineTransform& world) override;
    void describe(NodeInfo& info) const override;
    void on_content_size_changed() override;

protected:
    Label() = default;
    friend class Node;

private:
    void change_style(const TextStyle& style);
    // Every style setter changes one field and re-fits only on a change.
    template <typename T>
    void change_style_field(T TextStyle::*field, std::type_identity_t<T> value) {
        TextStyle s = texture_.style();
        s.*field = std::move(value);
        change_style(s);
    }
    void refit();

    TextTexture texture_;
    Color4B text_color_;
    Sizing sizing_ = Sizing::FollowText;
    bool refitting_ = false;
};

}  // namespace engine
