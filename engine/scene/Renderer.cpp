#include "engine/scene/Renderer.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/scene/GpuTexture.h"

namespace engine {

void Renderer::set_viewport(const Rect& visible, int output_w, int output_h) {
    const float s = visible.width() > 0 ? static_cast<float>(output_w) / visible.width() : 1.0f;
    pixels_per_unit_ = s;
    to_pixels_ = AffineTransform{
        s, 0, 0, -s, -visible.min_x() * s, static_cast<float>(output_h) + visible.min_y() * s};
    clips_.clear();
    if (sdl_) SDL_RenderSetClipRect(sdl_, nullptr);
    std::vector<ReadBack>().swap(read_back_);
}

void Renderer::clear(Color4B color) {
    if (!sdl_) return;
    SDL_SetRenderDrawColor(sdl_, color.r, color.g, color.b, color.a);
    SDL_RenderClear(sdl_);
}

void Renderer::draw_triangles(SDL_Texture* texture, const AffineTransform& world,
                              const Vertex* vertices, int count, const int* indices,
                              int index_count) {
    if (!sdl_ || !vertices || count < 3) return;
    AffineTransform t = to_pixels_ * world;
    // Float noise of a quarter turn (cos 90° is -4e-8, not 0) is cleaned
    // away so that such geometry is exactly on the pixel axes.
    const float tiny = 1e-5f * (std::fabs(t.a) + std::fabs(t.b) + std::fabs(t.c) + std::fabs(t.d));
    for (float* m : {&t.a, &t.b, &t.c, &t.d})
        if (std::fabs(*m) < tiny) *m = 0;
    // Geometry along the pixel axes lands on whole pixels, so that text
    // drawn at its natural size stays as crisp as it was rasterised.
    const bool quarter_turn = t.a == 0 && t.d == 0;
    const bool snap = (t.b == 0 && t.c == 0) || quarter_turn;
    scratch_.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Point p = t.apply(vertices[i].position);
        if (snap) p = Point(std::round(p.x), std::round(p.y));
        const Color4B& c = vertices[i].color;
        scratch_[i].position = SDL_FPoint{p.x, p.y};
        scratch_[i].color = SDL_Color{c.r, c.g, c.b, c.a};
        scratch_[i].tex_coord = SDL_FPoint{vertices[i].uv.x, vertices[i].uv.y};
    }
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    if (texture && quarter_turn) {
        // SDL turns a textured quad that is a rectangle on screen into a
        // rotated blit, and its software blit garbles quarter turns of
        // textures with an odd side (text at 90°). Three triangles around
        // each triangle's centroid are never taken for a rectangle, so the
        // quad goes through the triangle rasteriser like any other angle.
        split_.clear();
        const int n = index_count > 0 ? index_count : count;
        for (int i = 0; i + 2 < n; i += 3) {
            const int k[3] = {indices ? indices[i] : i, indices ? indices[i + 1] : i + 1,
                              indices ? indices[i + 2] : i + 2};
            if (k[0] < 0 || k[1] < 0 || k[2] < 0 || k[0] >= count || k[1] >= count || k[2] >= count)
                continue;
            SDL_Vertex c{};
            int r = 0, g = 0, b = 0, a = 0;
            for (int j : k) {
                c.position.x += scratch_[j].position.x / 3;
                c.position.y += scratch_[j].position.y / 3;
                c.tex_coord.x += scratch_[j].tex_coord.x / 3;
                c.tex_coord.y += scratch_[j].tex_coord.y / 3;
                r += scratch_[j].color.r;
                g += scratch_[j].color.g;
                b += scratch_[j].color.b;
                a += scratch_[j].color.a;
            }
            c.color = SDL_Color{static_cast<Uint8>(r / 3), static_cast<Uint8>(g / 3),
                                static_cast<Uint8>(b / 3), static_cast<Uint8>(a / 3)};
            const int ci = static_cast<int>(scratch_.size());
            scratch_.push_back(c);
            for (int e = 0; e < 3; ++e) {
                split_.push_back(k[e]);
                split_.push_back(k[(e + 1) % 3]);
                split_.push_back(ci);
            }
        }
        SDL_RenderGeometry(sdl_, texture, scratch_.data(), static_cast<int>(scratch_.size()),
                           split_.data(), static_cast<int>(split_.size()));
    } else {
        SDL_RenderGeometry(sdl_, texture, scratch_.data(), count, indices, index_count);
    }
    ++draw_calls_;
}

