#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/scene/AbstractButton.h"
#include "engine/scene/TextureCache.h"

namespace engine {

enum class CheckBoxEvent { Selected, Unselected };

// Two pictures, off and on, and a selection that a player's tap toggles.
// The change handler runs for taps only: a selection set by the program
// (a panel resetting its boxes) reports nothing, so handlers never run for
// the program's own changes. Anchored at its centre; the pictures cover the
// content size, which starts as the off picture's size.
class CheckBox : public AbstractButton {
public:
    // The argument-taking init below would otherwise hide Node's.
    using Node::init;
    using Callback = std::function<void(CheckBox* sender, CheckBoxEvent event)>;

    // Null when a picture cannot be loaded.
    static CheckBox* create(const std::string& off_picture, const std::string& on_picture);
    bool init(const std::string& off_picture, const std::string& on_picture);

    void set_selected(bool selected);
    bool is_selected() const { return selected_; }

    // One handler; setting another replaces it.
    void add_event_listener(Callback callback);

    void draw(Renderer& renderer, const AffineTransform& world) override;
    void describe(NodeInfo& info) const override;

protected:
    CheckBox() = default;
    friend class Node;

    void on_press(TouchEventType event, const Touch& touch) override;

private:
    std::shared_ptr<Picture> off_;
    std::shared_ptr<Picture> on_;
    bool selected_ = false;
    Callback callback_;
};

}  // namespace engine
