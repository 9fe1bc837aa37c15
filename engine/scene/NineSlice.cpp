#include "engine/scene/NineSlice.h"

#include <algorithm>

#include "engine/scene/Renderer.h"

namespace engine {

namespace {

struct Span {
    float src0, src1;  // picture, from the top or left
    float dst0, dst1;  // target, from the bottom or left
};

// Three spans along one axis. `first` is the border at the start of the
// picture axis, `last` the one at its end.
void split_axis(float picture, float first, float last, float target, Span out[3]) {
    first = std::max(first, 0.0f);
    last = std::max(last, 0.0f);
    if (first + last >= picture) {
        // Borders that leave no centre to stretch: the picture is scaled
        // whole along this axis.
        first = last = 0;
    }
    float t_first = first;
    float t_last = last;
    if (first + last > target) {
        float k = (first + last) > 0 ? target / (first + last) : 0;
        t_first = first * k;
        t_last = target - t_first;
    }
    out[0] = {0, first, 0, t_first};
    out[1] = {first, picture - last, t_first, target - t_last};
    out[2] = {picture - last, picture, target - t_last, target};
}

}  // namespace

std::vector<SlicePatch> NineSlice::patches(Size picture, Insets insets, Size target) {
    std::vector<SlicePatch> result;
    if (picture.width <= 0 || picture.height <= 0 || target.width <= 0 || target.height <= 0) {
        return result;
    }
    Span cols[3];
    Span rows[3];
    split_axis(picture.width, insets.left, insets.right, target.width, cols);
    // Picture rows run from the top; target rows from the bottom. Split the
    // vertical axis from the top and mirror the target side.
    split_axis(picture.height, insets.top, insets.bottom, target.height, rows);
    for (const Span& r : rows) {
        for (const Span& c : cols) {
            float sw = c.src1 - c.src0;
            float sh = r.src1 - r.src0;
            float tw = c.dst1 - c.dst0;
            float th = r.dst1 - r.dst0;
            if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0) {
                continue;
            }
            Rect source(c.src0, r.src0, sw, sh);
            Rect dest(c.dst0, target.height - r.dst1, tw, th);
            result.push_back({source, dest});
        }
    }
    return result;
}

Insets NineSlice::default_insets(Size picture) {
    return {picture.width / 3, picture.width / 3, picture.height / 3, picture.height / 3};
}

void NineSlice::draw(Renderer& renderer, const AffineTransform& world, SDL_Texture* texture,
                     Size picture, Insets insets, Size target, Color4B tint) {
    if (texture == nullptr) {
        return;
    }
    for (const SlicePatch& p : patches(picture, insets, target)) {
        renderer.draw_texture(texture, world, p.target, p.source, tint);
    }
}

}  // namespace engine
