#include "engine/scene/TextureCache.h"

#include <SDL_image.h>

#include <utility>

namespace engine {

Picture::Picture(std::string name, std::string path, SDL_Surface* surface)
    : name_(std::move(name)),
      path_(std::move(path)),
      width_(surface->w),
      height_(surface->h),
      surface_(surface) {}

Picture::~Picture() {
    SDL_FreeSurface(surface_);
}

SDL_Surface* Picture::decode(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) {
        SDL_Log("picture: cannot load %s: %s", path.c_str(), IMG_GetError());
        return nullptr;
    }
    // One pixel format for every picture keeps blending and colour
    // modulation uniform, whatever the file stored (palette, grey, RGB).
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (surface == nullptr) {
        SDL_Log("picture: cannot convert %s: %s", path.c_str(), SDL_GetError());
    }
    return surface;
}

SDL_Surface* Picture::take_pixels() {
    if (surface_ != nullptr) {
        return std::exchange(surface_, nullptr);
    }
    SDL_Surface* again = decode(path_);
    // A file changed on disk since would not fit the layouts made with the
    // first size.
    if (again != nullptr && (again->w != width_ || again->h != height_)) {
        SDL_Log("picture: %s changed size on disk", name_.c_str());
        SDL_FreeSurface(again);
        return nullptr;
    }
    if (again != nullptr) {
        ++redecodes_;
    }
    return again;
}

SDL_Texture* Picture::texture(SDL_Renderer* renderer) {
    if (SDL_Texture* t = texture_.get()) {
        return t;
    }
    if (renderer == nullptr) {
        return nullptr;
    }
    SDL_Surface* pixels = take_pixels();
    if (pixels == nullptr) {
        return nullptr;
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, pixels);
    SDL_FreeSurface(pixels);
    if (t == nullptr) {
        SDL_Log("picture: cannot upload %s: %s", name_.c_str(), SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    texture_.reset(t);
    return t;
}

SDL_Texture* Picture::grey_texture(SDL_Renderer* renderer) {
    if (SDL_Texture* t = grey_.get()) {
        return t;
    }
    if (renderer == nullptr) {
        return nullptr;
    }
    SDL_Surface* grey = take_pixels();
    if (grey == nullptr) {
        return nullptr;
    }
    SDL_LockSurface(grey);
    for (int y = 0; y < grey->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(grey->pixels) + y * grey->pitch);
        for (int x = 0; x < grey->w; ++x) {
            Uint32 p = row[x];
            Uint32 a = p >> 24;
            Uint32 r = (p >> 16) & 0xFF;
            Uint32 g = (p >> 8) & 0xFF;
            Uint32 b = p & 0xFF;
            Uint32 luma = (r * 77 + g * 151 + b * 28) >> 8;
            Uint32 v = 110 + luma * 100 / 255;
            row[x] = (a << 24) | (v << 16) | (v << 8) | v;
        }
    }
    SDL_UnlockSurface(grey);
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, grey);
    SDL_FreeSurface(grey);
    if (t == nullptr) {
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    grey_.reset(t);
    return t;
}

TextureCache& TextureCache::shared() {
    static TextureCache cache;
    return cache;
}

void TextureCache::set_resource_root(const std::string& root) {
    if (root == root_) {
        return;
    }
    root_ = root;
    clear();
}

std::string TextureCache::path_of(const std::string& name) const {
    if (name.empty() || name.front() == '/' || root_.empty()) {
        return name;
    }
    if (root_.back() == '/') {
        return root_ + name;
    }
    return root_ + "/" + name;
}

std::shared_ptr<Picture> TextureCache::picture(const std::string& name) {
    if (name.empty()) {
        return nullptr;
    }
    if (auto it = pictures_.find(name); it != pictures_.end()) {
        return it->second;
    }
    if (missing_.count(name) != 0) {
        return nullptr;
    }
    std::string path = path_of(name);
    SDL_Surface* surface = Picture::decode(path);
    if (surface == nullptr) {
        missing_.insert(name);
        return nullptr;
    }
    ++load_count_;
    auto pic = std::make_shared<Picture>(name, path, surface);
    pictures_.emplace(name, pic);
    return pic;
}

void TextureCache::clear() {
    pictures_.clear();
    missing_.clear();
}

}  // namespace engine
