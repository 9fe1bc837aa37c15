/*
 * Keeps rasterised texts in a list ordered by use, with a hash map from key to list position for
 * lookup. A hit moves its entry to the front; storing replaces an entry of the same key and then
 * drops entries from the back until the byte bound holds. Rasters are shared pointers, so one that
 * is dropped lives on while a label holds it.
 */
#include "engine/scene/TextRasterCache.h"

#include <cstring>

#include "engine/scene/TextTexture.h"

namespace engine {

TextRasterCache::Raster::~Raster() {
    free_drawn_lines();
    if (pixels) SDL_FreeSurface(pixels);
}

// Null entries for empty lines need no test, as SDL_FreeSurface ignores null. Clearing the list
// keeps the destructor from freeing them again.
void TextRasterCache::Raster::free_drawn_lines() {
    for (SDL_Surface* line : drawn_lines) SDL_FreeSurface(line);
    drawn_lines.clear();
}

TextRasterCache& TextRasterCache::shared() {
    // Never destroyed: labels released during exit still let go of entries.
    static TextRasterCache* cache = new TextRasterCache();
    return *cache;
}

std::string TextRasterCache::key_of(const std::string& text, const TextStyle& style, float scale,
                                    int longest_line) {
    // Every input of the layout and the pixels, numbers as their bytes.
    std::string key;
    key.reserve(text.size() + style.font_file.size() + 40);
    auto put = [&key](const auto& v) {
        char bytes[sizeof v];
        std::memcpy(bytes, &v, sizeof v);
        key.append(bytes, sizeof v);
    };
    put(style.font_size);
    put(style.weight);
    put(style.underline);
    put(style.h_align);
    put(style.v_align);
    put(style.dimensions.width);
    put(style.dimensions.height);
    put(scale);
    put(longest_line);
    // The length marks where the file name ends; without it "ab" + "c" and "a" + "bc" would give
    // the same key.
    put(style.font_file.size());
    key += style.font_file;
    key += text;
    return key;
}

std::size_t TextRasterCache::bytes_of(const Raster& raster) {
    auto of = [](const SDL_Surface* s) {
        return s ? static_cast<std::size_t>(s->pitch) * static_cast<std::size_t>(s->h) : 0;
    };
    std::size_t bytes = of(raster.pixels);
    for (const SDL_Surface* line : raster.drawn_lines) bytes += of(line);
    return bytes;
}

std::shared_ptr<TextRasterCache::Raster> TextRasterCache::find(const std::string& text,
                                                               const TextStyle& style, float scale,
                                                               int longest_line) {
    const auto it = index_.find(key_of(text, style, scale, longest_line));
    if (it == index_.end()) return nullptr;
    // splice relinks the node without invalidating iterators, so the position kept in index_ stays
    // right.
    order_.splice(order_.begin(), order_, it->second);
    return it->second->raster;
}

void TextRasterCache::store(const std::string& text, const TextStyle& style, float scale,
                            int longest_line, std::shared_ptr<Raster> raster) {
    if (!raster) return;
    std::string key = key_of(text, style, scale, longest_line);
    const auto it = index_.find(key);
    if (it != index_.end()) {
        // Takes off the size recorded at storing, because the raster may have changed since. An
        // entry counted at 8000 bytes that now holds 24000 lowers the total by 8000 before 24000
        // is added.
        bytes_ -= it->second->counted;
        order_.erase(it->second);
        index_.erase(it);
    }
    const std::size_t counted = bytes_of(*raster);
    bytes_ += counted;
    order_.push_front(Entry{key, std::move(raster), counted});
    index_.emplace(std::move(key), order_.begin());
    trim();
}

void TextRasterCache::trim() {
    // The newest entry stays even when it alone passes the bound.
    while (bytes_ > kMaxBytes && order_.size() > 1) {
        bytes_ -= order_.back().counted;
        // The key is read from the entry itself, so this must come before pop_back destroys it.
        index_.erase(order_.back().key);
        order_.pop_back();
    }
}

void TextRasterCache::clear() {
    order_.clear();
    index_.clear();
    bytes_ = 0;
}

}  // namespace engine
