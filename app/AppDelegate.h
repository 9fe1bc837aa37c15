#pragma once

#include "engine/scene/ApplicationDelegate.h"

// The terminal's application delegate: the four handlers the engine calls.
// It has no data of its own.
class AppDelegate : public engine::ApplicationDelegate {
public:
    void init_context_attributes(engine::ContextAttributes& attributes) override;
    bool did_finish_launching() override;
    void did_enter_background() override;
    void will_enter_foreground() override;

    // The view's name, which is also the window title.
    static constexpr const char* kViewName = "Quenlar";
    static constexpr float kFrameInterval = 1.0f / 10.5f;

    // The content scale factor for a frame `frame_height` pixels high, from
    // the design resolution table; the comparisons are strict.
    static float content_scale_for_frame_height(float frame_height);

    // Starts into the gallery of every widget and picture instead of the
    // main scene (--gallery).
    void set_gallery(bool gallery) { gallery_ = gallery; }

private:
    bool gallery_ = false;
};
