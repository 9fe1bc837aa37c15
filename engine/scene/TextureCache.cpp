/*
 * Loads pictures by name, keeps one shared object per name and turns its pixels into a texture on
 * first draw. A name reaches the map by a direct decode at use, or by a worker thread that moves
 * it from the queue through in_flight_ to done_, from where the UI thread adopts it. Both ways end
 * in adopt(), which also records failures so that they are not tried again. mutex_ guards only
 * what the worker shares; the maps and the root belong to the UI thread.
 */
#include "engine/scene/TextureCache.h"

#include <algorithm>
#include <utility>

#include "engine/scene/PngFile.h"

namespace engine {

// Takes ownership of `surface`, which must not be null: its size is read here and outlives the
// pixels.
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
    return PngFile::read(path);
}

// Ownership passes to the caller, who must free the surface. The first call empties surface_, so
// each later one reads the file again.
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

// The pixels are freed whether or not the upload works, so a call after a failed upload starts
// with a new decode.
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

// Works on the same pixels as texture(): whichever of the two is made first uses up the held
// surface, and the other decodes the file again. The grey is written in place, which is fine as
// the surface is freed right after the upload.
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
            // The weights add up to 256, so the shift by 8 brings the sum back to 0..255.
            Uint32 luma = (r * 77 + g * 151 + b * 28) >> 8;
            // Squeezes the brightness into 110..210, which lowers the contrast. Pure red: luma 255
            // * 77 >> 8 = 76, then 110 + 76 * 100 / 255 = 139. Alpha is kept as it was.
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

// Names are relative to the root, so pictures cached under the old one would be wrong under the
// new; setting the same root again keeps the cache.
void TextureCache::set_resource_root(const std::string& root) {
    if (root == root_) {
        return;
    }
    root_ = root;
    clear();
}

// Absolute names pass unchanged, and a slash is added only where the root lacks one: "res" and
// "res/" both turn "a.png" into "res/a.png".
std::string TextureCache::path_of(const std::string& name) const {
    if (name.empty() || name.front() == '/' || root_.empty()) {
        return name;
    }
    if (root_.back() == '/') {
        return root_ + name;
    }
    return root_ + "/" + name;
}

// The worker uses this object's mutex and queues, so it has to be joined before they are
// destroyed.
TextureCache::~TextureCache() {
    stop_prefetch();
}

// A null surface, from either way of decoding, marks the name as missing until clear(). Otherwise
// the new picture owns the surface.
std::shared_ptr<Picture> TextureCache::adopt(const std::string& name, SDL_Surface* surface) {
    if (surface == nullptr) {
        missing_.insert(name);
        return nullptr;
    }
    ++load_count_;
    auto pic = std::make_shared<Picture>(name, path_of(name), surface);
    pictures_.emplace(name, pic);
    return pic;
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
    SDL_Surface* surface = nullptr;
    if (!take_prefetched(name, &surface)) {
        surface = Picture::decode(path_of(name));
    }
    return adopt(name, surface);
}

// The worker goes first, so that nothing decoded for the old contents can be adopted later.
// Pictures still held elsewhere live on through their shared pointers.
void TextureCache::clear() {
    stop_prefetch();
    pictures_.clear();
    missing_.clear();
}

bool TextureCache::take_prefetched(const std::string& name, SDL_Surface** surface) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto queued = std::find_if(queue_.begin(), queue_.end(),
                               [&](const auto& entry) { return entry.first == name; });
    // Taking the name off the list keeps the worker from decoding it too; false tells picture() to
    // do it now.
    if (queued != queue_.end()) {
        queue_.erase(queued);
        return false;
    }
    // Its file is half decoded: a second decode here would cost as much as
    // the wait and race the worker for the name.
    decoded_.wait(lock, [&] { return in_flight_ != name; });
    auto done = std::find_if(done_.begin(), done_.end(),
                             [&](const auto& entry) { return entry.first == name; });
    if (done == done_.end()) {
        return false;
    }
    *surface = done->second;
    // The surface now belongs to the caller. It may be null after a failed decode, and the result
    // is still true, so the file is not tried twice.
    done_.erase(done);
    return true;
}

