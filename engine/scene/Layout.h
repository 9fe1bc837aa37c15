#pragma once

#include "engine/scene/Widget.h"

namespace engine {

enum class BackgroundColorType { None, Solid };

// A container whose children stand where they are put (absolute layout),
// over an optional solid background. Anchored at its lower-left corner;
// touches are off until switched on.
class Layout : public Widget {
public:
    static Layout* create();
    bool init() override;

    void set_background_color_type(BackgroundColorType type);
    BackgroundColorType get_background_color_type() const { return background_type_; }
    void set_background_color(Color3B color);
    Color3B get_background_color() const { return background_color_; }
    void set_background_color_opacity(std::uint8_t opacity);
    std::uint8_t get_background_color_opacity() const { return background_opacity_; }

    void draw(Renderer& renderer, const AffineTransform& world) override;
    void describe(NodeInfo& info) const override;

protected:
    Layout() = default;
    friend class Node;

private:
    BackgroundColorType background_type_ = BackgroundColorType::None;
    Color3B background_color_;
    std::uint8_t background_opacity_ = 255;
};

}  // namespace engine