namespace {

// The output rectangle that local rectangle `r` covers under `t`, on whole
// pixels as the triangles snap.
SDL_Rect output_rect(const AffineTransform& t, const Rect& r) {
    const Point p = t.apply(Point(r.min_x(), r.min_y()));
    const Point q = t.apply(Point(r.max_x(), r.max_y()));
    const int x0 = static_cast<int>(std::round(std::min(p.x, q.x)));
    const int x1 = static_cast<int>(std::round(std::max(p.x, q.x)));
    const int y0 = static_cast<int>(std::round(std::min(p.y, q.y)));
    const int y1 = static_cast<int>(std::round(std::max(p.y, q.y)));
    return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

SDL_Rect whole_pixels(const Rect& r) {
    const int x0 = static_cast<int>(std::round(r.min_x()));
    const int y0 = static_cast<int>(std::round(r.min_y()));
    return SDL_Rect{x0, y0, static_cast<int>(std::round(r.max_x())) - x0,
                    static_cast<int>(std::round(r.max_y())) - y0};
}

}  // namespace

void Renderer::record(SDL_Texture* texture, const AffineTransform& t, const Rect& local,
                      const SDL_Rect& source, Color4B color) {
    if (!recording_) return;
    Recorded r{texture, output_rect(t, local), source,
               SDL_Color{color.r, color.g, color.b, color.a}};
    const Point tl = t.apply(Point(local.min_x(), local.max_y()));
    const Point tr = t.apply(Point(local.max_x(), local.max_y()));
    const Point bl = t.apply(Point(local.min_x(), local.min_y()));
    const double angle = std::atan2(tr.y - tl.y, tr.x - tl.x) * 180 / M_PI;
    const double quarters = angle / 90;
    if (std::fabs(quarters - std::round(quarters)) > 1e-3) {
        const double w = std::hypot(tr.x - tl.x, tr.y - tl.y);
        const double h = std::hypot(bl.x - tl.x, bl.y - tl.y);
        const double cx = (tr.x + bl.x) / 2, cy = (tr.y + bl.y) / 2;
        r.output = SDL_Rect{static_cast<int>(std::round(cx - w / 2)),
                            static_cast<int>(std::round(cy - h / 2)),
                            static_cast<int>(std::round(w)), static_cast<int>(std::round(h))};
        r.angle = angle;
    }
    recording_->push_back(r);
}

void Renderer::fill_rect(const AffineTransform& world, const Rect& local, Color4B color) {
    if (local.width() <= 0 || local.height() <= 0 || color.a == 0) return;
    if (!sdl_) return;
    const AffineTransform t = to_pixels_ * world;
    if (recording_) record(nullptr, t, local, SDL_Rect{}, color);
    const float tiny = 1e-5f * (std::fabs(t.a) + std::fabs(t.b) + std::fabs(t.c) + std::fabs(t.d));
    if (std::fabs(t.b) < tiny && std::fabs(t.c) < tiny) {
        // Along the pixel axes a fill is a rectangle: the software renderer
        // fills one row by row, where two triangles cost a coverage test per
        // pixel (a full-screen layer took most of a frame that way). The
        // corners snap to whole pixels as the triangles' do.
        const Point p = t.apply(Point(local.min_x(), local.min_y()));
        const Point q = t.apply(Point(local.max_x(), local.max_y()));
        const int x0 = static_cast<int>(std::round(std::min(p.x, q.x)));
        const int x1 = static_cast<int>(std::round(std::max(p.x, q.x)));
        const int y0 = static_cast<int>(std::round(std::min(p.y, q.y)));
        const int y1 = static_cast<int>(std::round(std::max(p.y, q.y)));
        if (x1 <= x0 || y1 <= y0) return;
        const SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
        SDL_SetRenderDrawBlendMode(sdl_, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(sdl_, color.r, color.g, color.b, color.a);
        SDL_RenderFillRect(sdl_, &r);
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
        ++draw_calls_;
        return;
    }
    const Vertex v[4] = {{Point(local.min_x(), local.min_y()), color, {}},
                         {Point(local.max_x(), local.min_y()), color, {}},
                         {Point(local.max_x(), local.max_y()), color, {}},
                         {Point(local.min_x(), local.max_y()), color, {}}};
    static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
    draw_triangles(nullptr, world, v, 4, kQuad, 6);
}

void Renderer::draw_texture(SDL_Texture* texture, const AffineTransform& world, const Rect& local,
                            const Rect& source, Color4B tint) {
    if (!texture || local.width() <= 0 || local.height() <= 0 || tint.a == 0) return;
    int tw = 0, th = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) != 0 || tw <= 0 || th <= 0) return;
    if (recording_) record(texture, to_pixels_ * world, local, whole_pixels(source), tint);
    if (quarter_turns_ == QuarterTurns::PreTurned) {
        AffineTransform t = to_pixels_ * world;
        const float tiny =
            1e-5f * (std::fabs(t.a) + std::fabs(t.b) + std::fabs(t.c) + std::fabs(t.d));
        for (float* m : {&t.a, &t.b, &t.c, &t.d})
            if (std::fabs(*m) < tiny) *m = 0;
        if (t.a == 0 && t.d == 0 && draw_pre_turned(texture, t, local, source, tint, tw, th))
            return;
    }
    const float u0 = source.min_x() / tw, u1 = source.max_x() / tw;
    const float v0 = source.min_y() / th, v1 = source.max_y() / th;
    // Texture rows run downwards, local y upwards: the top of the picture
    // (v0) goes to the top of the rectangle (max_y). The quad starts at the
    // top-left corner: SDL's software renderer turns an axis-aligned quad
    // into a blit, and from any other starting corner that blit drops or
    // doubles texel columns (text shows "a nd" for "and").
    const Vertex v[4] = {{Point(local.min_x(), local.max_y()), tint, Point(u0, v0)},
                         {Point(local.max_x(), local.max_y()), tint, Point(u1, v0)},
                         {Point(local.max_x(), local.min_y()), tint, Point(u1, v1)},
                         {Point(local.min_x(), local.min_y()), tint, Point(u0, v1)}};
    static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
    draw_triangles(texture, world, v, 4, kQuad, 6);
}

