#include "engine/scene/TouchDispatcher.h"

#include "engine/scene/Node.h"
#include "engine/scene/TextInput.h"
#include "engine/scene/TouchListener.h"

namespace engine {

void TouchDispatcher::set_root(Node* root) {
    cancel_all();
    root_ = root;
}

void TouchDispatcher::touch_began(int id, Point world) {
    if (active_.count(id)) touch_cancelled(id);
    // A touch outside the focused edit box ends the typing there.
    if (Node* focused = TextInput::focused_node())
        if (!focused->is_visible_in_tree() || !focused->hit(world)) TextInput::clear_focus();

    Active active;
    active.touch = Touch{id, world, world, world};
    for (HitCandidate& c : HitTest::listeners_at(root_.get(), world)) {
        // An earlier listener's callback may have removed or hidden this one.
        if (!c.node->is_running() || !c.node->is_visible_in_tree()) continue;
        if (!c.listener->enabled || !c.listener->on_began) continue;
        if (!c.listener->on_began(active.touch)) continue;
        active.claims.push_back({c.node, c.listener});
        if (c.listener->swallow) break;
    }
    if (active.claims.empty()) return;
    auto [it, inserted] = active_.emplace(id, std::move(active));
    (void)inserted;
    offer_to_ancestors(it->second, TouchPhase::Began);
}

void TouchDispatcher::offer_to_ancestors(Active& active, TouchPhase phase) {
    // Only a single claimant can be taken over: a scroll view steals the
    // touch of the button it holds, and no one else wanted that touch.
    if (active.claims.size() != 1) return;
    Ref<Node> claimant = active.claims[0].node;
    std::vector<Ref<Node>> chain;
    for (Node* p = claimant->get_parent(); p; p = p->get_parent()) chain.push_back(p);
    // Outermost first, like a capture phase.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        std::shared_ptr<TouchListener> l = (*it)->get_touch_listener();
        if (!l || !l->enabled || !l->on_descendant_touch) continue;
        if (!l->on_descendant_touch(phase, active.touch)) continue;
        Claim old = active.claims[0];
        active.claims[0] = Claim{*it, l};
        if (old.listener->on_cancelled) old.listener->on_cancelled(active.touch);
        return;
    }
}

void TouchDispatcher::deliver(int id, TouchPhase phase, Point world) {
    auto it = active_.find(id);
    if (it == active_.end()) return;
    Active& active = it->second;
    active.touch.previous = active.touch.location;
    active.touch.location = world;
    if (phase == TouchPhase::Moved) offer_to_ancestors(active, phase);
    // Taken out of the map before any callback runs: a callback may start
    // another touch or cancel everything.
    Active current = phase == TouchPhase::Moved ? active : std::move(active);
    if (phase != TouchPhase::Moved) {
        active_.erase(it);
        if (phase == TouchPhase::Ended && current.claims.size() == 1) {
            // The end is the last chance for a container to take a touch
            // (a drag that stopped exactly on release).
            Active tmp = current;
            offer_to_ancestors(tmp, phase);
            current = tmp;
        }
    }
    for (const Claim& c : current.claims) {
        const TouchListener& l = *c.listener;
        switch (phase) {
            case TouchPhase::Moved:
                if (l.on_moved) l.on_moved(current.touch);
                break;
            case TouchPhase::Ended:
                if (l.on_ended) l.on_ended(current.touch);
                break;
            case TouchPhase::Cancelled:
                if (l.on_cancelled) l.on_cancelled(current.touch);
                break;
            case TouchPhase::Began:
                break;
        }
    }
}

void TouchDispatcher::touch_moved(int id, Point world) {
    deliver(id, TouchPhase::Moved, world);
}

void TouchDispatcher::touch_ended(int id, Point world) {
    deliver(id, TouchPhase::Ended, world);
}

void TouchDispatcher::touch_cancelled(int id) {
    auto it = active_.find(id);
    if (it == active_.end()) return;
    deliver(id, TouchPhase::Cancelled, it->second.touch.location);
}

void TouchDispatcher::cancel_all() {
    std::vector<int> ids;
    for (const auto& [id, a] : active_) ids.push_back(id);
    for (int id : ids) touch_cancelled(id);
}

bool TouchDispatcher::wheel(Point world, float dy) {
    for (HitCandidate& c : HitTest::listeners_at(root_.get(), world)) {
        if (!c.node->is_running()) continue;
        if (c.listener->on_wheel && c.listener->on_wheel(world, dy)) return true;
        // A modal frame (every touch, swallowed) hides what lies below it
        // from the wheel as well: a list behind an open dialog stays put.
        if (c.listener->swallow && c.listener->area == TouchListener::Area::Anywhere &&
            c.node->is_visible_in_tree())
            return false;
    }
    return false;
}

}  // namespace engine
