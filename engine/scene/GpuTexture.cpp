#include "engine/scene/GpuTexture.h"

#include <utility>

namespace engine {

unsigned GpuTexture::current_generation_ = 1;

GpuTexture::GpuTexture(SDL_Texture* texture)
    : texture_(texture), generation_(current_generation_) {}

GpuTexture::~GpuTexture() {
    reset();
}

GpuTexture::GpuTexture(GpuTexture&& other) noexcept
    : texture_(std::exchange(other.texture_, nullptr)), generation_(other.generation_) {}

GpuTexture& GpuTexture::operator=(GpuTexture&& other) noexcept {
    if (this != &other) {
        reset();
        texture_ = std::exchange(other.texture_, nullptr);
        generation_ = other.generation_;
    }
    return *this;
}

SDL_Texture* GpuTexture::get() const {
    return generation_ == current_generation_ ? texture_ : nullptr;
}

void GpuTexture::reset(SDL_Texture* texture) {
    if (texture_ != nullptr && generation_ == current_generation_) {
        SDL_DestroyTexture(texture_);
    }
    texture_ = texture;
    generation_ = current_generation_;
}

void GpuTexture::renderer_destroyed() {
    ++current_generation_;
}

}  // namespace engine
