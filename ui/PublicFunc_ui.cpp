#include "ui/PublicFunc_ui.h"

#include <algorithm>

#include "engine/base/ViewArea.h"

engine::Rect PublicFunc_ui::getcalcRect_Screen() {
    return getcalcRect_Screen(engine::ViewArea::visible());
}

engine::Rect PublicFunc_ui::getcalcRect_Screen(const engine::Rect& visible) {
    float w = visible.width();
    float h = visible.height();
    if (w <= h) return visible;
    float width = 0.75f * h;
    return engine::Rect(visible.min_x() + (w - width) / 2, visible.min_y(), width, h);
}

float PublicFunc_ui::getWidth_screenShortBoder() {
    engine::Rect screen = getcalcRect_Screen();
    return std::min(screen.width(), screen.height());
}

float PublicFunc_ui::getcalc_Height_button() {
    return getWidth_screenShortBoder() * 0.095f;
}

float PublicFunc_ui::getcalc_Height_menuItem() {
    return getcalc_Height_button() * 1.35f;
}

float PublicFunc_ui::getcalc_Height_smallButton() {
    return getcalc_Height_button() * 0.76f;
}

float PublicFunc_ui::getcalc_FontSize_Button() {
    return getcalc_Height_button() * 0.76f;
}

float PublicFunc_ui::getcalc_FontSize_smallButton() {
    return getcalc_Height_smallButton() * 0.76f;
}

float PublicFunc_ui::legible_font_size() {
    return getcalc_Height_button() * 0.45f;
}

std::string PublicFunc_ui::getFontName_wy() {
    return "fonts/SourceHanSansCN-Normal.otf";
}

engine::Color4B PublicFunc_ui::colour_of_strain(int strain) {
    switch (strain) {
        case 0:
            return engine::Color4B(48, 96, 0, 255);
        case 1:
            return engine::Color4B(229, 81, 11, 255);
        case 2:
            return engine::Color4B(203, 36, 32, 255);
        case 3:
            return engine::Color4B(19, 53, 143, 255);
        default:
            return engine::Color4B(0, 0, 0, 255);
    }
}
