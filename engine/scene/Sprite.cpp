/*
 * Shows a picture from the shared TextureCache as a scene node. Both init and later changes load
 * through set_picture, and draw hands the picture's texture to the renderer along with the node's
 * size, colour and opacity.
 */
#include "engine/scene/Sprite.h"

#include "engine/scene/Renderer.h"

namespace engine {

Sprite* Sprite::create(const std::string& picture_name) {
    return Node::create_initialised<Sprite>(picture_name);
}

bool Sprite::init(const std::string& picture_name) {
    set_anchor_point(Point(0.5f, 0.5f));
    return set_picture(picture_name);
}

bool Sprite::set_picture(const std::string& picture_name, KeepSize keep_size) {
    // Held in a local until it is known to have loaded, so that a failure returns before any
    // member is touched.
    auto pic = TextureCache::shared().picture(picture_name);
    if (!pic) {
        return false;
    }
    name_ = picture_name;
    picture_ = std::move(pic);
    if (keep_size == KeepSize::No) {
        set_content_size(picture_->size());
    }
    mark_dirty();
    return true;
}

Size Sprite::get_picture_size() const {
    return picture_ ? picture_->size() : Size();
}

void Sprite::draw(Renderer& renderer, const AffineTransform& world) {
    if (!picture_) {
        return;
    }
    Size s = get_content_size();
    Color3B c = get_color();
    // The whole picture is stretched over the content size: a 100x50 picture in a 200x100 node is
    // drawn at double size.
    renderer.draw_texture(picture_->texture(renderer.sdl()), world, Rect(0, 0, s.width, s.height),
                          Rect(0, 0, picture_->size().width, picture_->size().height),
                          Color4B(c, get_displayed_opacity()));
}

void Sprite::describe(NodeInfo& info) const {
    info.type = "Sprite";
}

}  // namespace engine
