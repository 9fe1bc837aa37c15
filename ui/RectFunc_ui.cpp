#include "ui/RectFunc_ui.h"

#include <algorithm>
#include <cmath>

#include "ui/PublicFunc_ui.h"

engine::Rect RectFunc_ui::getcalcRect_Dlg_new(int kind, bool noRaise) {
    return getcalcRect_Dlg_new(kind, noRaise, PublicFunc_ui::getcalcRect_Screen());
}

engine::Rect RectFunc_ui::getcalcRect_Dlg_new(int kind, bool noRaise, const engine::Rect& screen) {
    float s = std::min(screen.width(), screen.height());
    float height;
    if (kind > 0)
        height = 0.9f * screen.height();
    else if (kind == 0)
        height = s;
    else if (kind == -2)
        height = s * 50 / 100;
    else
        height = s * 70 / 100;
    engine::Rect r = CenterRect(engine::Rect(0, 0, s, height), screen);
    if (!noRaise) {
        // A dialog that already touches the top edge still moves by one unit.
        float d = std::fabs(screen.max_y() - r.max_y()) * 4 / 5;
        r.origin.y += std::max(d, 1.0f);
    }
    return r;
}

engine::Rect RectFunc_ui::getcalcRect_MessegeBox() {
    return getcalcRect_MessegeBox(PublicFunc_ui::getcalcRect_Screen());
}

engine::Rect RectFunc_ui::getcalcRect_MessegeBox(const engine::Rect& screen) {
    float s = std::min(screen.width(), screen.height());
    return CenterRect(engine::Rect(0, 0, s, s / 2), screen);
}

engine::Rect RectFunc_ui::CenterRect(const engine::Rect& r, const engine::Rect& in) {
    return engine::Rect(in.mid_x() - r.width() / 2, in.mid_y() - r.height() / 2, r.width(),
                        r.height());
}

engine::Rect RectFunc_ui::Rect_add_sub(const engine::Rect& r, const engine::Size& d) {
    return engine::Rect(r.min_x() - d.width, r.min_y() - d.height, r.width() + 2 * d.width,
                        r.height() + 2 * d.height);
}

engine::Rect RectFunc_ui::Rect_sub(const engine::Rect& r, float f) {
    return engine::Rect(r.min_x() + f * r.width(), r.min_y() + f * r.height(),
                        r.width() - 2 * f * r.width(), r.height() - 2 * f * r.height());
}

float RectFunc_ui::CenterX(const engine::Rect& r) {
    return r.mid_x();
}

float RectFunc_ui::CenterY(const engine::Rect& r) {
    return r.mid_y();
}

engine::Point RectFunc_ui::LeftTopPoint(const engine::Rect& r) {
    return engine::Point(r.min_x(), r.max_y());
}

engine::Point RectFunc_ui::RightCenterPoint(const engine::Rect& r) {
    return engine::Point(r.max_x(), r.mid_y());
}
