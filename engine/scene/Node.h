#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Action.h"
#include "engine/scene/AffineTransform.h"
#include "engine/scene/Color.h"
#include "engine/scene/NodeInfo.h"
#include "engine/scene/RefCounted.h"
#include "engine/scene/TouchListener.h"

namespace engine {

class Renderer;

enum class Cleanup { Yes, No };

// The element of the scene tree. UI thread only.
//
// Ownership: create() returns an autoreleased node (freed at the end of
// the loop turn unless something retained it); add_child retains, removal
// releases. Ref<Node> keeps a node alive across a callback that may remove
// it.
//
// Geometry: position is where the anchor point lies in the parent's space;
// the anchor is a fraction of the content size ((0,0) lower-left);
// rotation is clockwise degrees; scale x and y apply about the anchor.
class Node : public RefCounted {
public:
    static constexpr int kNoTag = -1;

    static Node* create();

    // The creation step: new, init(), autorelease, or delete and null when
    // init() fails. Subclasses call it from their own create().
    template <class T, class... Args>
    static T* create_initialised(Args&&... args) {
        T* node = new (std::nothrow) T();
        if (!node) return nullptr;
        if (!node->init(std::forward<Args>(args)...)) {
            delete node;
            return nullptr;
        }
        node->autorelease();
        return node;
    }

    virtual bool init() { return true; }

    // --- tree -------------------------------------------------------------
    // Adding, removing, listing, counting and finding children act on the
    // node's child host: the node itself, or, for a widget whose own parts
    // are children (a scroll view's inner container and bar), the node that
    // holds what callers put in. So code written for a plain container
    // fills a scroll view, and clearing it never reaches its parts.
    //
    // Adding a node that already has a parent (or an ancestor of this
    // node) changes nothing; builds without NDEBUG log it as an error.
    void add_child(Node* child, int z = 0, int tag = kNoTag);
    void remove_child(Node* child, Cleanup cleanup = Cleanup::Yes);
    void remove_from_parent(Cleanup cleanup = Cleanup::Yes);
    void remove_all_children(Cleanup cleanup = Cleanup::Yes);
    // Drawing order: ascending z, equal z in the order of adding.
    const std::vector<Node*>& get_children() const;
    std::size_t get_children_count() const { return get_children().size(); }
    Node* get_parent() const { return parent_; }
    Node* get_child_by_tag(int tag) const;
    // Every child this node itself holds, a widget's parts included, in
    // drawing order: what drawing, hit testing and the dump walk.
    const std::vector<Node*>& get_tree_children() const { return children_; }
    void set_local_z_order(int z);
    int get_local_z_order() const { return z_; }
    void set_tag(int tag) { tag_ = tag; }
    int get_tag() const { return tag_; }
    void set_name(const std::string& name) { name_ = name; }
    const std::string& get_name() const { return name_; }

    // --- geometry ---------------------------------------------------------
    void set_position(Point p);
    void set_position(float x, float y) { set_position(Point(x, y)); }
    Point get_position() const { return position_; }
    void set_anchor_point(Point anchor);
    Point get_anchor_point() const { return anchor_; }
    void set_content_size(Size size);
    Size get_content_size() const { return size_; }
    void set_rotation(float degrees_cw);
    float get_rotation() const { return rotation_; }
    void set_scale(float s);
    void set_scale_x(float s);
    void set_scale_y(float s);
    float get_scale_x() const { return scale_x_; }
    float get_scale_y() const { return scale_y_; }

    // Local space (0,0)-(w,h) to the parent's space.
    const AffineTransform& node_to_parent_transform() const;
    // Local space to the scene's design coordinates; cached.
    const AffineTransform& node_to_world_transform() const;
    Point convert_to_world_space(Point local) const;
    Point convert_to_node_space(Point world) const;
    // Axis-aligned bounds of the content rectangle in the parent's space /
    // in world space.
    Rect get_bounding_box() const;
    Rect get_world_bounding_box() const;
    // Whether a world point lies inside the content rectangle.
    bool hit(Point world) const;

