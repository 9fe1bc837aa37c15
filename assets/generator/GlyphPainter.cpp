/*
 * Draws text on a canvas by letting SDL_ttf render it in white and using the alpha of the result
 * as a mask for the wanted colour. Call open successfully first: it locates the faces and starts
 * SDL_ttf, after which fonts are opened on demand and cached by pixel size and weight. Centred
 * text is checked for missing glyphs, measured by its ink and shrunk until it fits, while draw_at
 * renders once at the given size.
 */
#include "assets/generator/GlyphPainter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace assets {

namespace {

// Code points of a UTF-8 text; malformed bytes become U+FFFD so that a
// typing error in a picture's text shows up as a missing glyph.
std::vector<std::uint32_t> code_points(const std::string& s) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        // The leading byte tells how many bytes follow: 0xE2 >> 4 is 14, so two more. A stray
        // continuation byte gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        bool valid = extra >= 0 && i + std::size_t(extra) < s.size();
        for (int k = 1; valid && k <= extra; ++k) {
            valid = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        }
        if (!valid) {
            out.push_back(0xFFFD);
            // Skips just one byte, so a valid character right after a broken one is still read.
            ++i;
            continue;
        }
        // Keeps the payload bits of the leading byte. For E2 99 A3 that is 2, and the two
        // continuation bytes then make it 0x2663.
        std::uint32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        out.push_back(cp);
        i += std::size_t(extra) + 1;
    }
    return out;
}

struct Ink {
    int x0, y0, x1, y1;  // half-open
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

Ink ink_bounds(const SDL_Surface* s) {
    // Starts inside out, so the first ink pixel sets all four sides and a surface without ink
    // stays empty.
    Ink ink{s->w, s->h, 0, 0};
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(s->pixels) + std::size_t(y) * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            // The faint fringe FreeType leaves around strokes would pull the
            // centre towards the heavier side; only real ink counts.
            if (row[4 * x + 3] > 24) {
                ink.x0 = std::min(ink.x0, x);
                ink.y0 = std::min(ink.y0, y);
                ink.x1 = std::max(ink.x1, x + 1);
                ink.y1 = std::max(ink.y1, y + 1);
            }
        }
    }
    return ink;
}

// Expects four bytes per pixel with alpha last, as render delivers. The position is rounded to
// whole pixels so that the glyphs are not resampled.
void blend_alpha(Canvas& canvas, const SDL_Surface* s, float x, float y, Color c) {
    std::vector<std::uint8_t> mask(std::size_t(s->w) * std::size_t(s->h));
    for (int j = 0; j < s->h; ++j) {
        const auto* row = static_cast<const std::uint8_t*>(s->pixels) + std::size_t(j) * s->pitch;
        for (int i = 0; i < s->w; ++i) {
            mask[std::size_t(j) * std::size_t(s->w) + i] = row[4 * i + 3];
        }
    }
    canvas.blend_mask(mask.data(), s->w, s->h, s->w, int(std::lround(x)), int(std::lround(y)), c);
}

}  // namespace

GlyphPainter::~GlyphPainter() {
    // Fonts must be closed before TTF_Quit, which in turn runs only if TTF_Init succeeded.
    for (auto& [key, f] : fonts_) {
        TTF_CloseFont(f);
    }
    fonts_.clear();
    if (ttf_started_) {
        TTF_Quit();
    }
}

bool GlyphPainter::open(const std::string& resource_root, std::string& error) {
    regular_ = engine::FontLocator::locate(resource_root, engine::FontStyle::Regular);
    if (!regular_.found) {
        error = regular_.error;
        return false;
    }
    // A missing bold face is no error, because font then emboldens the regular one.
    bold_ = engine::FontLocator::locate(resource_root, engine::FontStyle::Bold);
    if (TTF_Init() != 0) {
        error = std::string("SDL_ttf could not start: ") + TTF_GetError();
        return false;
    }
    ttf_started_ = true;
    // Opening one size here reports an unusable font file early; has_glyphs later reuses this
    // cached font.
    if (font(32, engine::FontStyle::Regular) == nullptr) {
        error = "cannot open " + regular_.path + ": " + TTF_GetError();
        return false;
    }
    return true;
}

