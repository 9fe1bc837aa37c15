#pragma once

#include <vector>

#include "assets/generator/Canvas.h"
#include "assets/generator/GlyphPainter.h"
#include "assets/generator/PictureCatalogue.h"

namespace assets {

// One image with every picture for a person to look at: each picture on a
// checkerboard (so transparency shows) with its name, then a strip of
// pictures at the shapes and sizes the screens stretch them to, with the
// labels the app writes on them.
class ContactSheet {
public:
    static Canvas render(const std::vector<Picture>& pictures, const std::vector<Canvas>& drawn,
                         GlyphPainter& glyphs);

private:
    static void draw_grid(Canvas& sheet, float top, const std::vector<Picture>& pictures,
                          const std::vector<Canvas>& drawn, GlyphPainter& glyphs);
    static float grid_height(std::size_t count);
    static void draw_in_use(Canvas& sheet, float top, const std::vector<Picture>& pictures,
                            const std::vector<Canvas>& drawn, GlyphPainter& glyphs);
};

}  // namespace assets
