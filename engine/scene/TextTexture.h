#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/FontCache.h"
#include "engine/scene/GpuTexture.h"
#include "engine/scene/TextRasterCache.h"

namespace engine {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

struct TextStyle {
    std::string font_file;
    float font_size = 12;
    FontWeight weight = FontWeight::Regular;
    bool underline = false;
    HAlign h_align = HAlign::Left;
    VAlign v_align = VAlign::Top;
    // Zero width: one line per paragraph, as wide as its text. Zero height:
    // as high as the lines.
    Size dimensions;

    bool operator==(const TextStyle&) const = default;
};

// The pixels of one label: its text laid out in lines and drawn into a
// texture, made again only when the text, the style or the pixel scale
// changes. Glyphs are drawn white and tinted when drawn, so a colour change
// (or a fade) costs nothing; the software renderer is far too slow to
// rasterise text every frame. Layout and pixels come from TextRasterCache
// when another label has shown the same text in the same style.
class TextTexture {
public:
    // A longer text is cut there with an ellipsis before anything is laid
    // out: a label never shows that much, and a text from outside may be of
    // any length.
    static constexpr std::size_t kMaxCharacters = 2048;

    void set_text(const std::string& text);
    void set_style(const TextStyle& style);
    // Window pixels per design unit; text is rasterised at that size so it
    // stays crisp on a scaled or HiDPI view.
    void set_scale(float pixels_per_unit);

    const std::string& text() const { return text_; }
    const TextStyle& style() const { return style_; }
    float scale() const { return scale_; }

    // In design units: the fixed dimensions where set, else the text's.
    Size size();
    const std::vector<std::string>& lines();

    // Null for empty text or when the font is missing. The texture covers
    // exactly size().
    SDL_Texture* texture(SDL_Renderer* renderer);

    // Times this label's texture has been made; a test's view of the cache.
    int build_count() const { return build_count_; }

    // Whether the pixels will be wanted soon (the label is on screen): a
    // layout then draws its lines to measure them, and keeps them for the
    // pixels. A label that is not drawn yet only measures them, as the
    // hidden parts of a panel would otherwise pay for pixels they may
    // never show.
    enum class Drawing { Later, Soon };
    void set_drawing(Drawing drawing) { drawing_ = drawing; }

private:
    void layout(Drawing drawing);
    SDL_Surface* rasterize();
    TTF_Font* font();

    std::string text_;
    TextStyle style_;
    float scale_ = 1;
    Drawing drawing_ = Drawing::Later;

    bool layout_dirty_ = true;
    bool pixels_dirty_ = true;
    std::vector<std::string> lines_;
    std::vector<int> line_widths_;
    int pixel_width_ = 0;
    int pixel_height_ = 0;
    Size size_;
    std::shared_ptr<TextRasterCache::Raster> raster_;
    int longest_line_ = 0;  // the bound the layout was made for
    GpuTexture texture_;
    int build_count_ = 0;
};

}  // namespace engine
