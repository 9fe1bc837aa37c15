#pragma once

#include "engine/scene/LayerColor.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Ref.h"
#include "util/Clock.h"

namespace engine {

class ScrollView;

// What a scroll view's owner may want to hear about.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scroll_view_did_scroll(ScrollView* /*view*/) {}
};

// A window onto a taller inner container that scrolls vertically: dragged
// with a finger, turned with the mouse wheel, thrown and left to glide, and
// pulled back when dragged past an end (bounce). Children go into the
// inner container: add_child, remove_child, remove_all_children,
// get_children, get_children_count and get_child_by_tag on the view act
// there (a row's parent is the inner container), and never reach the
// container or the bar themselves. What lies outside the view is clipped,
// for drawing and for touches.
//
// A tap on a child (a button in a list) still reaches the child. Once the
// finger has travelled more than kDragThreshold the touch becomes a scroll:
// the child is told its touch was cancelled and reports no release.
class ScrollView : public Layout {
public:
    // Design units of travel before a touch counts as a drag.
    static constexpr float kDragThreshold = 8;
    // Design units per wheel notch.
    static constexpr float kWheelStep = 40;

    static ScrollView* create();
    bool init() override;

    Layout* get_inner_container() const { return inner_.get(); }
    // Never smaller than the view itself. The distance scrolled from the
    // top is kept (within the new range).
    void set_inner_container_size(Size size);
    Size get_inner_container_size() const;

    void set_bounce_enabled(bool enabled) { bounce_ = enabled; }
    bool is_bounce_enabled() const { return bounce_; }
    void set_inertia_scroll_enabled(bool enabled) { inertia_ = enabled; }

    void set_scroll_bar_enabled(bool enabled);
    void set_scroll_bar_color(Color3B color);
    Color3B get_scroll_bar_color() const { return bar_color_; }
    void set_scroll_bar_opacity(std::uint8_t opacity);
    void set_scroll_bar_width(float width);
    // The vertical bar stands `corner.x` from the right edge and keeps
    // `corner.y` from the top and the bottom.
    void set_scroll_bar_position_from_corner(Point corner);
    Point get_scroll_bar_position_from_corner() const { return bar_corner_; }
    // The bar's rectangle in the view's coordinates; empty when hidden.
    Rect get_scroll_bar_rect() const;

    void jump_to_top();
    void jump_to_bottom();
    // Glide there in `seconds` (0: at once).
    void scroll_to_top(float seconds);
    void scroll_to_bottom(float seconds);
    // Distance scrolled down from the top: 0 at the top, up to
    // get_max_scroll_offset() at the bottom; outside that range while
    // bouncing.
    float get_scroll_offset() const;
    float get_max_scroll_offset() const;
    bool is_dragging() const { return dragging_; }
    bool is_moving() const { return mode_ != Motion::Still; }

    void set_delegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }

    void update(float dt) override;
    void on_content_size_changed() override;
    void describe(NodeInfo& info) const override;

protected:
    ScrollView() = default;
    friend class Node;

    Node* child_host() const override;
    TouchListener make_listener() override;
    bool on_touch_began(const Touch& touch) override;
    void on_touch_moved(const Touch& touch) override;
    void on_touch_ended(const Touch& touch) override;
    void on_touch_cancelled(const Touch& touch) override;

private:
    enum class Motion { Still, Gliding, Bouncing, Auto };

    float local_y(const Touch& touch) const;
    void begin_press(const Touch& touch);
    void drag_to(float y);
    void release();
    void set_offset(float offset);
    void start_motion(Motion motion);
    void stop_motion();
    void layout_bar();

    Ref<Layout> inner_;    // own child
    Ref<LayerColor> bar_;  // own child, above the inner container
    ScrollViewDelegate* delegate_ = nullptr;

    bool bounce_ = true;
    bool inertia_ = true;
    bool bar_enabled_ = true;
    Color3B bar_color_{52, 65, 85};
    std::uint8_t bar_opacity_ = 160;
    float bar_width_ = 4;
    Point bar_corner_{4, 4};

    // The touch being followed.
    int touch_id_ = -1;
    bool dragging_ = false;
    float press_y_ = 0;
    float last_y_ = 0;
    float velocity_ = 0;  // offset units per second
    util::Clock::TimePoint last_move_time_{};

    Motion mode_ = Motion::Still;
    float auto_from_ = 0;
    float auto_to_ = 0;
    float auto_time_ = 0;
    float auto_elapsed_ = 0;
};

}  // namespace engine
