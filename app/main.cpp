#include <cstdio>
#include <filesystem>
#include <string>

#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "engine/base/FileUtils.h"
#include "engine/base/FontLocator.h"
#include "engine/scene/Director.h"
#include "engine/scene/FontCache.h"
#include "engine/scene/ScriptRunner.h"
#include "engine/scene/TextureCache.h"
#include "engine/scene/View.h"
#include "util/Log.h"

namespace {

// Built, the pictures lie beside the program (build/bin/image); installed,
// the program is in <prefix>/bin and they are in <prefix>/share/table-terminal.
std::string resource_root() {
    const std::filesystem::path exe = engine::FileUtils::executable_directory();
    if (std::filesystem::is_directory(exe / "image")) return exe.string();
    const std::filesystem::path shared = exe.parent_path() / "share" / "table-terminal";
    if (std::filesystem::is_directory(shared / "image")) return shared.string();
    return exe.string();
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine args = CommandLine::parse(argc, argv);
    if (!args.error.empty()) {
        util::log(util::LogLevel::Error, "table-terminal", "%s", args.error.c_str());
        // The usage is the help text of the command, not a line of the log.
        std::fputs(CommandLine::usage(), stderr);
        std::fputc('\n', stderr);
        return 2;
    }
    if (!args.data_dir.empty()) engine::FileUtils::set_writable_directory(args.data_dir);
    engine::TextureCache::shared().set_resource_root(resource_root());
    engine::FontCache::shared().remember_faces_in(engine::FileUtils::writable_directory() +
                                                  "font-faces.txt");

    // Without the font every screen would be blank; better to stop at once.
    // The font cache resolves the app's font once for every label, and has
    // logged why (and which package to install) when it finds none.
    if (engine::FontCache::shared().regular(engine::FontLocator::kShippedFont).path.empty())
        return 1;

    engine::ViewOptions view;
    view.width = args.width;
    view.height = args.height;
    view.headless = args.headless;
    view.placed = args.placed;
    view.x = args.x;
    view.y = args.y;
    engine::View::set_default_options(view);

    AppDelegate app;
    app.set_gallery(args.gallery);
    engine::Director& director = engine::Director::instance();
    if (args.script.empty()) return director.run(app);

    // The whole script is checked before the program starts.
    engine::ScriptRunner runner(director);
    if (!runner.load_file(args.script)) {
        util::log(util::LogLevel::Error, "table-terminal", "%s", runner.error().c_str());
        return engine::ScriptRunner::kBadScript;
    }
    if (!director.launch(app)) {
        director.shutdown();
        return 1;
    }
    const int status = runner.run();
    if (status != 0)
        util::log(util::LogLevel::Error, "table-terminal", "%s", runner.error().c_str());
    director.shutdown();
    return status;
}
