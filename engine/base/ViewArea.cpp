#include "engine/base/ViewArea.h"

namespace engine {
namespace {
// The design resolution until a director says otherwise.
Rect g_visible(0, 0, 480, 720);
}  // namespace

Rect ViewArea::visible() {
    return g_visible;
}
void ViewArea::set_visible(const Rect& r) {
    g_visible = r;
}

}  // namespace engine
