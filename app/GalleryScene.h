#pragma once

#include <string>
#include <vector>

#include "engine/scene/Scene.h"

namespace engine {
class Label;
}

// Every widget of the engine on one screen, and every picture of the app,
// so that the renderer, the fonts and the pictures can be looked at and
// the harness tested before the main scene exists. The design-size page
// is scaled to fit the visible area, so it follows the window.
class GalleryScene : public engine::Scene {
public:
    static constexpr int kTagPage = 1;
    static constexpr int kTagTapButton = 100;
    static constexpr int kTagTapCount = 101;
    static constexpr int kTagPassword = 102;
    static constexpr int kTagCheckBox = 103;
    static constexpr int kTagScrollView = 104;

    static GalleryScene* create();
    bool init() override;
    void on_view_resized() override;
    void describe(engine::NodeInfo& info) const override;

    // The PNG files under image/ and publicImage/ of the resource root,
    // as resource names ("image/edit_back.png"), sorted.
    static std::vector<std::string> picture_names(const std::string& resource_root);

protected:
    GalleryScene() = default;
    friend class engine::Node;

private:
    void add_texts(engine::Node* page);
    void add_controls(engine::Node* page);
    void add_containers(engine::Node* page);
    void add_pictures(engine::Node* page);

    engine::Node* page_ = nullptr;        // child
    engine::Label* tap_count_ = nullptr;  // child of the page
    int taps_ = 0;
};
