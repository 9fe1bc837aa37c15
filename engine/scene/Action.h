#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

class Node;

// A timed change of a node, run with Node::run_action. A value type: copy
// it to run the same action on several nodes.
class Action {
public:
    static Action move_to(float duration, Point to);
    static Action move_by(float duration, Point delta);
    static Action fade_to(float duration, std::uint8_t opacity);
    static Action fade_in(float duration) { return fade_to(duration, 255); }
    static Action fade_out(float duration) { return fade_to(duration, 0); }
    static Action delay(float duration);
    static Action call(std::function<void()> fn);
    static Action sequence(std::vector<Action> steps);

    float duration() const;

    // Driven by the node: start once, then step until done. step returns
    // the part of dt left over after the action finished (< 0: not done).
    void start(Node* target);
    float step(Node* target, float dt);

private:
    enum class Kind { MoveTo, MoveBy, FadeTo, Delay, Call, Sequence };
    explicit Action(Kind k, float duration) : kind_(k), duration_(duration > 0 ? duration : 0) {}
    void apply(Node* target, float progress);

    Kind kind_;
    float duration_;
    Point point_;
    std::uint8_t opacity_ = 255;
    std::function<void()> fn_;
    std::vector<Action> steps_;

    float elapsed_ = 0;
    std::size_t index_ = 0;
    Point from_point_;
    std::uint8_t from_opacity_ = 255;
};

}  // namespace engine
