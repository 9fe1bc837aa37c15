#pragma once

namespace engine {

// What the drawing context is asked for before the view is made.
struct ContextAttributes {
    int red_bits = 8;
    int green_bits = 8;
    int blue_bits = 8;
    int alpha_bits = 8;
    int depth_bits = 24;
    int stencil_bits = 8;
    int multisample_samples = 0;
};

// The four handlers the application runner calls.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    // Before the view exists.
    virtual void init_context_attributes(ContextAttributes& /*attributes*/) {}
    // Once, after the engine is up; false ends the program.
    virtual bool did_finish_launching() = 0;
    virtual void did_enter_background() {}
    virtual void will_enter_foreground() {}
};

}  // namespace engine
