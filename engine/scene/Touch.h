#pragma once

#include "engine/base/Geometry.h"

namespace engine {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// One finger (or the mouse) from down to up, in design coordinates (world
// space of the scene: x right, y up, origin at the bottom-left of the
// visible area).
struct Touch {
    int id = 0;
    Point location;
    Point previous;
    Point start;
};

}  // namespace engine
