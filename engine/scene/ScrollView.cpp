#include "engine/scene/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Above every child a caller could add to the view itself.
constexpr int kBarZ = 1 << 20;
constexpr float kMinBarLength = 12;
// A glide slows by this factor per second.
constexpr float kGlideFriction = 3.5f;
// Below this speed (units per second) a glide stops.
constexpr float kStopSpeed = 8;
// Fraction of the remaining distance a bounce closes per second.
constexpr float kBounceRate = 12;
// Longest step the motions integrate at once; longer frames (a moved clock)
// are cut into such steps.
constexpr float kMaxStep = 1.0f / 30;

}  // namespace

ScrollView* ScrollView::create() {
    return Node::create_initialised<ScrollView>();
}

bool ScrollView::init() {
    if (!Layout::init()) {
        return false;
    }
    inner_ = Layout::create();
    bar_ = LayerColor::create(Color4B(bar_color_, bar_opacity_), Size(bar_width_, 0));
    if (!inner_ || !bar_) {
        return false;
    }
    add_own_child(inner_.get(), 0);
    add_own_child(bar_.get(), kBarZ);
    set_clipping_enabled(true);
    set_touch_enabled(true);
    layout_bar();
    return true;
}

Node* ScrollView::child_host() const {
    // Before init has made the container there is nothing to redirect to.
    return inner_ ? inner_.get() : Layout::child_host();
}

Size ScrollView::get_inner_container_size() const {
    return inner_->get_content_size();
}

void ScrollView::set_inner_container_size(Size size) {
    float offset = get_scroll_offset();
    Size view = get_content_size();
    inner_->set_content_size(
        Size(std::max(size.width, view.width), std::max(size.height, view.height)));
    set_offset(std::clamp(offset, 0.0f, get_max_scroll_offset()));
}

void ScrollView::on_content_size_changed() {
    if (inner_) {
        set_inner_container_size(inner_->get_content_size());
    }
}

float ScrollView::get_max_scroll_offset() const {
    return std::max(0.0f, inner_->get_content_size().height - get_content_size().height);
}

float ScrollView::get_scroll_offset() const {
    float top_y = get_content_size().height - inner_->get_content_size().height;
    return inner_->get_position().y - top_y;
}

void ScrollView::set_offset(float offset) {
    float top_y = get_content_size().height - inner_->get_content_size().height;
    Point p(0, top_y + offset);
    bool moved = !(p == inner_->get_position());
    inner_->set_position(p);
    layout_bar();
    if (moved && delegate_ != nullptr) {
        Ref<Node> keep(this);
        delegate_->scroll_view_did_scroll(this);
    }
}

void ScrollView::jump_to_top() {
    stop_motion();
    set_offset(0);
}

void ScrollView::jump_to_bottom() {
    stop_motion();
    set_offset(get_max_scroll_offset());
}

void ScrollView::scroll_to_top(float seconds) {
    if (seconds <= 0) {
        jump_to_top();
        return;
    }
    auto_from_ = get_scroll_offset();
    auto_to_ = 0;
    auto_time_ = seconds;
    auto_elapsed_ = 0;
    start_motion(Motion::Auto);
}

void ScrollView::scroll_to_bottom(float seconds) {
    if (seconds <= 0) {
        jump_to_bottom();
        return;
    }
    auto_from_ = get_scroll_offset();
    auto_to_ = get_max_scroll_offset();
    auto_time_ = seconds;
    auto_elapsed_ = 0;
    start_motion(Motion::Auto);
}

// --- scroll bar ------------------------------------------------------------

void ScrollView::set_scroll_bar_enabled(bool enabled) {
    bar_enabled_ = enabled;
    layout_bar();
}

void ScrollView::set_scroll_bar_color(Color3B color) {
    bar_color_ = color;
    bar_->set_color(color);
}

