/*
 * Draws anti-aliased shapes, masks and scaled pictures in memory and writes the result as PNG.
 * Colours come in with straight alpha, but pixels are kept as floats premultiplied by alpha, so
 * blending and averaging need no division. Vector shapes share one path: a signed distance to the
 * edge becomes a coverage, which fill_shape hands to blend for each pixel. Picture copies go
 * through sample_area instead. Only to_surface turns the pixels back into straight 8-bit RGBA.
 */
#include "assets/generator/Canvas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

namespace assets {

namespace {

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Coverage of a pixel whose centre lies `d` pixels outside a shape's edge.
float coverage_from_distance(float d) {
    // The edge is a ramp one pixel wide: d = -0.5 gives 1, d = 0 gives 0.5, d = 0.5 gives 0.
    return clamp01(0.5f - d);
}

// Signed distance, negative inside. For a 10 x 10 box at the origin with radius 2, the point (5,
// 11) has qx = -3 and qy = 3, so the result is 3 - 2 = 1; the centre gives -3 - 2 = -5.
float round_rect_distance(const Box& b, float radius, float px, float py) {
    // A radius over half the shorter side would make the straight parts negative, so it is capped
    // there.
    float r = std::min({radius, b.w / 2, b.h / 2});
    float qx = std::fabs(px - b.cx()) - (b.w / 2 - r);
    float qy = std::fabs(py - b.cy()) - (b.h / 2 - r);
    float ox = std::max(qx, 0.0f);
    float oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

float segment_distance(float x0, float y0, float x1, float y1, float px, float py) {
    float dx = x1 - x0;
    float dy = y1 - y0;
    float len2 = dx * dx + dy * dy;
    // Clamping t to the segment gives lines their round ends. A segment of zero length takes t = 0
    // and is measured as a point.
    float t = len2 > 0 ? clamp01(((px - x0) * dx + (py - y0) * dy) / len2) : 0.0f;
    float ex = px - (x0 + t * dx);
    float ey = py - (y0 + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

// Mixes straight components, alpha included; t is not clamped here.
Color Color::mix(const Color& o, float t) const {
    return Color{r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
}

// Sizes below 1 become 1, so there is at least one pixel.
Canvas::Canvas(int width, int height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      pixels_(std::size_t(width_) * std::size_t(height_)) {}

// Replaces what was there, transparency included, instead of blending over it.
void Canvas::clear(Color c) {
    Pixel p{c.r * c.a, c.g * c.a, c.b * c.a, c.a};
    std::fill(pixels_.begin(), pixels_.end(), p);
}

void Canvas::blend(int x, int y, const Color& c, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0) {
        return;
    }
    float a = c.a * coverage;
    Pixel& d = pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
    d.r = c.r * a + d.r * (1 - a);
    d.g = c.g * a + d.g * (1 - a);
    d.b = c.b * a + d.b * (1 - a);
    d.a = a + d.a * (1 - a);
}

template <typename Coverage>
void Canvas::fill_shape(const Box& extent, float paint_top, float paint_height, const Paint& paint,
                        Coverage coverage) {
    // One pixel of margin on each side keeps the soft edge, which reaches half a pixel beyond the
    // shape.
    int x0 = std::max(0, int(std::floor(extent.x)) - 1);
    int y0 = std::max(0, int(std::floor(extent.y)) - 1);
    int x1 = std::min(width_, int(std::ceil(extent.x + extent.w)) + 1);
    int y1 = std::min(height_, int(std::ceil(extent.y + extent.h)) + 1);
    for (int y = y0; y < y1; ++y) {
        float py = y + 0.5f;
        // The gradient runs vertically, one colour per row taken at the pixel centre. A
        // paint_height of 0 selects the top colour throughout.
        float t = paint_height > 0 ? clamp01((py - paint_top) / paint_height) : 0.0f;
        Color c = paint.top.mix(paint.bottom, t);
        for (int x = x0; x < x1; ++x) {
            blend(x, y, c, coverage(x + 0.5f, py));
        }
    }
}

void Canvas::fill_round_rect(const Box& box, float radius, const Paint& paint) {
    fill_shape(box, box.y, box.h, paint, [&](float px, float py) {
        return coverage_from_distance(round_rect_distance(box, radius, px, py));
    });
}

void Canvas::fill_framed_round_rect(const Box& box, float radius, float border, Color edge,
                                    const Paint& fill) {
    if (border > 0) {
        fill_round_rect(box, radius, Paint::solid(edge));
    }
    Box inner = box.inset(border);
    // Reducing the radius by the border keeps both arcs concentric, so the frame is equally wide
    // round the corners: radius 12 with border 3 leaves 9.
    float inner_radius = std::max(radius - border, 0.0f);
    // The inside is painted over the edge colour, so its gradient spans the
    // whole box and lines up with neighbouring pictures of the same style.
    fill_shape(inner, box.y, box.h, fill, [&](float px, float py) {
        return coverage_from_distance(round_rect_distance(inner, inner_radius, px, py));
    });
}

void Canvas::fill_circle(float cx, float cy, float radius, const Paint& paint) {
    Box extent{cx - radius, cy - radius, 2 * radius, 2 * radius};
    fill_shape(extent, extent.y, extent.h, paint, [&](float px, float py) {
        float d = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy)) - radius;
        return coverage_from_distance(d);
    });
}

void Canvas::fill_capsule(float x0, float y0, float x1, float y1, float half_width, Color c) {
    fill_polyline({x0, y0, x1, y1}, half_width, c);
}

// Takes x, y pairs in one flat list. Fewer than two points draw nothing, and an odd last value is
// ignored.
void Canvas::fill_polyline(const std::vector<float>& xy, float half_width, Color c) {
    if (xy.size() < 4) {
        return;
    }
    float minx = xy[0], maxx = xy[0], miny = xy[1], maxy = xy[1];
    for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
        minx = std::min(minx, xy[i]);
        maxx = std::max(maxx, xy[i]);
        miny = std::min(miny, xy[i + 1]);
        maxy = std::max(maxy, xy[i + 1]);
    }
    Box extent{minx - half_width, miny - half_width, maxx - minx + 2 * half_width,
               maxy - miny + 2 * half_width};
    fill_shape(extent, 0, 0, Paint::solid(c), [&](float px, float py) {
        // Taking the nearest segment's distance paints the whole line once, so a translucent
        // colour does not build up where segments meet.
        float d = 1e9f;
        for (std::size_t i = 0; i + 3 < xy.size(); i += 2) {
            d = std::min(d, segment_distance(xy[i], xy[i + 1], xy[i + 2], xy[i + 3], px, py));
        }
        return coverage_from_distance(d - half_width);
    });
}

// The mask holds 8-bit coverage, 255 being full; pitch is the bytes from one row to the next and
// may exceed mask_w.
void Canvas::blend_mask(const std::uint8_t* mask, int mask_w, int mask_h, int pitch, int x, int y,
                        Color c) {
    for (int j = 0; j < mask_h; ++j) {
        for (int i = 0; i < mask_w; ++i) {
            blend(x + i, y + j, c, mask[std::size_t(j) * std::size_t(pitch) + i] / 255.0f);
        }
    }
}

// Averages the source over a rectangle, weighting each pixel by the area it shares with it: a span
// from 0.5 to 2.5 weighs three pixels 0.5, 1 and 0.5.
Canvas::Pixel Canvas::sample_area(const Canvas& src, float x0, float y0, float x1, float y1) const {
    Pixel sum;
    float total = 0;
    int ix0 = std::max(0, int(std::floor(x0)));
    int iy0 = std::max(0, int(std::floor(y0)));
    int ix1 = std::min(src.width_, int(std::ceil(x1)));
    int iy1 = std::min(src.height_, int(std::ceil(y1)));
    for (int y = iy0; y < iy1; ++y) {
        float wy = std::min(y1, y + 1.0f) - std::max(y0, float(y));
        for (int x = ix0; x < ix1; ++x) {
            float w = wy * (std::min(x1, x + 1.0f) - std::max(x0, float(x)));
            if (w <= 0) {
                continue;
            }
            const Pixel& p = src.pixels_[std::size_t(y) * std::size_t(src.width_) + x];
            sum.r += p.r * w;
            sum.g += p.g * w;
            sum.b += p.b * w;
            sum.a += p.a * w;
            total += w;
        }
    }
    // Dividing by the weight actually found, not the rectangle's area, keeps borders from fading
    // where the rectangle hangs over the source's edge.
    if (total > 0) {
        sum.r /= total;
        sum.g /= total;
        sum.b /= total;
        sum.a /= total;
    }
    return sum;
}

// Blends src over this canvas, stretched to dst. It must be another canvas, since pixels written
// here would otherwise be sampled again.
void Canvas::draw_scaled(const Canvas& src, const Box& dst) {
    if (dst.w <= 0 || dst.h <= 0) {
        return;
    }
    float sx = src.width_ / dst.w;
    float sy = src.height_ / dst.h;
    // A footprint of at least one source pixel turns enlargement into
    // linear interpolation instead of blocks.
    float fw = std::max(sx, 1.0f);
    float fh = std::max(sy, 1.0f);
    int x0 = std::max(0, int(std::floor(dst.x)));
    int y0 = std::max(0, int(std::floor(dst.y)));
    int x1 = std::min(width_, int(std::ceil(dst.x + dst.w)));
    int y1 = std::min(height_, int(std::ceil(dst.y + dst.h)));
    for (int y = y0; y < y1; ++y) {
        // Maps the target pixel's centre into the source. At double size, target pixel 1 lands on
        // 0.75, and its footprint 0.25 to 1.25 mixes source pixels 0 and 1 as 0.75 to 0.25.
        float cy = (y + 0.5f - dst.y) * sy;
        for (int x = x0; x < x1; ++x) {
            float cx = (x + 0.5f - dst.x) * sx;
            Pixel p = sample_area(src, cx - fw / 2, cy - fh / 2, cx + fw / 2, cy + fh / 2);
            Pixel& d = pixels_[std::size_t(y) * std::size_t(width_) + x];
            d.r = p.r + d.r * (1 - p.a);
            d.g = p.g + d.g * (1 - p.a);
            d.b = p.b + d.b * (1 - p.a);
            d.a = p.a + d.a * (1 - p.a);
        }
    }
}

// At scale 1 each footprint is exactly one source pixel, so nothing is blurred.
void Canvas::draw_canvas(const Canvas& src, int x, int y) {
    draw_scaled(src, Box{float(x), float(y), float(src.width_), float(src.height_)});
}

// The rectangle may reach outside the canvas; pixels there keep their initial value.
Canvas Canvas::crop(int x, int y, int w, int h) const {
    Canvas out(w, h);
    for (int j = 0; j < out.height_; ++j) {
        for (int i = 0; i < out.width_; ++i) {
            int sx = x + i;
            int sy = y + j;
            if (sx >= 0 && sy >= 0 && sx < width_ && sy < height_) {
                out.pixels_[std::size_t(j) * std::size_t(out.width_) + i] =
                    pixels_[std::size_t(sy) * std::size_t(width_) + sx];
            }
        }
    }
    return out;
}

// The caller owns the surface and must free it; null when SDL cannot create it.
SDL_Surface* Canvas::to_surface() const {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
    if (s == nullptr) {
        return nullptr;
    }
    auto to_byte = [](float v) { return std::uint8_t(std::lround(clamp01(v) * 255.0f)); };
    for (int y = 0; y < height_; ++y) {
        // Rows are found by pitch because SDL may pad them.
        auto* row = static_cast<std::uint8_t*>(s->pixels) + std::size_t(y) * std::size_t(s->pitch);
        for (int x = 0; x < width_; ++x) {
            const Pixel& p = pixels_[std::size_t(y) * std::size_t(width_) + x];
            float a = clamp01(p.a);
            // A fully transparent pixel has no colour to recover, so 0 avoids the division and
            // writes zeros.
            float inv = a > 0 ? 1.0f / a : 0.0f;
            row[4 * x + 0] = to_byte(p.r * inv);
            row[4 * x + 1] = to_byte(p.g * inv);
            row[4 * x + 2] = to_byte(p.b * inv);
            row[4 * x + 3] = to_byte(a);
        }
    }
    return s;
}

bool Canvas::save_png(const std::string& path) const {
    SDL_Surface* s = to_surface();
    if (s == nullptr) {
        return false;
    }
    // The surface is freed whether or not the write succeeded.
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace assets
