#pragma once

#include "engine/base/Geometry.h"

namespace engine {

// x' = a·x + c·y + tx, y' = b·x + d·y + ty. Composition reads right to left:
// (p * q).apply(v) == p.apply(q.apply(v)).
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Clockwise degrees, with y upwards.
    static AffineTransform rotation_cw(float degrees);

    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    AffineTransform operator*(const AffineTransform& q) const;
    float determinant() const { return a * d - b * c; }
    // Identity for a singular transform (a zero scale): nothing maps back.
    AffineTransform inverted() const;
    bool invertible() const;

    // Axis-aligned bounds of the transformed rectangle.
    Rect apply(const Rect& r) const;
    // The clockwise rotation this transform applies to the x axis, degrees.
    float rotation_cw_degrees() const;
};

}  // namespace engine
