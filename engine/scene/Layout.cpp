/*
 * Paints an optional solid background over the content size and leaves the rest to the node's
 * children. The setters ask for a redraw only on a real change, and draw() and describe() derive
 * the same alpha from the background fields.
 */
#include "engine/scene/Layout.h"

#include "engine/scene/Renderer.h"

namespace engine {

Layout* Layout::create() {
    return Node::create_initialised<Layout>();
}

bool Layout::init() {
    return true;
}

void Layout::set_background_color_type(BackgroundColorType type) {
    if (type != background_type_) {
        background_type_ = type;
        mark_dirty();
    }
}

void Layout::set_background_color(Color3B color) {
    if (!(color == background_color_)) {
        background_color_ = color;
        mark_dirty();
    }
}

void Layout::set_background_color_opacity(std::uint8_t opacity) {
    if (opacity != background_opacity_) {
        background_opacity_ = opacity;
        mark_dirty();
    }
}

void Layout::draw(Renderer& renderer, const AffineTransform& world) {
    if (background_type_ != BackgroundColorType::Solid) {
        return;
    }
    Size s = get_content_size();
    // The product is taken in int, so it cannot wrap at eight bits, and the division brings it
    // back into range: 200 * 128 / 255 gives 100.
    auto alpha = static_cast<std::uint8_t>(background_opacity_ * get_displayed_opacity() / 255);
    renderer.fill_rect(world, Rect(0, 0, s.width, s.height), Color4B(background_color_, alpha));
}

void Layout::describe(NodeInfo& info) const {
    Widget::describe(info);
    // Set after Widget::describe, so that this type name is the one that stays.
    info.type = "Layout";
    if (background_type_ == BackgroundColorType::Solid) {
        info.color =
            Color4B(background_color_,
                    static_cast<std::uint8_t>(background_opacity_ * get_displayed_opacity() / 255));
    }
}

}  // namespace engine
