#pragma once

#include <functional>

#include "engine/scene/Touch.h"

namespace engine {

// A one-by-one touch listener, attached to a node with
// Node::set_touch_listener. Touches are offered top of the drawing order
// first; see README-API.md for the rules.
struct TouchListener {
    // Bounds: offered only touches that begin inside the node's content
    // rectangle (through its full world transform). Anywhere: every touch
    // that reaches it, as a modal dialog needs.
    enum class Area { Bounds, Anywhere };

    // Return true to claim the touch: the listener then gets its moves and
    // its end (or cancel), even outside its node.
    std::function<bool(const Touch&)> on_began;
    std::function<void(const Touch&)> on_moved;
    std::function<void(const Touch&)> on_ended;
    std::function<void(const Touch&)> on_cancelled;

    // For containers (scroll views): sees the touches that a single
    // descendant claimed, right after that descendant's on_began and before
    // each of its moves and its end. Returning true takes the touch over:
    // the descendant gets on_cancelled and this listener's on_moved /
    // on_ended follow from then on.
    std::function<bool(TouchPhase, const Touch&)> on_descendant_touch;

    // Mouse wheel over the node (dy > 0: wheel turned away from the user,
    // content should move down). Return true when used.
    std::function<bool(Point location, float dy)> on_wheel;

    // A claimed touch is not offered to listeners below this one.
    bool swallow = false;
    Area area = Area::Bounds;
    bool enabled = true;
};

}  // namespace engine
