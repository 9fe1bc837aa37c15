#pragma once

#include <SDL.h>

#include <string>

namespace engine {

// Pictures and screenshots as PNG files, through libpng alone. The program
// reads and writes no other format, and SDL_image would bring its decoders
// for TIFF, JPEG and WebP (and their libraries) into every start.
class PngFile {
public:
    // The file decoded as ARGB8888, whatever it stored (palette, grey, RGB,
    // with or without alpha); null, logged, when it cannot be read.
    static SDL_Surface* read(const std::string& path);
    // `surface` written as 8-bit RGBA; false, logged, on failure.
    static bool write(SDL_Surface* surface, const std::string& path);
};

}  // namespace engine
