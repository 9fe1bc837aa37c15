#include "engine/scene/Action.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace engine {

Action Action::move_to(float duration, Point to) {
    Action a(Kind::MoveTo, duration);
    a.point_ = to;
    return a;
}

Action Action::move_by(float duration, Point delta) {
    Action a(Kind::MoveBy, duration);
    a.point_ = delta;
    return a;
}

Action Action::fade_to(float duration, std::uint8_t opacity) {
    Action a(Kind::FadeTo, duration);
    a.opacity_ = opacity;
    return a;
}

Action Action::delay(float duration) {
    return Action(Kind::Delay, duration);
}

Action Action::call(std::function<void()> fn) {
    Action a(Kind::Call, 0);
    a.fn_ = std::move(fn);
    return a;
}

Action Action::sequence(std::vector<Action> steps) {
    Action a(Kind::Sequence, 0);
    a.steps_ = std::move(steps);
    return a;
}

float Action::duration() const {
    if (kind_ != Kind::Sequence) return duration_;
    float total = 0;
    for (const Action& s : steps_) total += s.duration();
    return total;
}

void Action::start(Node* target) {
    elapsed_ = 0;
    index_ = 0;
    // A move or fade starts from where the node is when the step begins,
    // not when the sequence was built.
    from_point_ = target->get_position();
    from_opacity_ = target->get_opacity();
    if (kind_ == Kind::Sequence && !steps_.empty()) steps_[0].start(target);
}

void Action::apply(Node* target, float progress) {
    switch (kind_) {
        case Kind::MoveTo:
            target->set_position(from_point_ + (point_ - from_point_) * progress);
            break;
        case Kind::MoveBy:
            target->set_position(from_point_ + point_ * progress);
            break;
        case Kind::FadeTo: {
            const float v =
                from_opacity_ + (static_cast<float>(opacity_) - from_opacity_) * progress;
            target->set_opacity(static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)));
            break;
        }
        case Kind::Call:
            if (fn_) fn_();
            break;
        case Kind::Delay:
        case Kind::Sequence:
            break;
    }
}

float Action::step(Node* target, float dt) {
    if (dt < 0) dt = 0;
    if (kind_ == Kind::Sequence) {
        // Leftover time of a finished step flows into the next, so a
        // sequence advanced by a large dt finishes in one call.
        while (index_ < steps_.size()) {
            const float left = steps_[index_].step(target, dt);
            if (left < 0) return -1;
            dt = left;
            if (++index_ < steps_.size()) steps_[index_].start(target);
        }
        return dt;
    }
    if (duration_ <= 0) {
        apply(target, 1);
        return dt;
    }
    elapsed_ += dt;
    if (elapsed_ >= duration_) {
        apply(target, 1);
        return elapsed_ - duration_;
    }
    apply(target, elapsed_ / duration_);
    return -1;
}

}  // namespace engine
