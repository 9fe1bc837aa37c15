#pragma once

#include "engine/scene/Widget.h"

namespace engine {

// How a press on a button-like widget went. "Ended" means released over
// the widget while it is still enabled; a release anywhere else, a press
// taken away (by a scroll view that starts scrolling) or a widget disabled
// while pressed is "Canceled".
enum class TouchEventType { Began, Moved, Ended, Canceled };

// The press logic of everything players tap, written once: the widget is
// highlighted when a touch begins on it, the highlight follows the finger
// off and back on, and the press fires when the touch ends inside. The
// subclasses paint (is_highlighted(), is_enabled()) and say what a press
// does in on_press, and need not touch the steps themselves.
//
// on_press runs with the widget held, so a handler may remove the widget
// (or the dialog it stands in) and the code after it still runs on a live
// object. The latest touch that began on the widget owns the press; moves
// and ends of an earlier one are ignored.
class AbstractButton : public Widget {
public:
    // Pressed by a touch right now (highlighted or not).
    bool is_being_pressed() const { return press_id_ >= 0; }

protected:
    AbstractButton() = default;

    // One call per step of the press: Began after the highlight, Moved after
    // the highlight has followed the finger, then exactly one of Ended or
    // Canceled after the highlight is off.
    virtual void on_press(TouchEventType event, const Touch& touch) = 0;
    // Whether a point (world coordinates) counts as over the widget: the
    // content rectangle through the full transform unless overridden.
    virtual bool is_inside(Point world) const { return hit(world); }

    bool on_touch_began(const Touch& touch) override;
    void on_touch_moved(const Touch& touch) override;
    void on_touch_ended(const Touch& touch) override;
    void on_touch_cancelled(const Touch& touch) override;

private:
    int press_id_ = -1;
};

}  // namespace engine
