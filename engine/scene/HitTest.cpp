#include "engine/scene/HitTest.h"

#include "engine/scene/Node.h"

namespace engine {
namespace {

// Reverse drawing order: children with z >= 0 from the last, the node
// itself, then children with z < 0 from the last. The point is mapped
// through each node's full world transform (anchor, rotation, scale of
// every ancestor) by Node::hit.
void collect(Node* node, Point world, std::vector<HitCandidate>& out) {
    if (!node->is_visible()) return;
    const auto& children = node->get_tree_children();
    const bool children_reachable = !node->is_clipping_enabled() || node->hit(world);
    std::size_t first_non_negative = 0;
    while (first_non_negative < children.size() &&
           children[first_non_negative]->get_local_z_order() < 0)
        ++first_non_negative;
    if (children_reachable)
        for (std::size_t i = children.size(); i > first_non_negative; --i)
            collect(children[i - 1], world, out);
    if (auto listener = node->get_touch_listener()) {
        if (listener->enabled &&
            (listener->area == TouchListener::Area::Anywhere || node->hit(world)))
            out.push_back({Ref<Node>(node), listener});
    }
    if (children_reachable)
        for (std::size_t i = first_non_negative; i > 0; --i) collect(children[i - 1], world, out);
}

}  // namespace

std::vector<HitCandidate> HitTest::listeners_at(Node* root, Point world) {
    std::vector<HitCandidate> out;
    if (root) collect(root, world, out);
    return out;
}

}  // namespace engine
