#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/Color.h"

namespace engine {

// One corner of a triangle submitted to the Renderer: position in the
// node's local coordinates, colour (multiplied with the texture), texture
// coordinates in 0..1 with v downwards as pictures are stored.
struct Vertex {
    Point position;
    Color4B color;
    Point uv;
};

}  // namespace engine
