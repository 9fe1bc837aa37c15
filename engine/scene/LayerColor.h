#pragma once

#include "engine/scene/Node.h"

namespace engine {

// A rectangle of one colour: the node's colour and opacity over its content
// size.
class LayerColor : public Node {
public:
    // The argument-taking init below would otherwise hide Node's.
    using Node::init;
    // As large as the design area.
    static LayerColor* create(Color4B color);
    static LayerColor* create(Color4B color, Size size);
    bool init(Color4B color, Size size);

    void draw(Renderer& renderer, const AffineTransform& world) override;
    void describe(NodeInfo& info) const override;

protected:
    LayerColor() = default;
    friend class Node;
};

}  // namespace engine
