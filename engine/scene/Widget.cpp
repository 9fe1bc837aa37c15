#include "engine/scene/Widget.h"

#include "engine/scene/Ref.h"

namespace engine {

void Widget::set_enabled(bool enabled) {
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    if (!enabled_) {
        highlighted_ = false;
    }
    on_enabled_changed();
    mark_dirty();
}

void Widget::set_touch_enabled(bool enabled) {
    if (enabled == touch_enabled_) {
        return;
    }
    touch_enabled_ = enabled;
    if (touch_enabled_) {
        install_listener();
    } else {
        remove_touch_listener();
        highlighted_ = false;
    }
}

void Widget::set_swallow_touches(bool swallow) {
    swallow_ = swallow;
    if (auto l = get_touch_listener()) {
        l->swallow = swallow;
    }
}

void Widget::set_touch_area(TouchListener::Area area) {
    area_ = area;
    if (auto l = get_touch_listener()) {
        l->area = area;
    }
}

void Widget::set_highlighted(bool highlighted) {
    if (highlighted != highlighted_) {
        highlighted_ = highlighted;
        mark_dirty();
    }
}

TouchListener Widget::make_listener() {
    TouchListener l;
    l.swallow = swallow_;
    l.area = area_;
    // The dispatcher holds the node for the whole delivery, and each step
    // holds it again for the subclass code that runs after a callback,
    // which may have removed the widget from its parent.
    l.on_began = [this](const Touch& t) {
        if (!enabled_ || !is_visible_in_tree()) {
            return false;
        }
        Ref<Node> keep(this);
        return on_touch_began(t);
    };
    l.on_moved = [this](const Touch& t) {
        Ref<Node> keep(this);
        on_touch_moved(t);
    };
    l.on_ended = [this](const Touch& t) {
        Ref<Node> keep(this);
        on_touch_ended(t);
    };
    l.on_cancelled = [this](const Touch& t) {
        Ref<Node> keep(this);
        on_touch_cancelled(t);
    };
    return l;
}

void Widget::on_enter() {
    Node::on_enter();
    if (touch_enabled_ && !get_touch_listener()) {
        install_listener();
    }
}

void Widget::install_listener() {
    set_touch_listener(make_listener());
}

bool Widget::on_touch_began(const Touch&) {
    return true;
}
void Widget::on_touch_moved(const Touch&) {}
void Widget::on_touch_ended(const Touch&) {}
void Widget::on_touch_cancelled(const Touch&) {}

void Widget::describe(NodeInfo& info) const {
    info.type = "Widget";
    info.enabled = enabled_;
}

}  // namespace engine
