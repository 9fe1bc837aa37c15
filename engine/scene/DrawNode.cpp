/*
 * Keeps a list of coloured rectangles in the node's own coordinates and fills them in the order
 * they were added, so later ones cover earlier ones. An outline is stored as four thin fills.
 */
#include "engine/scene/DrawNode.h"

#include <algorithm>

#include "engine/scene/Renderer.h"

namespace engine {

namespace {

Rect spanned(Point a, Point b) {
    float x0 = std::min(a.x, b.x);
    float y0 = std::min(a.y, b.y);
    return Rect(x0, y0, std::max(a.x, b.x) - x0, std::max(a.y, b.y) - y0);
}

}  // namespace

DrawNode* DrawNode::create(float line_width) {
    return Node::create_initialised<DrawNode>(line_width);
}

bool DrawNode::init(float line_width) {
    line_width_ = line_width;
    return true;
}

void DrawNode::draw_solid_rect(Point origin, Point destination, Color4B color) {
    rects_.push_back({spanned(origin, destination), color});
    mark_dirty();
}

void DrawNode::draw_rect(Point origin, Point destination, Color4B color) {
    Rect r = spanned(origin, destination);
    // Half the shorter side caps the thickness, so opposite edges never overlap. An empty
    // rectangle or a line width of 0 adds nothing.
    float t = std::min({line_width_, r.width() / 2, r.height() / 2});
    if (t <= 0) {
        return;
    }
    rects_.push_back({Rect(r.min_x(), r.min_y(), r.width(), t), color});
    rects_.push_back({Rect(r.min_x(), r.max_y() - t, r.width(), t), color});
    // The side strips leave out the corners, which a translucent colour would otherwise paint
    // twice. A 10 × 6 outline of width 1 gets sides 4 high.
    rects_.push_back({Rect(r.min_x(), r.min_y() + t, t, r.height() - 2 * t), color});
    rects_.push_back({Rect(r.max_x() - t, r.min_y() + t, t, r.height() - 2 * t), color});
    mark_dirty();
}

void DrawNode::clear() {
    if (!rects_.empty()) {
        rects_.clear();
        mark_dirty();
    }
}

void DrawNode::draw(Renderer& renderer, const AffineTransform& world) {
    int opacity = get_displayed_opacity();
    for (const Filled& f : rects_) {
        Color4B c = f.color;
        // Fades only the copy: alpha 200 at opacity 128 gives 100.
        c.a = static_cast<std::uint8_t>(c.a * opacity / 255);
        renderer.fill_rect(world, f.rect, c);
    }
}

void DrawNode::describe(NodeInfo& info) const {
    info.type = "DrawNode";
}

}  // namespace engine
