#include "engine/scene/AbstractButton.h"

namespace engine {

// Widget's listener holds the widget for each of these steps; nothing here
// takes another reference.

bool AbstractButton::on_touch_began(const Touch& touch) {
    press_id_ = touch.id;
    set_highlighted(true);
    on_press(TouchEventType::Began, touch);
    return true;
}

void AbstractButton::on_touch_moved(const Touch& touch) {
    if (touch.id != press_id_) {
        return;
    }
    set_highlighted(is_enabled() && is_inside(touch.location));
    on_press(TouchEventType::Moved, touch);
}

void AbstractButton::on_touch_ended(const Touch& touch) {
    if (touch.id != press_id_) {
        return;
    }
    press_id_ = -1;
    // Disabled while pressed: the press no longer counts.
    const bool inside = is_enabled() && is_inside(touch.location);
    set_highlighted(false);
    on_press(inside ? TouchEventType::Ended : TouchEventType::Canceled, touch);
}

void AbstractButton::on_touch_cancelled(const Touch& touch) {
    if (touch.id != press_id_) {
        return;
    }
    press_id_ = -1;
    set_highlighted(false);
    on_press(TouchEventType::Canceled, touch);
}

}  // namespace engine
