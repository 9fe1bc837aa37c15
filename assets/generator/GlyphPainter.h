#pragma once

#include <SDL_ttf.h>

#include <map>
#include <string>
#include <utility>

#include "assets/generator/Canvas.h"
#include "engine/base/FontLocator.h"

namespace assets {

struct TextStyle {
    float size = 0;  // font pixel size
    engine::FontStyle weight = engine::FontStyle::Bold;
    Color color;
    // When the inked text is wider or taller than these (0: no limit), the
    // size shrinks until it fits.
    float max_width = 0;
    float max_height = 0;
};

// Puts text on canvases with the app's own font, so that the digits and
// suit signs on the pictures match the labels the app draws next to them.
class GlyphPainter {
public:
    GlyphPainter() = default;
    ~GlyphPainter();
    GlyphPainter(const GlyphPainter&) = delete;
    GlyphPainter& operator=(const GlyphPainter&) = delete;

    // Finds the faces and starts SDL_ttf; false with `error` set when the
    // regular face is missing. A missing bold face falls back to the regular
    // one emboldened by SDL_ttf.
    bool open(const std::string& resource_root, std::string& error);

    // Whether every code point of `text` has a glyph in the face of `weight`.
    bool has_glyphs(const std::string& text, engine::FontStyle weight);

    // Centres the ink (not the line box) of `text` on (cx, cy): digits, suit
    // signs and letters have very different ascents, and a badge looks
    // centred only when its ink is. False when the text cannot be rendered.
    bool draw_centered(Canvas& canvas, const std::string& text, float cx, float cy,
                       const TextStyle& style);
    // Puts the line box's top-left corner at (x, y); for captions.
    bool draw_at(Canvas& canvas, const std::string& text, float x, float y, const TextStyle& style);

private:
    TTF_Font* font(int pixel_size, engine::FontStyle weight);
    SDL_Surface* render(const std::string& text, int pixel_size, engine::FontStyle weight);

    engine::FontLookup regular_;
    engine::FontLookup bold_;
    bool ttf_started_ = false;
    std::map<std::pair<int, int>, TTF_Font*> fonts_;
};

}  // namespace assets
