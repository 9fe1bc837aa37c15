#pragma once

#include <SDL.h>

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

struct TextStyle;

// Text already laid out and rasterised, shared by every label that shows
// it. Screens make their labels again with the same texts (the board
// buttons after each refresh, every bid card at each layout of the tray,
// the names cleared on a tap and set again by the answer), and rasterising
// is most of what a new label costs the software renderer. The pixels are
// kept as surfaces, which belong to no renderer; a label still makes its
// own texture from them, which is a copy.
//
// Least recently used entries go first once their pixels pass the bound.
// UI thread only.
class TextRasterCache {
public:
    struct Raster {
        std::vector<std::string> lines;
        std::vector<int> line_widths;
        int pixel_width = 0;
        int pixel_height = 0;
        Size size;
        int line_skip = 0;
        // Each line as the layout drew it to learn its width (null for an
        // empty line), until the pixels are made from them; owned.
        std::vector<SDL_Surface*> drawn_lines;
        // Null until a label asked for the pixels; owned.
        SDL_Surface* pixels = nullptr;
        ~Raster();
        void free_drawn_lines();
    };

    static TextRasterCache& shared();

    // The entry for a text in a style at a pixel scale, laid out for lines
    // of at most `longest_line` pixels, or null.
    std::shared_ptr<Raster> find(const std::string& text, const TextStyle& style, float scale,
                                 int longest_line);
    // Keeps `raster` for that text, in place of what was kept for it. An
    // entry is stored again whenever its pixels change (its drawn lines
    // made into one picture), so that what it holds counts against the
    // bound.
    void store(const std::string& text, const TextStyle& style, float scale, int longest_line,
               std::shared_ptr<Raster> raster);

    void clear();
    std::size_t entries() const { return order_.size(); }
    std::size_t bytes() const { return bytes_; }
    // Texts rasterised through this cache since the start; a test's view.
    int rasterised() const { return rasterised_; }
    void count_rasterised() { ++rasterised_; }

    static constexpr std::size_t kMaxBytes = 4u << 20;

private:
    struct Entry {
        std::string key;
        std::shared_ptr<Raster> raster;
        std::size_t counted = 0;  // its bytes in bytes_
    };
    static std::string key_of(const std::string& text, const TextStyle& style, float scale,
                              int longest_line);
    static std::size_t bytes_of(const Raster& raster);
    void trim();

    std::list<Entry> order_;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
    std::size_t bytes_ = 0;
    int rasterised_ = 0;
};

}  // namespace engine