    // --- look -------------------------------------------------------------
    void set_visible(bool visible);
    bool is_visible() const { return visible_; }
    // Visible itself and every ancestor visible.
    bool is_visible_in_tree() const;
    // Opacity cascades: what is drawn is the product of the node's and its
    // ancestors' opacity. Colour does not cascade.
    void set_opacity(std::uint8_t opacity);
    std::uint8_t get_opacity() const { return opacity_; }
    std::uint8_t get_displayed_opacity() const;
    void set_color(Color3B color);
    Color3B get_color() const { return color_; }
    // Clips drawing and touches of the children to the content rectangle
    // (its world bounds; exact for nodes that are not rotated).
    void set_clipping_enabled(bool clip);
    bool is_clipping_enabled() const { return clipping_; }

    // --- actions and timers ----------------------------------------------
    void run_action(Action action);
    void stop_all_actions();
    std::size_t number_of_running_actions() const { return actions_.size(); }
    // Repeating timer; the same key replaces the previous one.
    void schedule(std::function<void(float)> fn, float interval, const std::string& key);
    void schedule_once(std::function<void(float)> fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    // Per-frame update(dt) until unschedule_update(). While any exists the
    // loop runs at the frame interval; otherwise it sleeps.
    void schedule_update();
    void unschedule_update();
    void unschedule_all();
    virtual void update(float /*dt*/) {}

    // --- touches ----------------------------------------------------------
    void set_touch_listener(TouchListener listener);
    void remove_touch_listener();
    std::shared_ptr<TouchListener> get_touch_listener() const { return listener_; }

    // --- drawing ----------------------------------------------------------
    // Submits this node's own geometry (children are drawn by visit()).
    // `world` maps local content coordinates to design coordinates.
    virtual void draw(Renderer& renderer, const AffineTransform& world);
    void visit(Renderer& renderer);
    // Asks for a frame; every setter calls it. Widgets call it when their
    // own look changes.
    void mark_dirty();

    // --- lifecycle --------------------------------------------------------
    // In the running scene's tree.
    bool is_running() const { return running_; }
    // Hooks run when the node joins the running scene (is_running() already
    // true) and when it leaves (still true); no need to call the base.
    virtual void on_enter();
    virtual void on_exit();
    // Stops actions and timers of this node and its subtree and drops the
    // touch listener; removal with Cleanup::Yes calls it.
    virtual void cleanup();
    // The size-change step, run after every set_content_size.
    virtual void on_content_size_changed() {}

    // --- dump -------------------------------------------------------------
    // Widgets override it to give their type, text, enabled and selected.
    virtual void describe(NodeInfo& info) const;

protected:
    Node() = default;
    ~Node() override;

    // Where the child calls above act; see there. The host must be a
    // descendant that lives as long as this node.
    virtual Node* child_host() const { return const_cast<Node*>(this); }
    // The tree calls on this node itself, whatever child_host() says: how a
    // widget adds and removes its own parts.
    void add_own_child(Node* child, int z = 0, int tag = kNoTag);
    void remove_own_child(Node* child, Cleanup cleanup = Cleanup::Yes);

private:
    // The director puts a scene root into and out of the running state.
    friend class Director;
    void insert_sorted(Node* child);
    void invalidate_transform();
    void set_running(bool running);
    void tick_actions(float dt);

    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    std::uint64_t arrival_ = 0;
    int z_ = 0;
    int tag_ = kNoTag;
    std::string name_;

    Point position_;
    Point anchor_;
    Size size_;
    float rotation_ = 0;
    float scale_x_ = 1;
    float scale_y_ = 1;
    mutable AffineTransform local_;
    mutable AffineTransform world_;
    mutable bool local_dirty_ = true;
    mutable bool world_dirty_ = true;

    bool visible_ = true;
    bool clipping_ = false;
    std::uint8_t opacity_ = 255;
    Color3B color_;

    std::vector<Action> actions_;
    bool actions_stopped_ = false;
    bool ticking_actions_ = false;
    std::shared_ptr<TouchListener> listener_;
    bool running_ = false;
};

}  // namespace engine
