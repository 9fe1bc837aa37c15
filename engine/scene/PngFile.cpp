#include "engine/scene/PngFile.h"

#include <png.h>

#include <cstring>

namespace engine {

SDL_Surface* PngFile::read(const std::string& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        SDL_Log("picture: cannot load %s: %s", path.c_str(), image.message);
        return nullptr;
    }
    // BGRA in memory is ARGB8888 on this little-endian machine: the one
    // format every picture is kept in, so blending and colour modulation
    // are the same whatever the file stored. A 16-bit file without colour
    // information is taken as sRGB, as an 8-bit one is, not as linear light.
    image.format = PNG_FORMAT_BGRA;
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(image.width),
                                                          static_cast<int>(image.height), 32,
                                                          SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        SDL_Log("picture: no room for %s: %s", path.c_str(), SDL_GetError());
        png_image_free(&image);
        return nullptr;
    }
    if (png_image_finish_read(&image, nullptr, surface->pixels, surface->pitch, nullptr) == 0) {
        SDL_Log("picture: cannot decode %s: %s", path.c_str(), image.message);
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return surface;
}

bool PngFile::write(SDL_Surface* surface, const std::string& path) {
    SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb == nullptr) {
        SDL_Log("png: cannot convert for %s: %s", path.c_str(), SDL_GetError());
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(argb->w);
    image.height = static_cast<png_uint_32>(argb->h);
    image.format = PNG_FORMAT_BGRA;
    SDL_LockSurface(argb);
    const bool ok =
        png_image_write_to_file(&image, path.c_str(), 0, argb->pixels, argb->pitch, nullptr) != 0;
    SDL_UnlockSurface(argb);
    if (!ok) SDL_Log("png: cannot write %s: %s", path.c_str(), image.message);
    if (argb != surface) SDL_FreeSurface(argb);
    return ok;
}

}  // namespace engine
