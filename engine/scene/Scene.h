#pragma once

#include "engine/scene/Node.h"

namespace engine {

// The root of what the director shows. Its content size is the design
// size; its world space is the design coordinate space.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    void describe(NodeInfo& info) const override;
    // The window changed size: ViewArea::visible() is already the new
    // visible area. Scenes lay themselves out again here.
    virtual void on_view_resized() {}

protected:
    Scene() = default;
    friend class Node;
};

}  // namespace engine