void TextureCache::prefetch(const std::vector<std::string>& names, std::function<void()> ready) {
    // SDL keeps one pixel format object per format for all surfaces and
    // frees it with the last of them, under a spin lock the thread
    // sanitizer cannot see. Held while a worker may decode, the formats a
    // decode meets are never freed then, so decodes on two threads share no
    // allocation that could look like a race.
    if (held_formats_.empty()) {
        for (Uint32 f : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_RGB24,
                         SDL_PIXELFORMAT_BGR24, SDL_PIXELFORMAT_INDEX8, SDL_PIXELFORMAT_XRGB8888})
            if (SDL_PixelFormat* held = SDL_AllocFormat(f)) held_formats_.push_back(held);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::string& name : names) {
        if (name.empty() || pictures_.count(name) != 0 || missing_.count(name) != 0 ||
            name == in_flight_)
            continue;
        auto same = [&](const auto& entry) { return entry.first == name; };
        if (std::any_of(queue_.begin(), queue_.end(), same) ||
            std::any_of(done_.begin(), done_.end(), same))
            continue;
        // The path is worked out here, so the worker never reads root_.
        queue_.emplace_back(name, path_of(name));
    }
    ready_ = std::move(ready);
    // A running worker finds the added names by itself, since it checks the queue under this same
    // mutex before it leaves its loop.
    if (working_ || queue_.empty()) {
        return;
    }
    // A worker that ran out of names has left its loop; only its thread
    // object remains to be joined.
    if (worker_ != nullptr) {
        SDL_WaitThread(std::exchange(worker_, nullptr), nullptr);
    }
    stop_ = false;
    working_ = true;
    worker_ = SDL_CreateThread(
        [](void* cache) {
            static_cast<TextureCache*>(cache)->worker_loop();
            return 0;
        },
        "picture decoder", this);
    if (worker_ == nullptr) {
        // Without a worker every picture is decoded at use, as it would be
        // without a prefetch.
        SDL_Log("picture: no decoder thread: %s", SDL_GetError());
        queue_.clear();
        working_ = false;
    }
}

// The mutex is held except during the decode and the `ready` call, so the UI thread is not blocked
// by file work and `ready` may itself call methods that lock.
void TextureCache::worker_loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_ && !queue_.empty()) {
        auto [name, path] = std::move(queue_.front());
        queue_.pop_front();
        in_flight_ = name;
        lock.unlock();
        SDL_Surface* surface = Picture::decode(path);
        lock.lock();
        in_flight_.clear();
        done_.emplace_back(std::move(name), surface);
        decoded_.notify_all();
        if (!ready_told_ && ready_) {
            ready_told_ = true;
            // Called through a copy, as prefetch() may replace ready_ while the lock is released.
            std::function<void()> ready = ready_;
            lock.unlock();
            ready();
            lock.lock();
        }
    }
    working_ = false;
}

// Entries are moved out under the lock, but adopted and uploaded without it, so the worker can go
// on. Failed decodes count towards `most` and the result as well.
int TextureCache::adopt_prefetched(SDL_Renderer* renderer, int most) {
    std::vector<std::pair<std::string, SDL_Surface*>> batch;
    std::function<void()> again;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        while (!done_.empty() && static_cast<int>(batch.size()) < most) {
            batch.push_back(std::move(done_.front()));
            done_.pop_front();
        }
        // With five waiting and `most` 2, three remain: the flag stays set and `ready` runs again
        // below. With none left it is cleared, so the worker's next picture is announced.
        ready_told_ = !done_.empty() && ready_;
        if (ready_told_) {
            again = ready_;
        }
    }
    for (auto& [name, surface] : batch) {
        std::shared_ptr<Picture> pic = adopt(name, surface);
        if (pic != nullptr && renderer != nullptr) {
            pic->texture(renderer);
        }
    }
    if (again) {
        again();
    }
    return static_cast<int>(batch.size());
}

// The lock is released before the join because the worker needs it to finish its file. Only after
// the join may the held formats and the undelivered surfaces be freed.
void TextureCache::stop_prefetch() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        queue_.clear();
    }
    if (worker_ != nullptr) {
        SDL_WaitThread(std::exchange(worker_, nullptr), nullptr);
    }
    for (SDL_PixelFormat* held : held_formats_) {
        SDL_FreeFormat(held);
    }
    held_formats_.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& entry : done_) {
        SDL_FreeSurface(entry.second);
    }
    done_.clear();
    ready_ = nullptr;
    ready_told_ = false;
    stop_ = false;
}

bool TextureCache::prefetching() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return working_;
}

}  // namespace engine
