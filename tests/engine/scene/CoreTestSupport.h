#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/scene/AutoreleasePool.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "util/Clock.h"

namespace engine::test {

// Frees what a test made and leaves the director without a scene, so tests
// in one program do not see each other's nodes or timers.
class NodeFixture : public ::testing::Test {
protected:
    void TearDown() override {
        Director::instance().replace_scene(nullptr);
        AutoreleasePool::drain();
        util::Clock::reset();
    }
};

// The director with a headless view of `width` × `height` pixels; SDL stays
// up for the rest of the test program.
inline bool open_headless_view(int width = 480, int height = 720) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ViewOptions options;
    options.width = width;
    options.height = height;
    options.headless = true;
    View::set_default_options(options);
    Director& d = Director::instance();
    if (!d.init_sdl()) return false;
    auto view = View::create("test", options);
    if (!view) return false;
    view->set_design_resolution_size(480, 720);
    d.set_view(std::move(view));
    return true;
}

// A node with a listener that records what it received.
struct Probe {
    Node* node = nullptr;
    std::vector<std::string> events;
};

inline TouchListener recording_listener(std::vector<std::string>* log, const std::string& name,
                                        bool claim = true, bool swallow = true) {
    TouchListener l;
    l.swallow = swallow;
    l.on_began = [log, name, claim](const Touch&) {
        log->push_back(name + ":began");
        return claim;
    };
    l.on_moved = [log, name](const Touch&) { log->push_back(name + ":moved"); };
    l.on_ended = [log, name](const Touch&) { log->push_back(name + ":ended"); };
    l.on_cancelled = [log, name](const Touch&) { log->push_back(name + ":cancelled"); };
    return l;
}

}  // namespace engine::test
