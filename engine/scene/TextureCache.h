#pragma once

#include <SDL.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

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
// resource root, each file read once. UI thread only, but for the worker
// thread of prefetch(), which only decodes files into surfaces.
class TextureCache {
public:
    static TextureCache& shared();
    ~TextureCache();

    void set_resource_root(const std::string& root);
    const std::string& resource_root() const { return root_; }

    // The full path of a resource name.
    std::string path_of(const std::string& name) const;

    // Null when the file is missing or unreadable (logged once per name).
    std::shared_ptr<Picture> picture(const std::string& name);

    // Files decoded so far; a cached picture does not count again.
    int load_count() const { return load_count_; }
    // Stops a prefetch first.
    void clear();

    // Decodes the files of `names` on a worker thread, in order, so that a
    // screen opened later does not spend its first frame in the PNG
    // decoder. Names already cached or already prefetched are skipped. A
    // picture asked for while its file is being decoded waits for that
    // decode; one asked for before the worker reached it is decoded at
    // once and taken off the worker's list; either way each file is
    // decoded once. `ready` runs when decoded pictures wait for
    // adopt_prefetched(), once until that is called: on the worker thread,
    // or within adopt_prefetched() when it leaves some waiting.
    void prefetch(const std::vector<std::string>& names, std::function<void()> ready);
    // Moves up to `most` prefetched pictures into the cache and makes
    // their textures with `renderer` (none when it is null); runs `ready`
    // again when more are waiting. Returns how many it moved.
    int adopt_prefetched(SDL_Renderer* renderer, int most);
    // Ends the worker (after the file it is decoding) and drops what it
    // decoded that was not adopted.
    void stop_prefetch();
    // Whether the worker still has files to decode.
    bool prefetching() const;

private:
    TextureCache() = default;
    // A surface that prefetch() decoded or is decoding for `name`, waited
    // for; false when the worker never took the name (now never will).
    bool take_prefetched(const std::string& name, SDL_Surface** surface);
    void worker_loop();
    // The picture for a decoded file (null: missing, logged by decode).
    std::shared_ptr<Picture> adopt(const std::string& name, SDL_Surface* surface);

    // What the worker and the UI thread share; guarded by mutex_.
    mutable std::mutex mutex_;
    std::condition_variable decoded_;
    // Names and their paths, not yet taken by the worker.
    std::deque<std::pair<std::string, std::string>> queue_;
    std::string in_flight_;
    std::deque<std::pair<std::string, SDL_Surface*>> done_;
    std::function<void()> ready_;
    bool ready_told_ = false;
    bool stop_ = false;
    bool working_ = false;
    // An SDL thread, not a std::thread: SDL frees the thread-local error
    // text a failed decode leaves only for threads it started itself.
    SDL_Thread* worker_ = nullptr;
    // UI thread only.
    std::vector<SDL_PixelFormat*> held_formats_;

    std::string root_;
    std::map<std::string, std::shared_ptr<Picture>> pictures_;
    std::set<std::string> missing_;
    int load_count_ = 0;
};

}  // namespace engine
