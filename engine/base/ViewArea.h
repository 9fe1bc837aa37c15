#pragma once

#include "engine/base/Geometry.h"

namespace engine {

// The part of the design area that the screen shows, in design coordinates.
// The director keeps it current as the window changes size; layouts read it
// every time they run. UI thread only.
class ViewArea {
public:
    static Rect visible();
    static void set_visible(const Rect& r);
};

}  // namespace engine
