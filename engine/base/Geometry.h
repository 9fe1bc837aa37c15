/*
 * Plain float value types for 2D layout. A rectangle stores only its lower-left corner and its
 * size; the upper edges and the middle are worked out from these on each call, so moving the
 * origin moves the whole rectangle. Nothing here checks or normalises a negative size.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

// Design coordinates: x to the right, y upwards, origin bottom-left.
struct Point {
    float x = 0;
    float y = 0;

    constexpr Point() = default;
    constexpr Point(float x_, float y_) : x(x_), y(y_) {}

    constexpr Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    constexpr Point operator-(Point o) const { return {x - o.x, y - o.y}; }
    constexpr Point operator*(float f) const { return {x * f, y * f}; }
    // Exact float comparison: points reached by different arithmetic may differ in the last bit,
    // and a NaN coordinate makes a point unequal to itself.
    constexpr bool operator==(const Point&) const = default;
};

struct Size {
    float width = 0;
    float height = 0;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
};

// (x, y) is the lower-left corner.
struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}

    constexpr float min_x() const { return origin.x; }
    constexpr float min_y() const { return origin.y; }
    constexpr float max_x() const { return origin.x + size.width; }
    constexpr float max_y() const { return origin.y + size.height; }
    constexpr float mid_x() const { return origin.x + size.width / 2; }
    constexpr float mid_y() const { return origin.y + size.height / 2; }
    constexpr float width() const { return size.width; }
    constexpr float height() const { return size.height; }

    // Half-open on the upper edges so that two touching rectangles never
    // both contain a point on their common edge.
    constexpr bool contains(Point p) const {
        // Rect(0, 0, 10, 10) contains (0, 0) but not (10, 5). A width or height of zero or less
        // contains no point.
        return p.x >= min_x() && p.x < max_x() && p.y >= min_y() && p.y < max_y();
    }

    // Bounding box of both, gaps included. An empty rectangle still counts with its origin: a
    // default Rect united with (5, 5, 2, 2) gives (0, 0, 7, 7).
    Rect united(const Rect& o) const {
        float x0 = std::min(min_x(), o.min_x());
        float y0 = std::min(min_y(), o.min_y());
        float x1 = std::max(max_x(), o.max_x());
        float y1 = std::max(max_y(), o.max_y());
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }

    constexpr bool operator==(const Rect&) const = default;
};

}  // namespace engine
