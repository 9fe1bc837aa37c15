/*
 * Pairs each owned SDL texture with a generation number and an entry in one process-wide map keyed
 * by the raw pointer. Construction and reset add the entry; reset, which the destructor also runs,
 * removes it along with the turned copies. Moves leave the map alone, since the pointer stays the
 * same. Raising the shared generation cuts off all older handles at once.
 */
#include "engine/scene/GpuTexture.h"

#include <unordered_map>
#include <utility>

namespace engine {

unsigned GpuTexture::current_generation_ = 1;

namespace {

struct QuarterTurns {
    SDL_Texture* clockwise = nullptr;
    SDL_Texture* counter_clockwise = nullptr;
    unsigned long long serial = 0;
};

// Every texture a GpuTexture owns now, with its turned copies. Never
// destroyed: GpuTextures in static storage let go of theirs at exit.
std::unordered_map<SDL_Texture*, QuarterTurns>& owned() {
    static auto* map = new std::unordered_map<SDL_Texture*, QuarterTurns>();
    return *map;
}

void adopt(SDL_Texture* texture) {
    static unsigned long long next_serial = 0;
    // Counting up before storing makes the first serial 1, which leaves 0 free to mean not owned.
    if (texture != nullptr) owned()[texture] = QuarterTurns{nullptr, nullptr, ++next_serial};
}

// Forgets `texture`; its turned copies are destroyed when `alive`.
void release(SDL_Texture* texture, bool alive) {
    const auto it = owned().find(texture);
    if (it == owned().end()) return;
    if (alive) {
        if (it->second.clockwise) SDL_DestroyTexture(it->second.clockwise);
        if (it->second.counter_clockwise) SDL_DestroyTexture(it->second.counter_clockwise);
    }
    owned().erase(it);
}

}  // namespace

GpuTexture::GpuTexture(SDL_Texture* texture) : texture_(texture), generation_(current_generation_) {
    adopt(texture);
}

GpuTexture::~GpuTexture() {
    reset();
}

GpuTexture::GpuTexture(GpuTexture&& other) noexcept
    : texture_(std::exchange(other.texture_, nullptr)), generation_(other.generation_) {}

GpuTexture& GpuTexture::operator=(GpuTexture&& other) noexcept {
    if (this != &other) {
        reset();
        texture_ = std::exchange(other.texture_, nullptr);
        // Taken from the source rather than the current generation, so a stale texture stays stale
        // after a move.
        generation_ = other.generation_;
    }
    return *this;
}

SDL_Texture* GpuTexture::get() const {
    return generation_ == current_generation_ ? texture_ : nullptr;
}

void GpuTexture::reset(SDL_Texture* texture) {
    // A stale pointer must not reach the map: a newer texture may have the same address, and its
    // entry would be erased.
    if (texture_ != nullptr && generation_ == current_generation_) {
        release(texture_, true);
        SDL_DestroyTexture(texture_);
    }
    texture_ = texture;
    generation_ = current_generation_;
    adopt(texture);
}

void GpuTexture::renderer_destroyed() {
    // A handle made in generation 1 gives null from get() once this reaches 2.
    ++current_generation_;
    // The copies died with their renderer.
    owned().clear();
}

unsigned long long GpuTexture::serial_of(SDL_Texture* texture) {
    const auto it = owned().find(texture);
    return it == owned().end() ? 0 : it->second.serial;
}

SDL_Texture** GpuTexture::quarter_turned_slot(SDL_Texture* texture, bool clockwise) {
    const auto it = owned().find(texture);
    if (it == owned().end()) return nullptr;
    // Adding other textures does not move a map element, so the slot stays valid until this
    // texture's entry is erased.
    return clockwise ? &it->second.clockwise : &it->second.counter_clockwise;
}

}  // namespace engine
