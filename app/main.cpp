#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/AppDelegate.h"
#include "engine/base/FileUtils.h"
#include "engine/base/FontLocator.h"
#include "engine/scene/CommandLine.h"
#include "engine/scene/Director.h"
#include "engine/scene/ScriptRunner.h"
#include "engine/scene/TextureCache.h"
#include "engine/scene/View.h"

namespace {

// Pictures and fonts ship next to the program.
std::string executable_directory(const char* argv0) {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) exe = std::filesystem::absolute(argv0, ec);
    return exe.parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
    const engine::CommandLine args = engine::CommandLine::parse(argc, argv);
    if (!args.error.empty()) {
        std::fprintf(stderr, "table-terminal: %s\n%s\n", args.error.c_str(),
                     engine::CommandLine::usage());
        return 2;
    }
    if (!args.data_dir.empty()) engine::FileUtils::set_writable_directory(args.data_dir);
    const std::string resources = executable_directory(argv[0]);
    engine::TextureCache::shared().set_resource_root(resources);

    // Without the font every screen would be blank; better to say so at once.
    const engine::FontLookup font = engine::FontLocator::locate(resources, engine::FontStyle::Regular);
    if (!font.found) {
        std::fprintf(stderr, "table-terminal: %s\n", font.error.c_str());
        return 1;
    }

    engine::ViewOptions view;
    view.width = args.width;
    view.height = args.height;
    view.headless = args.headless;
    engine::View::set_default_options(view);

    AppDelegate app;
    engine::Director& director = engine::Director::instance();
    if (args.script.empty()) return director.run(app);

    // The whole script is checked before the program starts.
    engine::ScriptRunner runner(director);
    if (!runner.load_file(args.script)) {
        std::fprintf(stderr, "table-terminal: %s\n", runner.error().c_str());
        return engine::ScriptRunner::kBadScript;
    }
    if (!director.launch(app)) {
        director.shutdown();
        return 1;
    }
    const int status = runner.run();
    if (status != 0) std::fprintf(stderr, "table-terminal: %s\n", runner.error().c_str());
    director.shutdown();
    return status;
}