void ScrollView::set_scroll_bar_opacity(std::uint8_t opacity) {
    bar_opacity_ = opacity;
    bar_->set_opacity(opacity);
}

void ScrollView::set_scroll_bar_width(float width) {
    bar_width_ = std::max(width, 1.0f);
    layout_bar();
}

void ScrollView::set_scroll_bar_position_from_corner(Point corner) {
    bar_corner_ = corner;
    layout_bar();
}

Rect ScrollView::get_scroll_bar_rect() const {
    float max = get_max_scroll_offset();
    if (!bar_enabled_ || max <= 0) {
        return Rect();
    }
    Size view = get_content_size();
    float track = view.height - 2 * bar_corner_.y;
    if (track <= 0) {
        return Rect();
    }
    float length = std::max(kMinBarLength, track * view.height / inner_->get_content_size().height);
    length = std::min(length, track);
    float offset = get_scroll_offset();
    // Pulled past an end, the bar shortens as the content stretches away.
    float over = offset < 0 ? -offset : (offset > max ? offset - max : 0);
    length = std::max(std::min(kMinBarLength, length), length - over);
    float fraction = std::clamp(offset / max, 0.0f, 1.0f);
    float top = view.height - bar_corner_.y - fraction * (track - length);
    return Rect(view.width - bar_corner_.x - bar_width_, top - length, bar_width_, length);
}

void ScrollView::layout_bar() {
    if (!bar_ || !inner_) {
        return;
    }
    Rect r = get_scroll_bar_rect();
    bar_->set_visible(r.width() > 0 && r.height() > 0);
    bar_->set_position(r.origin);
    bar_->set_content_size(r.size);
}

// --- touches ---------------------------------------------------------------

float ScrollView::local_y(const Touch& touch) const {
    return convert_to_node_space(touch.location).y;
}

TouchListener ScrollView::make_listener() {
    TouchListener l = Layout::make_listener();
    l.on_descendant_touch = [this](TouchPhase phase, const Touch& t) {
        if (!is_enabled()) {
            return false;
        }
        switch (phase) {
            case TouchPhase::Began:
                if (touch_id_ < 0) {
                    begin_press(t);
                }
                return false;
            case TouchPhase::Moved:
                if (t.id == touch_id_ && std::fabs(local_y(t) - press_y_) > kDragThreshold) {
                    // From here the touch is ours and the child hears a
                    // cancel; the drag starts where the finger is, so the
                    // content does not jump.
                    dragging_ = true;
                    last_y_ = local_y(t);
                    last_move_time_ = util::Clock::now();
                    velocity_ = 0;
                    return true;
                }
                return false;
            case TouchPhase::Ended:
            case TouchPhase::Cancelled:
                if (t.id == touch_id_) {
                    touch_id_ = -1;
                    dragging_ = false;
                }
                return false;
        }
        return false;
    };
    l.on_wheel = [this](Point, float dy) {
        if (!is_enabled() || get_max_scroll_offset() <= 0) {
            return false;
        }
        stop_motion();
        float target = get_scroll_offset() - dy * kWheelStep;
        set_offset(std::clamp(target, 0.0f, get_max_scroll_offset()));
        return true;
    };
    return l;
}

void ScrollView::begin_press(const Touch& touch) {
    touch_id_ = touch.id;
    dragging_ = false;
    press_y_ = last_y_ = local_y(touch);
    velocity_ = 0;
    last_move_time_ = util::Clock::now();
    if (mode_ != Motion::Bouncing) {
        stop_motion();
    }
}

bool ScrollView::on_touch_began(const Touch& touch) {
    if (touch_id_ >= 0 && touch_id_ != touch.id) {
        return false;
    }
    begin_press(touch);
    return true;
}

void ScrollView::on_touch_moved(const Touch& touch) {
    if (touch.id != touch_id_) {
        return;
    }
    float y = local_y(touch);
    if (!dragging_) {
        if (std::fabs(y - press_y_) <= kDragThreshold) {
            return;
        }
        dragging_ = true;
        last_y_ = y;
        last_move_time_ = util::Clock::now();
        return;
    }
    drag_to(y);
}

