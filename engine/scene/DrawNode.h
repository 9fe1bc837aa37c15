#pragma once

#include <vector>

#include "engine/scene/Node.h"

namespace engine {

// Shapes drawn in the node's own coordinates, kept until clear(). The
// node's opacity fades them; their colours are their own.
class DrawNode : public Node {
public:
    // The argument-taking init below would otherwise hide Node's.
    using Node::init;
    static DrawNode* create(float line_width = 1);
    bool init(float line_width);

    // The rectangle spanned by two opposite corners, filled.
    void draw_solid_rect(Point origin, Point destination, Color4B color);
    // Its outline, line_width thick, inside the rectangle.
    void draw_rect(Point origin, Point destination, Color4B color);
    void clear();
    std::size_t shape_count() const { return rects_.size(); }

    void set_line_width(float width) { line_width_ = width; }
    float get_line_width() const { return line_width_; }

    void draw(Renderer& renderer, const AffineTransform& world) override;
    void describe(NodeInfo& info) const override;

protected:
    DrawNode() = default;
    friend class Node;

private:
    struct Filled {
        Rect rect;
        Color4B color;
    };
    std::vector<Filled> rects_;
    float line_width_ = 1;
};

}  // namespace engine
