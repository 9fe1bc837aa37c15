#pragma once

#include <functional>
#include <string>
#include <vector>

#include "assets/generator/Canvas.h"
#include "assets/generator/GlyphPainter.h"

namespace assets {

// One picture file of the app: its path under the resource root, its size
// in pixels and how to draw it. Drawing returns false when a glyph is
// missing, which fails the build instead of shipping a blank badge.
struct Picture {
    std::string path;
    int width = 0;
    int height = 0;
    std::function<bool(Canvas&, GlyphPainter&)> draw;
};

class PictureCatalogue {
public:
    // Every picture the screens load, in a stable order.
    static std::vector<Picture> all();

    // The paths of `pictures` that `listed` lacks and the listed paths that
    // no picture has; both empty when the list file is in step.
    static std::vector<std::string> missing_from_list(const std::vector<Picture>& pictures,
                                                      const std::vector<std::string>& listed);
    static std::vector<std::string> unknown_in_list(const std::vector<Picture>& pictures,
                                                    const std::vector<std::string>& listed);

    // The lines of a list file that name pictures: no blanks, no '#' lines.
    static std::vector<std::string> parse_list(const std::string& text);
};

}  // namespace assets