void ScrollView::drag_to(float y) {
    stop_motion();
    float delta = y - last_y_;
    last_y_ = y;
    float offset = get_scroll_offset();
    float max = get_max_scroll_offset();
    float next = offset + delta;
    if (bounce_) {
        // Past an end the content follows the finger at half speed.
        if (next < 0 || next > max) {
            next = offset + delta * 0.5f;
        }
    } else {
        next = std::clamp(next, 0.0f, max);
    }
    auto now = util::Clock::now();
    float dt = std::chrono::duration<float>(now - last_move_time_).count();
    last_move_time_ = now;
    if (dt > 0) {
        // Smoothed, so that one uneven event does not decide the throw.
        velocity_ = 0.6f * ((next - offset) / dt) + 0.4f * velocity_;
    }
    set_offset(next);
}

void ScrollView::release() {
    float offset = get_scroll_offset();
    float max = get_max_scroll_offset();
    auto idle = std::chrono::duration<float>(util::Clock::now() - last_move_time_).count();
    if (offset < 0 || offset > max) {
        start_motion(Motion::Bouncing);
    } else if (inertia_ && idle < 0.1f && std::fabs(velocity_) > kStopSpeed * 4) {
        start_motion(Motion::Gliding);
    } else {
        stop_motion();
    }
}

void ScrollView::on_touch_ended(const Touch& touch) {
    if (touch.id != touch_id_) {
        return;
    }
    touch_id_ = -1;
    if (dragging_) {
        dragging_ = false;
        release();
    }
}

void ScrollView::on_touch_cancelled(const Touch& touch) {
    on_touch_ended(touch);
}

// --- motion ----------------------------------------------------------------

void ScrollView::start_motion(Motion motion) {
    mode_ = motion;
    schedule_update();
}

void ScrollView::stop_motion() {
    if (mode_ != Motion::Still) {
        mode_ = Motion::Still;
        unschedule_update();
    }
}

void ScrollView::update(float dt) {
    Ref<Node> keep(this);
    while (dt > 0 && mode_ != Motion::Still) {
        float step = std::min(dt, kMaxStep);
        dt -= step;
        float offset = get_scroll_offset();
        float max = get_max_scroll_offset();
        switch (mode_) {
            case Motion::Auto: {
                auto_elapsed_ += step;
                float t = std::min(1.0f, auto_elapsed_ / auto_time_);
                float eased = 1 - (1 - t) * (1 - t) * (1 - t);
                set_offset(auto_from_ + (auto_to_ - auto_from_) * eased);
                if (t >= 1) {
                    stop_motion();
                }
                break;
            }
            case Motion::Gliding: {
                float next = offset + velocity_ * step;
                velocity_ *= std::exp(-kGlideFriction * step);
                if (next < 0 || next > max) {
                    if (bounce_) {
                        set_offset(next);
                        mode_ = Motion::Bouncing;
                    } else {
                        set_offset(std::clamp(next, 0.0f, max));
                        stop_motion();
                    }
                    break;
                }
                set_offset(next);
                if (std::fabs(velocity_) < kStopSpeed) {
                    stop_motion();
                }
                break;
            }
            case Motion::Bouncing: {
                float target = std::clamp(offset, 0.0f, max);
                float next = offset + (target - offset) * std::min(1.0f, step * kBounceRate);
                if (std::fabs(target - next) < 0.5f) {
                    set_offset(target);
                    stop_motion();
                } else {
                    set_offset(next);
                }
                break;
            }
            case Motion::Still:
                break;
        }
    }
}

void ScrollView::describe(NodeInfo& info) const {
    Layout::describe(info);
    info.type = "ScrollView";
}

}  // namespace engine
