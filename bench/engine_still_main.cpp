// A still gallery screen for a while: how much of a core does the loop use
// when nothing moves? Goal: under 1 % of one core.
//
//   engine_still [SECONDS] [--window]
//
// Headless by default (offscreen video, software renderer); --window opens
// a real window on the current display instead.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/AppDelegate.h"
#include "engine/base/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/TextureCache.h"
#include "engine/scene/View.h"

namespace {

double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec +
           u.ru_stime.tv_usec / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10;
    bool window = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--window") == 0)
            window = true;
        else
            seconds = std::atof(argv[i]);
    }
    if (!(seconds > 0)) seconds = 10;

    // The pictures are generated into the build's bin/, beside bench/.
    engine::TextureCache::shared().set_resource_root(
        (std::filesystem::path(engine::FileUtils::executable_directory()).parent_path() / "bin")
            .string());

    engine::ViewOptions options;
    options.headless = !window;
    engine::View::set_default_options(options);
    AppDelegate app;
    engine::Director& director = engine::Director::instance();
    if (!director.launch(app)) {
        std::fprintf(stderr, "engine_still: the gallery did not start\n");
        return 1;
    }
    // Settle: the first frames rasterise every label and picture.
    director.run_for(1000);

    const auto frames_before = director.frames_drawn();
    const double cpu_before = cpu_seconds();
    const auto wall_before = std::chrono::steady_clock::now();
    director.run_for(static_cast<int>(seconds * 1000));
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
    const double cpu = cpu_seconds() - cpu_before;
    const auto frames = director.frames_drawn() - frames_before;
    director.shutdown();

    std::printf(
        "still gallery (%s): %.3f s CPU over %.3f s wall = %.3f %% of one core, %llu frames "
        "drawn\n",
        window ? "window" : "headless", cpu, wall, 100.0 * cpu / wall,
        static_cast<unsigned long long>(frames));
    return 0;
}
