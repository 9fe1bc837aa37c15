/*
 * Keeps the scene tree: sorted child lists, cached transforms, per-node timers and actions, and
 * the enter and exit steps. Setters mark state dirty and ask for a frame; transforms are
 * recomputed only when read, and visit() then walks the tree in z order. The running flag spreads
 * from a parent to its subtree and decides whether a change requests a redraw at all. Callbacks
 * may change the tree while it is being walked, so code that calls them holds a Ref to the node
 * and iterates over copies of the lists.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cassert>

#include "engine/scene/Director.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/TextInput.h"
#include "util/Log.h"

namespace engine {
namespace {
// Ties equal z-orders to the order of adding.
std::uint64_t g_next_arrival = 1;
// Two literals, because a hex escape takes every hex digit that follows: written as one, the "ac"
// of "actions" would become part of the escape. The key shares the node's timer keys with
// schedule(), where an equal key would replace the action timer.
const char kActionsKey[] =
    "\x01"
    "actions";
}  // namespace

Node* Node::create() {
    return create_initialised<Node>();
}

// Timer callbacks capture a raw this, so they must be gone before the node is. Children that
// someone else retains live on as roots, hence the cleared parent pointer.
Node::~Node() {
    Director::instance().scheduler().unschedule_all(this);
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
}

// --- tree -------------------------------------------------------------------

void Node::insert_sorted(Node* child) {
    auto pos = std::upper_bound(children_.begin(), children_.end(), child,
                                [](const Node* a, const Node* b) {
                                    // Ascending z, then arrival. With z 0, 0, 5 in the list, a new
                                    // child at z 0 has the highest arrival and lands at index 2,
                                    // before the 5.
                                    if (a->z_ != b->z_) return a->z_ < b->z_;
                                    return a->arrival_ < b->arrival_;
                                });
    children_.insert(pos, child);
}

namespace {

// Printed in every build: the call is dropped, and a screen that makes it
// has a fault that a release build must not hide either.
void report_tree_error(const char* what, const Node* child) {
    NodeInfo info;
    child->describe(info);
    util::log(util::LogLevel::Error, "engine", "add_child: %s (a %s%s%s%s)", what,
              info.type.c_str(), info.text.empty() ? "" : " \"", info.text.c_str(),
              info.text.empty() ? "" : "\"");
}

}  // namespace

// Goes through the host's own add_child, not add_own_child, so a host that itself redirects is
// followed to the end.
void Node::add_child(Node* child, int z, int tag) {
    Node* host = child_host();
    if (host != this) {
        host->add_child(child, z, tag);
        return;
    }
    add_own_child(child, z, tag);
}

void Node::add_own_child(Node* child, int z, int tag) {
    // The tree has no lock: another thread's change races the drawing.
    // Checked where assertions are on (the sanitizer build).
    assert(Director::instance().on_ui_thread() && "nodes are added on the UI thread");
    if (!child) return;
    if (child == this) {
        report_tree_error("a node cannot be its own child", child);
        return;
    }
    if (child->parent_) {
        report_tree_error("the node already has a parent", child);
        return;
    }
    // A root has no parent and so passes the test above, yet it may be an ancestor of this node.
    // Adding it would close a cycle, and the loops that follow parent_ upwards would never end.
    for (Node* p = parent_; p; p = p->parent_) {
        if (p == child) {
            report_tree_error("the node is an ancestor of its new parent", child);
            return;
        }
    }
    child->retain();
    child->parent_ = this;
    child->z_ = z;
    // Without a tag argument, a tag set earlier through set_tag() stays.
    if (tag != kNoTag) child->tag_ = tag;
    child->arrival_ = g_next_arrival++;
    // World transforms cached while the child was detached, or under another parent, are stale for
    // its whole subtree.
    child->invalidate_transform();
    insert_sorted(child);
    // Comes last, so on_enter sees the child linked, sorted and with its parent set. Under a
    // parent that is not running, the child waits until set_running() reaches it.
    if (running_) {
        child->set_running(true);
        mark_dirty();
    }
}

void Node::remove_child(Node* child, Cleanup cleanup) {
    Node* host = child_host();
    if (host != this) {
        host->remove_child(child, cleanup);
        return;
    }
    remove_own_child(child, cleanup);
}

void Node::remove_own_child(Node* child, Cleanup cleanup) {
    assert(Director::instance().on_ui_thread() && "nodes are removed on the UI thread");
    if (!child || child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    // During on_exit or cleanup the child still has its parent set but is already out of the list.
    // A nested removal of the same child ends here, so the tree's reference is released once.
    if (it == children_.end()) return;
    // Kept alive until the end: on_exit and cleanup run on a live node even
    // when the parent held the last reference.
    Ref<Node> keep(child);
    children_.erase(it);
    if (running_) mark_dirty();
    // on_exit runs while parent_ is still set, so the hook can look up the tree.
    if (child->running_) child->set_running(false);
    if (cleanup == Cleanup::Yes) child->cleanup();
    child->parent_ = nullptr;
    child->invalidate_transform();
    child->release();
}

void Node::remove_from_parent(Cleanup cleanup) {
    // Through the parent's host, so a widget's part (a scroll view's inner
    // container) cannot be pulled out of the widget from outside.
    if (parent_) parent_->remove_child(this, cleanup);
}

void Node::remove_all_children(Cleanup cleanup) {
    Node* host = child_host();
    if (host != this) {
        host->remove_all_children(cleanup);
        return;
    }
    // One at a time from a copy: on_exit of one child may remove another.
    std::vector<Ref<Node>> copy(children_.begin(), children_.end());
    // A child that an earlier on_exit has already removed no longer has this parent, and the call
    // does nothing for it.
    for (const Ref<Node>& c : copy) remove_own_child(c.get(), cleanup);
}

const std::vector<Node*>& Node::get_children() const {
    const Node* host = child_host();
    return host != this ? host->get_children() : children_;
}

// Looks at direct children only; when several share a tag, the first in drawing order is returned.
Node* Node::get_child_by_tag(int tag) const {
    for (Node* c : get_children())
        if (c->tag_ == tag) return c;
    return nullptr;
}

void Node::set_local_z_order(int z) {
    if (z == z_) return;
    z_ = z;
    if (parent_) {
        auto& siblings = parent_->children_;
        // Found by pointer, because z_ has already changed and the list may be out of order for a
        // binary search. The old entry must go before insert_sorted(), or the node would be listed
        // twice.
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
        // A changed z counts as a new arrival among equals, so the node
        // goes on top of its new z level.
        arrival_ = g_next_arrival++;
        parent_->insert_sorted(this);
    }
    mark_dirty();
}

// --- geometry ---------------------------------------------------------------

void Node::invalidate_transform() {
    local_dirty_ = true;
    // Descendants' world transforms depend on this one.
    std::vector<Node*> stack{this};
    // Walks the whole subtree with an explicit stack. Only world_dirty_ is set on descendants,
    // since their transforms relative to their own parents have not changed.
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        n->world_dirty_ = true;
        stack.insert(stack.end(), n->children_.begin(), n->children_.end());
    }
    mark_dirty();
}

void Node::set_position(Point p) {
    if (p == position_) return;
    position_ = p;
    invalidate_transform();
}

void Node::set_anchor_point(Point anchor) {
    if (anchor == anchor_) return;
    anchor_ = anchor;
    invalidate_transform();
}

void Node::set_content_size(Size size) {
    if (!(size == size_)) {
        size_ = size;
        // The anchor is a fraction of the size, so a new size shifts the local transform too.
        invalidate_transform();
    }
    // The size-change step runs on every call, as layouts expect.
    on_content_size_changed();
}

void Node::set_rotation(float degrees_cw) {
    if (degrees_cw == rotation_) return;
    rotation_ = degrees_cw;
    invalidate_transform();
}

void Node::set_scale(float s) {
    if (s == scale_x_ && s == scale_y_) return;
    scale_x_ = scale_y_ = s;
    invalidate_transform();
}

void Node::set_scale_x(float s) {
    if (s == scale_x_) return;
    scale_x_ = s;
    invalidate_transform();
}

void Node::set_scale_y(float s) {
    if (s == scale_y_) return;
    scale_y_ = s;
    invalidate_transform();
}

const AffineTransform& Node::node_to_parent_transform() const {
    if (local_dirty_) {
        const Point a(anchor_.x * size_.width, anchor_.y * size_.height);
        // Read from right to left: the anchor moves to the origin, then scale and rotation act
        // about it, then it moves to position_. For a 100 by 50 node anchored at (0.5, 0.5), local
        // point (50, 25) lands exactly on position_.
        local_ = AffineTransform::translation(position_.x, position_.y) *
                 AffineTransform::rotation_cw(rotation_) *
                 AffineTransform::scaling(scale_x_, scale_y_) *
                 AffineTransform::translation(-a.x, -a.y);
        local_dirty_ = false;
    }
    return local_;
}

const AffineTransform& Node::node_to_world_transform() const {
    if (world_dirty_) {
        // Recurses upwards until it meets a clean ancestor, refreshing each cache on the way. This
        // relies on invalidate_transform() having marked the descendants of every changed node.
        world_ = parent_ ? parent_->node_to_world_transform() * node_to_parent_transform()
                         : node_to_parent_transform();
        world_dirty_ = false;
    }
    return world_;
}

Point Node::convert_to_world_space(Point local) const {
    return node_to_world_transform().apply(local);
}

Point Node::convert_to_node_space(Point world) const {
    return node_to_world_transform().inverted().apply(world);
}

Rect Node::get_bounding_box() const {
    return node_to_parent_transform().apply(Rect(Point(), size_));
}

Rect Node::get_world_bounding_box() const {
    return node_to_world_transform().apply(Rect(Point(), size_));
}

bool Node::hit(Point world) const {
    const AffineTransform& w = node_to_world_transform();
    // A node scaled to zero on an axis has no inverse and covers no area, so it is never hit.
    if (!w.invertible()) return false;
    return Rect(Point(), size_).contains(w.inverted().apply(world));
}

// --- look -------------------------------------------------------------------

void Node::set_visible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    mark_dirty();
}

bool Node::is_visible_in_tree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

void Node::set_opacity(std::uint8_t opacity) {
    if (opacity == opacity_) return;
    opacity_ = opacity;
    mark_dirty();
}

std::uint8_t Node::get_displayed_opacity() const {
    unsigned v = 255;
    // Integer division rounds down at each level: 128 under a parent at 128 gives 128 * 128 / 255
    // = 64. A single zero on the path makes the result zero.
    for (const Node* n = this; n; n = n->parent_) v = v * n->opacity_ / 255;
    return static_cast<std::uint8_t>(v);
}

void Node::set_color(Color3B color) {
    if (color == color_) return;
    color_ = color;
    mark_dirty();
}

void Node::set_clipping_enabled(bool clip) {
    if (clip == clipping_) return;
    clipping_ = clip;
    mark_dirty();
}

// --- actions and timers -----------------------------------------------------

void Node::run_action(Action action) {
    action.start(this);
    actions_.push_back(std::move(action));
    // One timer with interval 0 drives all of the node's actions. An action started from inside a
    // tick goes into actions_ rather than the batch being stepped, so it takes its first step on a
    // later tick.
    if (!Director::instance().scheduler().is_scheduled(this, kActionsKey)) {
        Director::instance().scheduler().schedule(
            this, kActionsKey, [this](float dt) { tick_actions(dt); }, 0);
    }
    mark_dirty();
}

void Node::stop_all_actions() {
    actions_.clear();
    // The batch being stepped is out of reach in a local of tick_actions(); the flag tells it to
    // drop the rest.
    if (ticking_actions_) actions_stopped_ = true;
    Director::instance().scheduler().unschedule(this, kActionsKey);
}

void Node::tick_actions(float dt) {
    Ref<Node> keep(this);
    // A callback at the end of a sequence may run, stop or add actions, or
    // remove this node: step a batch taken out of the member.
    std::vector<Action> batch;
    batch.swap(actions_);
    ticking_actions_ = true;
    actions_stopped_ = false;
    std::vector<Action> unfinished;
    for (Action& a : batch) {
        if (actions_stopped_) break;
        // A negative result means the action needs more ticks; any other result lets it go with
        // the batch.
        if (a.step(this, dt) < 0) unfinished.push_back(std::move(a));
    }
    ticking_actions_ = false;
    // Survivors go first and actions added by callbacks follow, which keeps the starting order.
    // After a stop the survivors are dropped, but actions_ may still hold actions started after
    // the stop, and these are kept.
    if (!actions_stopped_) {
        unfinished.insert(unfinished.end(), std::make_move_iterator(actions_.begin()),
                          std::make_move_iterator(actions_.end()));
        actions_.swap(unfinished);
    }
    if (actions_.empty()) Director::instance().scheduler().unschedule(this, kActionsKey);
    mark_dirty();
}

void Node::schedule(std::function<void(float)> fn, float interval, const std::string& key) {
    Director::instance().scheduler().schedule(
        this, key,
        [this, fn = std::move(fn)](float dt) {
            // fn may remove this node and drop its last other reference; mark_dirty() below still
            // needs it alive.
            Ref<Node> keep(this);
            fn(dt);
            mark_dirty();
        },
        interval);
}

void Node::schedule_once(std::function<void(float)> fn, float delay, const std::string& key) {
    Director::instance().scheduler().schedule_once(
        this, key,
        [this, fn = std::move(fn)](float dt) {
            Ref<Node> keep(this);
            fn(dt);
            mark_dirty();
        },
        delay);
}

void Node::unschedule(const std::string& key) {
    Director::instance().scheduler().unschedule(this, key);
}

void Node::schedule_update() {
    Director::instance().scheduler().schedule_update(this, [this](float dt) {
        Ref<Node> keep(this);
        update(dt);
        mark_dirty();
    });
}

void Node::unschedule_update() {
    Director::instance().scheduler().unschedule_update(this);
}

void Node::unschedule_all() {
    actions_.clear();
    // The call below removes the action timer as well, so a tick in progress must not put its
    // unfinished actions back.
    if (ticking_actions_) actions_stopped_ = true;
    Director::instance().scheduler().unschedule_all(this);
}

// --- touches ----------------------------------------------------------------

void Node::set_touch_listener(TouchListener listener) {
    // A new object each time: whoever holds the previous listener from get_touch_listener() keeps
    // it intact.
    listener_ = std::make_shared<TouchListener>(std::move(listener));
}

void Node::remove_touch_listener() {
    listener_.reset();
}

// --- drawing ----------------------------------------------------------------

void Node::draw(Renderer& /*renderer*/, const AffineTransform& /*world*/) {}

