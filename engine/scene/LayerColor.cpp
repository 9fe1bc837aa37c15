/*
 * Fills its content rectangle with one colour, keeping no state beyond the colour, opacity and
 * size that every node already has.
 */
#include "engine/scene/LayerColor.h"

#include "engine/scene/Director.h"
#include "engine/scene/Renderer.h"

namespace engine {

LayerColor* LayerColor::create(Color4B color) {
    return create(color, Director::instance().get_win_size());
}

LayerColor* LayerColor::create(Color4B color, Size size) {
    return Node::create_initialised<LayerColor>(color, size);
}

bool LayerColor::init(Color4B color, Size size) {
    set_color(color.rgb());
    // Alpha becomes the node's opacity, so draw() gets it back multiplied by the ancestors'
    // opacity: 128 under a parent at 128 is filled at 64.
    set_opacity(color.a);
    set_content_size(size);
    return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& world) {
    Size s = get_content_size();
    renderer.fill_rect(world, Rect(0, 0, s.width, s.height),
                       Color4B(get_color(), get_displayed_opacity()));
}

void LayerColor::describe(NodeInfo& info) const {
    info.type = "Layer";
}

}  // namespace engine
