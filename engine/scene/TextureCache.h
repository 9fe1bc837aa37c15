#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/GpuTexture.h"

namespace engine {

// A picture file. Its size is known as soon as it is loaded; the texture is
// made on first draw, so pictures can be loaded (and their sizes used by
// layouts) before there is a renderer. The decoded pixels are let go once a
// texture has been made from them (the software renderer keeps a copy of
// its own in the texture, so keeping both doubled every picture's memory);
// a later texture (a new renderer, the grey look) decodes the file again.
class Picture {
public:
    Picture(std::string name, std::string path, SDL_Surface* surface);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    const std::string& name() const { return name_; }
    Size size() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
    int width() const { return width_; }
    int height() const { return height_; }

    // Null when there is no renderer or the upload failed.
    SDL_Texture* texture(SDL_Renderer* renderer);
    // The same picture without colour and with less contrast: the look of
    // a disabled widget that has no picture of its own for that state.
    SDL_Texture* grey_texture(SDL_Renderer* renderer);

    // Whether the decoded pixels are still held.
    bool holds_pixels() const { return surface_ != nullptr; }
    // Times the file was decoded again after its pixels were let go.
    int redecode_count() const { return redecodes_; }

    // The file decoded into the one pixel format every picture uses; null
    // (logged) when it cannot be read or converted.
    static SDL_Surface* decode(const std::string& path);

private:
    // The held pixels, or the file decoded anew (counted).
    SDL_Surface* take_pixels();

    std::string name_;
    std::string path_;
    int redecodes_ = 0;
    int width_ = 0;
    int height_ = 0;
    SDL_Surface* surface_ = nullptr;
    GpuTexture texture_;
    GpuTexture grey_;
};

// Pictures loaded by name (e.g. "image/button_back_blue.png") from the
// resource root, each file read once. UI thread only.
class TextureCache {
public:
    static TextureCache& shared();

    void set_resource_root(const std::string& root);
    const std::string& resource_root() const { return root_; }

    // The full path of a resource name.
    std::string path_of(const std::string& name) const;

    // Null when the file is missing or unreadable (logged once per name).
    std::shared_ptr<Picture> picture(const std::string& name);

    // Files decoded so far; a cached picture does not count again.
    int load_count() const { return load_count_; }
    void clear();

private:
    TextureCache() = default;

    std::string root_;
    std::map<std::string, std::shared_ptr<Picture>> pictures_;
    std::set<std::string> missing_;
    int load_count_ = 0;
};

}  // namespace engine
