#pragma once

// The engine's director on a headless view of the design size, with the
// generated pictures, for the benchmarks that draw scenes without the
// terminal's main scene.
#include <cstdlib>
#include <filesystem>

#include "engine/base/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/TextureCache.h"
#include "engine/scene/View.h"

namespace bench_support {

inline engine::Director& headless_director() {
    static bool ready = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // Pictures are generated into the build's bin/, beside bench/.
        engine::TextureCache::shared().set_resource_root(
            (std::filesystem::path(engine::FileUtils::executable_directory()).parent_path() / "bin")
                .string());
        engine::ViewOptions o;
        o.headless = true;
        engine::View::set_default_options(o);
        engine::Director& d = engine::Director::instance();
        if (!d.init_sdl()) return false;
        auto view = engine::View::create("bench");
        if (!view) return false;
        view->set_design_resolution_size(480, 720);
        d.set_view(std::move(view));
        return true;
    }();
    if (!ready) std::abort();
    return engine::Director::instance();
}

}  // namespace bench_support