void Renderer::push_clip(const Rect& world_rect) {
    const Rect px = to_pixels_.apply(world_rect);
    SDL_Rect r{static_cast<int>(std::floor(px.min_x())), static_cast<int>(std::floor(px.min_y())),
               0, 0};
    r.w = std::max(0, static_cast<int>(std::ceil(px.max_x())) - r.x);
    r.h = std::max(0, static_cast<int>(std::ceil(px.max_y())) - r.y);
    if (!clips_.empty()) {
        SDL_Rect both{};
        if (!SDL_IntersectRect(&clips_.back(), &r, &both)) both = SDL_Rect{r.x, r.y, 0, 0};
        r = both;
    }
    clips_.push_back(r);
    apply_clip();
}

void Renderer::pop_clip() {
    if (!clips_.empty()) clips_.pop_back();
    apply_clip();
}

void Renderer::apply_clip() {
    if (!sdl_) return;
    if (clips_.empty()) {
        SDL_RenderSetClipRect(sdl_, nullptr);
    } else if (clips_.back().w == 0 || clips_.back().h == 0) {
        // SDL treats an empty clip rectangle as "no clipping"; a one-pixel
        // rectangle off the output clips everything instead.
        SDL_Rect nothing{-2, -2, 1, 1};
        SDL_RenderSetClipRect(sdl_, &nothing);
    } else {
        SDL_RenderSetClipRect(sdl_, &clips_.back());
    }
}

}  // namespace engine

