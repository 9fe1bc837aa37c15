#pragma once

#include <memory>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Ref.h"

namespace engine {

class Node;
struct TouchListener;

struct HitCandidate {
    Ref<Node> node;
    std::shared_ptr<TouchListener> listener;
};

class HitTest {
public:
    // The listeners a touch at `world` is offered to, top of the drawing
    // order first. Invisible subtrees give nothing; a clipping node gives
    // nothing of its children outside its bounds. Collected before any
    // listener runs, so no callback can change the walk.
    static std::vector<HitCandidate> listeners_at(Node* root, Point world);
};

}  // namespace engine
