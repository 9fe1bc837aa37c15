#pragma once

#include <SDL.h>

#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/AffineTransform.h"
#include "engine/scene/Color.h"

namespace engine {

class Renderer;

// Border widths of a nine-slice picture, in picture pixels.
struct Insets {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;

    constexpr bool operator==(const Insets&) const = default;
};

// One of the up to nine pieces: `source` in picture pixels with y downwards
// (as the picture is stored), `target` in the node's own coordinates with y
// upwards.
struct SlicePatch {
    Rect source;
    Rect target;
};

// Cuts a picture into corners that keep their size, edges that stretch in
// one direction and a centre that stretches in both.
class NineSlice {
public:
    // When the target is narrower (lower) than the two borders together, the
    // borders shrink in proportion and the centre column (row) vanishes, so
    // the picture never folds over itself. Pieces of zero area are left out.
    // Borders that leave the picture no centre are ignored on that axis.
    static std::vector<SlicePatch> patches(Size picture, Insets insets, Size target);

    // The insets a picture of this size gets when it names none: a third of
    // each side, so that rounded corners stay round.
    static Insets default_insets(Size picture);

    // Draws the picture over (0, 0, target) in local coordinates.
    static void draw(Renderer& renderer, const AffineTransform& world, SDL_Texture* texture,
                     Size picture, Insets insets, Size target, Color4B tint);
};

}  // namespace engine
