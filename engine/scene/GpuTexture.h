#pragma once

#include <SDL.h>

namespace engine {

// Owns one SDL texture. Textures die with their renderer, and nodes may well
// outlive it (a scene destroyed after the window), so each texture remembers
// the renderer generation it was made in and is neither used nor destroyed
// once that renderer is gone.
class GpuTexture {
public:
    GpuTexture() = default;
    explicit GpuTexture(SDL_Texture* texture);
    ~GpuTexture();
    GpuTexture(GpuTexture&& other) noexcept;
    GpuTexture& operator=(GpuTexture&& other) noexcept;
    GpuTexture(const GpuTexture&) = delete;
    GpuTexture& operator=(const GpuTexture&) = delete;

    // Null when empty or when its renderer has been destroyed since.
    SDL_Texture* get() const;
    void reset(SDL_Texture* texture = nullptr);

    // Called just before a renderer is destroyed: every texture made so far
    // becomes empty without being touched.
    static void renderer_destroyed();

    // Where the copy of `texture` turned a quarter clockwise (or counter-
    // clockwise) is kept once the renderer has made it; the copy is
    // destroyed with `texture`. Null when `texture` is not owned by a
    // GpuTexture of the current generation: then nothing could destroy a
    // copy in time, and none may be made.
    static SDL_Texture** quarter_turned_slot(SDL_Texture* texture, bool clockwise);
    // A number that no other texture owned by a GpuTexture had or will have,
    // even one made later at the same address; 0 for a texture not owned.
    static unsigned long long serial_of(SDL_Texture* texture);

private:
    SDL_Texture* texture_ = nullptr;
    unsigned generation_ = 0;
    static unsigned current_generation_;
};

}  // namespace engine
