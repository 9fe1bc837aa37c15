#include "engine/scene/ResolutionPolicy.h"

#include <algorithm>
#include <cmath>

namespace engine {

ViewportFit ResolutionPolicy::no_border(Size frame, Size design) {
    ViewportFit fit;
    fit.visible = Rect(Point(), design);
    const bool usable = frame.width > 0 && frame.height > 0 && design.width > 0 &&
                        design.height > 0 && std::isfinite(frame.width) &&
                        std::isfinite(frame.height);
    if (!usable) return fit;
    fit.scale = std::max(frame.width / design.width, frame.height / design.height);
    const Size shown(frame.width / fit.scale, frame.height / fit.scale);
    fit.visible = Rect((design.width - shown.width) / 2, (design.height - shown.height) / 2,
                       shown.width, shown.height);
    return fit;
}

}  // namespace engine
