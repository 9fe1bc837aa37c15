#include "engine/scene/AffineTransform.h"

#include <cmath>
#include <numbers>

namespace engine {

AffineTransform AffineTransform::rotation_cw(float degrees) {
    const double r = degrees * std::numbers::pi / 180.0;
    const float cs = static_cast<float>(std::cos(r));
    const float sn = static_cast<float>(std::sin(r));
    return {cs, -sn, sn, cs, 0, 0};
}

AffineTransform AffineTransform::operator*(const AffineTransform& q) const {
    return {a * q.a + c * q.b, b * q.a + d * q.b,        a * q.c + c * q.d,
            b * q.c + d * q.d, a * q.tx + c * q.ty + tx, b * q.tx + d * q.ty + ty};
}

bool AffineTransform::invertible() const {
    const float det = determinant();
    return std::isfinite(det) && std::fabs(det) > 1e-12f;
}

AffineTransform AffineTransform::inverted() const {
    if (!invertible()) return {};
    const float det = determinant();
    const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Rect AffineTransform::apply(const Rect& r) const {
    const Point p[4] = {apply(Point(r.min_x(), r.min_y())), apply(Point(r.max_x(), r.min_y())),
                        apply(Point(r.min_x(), r.max_y())), apply(Point(r.max_x(), r.max_y()))};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Point& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

float AffineTransform::rotation_cw_degrees() const {
    double deg = std::atan2(-b, a) * 180.0 / std::numbers::pi;
    if (deg <= -180.0) deg += 360.0;
    // Round away float noise so that dumps read 90, not 89.99999.
    deg = std::round(deg * 1000.0) / 1000.0;
    return static_cast<float>(deg == -0.0 ? 0.0 : deg);
}

}  // namespace engine