void Node::visit(Renderer& renderer) {
    if (!visible_) return;
    const AffineTransform& world = node_to_world_transform();
    if (clipping_) renderer.push_clip(get_world_bounding_box());
    // Drawing calls no user callback, so walking the member is safe here.
    std::size_t i = 0;
    // The list is sorted, so the negative z values form its front. Children at -1, 0 and 5 are
    // drawn as -1, this node, 0, 5; the second loop continues from the same index.
    for (; i < children_.size() && children_[i]->z_ < 0; ++i) children_[i]->visit(renderer);
    draw(renderer, world);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer);
    if (clipping_) renderer.pop_clip();
}

void Node::mark_dirty() {
    if (running_) Director::instance().request_redraw();
}

// --- lifecycle --------------------------------------------------------------

void Node::set_running(bool running) {
    // The flag is true during both hooks: set before on_enter, cleared after on_exit. The node
    // goes before its children in both directions.
    Ref<Node> keep(this);
    if (running) {
        running_ = true;
        on_enter();
    } else {
        on_exit();
        running_ = false;
        if (TextInput::focused_node() == this) TextInput::clear_focus();
    }
    // Asked of the director directly, since mark_dirty() does nothing once running_ is false.
    Director::instance().request_redraw();
    // A copy: on_enter / on_exit of a child may change this list.
    std::vector<Ref<Node>> copy(children_.begin(), children_.end());
    // Skips children that a hook has removed, and those already in the wanted state, such as one
    // added in on_enter, which add_own_child() has set running itself. No child gets the same hook
    // twice.
    for (const Ref<Node>& c : copy)
        if (c->parent_ == this && c->running_ != running) c->set_running(running);
}

void Node::on_enter() {}

void Node::on_exit() {}

// Covers the parts a widget holds itself, since it walks children_ and not the child host. The
// tree stays linked; only timers, actions and listeners go.
void Node::cleanup() {
    Ref<Node> keep(this);
    unschedule_all();
    listener_.reset();
    std::vector<Ref<Node>> copy(children_.begin(), children_.end());
    for (const Ref<Node>& c : copy) c->cleanup();
}

void Node::describe(NodeInfo& info) const {
    info.type = "Node";
}

}  // namespace engine
