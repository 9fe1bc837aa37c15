#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Surface;

namespace assets {

// A colour with straight (not premultiplied) components in 0..1.
struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;

    static constexpr Color rgb(int r, int g, int b, int a = 255) {
        return Color{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    Color with_alpha(float alpha) const { return Color{r, g, b, alpha}; }
    Color mix(const Color& other, float t) const;
};

// A fill that varies from the top of its shape to the bottom.
struct Paint {
    Color top;
    Color bottom;

    static Paint solid(Color c) { return Paint{c, c}; }
};

// A box in picture pixels, y downwards (as the PNG is stored).
struct Box {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;

    Box inset(float d) const { return Box{x + d, y + d, w - 2 * d, h - 2 * d}; }
    float cx() const { return x + w / 2; }
    float cy() const { return y + h / 2; }
};

// A picture being drawn: premultiplied float RGBA, so that blending and
// resampling never darken the anti-aliased edges of transparent pictures.
// Every shape is rendered from its signed distance to the pixel centre, which
// gives edges anti-aliased over one pixel without supersampling.
class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    Box bounds() const { return Box{0, 0, float(width_), float(height_)}; }

    void clear(Color c);
    void fill_round_rect(const Box& box, float radius, const Paint& paint);
    // A rounded rectangle whose edge band of `border` pixels is `edge` and
    // whose inside is `fill`; the inner corners stay concentric.
    void fill_framed_round_rect(const Box& box, float radius, float border, Color edge,
                                const Paint& fill);
    void fill_circle(float cx, float cy, float radius, const Paint& paint);
    // A stroke between two points with round ends.
    void fill_capsule(float x0, float y0, float x1, float y1, float half_width, Color c);
    // A polyline of capsules drawn as one shape, so the joints do not
    // double their alpha.
    void fill_polyline(const std::vector<float>& xy, float half_width, Color c);
    // Straight-alpha coverage (one byte per pixel, `pitch` bytes per row)
    // tinted with `c`, its top-left corner at (x, y).
    void blend_mask(const std::uint8_t* mask, int mask_w, int mask_h, int pitch, int x, int y,
                    Color c);
    // Draws `src` scaled to `dst` with area averaging, so large pictures
    // shrink without aliasing.
    void draw_scaled(const Canvas& src, const Box& dst);
    void draw_canvas(const Canvas& src, int x, int y);
    // A copy of the pixels in `box` (whole pixels, clipped to the canvas).
    Canvas crop(int x, int y, int w, int h) const;

    // SDL surface in RGBA byte order with straight alpha; caller frees it.
    SDL_Surface* to_surface() const;
    bool save_png(const std::string& path) const;

private:
    struct Pixel {
        float r = 0, g = 0, b = 0, a = 0;
    };
    template <typename Coverage>
    void fill_shape(const Box& extent, float paint_top, float paint_height, const Paint& paint,
                    Coverage coverage);
    void blend(int x, int y, const Color& c, float coverage);
    Pixel sample_area(const Canvas& src, float x0, float y0, float x1, float y1) const;

    int width_;
    int height_;
    std::vector<Pixel> pixels_;
};

}  // namespace assets