// The cache owns the returned font, so callers must not close it. A failed open is not cached and
// is tried again on the next call.
TTF_Font* GlyphPainter::font(int pixel_size, engine::FontStyle weight) {
    auto key = std::make_pair(pixel_size, int(weight));
    if (auto it = fonts_.find(key); it != fonts_.end()) {
        return it->second;
    }
    bool real_bold = weight == engine::FontStyle::Bold && bold_.found;
    const engine::FontLookup& face = real_bold ? bold_ : regular_;
    TTF_Font* f = TTF_OpenFontIndex(face.path.c_str(), pixel_size, face.index);
    if (f == nullptr) {
        return nullptr;
    }
    // The weight is part of the key, so this style is set on a font object of its own and regular
    // text is unaffected.
    if (weight == engine::FontStyle::Bold && !real_bold) {
        TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    fonts_.emplace(key, f);
    return f;
}

bool GlyphPainter::has_glyphs(const std::string& text, engine::FontStyle weight) {
    TTF_Font* f = font(32, weight);
    if (f == nullptr) {
        return false;
    }
    for (std::uint32_t cp : code_points(text)) {
        if (TTF_GlyphIsProvided32(f, cp) == 0) {
            return false;
        }
    }
    return true;
}

// The caller frees the surface. Null means an empty text, a font that did not open or a failed SDL
// call.
SDL_Surface* GlyphPainter::render(const std::string& text, int pixel_size,
                                  engine::FontStyle weight) {
    TTF_Font* f = font(pixel_size, weight);
    if (f == nullptr || text.empty()) {
        return nullptr;
    }
    SDL_Surface* raw = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (raw == nullptr) {
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    return rgba;
}

bool GlyphPainter::draw_centered(Canvas& canvas, const std::string& text, float cx, float cy,
                                 const TextStyle& style) {
    if (!has_glyphs(text, style.weight)) {
        return false;
    }
    int size = std::max(1, int(std::lround(style.size)));
    for (;;) {
        SDL_Surface* s = render(text, size, style.weight);
        if (s == nullptr) {
            return false;
        }
        Ink ink = ink_bounds(s);
        float w = float(ink.x1 - ink.x0);
        float h = float(ink.y1 - ink.y0);
        float ratio = 1;
        // A limit of 0 or less means unlimited.
        if (style.max_width > 0 && w > style.max_width) {
            ratio = std::min(ratio, style.max_width / w);
        }
        if (style.max_height > 0 && h > style.max_height) {
            ratio = std::min(ratio, style.max_height / h);
        }
        // At 6 px or below the text is drawn even if it is still too large, which ends the search.
        if (ratio >= 1 || size <= 6 || ink.empty()) {
            if (!ink.empty()) {
                // Centres the ink, not the surface: ink from 4 to 24 puts the surface 14 px left
                // of cx.
                float x = cx - (ink.x0 + ink.x1) / 2.0f;
                float y = cy - (ink.y0 + ink.y1) / 2.0f;
                blend_alpha(canvas, s, x, y, style.color);
            }
            SDL_FreeSurface(s);
            return !ink.empty();
        }
        SDL_FreeSurface(s);
        // Ink does not scale exactly with the size (hinting), so step down
        // from the estimate until it fits.
        size = std::max(6, std::min(size - 1, int(size * ratio)));
    }
}

// Here (x, y) is the top-left corner of the rendered surface, not of the ink, and there is no
// check for missing glyphs.
bool GlyphPainter::draw_at(Canvas& canvas, const std::string& text, float x, float y,
                           const TextStyle& style) {
    SDL_Surface* s = render(text, std::max(1, int(std::lround(style.size))), style.weight);
    if (s == nullptr) {
        return false;
    }
    blend_alpha(canvas, s, x, y, style.color);
    SDL_FreeSurface(s);
    return true;
}

}  // namespace assets
