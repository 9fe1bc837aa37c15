// Renders every picture of the app into OUT_ROOT (image/..., publicImage/...).
//
//   picture_generator OUT_ROOT [--list FILE] [--contact-sheet FILE] [--print]
//
// --list FILE checks that FILE names exactly the pictures drawn here, so the
// list the gallery and the tests read cannot drift from the pictures.
// --contact-sheet FILE also writes one PNG showing every picture.
// --print writes the picture paths to stdout and renders nothing.
// OUT_ROOT/pictures.txt receives the list of what was drawn.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/generator/Canvas.h"
#include "assets/generator/ContactSheet.h"
#include "assets/generator/GlyphPainter.h"
#include "assets/generator/PictureCatalogue.h"
#include "engine/base/FileUtils.h"

namespace fs = std::filesystem;

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: picture_generator OUT_ROOT [--list FILE] [--contact-sheet FILE] "
                 "[--print]\n");
    return 2;
}

bool list_matches(const std::vector<assets::Picture>& pictures, const std::string& list_path) {
    std::string text;
    if (!engine::FileUtils::read_file(list_path, text)) {
        std::fprintf(stderr, "picture_generator: cannot read %s\n", list_path.c_str());
        return false;
    }
    std::vector<std::string> listed = assets::PictureCatalogue::parse_list(text);
    bool ok = true;
    for (const std::string& p : assets::PictureCatalogue::missing_from_list(pictures, listed)) {
        std::fprintf(stderr, "picture_generator: %s is drawn but not listed in %s\n", p.c_str(),
                     list_path.c_str());
        ok = false;
    }
    for (const std::string& p : assets::PictureCatalogue::unknown_in_list(pictures, listed)) {
        std::fprintf(stderr, "picture_generator: %s is listed in %s but never drawn\n", p.c_str(),
                     list_path.c_str());
        ok = false;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out_root;
    std::string list_path;
    std::string sheet_path;
    bool print_only = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--list" && i + 1 < argc) {
            list_path = argv[++i];
        } else if (arg == "--contact-sheet" && i + 1 < argc) {
            sheet_path = argv[++i];
        } else if (arg == "--print") {
            print_only = true;
        } else if (!arg.empty() && arg[0] != '-' && out_root.empty()) {
            out_root = arg;
        } else {
            return usage();
        }
    }

    std::vector<assets::Picture> pictures = assets::PictureCatalogue::all();
    if (print_only) {
        for (const assets::Picture& p : pictures) {
            std::printf("%s\n", p.path.c_str());
        }
        return 0;
    }
    if (out_root.empty()) {
        return usage();
    }
    if (!list_path.empty() && !list_matches(pictures, list_path)) {
        return 1;
    }

    assets::GlyphPainter glyphs;
    std::string error;
    if (!glyphs.open(out_root, error)) {
        std::fprintf(stderr, "picture_generator: %s\n", error.c_str());
        return 1;
    }

    // Signs the screens write with this font besides the pictures' own.
    const char* const kAppSigns = "\u2660\u2665\u2666\u2663\u2261\u2190\u2193\u25aa\u786e\u8ba4";
    for (engine::FontStyle weight : {engine::FontStyle::Regular, engine::FontStyle::Bold}) {
        if (!glyphs.has_glyphs(kAppSigns, weight)) {
            std::fprintf(stderr, "picture_generator: the font lacks one of %s\n", kAppSigns);
            return 1;
        }
    }

    std::vector<assets::Canvas> drawn;
    drawn.reserve(pictures.size());
    for (const assets::Picture& p : pictures) {
        assets::Canvas canvas(p.width, p.height);
        if (!p.draw(canvas, glyphs)) {
            std::fprintf(stderr, "picture_generator: %s: a glyph is missing from the font\n",
                         p.path.c_str());
            return 1;
        }
        fs::path target = fs::path(out_root) / p.path;
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        // Written beside the target and renamed, so that an interrupted build
        // never leaves a truncated PNG that looks up to date.
        fs::path temp = target;
        temp += ".tmp";
        if (!canvas.save_png(temp.string())) {
            std::fprintf(stderr, "picture_generator: cannot write %s\n", temp.string().c_str());
            return 1;
        }
        fs::rename(temp, target, ec);
        if (ec) {
            std::fprintf(stderr, "picture_generator: cannot write %s: %s\n",
                         target.string().c_str(), ec.message().c_str());
            return 1;
        }
        drawn.push_back(std::move(canvas));
    }

    // The list beside the pictures, for the gallery and anything else that
    // wants every picture at run time without knowing the source tree.
    std::vector<std::string> paths;
    for (const assets::Picture& p : pictures) {
        paths.push_back(p.path);
    }
    std::sort(paths.begin(), paths.end());
    std::ofstream list_out(fs::path(out_root) / "pictures.txt", std::ios::trunc);
    for (const std::string& p : paths) {
        list_out << p << '\n';
    }
    list_out.close();
    if (!list_out) {
        std::fprintf(stderr, "picture_generator: cannot write %s/pictures.txt\n", out_root.c_str());
        return 1;
    }

    if (!sheet_path.empty()) {
        assets::Canvas sheet = assets::ContactSheet::render(pictures, drawn, glyphs);
        if (!sheet.save_png(sheet_path)) {
            std::fprintf(stderr, "picture_generator: cannot write %s\n", sheet_path.c_str());
            return 1;
        }
    }
    return 0;
}
