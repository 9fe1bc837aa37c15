#include "engine/scene/CheckBox.h"

#include "engine/scene/Renderer.h"

namespace engine {

CheckBox* CheckBox::create(const std::string& off_picture, const std::string& on_picture) {
    return Node::create_initialised<CheckBox>(off_picture, on_picture);
}

bool CheckBox::init(const std::string& off_picture, const std::string& on_picture) {
    off_ = TextureCache::shared().picture(off_picture);
    on_ = TextureCache::shared().picture(on_picture);
    if (!off_ || !on_) {
        return false;
    }
    set_anchor_point(Point(0.5f, 0.5f));
    set_content_size(off_->size());
    set_touch_enabled(true);
    return true;
}

void CheckBox::set_selected(bool selected) {
    if (selected != selected_) {
        selected_ = selected;
        mark_dirty();
    }
}

void CheckBox::add_event_listener(Callback callback) {
    callback_ = std::move(callback);
}

void CheckBox::on_press(TouchEventType event, const Touch&) {
    if (event != TouchEventType::Ended) {
        return;
    }
    set_selected(!selected_);
    if (callback_) {
        Callback cb = callback_;
        cb(this, selected_ ? CheckBoxEvent::Selected : CheckBoxEvent::Unselected);
    }
}

void CheckBox::draw(Renderer& renderer, const AffineTransform& world) {
    Picture* pic = selected_ ? on_.get() : off_.get();
    SDL_Texture* tex =
        is_enabled() ? pic->texture(renderer.sdl()) : pic->grey_texture(renderer.sdl());
    Color3B c = get_color();
    std::uint8_t shade = is_highlighted() ? 215 : 255;
    Color4B tint(static_cast<std::uint8_t>(c.r * shade / 255),
                 static_cast<std::uint8_t>(c.g * shade / 255),
                 static_cast<std::uint8_t>(c.b * shade / 255), get_displayed_opacity());
    Size s = get_content_size();
    renderer.draw_texture(tex, world, Rect(0, 0, s.width, s.height),
                          Rect(0, 0, pic->size().width, pic->size().height), tint);
}

void CheckBox::describe(NodeInfo& info) const {
    Widget::describe(info);
    info.type = "CheckBox";
    info.selected = selected_;
}

}  // namespace engine
