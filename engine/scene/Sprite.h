#pragma once

#include <memory>
#include <string>

#include "engine/scene/Node.h"
#include "engine/scene/TextureCache.h"

namespace engine {

// A picture file drawn over the node's content size (the picture's own
// size until someone sets another), tinted by the node's colour and faded
// by its opacity. Anchored at its centre.
class Sprite : public Node {
public:
    // The argument-taking init below would otherwise hide Node's.
    using Node::init;
    // Null when the picture cannot be loaded.
    static Sprite* create(const std::string& picture_name);
    bool init(const std::string& picture_name);

    // Keeps the content size when `keep_size` says so, else takes the new
    // picture's size. False (and nothing changes) when it cannot be loaded.
    enum class KeepSize { No, Yes };
    bool set_picture(const std::string& picture_name, KeepSize keep_size = KeepSize::No);
    const std::string& get_picture_name() const { return name_; }
    Size get_picture_size() const;

    void draw(Renderer& renderer, const AffineTransform& world) override;
    void describe(NodeInfo& info) const override;

protected:
    Sprite() = default;
    friend class Node;

private:
    std::string name_;
    std::shared_ptr<Picture> picture_;
};

}  // namespace engine
