#pragma once

#include "engine/base/Geometry.h"

namespace engine {

// How the design area maps onto a frame of `frame` pixels.
struct ViewportFit {
    // Pixels per design unit, the same on both axes.
    float scale = 1;
    // The part of the design area that the frame shows, design coordinates.
    Rect visible;
};

class ResolutionPolicy {
public:
    // No border: scale uniformly until the design area covers the whole
    // frame and crop what overflows, centred. A degenerate frame or design
    // gives scale 1 and the whole design area.
    static ViewportFit no_border(Size frame, Size design);
};

}  // namespace engine
