// The tray's geometry. Every function works from the rectangle it is given,
// so a layout after any change (a call, the end of the bidding, a new
// screen size) needs nothing remembered.
#include <algorithm>

#include "panels/Input_Tray2024_Ctrl.h"
#include "ui/RectFunc_ui.h"

using Geo = Input_Tray2024_Ctrl::RectFunc_Tray_2024;

namespace {

constexpr float kZoneAspect = 0.677777f;  // width / height of the tray and its lead area
// A fraction of a height, used for the gaps along x as well, so that gaps in both directions are
// equal.
constexpr float kGap = 0.0095f;

}  // namespace

engine::Rect Geo::calcRect_inputZone(const engine::Rect& r) {
    float w = r.width();
    float h = r.height();
    // The side that is too long for the aspect gives way. A rectangle of 1000 by 600 would need a
    // height of 1475 for its full width, so the height stays 600 and the width becomes about 407.
    if (h > w / kZoneAspect)
        h = w / kZoneAspect;
    else
        w = h * kZoneAspect;
    return RectFunc_ui::CenterRect(engine::Rect(0, 0, w, h), r);
}

engine::Rect Geo::calcRect_tray(const engine::Rect& r, bool ended) {
    const engine::Rect z = calcRect_inputZone(r);
    if (!ended) return z;
    // Once the bidding has ended the tray keeps the upper 80 percent, and the fifth below it is
    // left for the lead and result boxes.
    const float h = z.height() * 80 / 100;
    return engine::Rect(z.min_x(), z.max_y() - h, z.width(), h);
}

float Geo::seat_thickness(const engine::Rect& tray, bool ended) {
    return (ended ? 0.2f : 0.285f) * tray.width();
}

// Lays the four strips around the tray's edge, with seat 0 at the top, 1 on the right, 2 at the
// bottom and 3 on the left. An unknown seat gets a default rectangle.
engine::Rect Geo::calcRect_Seat(const engine::Rect& t, int seat, bool ended) {
    const float a = seat_thickness(t, ended);
    const float g = kGap * t.height();
    // While the bidding runs, seats 2 and 0 take the full width and the side strips fit between
    // them, with a gap at both ends.
    if (!ended) {
        switch (seat) {
            case 2:
                return engine::Rect(t.min_x(), t.min_y(), t.width(), a);
            case 0:
                return engine::Rect(t.min_x(), t.max_y() - a, t.width(), a);
            case 3:
                return engine::Rect(t.min_x(), t.min_y() + a + g, a, t.height() - 2 * (a + g));
            case 1:
                return engine::Rect(t.max_x() - a, t.min_y() + a + g, a, t.height() - 2 * (a + g));
            default:
                return engine::Rect();
        }
    }
    // After the end the strips form a pinwheel: each starts in a corner of its own and stops one
    // gap short of the next strip, so all four lose the same a + g from their length.
    switch (seat) {
        case 2:
            return engine::Rect(t.min_x() + a + g, t.min_y(), t.width() - a - g, a);
        case 0:
            return engine::Rect(t.min_x(), t.max_y() - a, t.width() - a - g, a);
        case 3:
            return engine::Rect(t.min_x(), t.min_y(), a, t.height() - a - g);
        case 1:
            return engine::Rect(t.max_x() - a, t.min_y() + a + g, a, t.height() - a - g);
        default:
            return engine::Rect();
    }
}

// Scales a card to the thickness of the seat's strip and places it by its index. The scale depends
// on count, so the cards of one row must be laid out with the same count to line up. The size
// stays in the card's own width and height for the side seats too, while their position moves
// along y.
engine::Rect Geo::calcRect_BidCard_2022(const engine::Rect& t, int seat, int index, int count,
                                        engine::Size cardSize, bool ended) {
    const engine::Rect s = calcRect_Seat(t, seat, ended);
    const bool across = seat == 1 || seat == 3;
    const float cardH = across ? s.width() : s.height();
    const float room = across ? s.height() : s.width();
    if (cardSize.width <= 0 || cardSize.height <= 0) return engine::Rect(s.origin, engine::Size());
    float k = cardH / cardSize.height;
    // Cards overlap by half a card; a long row is squeezed so that it
    // always stays inside its strip.
    const float need = k * cardSize.width * 0.5f * static_cast<float>(count);
    // The need counts half a card for each card, but the last one shows its other half as well;
    // the reserve of 0.6 card heights is for that half.
    const float fit = room - 0.6f * cardH;
    // Only the width shrinks, since the height returned is cardH. With cards of 60 by 90, a strip
    // 90 thick and 300 long and ten cards, need is 300 and fit 246, so the width falls to 49.2 and
    // the last card ends at 270.6. The test on need avoids a division by zero for an empty row.
    if (need > fit && need > 0) k *= std::max(0.0f, fit) / need;
    const float w = cardSize.width * k;
    const float step = w * 0.5f * static_cast<float>(index);
    // Each row starts at the left hand of a player facing the middle: seat 2 from the left, 0 from
    // the right, 1 from the bottom and 3 from the top.
    switch (seat) {
        case 2:
            return engine::Rect(s.min_x() + step, s.min_y(), w, cardH);
        case 0:
            return engine::Rect(s.min_x() + s.width() - w - step, s.min_y(), w, cardH);
        case 1:
            return engine::Rect(s.min_x(), s.min_y() + step, w, cardH);
        case 3:
            return engine::Rect(s.min_x(), s.min_y() + s.height() - w - step, w, cardH);
        default:
            return engine::Rect();
    }
}

