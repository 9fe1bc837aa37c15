#pragma once

#include "engine/scene/Node.h"
#include "engine/scene/Touch.h"
#include "engine/scene/TouchListener.h"

namespace engine {

// A node that players touch: buttons, check boxes, edit boxes, layouts and
// scroll views. It turns the one-by-one touch listener into four virtual
// touch steps that subclasses (and the dialog frames) override, and carries
// the enabled state that greys a widget out and lets touches pass through
// it to what lies below.
class Widget : public Node {
public:
    void set_enabled(bool enabled);
    bool is_enabled() const { return enabled_; }

    // Touch handling is off for a plain widget; buttons, check boxes and
    // edit boxes switch it on when they are made.
    void set_touch_enabled(bool enabled);
    bool is_touch_enabled() const { return touch_enabled_; }
    // Swallowing is on by default: a touch a widget claims reaches nothing
    // below it.
    void set_swallow_touches(bool swallow);
    bool is_swallow_touches() const { return swallow_; }
    // Bounds: touches that begin on the widget. Anywhere: every touch that
    // reaches it, so a modal frame can catch what its children leave.
    void set_touch_area(TouchListener::Area area);

    // Pressed and the finger still over it.
    bool is_highlighted() const { return highlighted_; }

    void describe(NodeInfo& info) const override;
    // A widget that was cleaned up (its listener dropped) and then added to
    // the scene again answers touches again.
    void on_enter() override;

protected:
    // The touch steps. Returning true from began claims the touch; the
    // others then follow even outside the widget. A disabled widget gets
    // none of them.
    virtual bool on_touch_began(const Touch& touch);
    virtual void on_touch_moved(const Touch& touch);
    virtual void on_touch_ended(const Touch& touch);
    virtual void on_touch_cancelled(const Touch& touch);
    virtual void on_enabled_changed() {}

    void set_highlighted(bool highlighted);
    // Subclasses that add their own listener hooks (a scroll view watching
    // its children's touches) build on the widget's listener.
    virtual TouchListener make_listener();
    void install_listener();

private:
    bool enabled_ = true;
    bool touch_enabled_ = false;
    bool swallow_ = true;
    bool highlighted_ = false;
    TouchListener::Area area_ = TouchListener::Area::Bounds;
};

}  // namespace engine