namespace engine {

bool Renderer::draw_pre_turned(SDL_Texture* texture, const AffineTransform& t, const Rect& local,
                               const Rect& source, Color4B tint, int tw, int th) {
    // Where the source's top-left and top-right corners land on the output
    // (y down) tells the turn: clockwise puts them at the top-right and the
    // bottom-right, counter-clockwise at the bottom-left and the top-left.
    const Point tl = t.apply(Point(local.min_x(), local.max_y()));
    const Point tr = t.apply(Point(local.max_x(), local.max_y()));
    const Point br = t.apply(Point(local.max_x(), local.min_y()));
    const bool clockwise = tl.x > br.x && tl.y < br.y && tr.y > tl.y;
    const bool counter = tl.x < br.x && tl.y > br.y && tr.y < tl.y;
    if (!clockwise && !counter) return false;
    SDL_Texture** slot = GpuTexture::quarter_turned_slot(texture, clockwise);
    if (slot == nullptr) return false;
    if (*slot == nullptr) *slot = make_turned(texture, clockwise, tw, th);
    if (*slot == nullptr) return false;
    const SDL_Rect s = whole_pixels(source);
    // The source rectangle as it lies in the turned copy.
    const SDL_Rect in_turned = clockwise ? SDL_Rect{th - (s.y + s.h), s.x, s.h, s.w}
                                         : SDL_Rect{s.y, tw - (s.x + s.w), s.h, s.w};
    const SDL_Rect out = output_rect(t, local);
    if (out.w <= 0 || out.h <= 0) return true;
    SDL_SetTextureColorMod(*slot, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(*slot, tint.a);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(sdl_, *slot, &in_turned, &out);
    ++draw_calls_;
    return true;
}

SDL_Texture* Renderer::make_turned(SDL_Texture* texture, bool clockwise, int tw, int th) {
    // The pixels are read back through a target of the texture's own size:
    // a copy at 1:1 is exact, where drawing the turn as triangles sampled
    // each pixel's centre and dropped the last row and column. The turn
    // itself is then a transpose on the CPU, cheaper than any draw of it.
    const std::size_t w = static_cast<std::size_t>(tw), h = static_cast<std::size_t>(th);
    const unsigned long long serial = GpuTexture::serial_of(texture);
    auto kept = std::find_if(read_back_.begin(), read_back_.end(),
                             [serial](const ReadBack& r) { return r.serial == serial; });
    std::unique_ptr<Uint32[]> flat;
    if (serial != 0 && kept != read_back_.end()) {
        flat = std::move(kept->pixels);
        read_back_.erase(kept);
    } else {
        // Left uninitialised: every pixel is written before it is read.
        flat.reset(new Uint32[w * h]);
        if (!read_pixels(texture, tw, th, flat.get())) return nullptr;
    }
    // Left uninitialised: every pixel is written before it is read.
    std::unique_ptr<Uint32[]> turned_px(new Uint32[w * h]);
    // In tiles, so that the column writes of a large picture stay in the
    // cache instead of touching a new line for every pixel.
    constexpr std::size_t kTile = 16;
    for (std::size_t y0 = 0; y0 < h; y0 += kTile) {
        const std::size_t y1 = std::min(h, y0 + kTile);
        for (std::size_t x0 = 0; x0 < w; x0 += kTile) {
            const std::size_t x1 = std::min(w, x0 + kTile);
            for (std::size_t y = y0; y < y1; ++y) {
                const Uint32* row = flat.get() + y * w;
                // The turned copy is `h` pixels wide: clockwise the source's
                // top row becomes its right column, counter-clockwise its
                // left one.
                for (std::size_t x = x0; x < x1; ++x)
                    turned_px[clockwise ? x * h + (h - 1 - y) : (w - 1 - x) * h + y] = row[x];
            }
        }
    }
    SDL_Texture** other_way = GpuTexture::quarter_turned_slot(texture, !clockwise);
    if (serial != 0 && other_way != nullptr && *other_way == nullptr)
        read_back_.push_back(ReadBack{serial, std::move(flat)});
    SDL_Texture* turned =
        SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, th, tw);
    if (turned == nullptr) return nullptr;
    if (SDL_UpdateTexture(turned, nullptr, turned_px.get(), th * 4) != 0) {
        SDL_DestroyTexture(turned);
        return nullptr;
    }
    SDL_SetTextureBlendMode(turned, SDL_BLENDMODE_BLEND);
    return turned;
}

bool Renderer::read_pixels(SDL_Texture* texture, int tw, int th, Uint32* out) {
    SDL_Texture* target =
        SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, tw, th);
    if (target == nullptr) return false;
    SDL_Texture* previous = SDL_GetRenderTarget(sdl_);
    bool ok = SDL_SetRenderTarget(sdl_, target) == 0;
    if (ok) {
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        Uint8 r = 255, g = 255, b = 255, a = 255;
        SDL_GetTextureBlendMode(texture, &blend);
        SDL_GetTextureColorMod(texture, &r, &g, &b);
        SDL_GetTextureAlphaMod(texture, &a);
        // Copied as it is, alpha included, over the whole target: not
        // blended onto what the new target held, nor tinted by what its last
        // draw left set.
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        ok = SDL_RenderCopy(sdl_, texture, nullptr, nullptr) == 0 &&
             SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ARGB8888, out, tw * 4) == 0;
        SDL_SetTextureBlendMode(texture, blend);
        SDL_SetTextureColorMod(texture, r, g, b);
        SDL_SetTextureAlphaMod(texture, a);
    }
    SDL_SetRenderTarget(sdl_, previous);
    SDL_DestroyTexture(target);
    // A change of target resets the clip.
    apply_clip();
    return ok;
}

}  // namespace engine