engine::Point Geo::calcPos_Btn_CallBidBox(const engine::Rect& t, int buttonHeight, int seat,
                                          bool ended) {
    // Integer division drops the half unit of an odd height, so 45 gives 22. The points returned
    // lie this far inside the strip's inner edge, on the tray's middle line.
    const float half = static_cast<float>(buttonHeight / 2);
    const float d = seat_thickness(t, ended);
    switch (seat) {
        case 2:
            return engine::Point(t.mid_x(), t.min_y() + d + half);
        case 0:
            return engine::Point(t.mid_x(), t.max_y() - d - half);
        case 1:
            return engine::Point(t.max_x() - d - half, t.mid_y());
        case 3:
            return engine::Point(t.min_x() + d + half, t.mid_y());
        default:
            return t.origin;
    }
}

engine::Rect Geo::calcRect_zone_OpenningResultOK(const engine::Rect& c) {
    const engine::Rect z = calcRect_inputZone(c);
    const float trayH = calcRect_tray(c, true).height();
    // Asks for the ended tray whatever the current state, so this zone exists only below the
    // smaller tray. For a panel of 1000 by 600 it is 600 - 480 - 5.7 = 114.3 high.
    return engine::Rect(z.min_x(), z.min_y(), z.width(), z.height() - trayH - kGap * c.height());
}

engine::Rect Geo::calcRect_Title_OpenningLead(const engine::Rect& c) {
    const engine::Rect z = calcRect_zone_OpenningResultOK(c);
    const float h = z.height() / 6;
    return engine::Rect(z.min_x() + h / 4, z.max_y() - h, z.width(), h);
}

engine::Rect Geo::calcRect_btnSuit_OpenningLead(const engine::Rect& c, int suit) {
    const engine::Rect z = calcRect_zone_OpenningResultOK(c);
    const float below = z.height() - z.height() / 6;
    // The part below the title is split into four rows: the suits take the first and the ranks the
    // other three.
    const float h = below / 4;
    return RectFunc_ui::Rect_sub(engine::Rect(z.min_x() + static_cast<float>(suit) * z.width() / 4,
                                              z.min_y() + below - h, z.width() / 4, h),
                                 0.035f);
}

engine::Rect Geo::calcRect_Openning_rank(const engine::Rect& c, int rank) {
    const engine::Rect z = calcRect_zone_OpenningResultOK(c);
    const float below = z.height() - z.height() / 6;
    const float h = below / 4;
    const int column = (14 - rank) % 5;
    // Rows count from 1 at the top, and the suits hold row 1. Rank 14 opens row 2, rank 9 opens
    // row 3, and rank 2 stands in column 2 of row 4, on the zone's bottom edge.
    const int row = (14 - rank) / 5 + 2;
    const engine::Rect cell(z.min_x() + static_cast<float>(column) * z.width() / 5,
                            z.min_y() + below - h * static_cast<float>(row), z.width() / 5, h);
    return RectFunc_ui::Rect_add_sub(cell, engine::Size(-0.035f * h, -0.035f * h));
}

engine::Rect Geo::calcRect_btn_Result_(const engine::Rect& c, int index) {
    const engine::Rect z = calcRect_zone_OpenningResultOK(c);
    const float h = z.height() / 4;
    const float w = z.width() / 5;
    // The shift by one leaves the top left cell free: index 0 is in column 1 of row 1, index 4
    // opens row 2, and index 13 ends row 3. The fourth row is left for calcRect_Btn_Sure.
    const int column = (index + 1) % 5;
    const int row = (index + 1) / 5 + 1;
    return engine::Rect(z.min_x() + static_cast<float>(column) * w,
                        z.min_y() + z.height() - h * static_cast<float>(row), w, h);
}

engine::Rect Geo::calcRect_Btn_Sure(const engine::Rect& c) {
    const engine::Rect z = calcRect_zone_OpenningResultOK(c);
    return engine::Rect(z.min_x() + z.width() / 4, z.min_y(), z.width() / 2, z.height() / 4);
}
