/*
 * Starts the program on the engine and reacts when it goes to the background or comes back.
 * Launching makes sure there is a view, sets its design resolution and a content scale chosen from
 * its frame height, then runs either the gallery or the main scene. Going to the background closes
 * the main scene's server connection before the animation stops; coming back starts the animation
 * alone, without connecting.
 */
#include "app/AppDelegate.h"

#include <algorithm>

#include "app/GalleryScene.h"
#include "app/HelloWorld.h"
#include "engine/scene/Director.h"
#include "engine/scene/View.h"

namespace {

struct DesignEntry {
    float width;
    float height;
};

constexpr DesignEntry kDesign{480, 720};
constexpr DesignEntry kSmall{480, 320};
constexpr DesignEntry kMedium{1024, 768};
constexpr DesignEntry kLarge{2048, 1536};

}  // namespace

void AppDelegate::init_context_attributes(engine::ContextAttributes& attributes) {
    attributes.red_bits = 8;
    attributes.green_bits = 8;
    attributes.blue_bits = 8;
    attributes.alpha_bits = 8;
    attributes.depth_bits = 24;
    attributes.stencil_bits = 8;
    attributes.multisample_samples = 0;
}

// Takes the smaller of the height and width ratios to the 480x720 design. A frame 720 high is
// above 320 but not above 768, so it gives min(768/720, 1024/480), about 1.07; exactly 768 gives
// the same, and 769 gives about 2.13.
float AppDelegate::content_scale_for_frame_height(float h) {
    if (h > kMedium.height)
        return std::min(kLarge.height / kDesign.height, kLarge.width / kDesign.width);
    if (h > kSmall.height)
        return std::min(kMedium.height / kDesign.height, kMedium.width / kDesign.width);
    return std::min(kSmall.height / kDesign.height, kSmall.width / kDesign.width);
}

bool AppDelegate::did_finish_launching() {
    engine::Director& director = engine::Director::instance();
    if (!director.get_view()) {
        std::unique_ptr<engine::View> view = engine::View::create(kViewName);
        if (!view) return false;
        director.set_view(std::move(view));
    }
    // The renderer is two-dimensional and draws in painter's order without
    // a depth buffer: the 2D projection with depth testing off is the only
    // mode it has, so there is nothing to switch.
    director.set_animation_interval(kFrameInterval);
    engine::View* view = director.get_view();
    view->set_design_resolution_size(kDesign.width, kDesign.height);
    director.on_frame_size_changed();
    director.set_content_scale_factor(
        content_scale_for_frame_height(view->get_frame_size().height));

    if (gallery_) {
        GalleryScene* scene = GalleryScene::create();
        if (!scene) return false;
        director.run_with_scene(scene);
        return true;
    }
    HelloWorld* scene = HelloWorld::createScene();
    if (!scene) return false;
    director.run_with_scene(scene);
    return true;
}

void AppDelegate::did_enter_background() {
    // Null while the gallery runs, since that scene is no HelloWorld.
    if (HelloWorld* scene = HelloWorld::getInstance_zr()) scene->DestroyConnetServer();
    engine::Director::instance().stop_animation();
}

void AppDelegate::will_enter_foreground() {
    engine::Director::instance().start_animation();
}
