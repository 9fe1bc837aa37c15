#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/HitTest.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Touch.h"

namespace engine {

class Node;
struct TouchListener;

// Delivers touches to one-by-one listeners. At "began" the listeners under
// the point are offered the touch top first; each that returns true claims
// it, and a claiming listener with swallow set hides it from the rest.
// Claimants get every move and the end even outside their node. Nodes are
// held for the whole delivery, so a callback may remove its own widget.
class TouchDispatcher {
public:
    void set_root(Node* root);
    Node* root() const { return root_.get(); }

    // Positions are world (design) coordinates.
    void touch_began(int id, Point world);
    void touch_moved(int id, Point world);
    void touch_ended(int id, Point world);
    void touch_cancelled(int id);
    void cancel_all();
    // Offered to on_wheel listeners under the point, top first; true when
    // one took it.
    bool wheel(Point world, float dy);

    std::size_t active_touches() const { return active_.size(); }

private:
    struct Claim {
        Ref<Node> node;
        std::shared_ptr<TouchListener> listener;
    };
    struct Active {
        Touch touch;
        std::vector<Claim> claims;
    };
    // Ancestors with on_descendant_touch may take the touch from a claimant.
    void offer_to_ancestors(Active& active, TouchPhase phase);
    void deliver(int id, TouchPhase phase, Point world);

    Ref<Node> root_;
    std::map<int, Active> active_;
};

}  // namespace engine
