#pragma once

#include <cstdint>

namespace engine {

struct Color3B {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;

    constexpr Color3B() = default;
    constexpr Color3B(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_) : r(r_), g(g_), b(b_) {}
    constexpr bool operator==(const Color3B&) const = default;
};

struct Color4B {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    std::uint8_t a = 255;

    constexpr Color4B() = default;
    constexpr Color4B(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_ = 255)
        : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color4B(Color3B c, std::uint8_t a_ = 255) : r(c.r), g(c.g), b(c.b), a(a_) {}
    constexpr Color3B rgb() const { return {r, g, b}; }
    constexpr bool operator==(const Color4B&) const = default;
};

// `c` as drawn under a node's tint and displayed opacity.
constexpr Color4B tinted(Color4B c, Color3B tint, std::uint8_t opacity) {
    return Color4B(static_cast<std::uint8_t>(c.r * tint.r / 255),
                   static_cast<std::uint8_t>(c.g * tint.g / 255),
                   static_cast<std::uint8_t>(c.b * tint.b / 255),
                   static_cast<std::uint8_t>(c.a * opacity / 255));
}

}  // namespace engine
