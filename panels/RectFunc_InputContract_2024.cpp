/*
 * Computes the boxes of the contract entry panel as a chain of rectangles, each cut from the one
 * before. The input zone comes out of R, the button zone is that zone without its title, and the
 * zone of the open step is what remains below the row of chosen items. y grows upwards, so boxes
 * hang from max_y, and a smaller height lowers the top edge while the bottom stays. No state is
 * kept, so the functions can be called in any order, but a change to an early zone moves the boxes
 * built on it.
 */
#include "panels/RectFunc_InputContract_2024.h"

#include <algorithm>

#include "bridge/CBid_static.h"
#include "panels/EntryPanel_boxes.h"
#include "ui/RectFunc_ui.h"

namespace {

// Double, declarer and lead boxes keep the 220 : 160 shape of their cards.
constexpr float kCardAspect = 160.0f / 220.0f;

}  // namespace

using RectFunc = Input_normal_Ctrl2024::RectFunc_InputContract_2024;

float RectFunc::gap(const engine::Rect& R) {
    return 0.0125f * std::min(R.width(), R.height());
}

engine::Rect RectFunc::calcRect_InputZone(const engine::Rect& R) {
    return entry_boxes::input_zone(R);
}

engine::Rect RectFunc::calcRect_title(const engine::Rect& R) {
    const engine::Rect z = calcRect_InputZone(R);
    const float t = 0.08f * z.height();
    return engine::Rect(z.min_x() + 0.25f * t, z.max_y() - t, z.width(), t);
}

engine::Rect RectFunc::calcRect_BtnZone(const engine::Rect& R) {
    engine::Rect z = calcRect_InputZone(R);
    z.size.height -= 0.08f * z.height() + gap(R);
    return z;
}

engine::Rect RectFunc::calcRect_btn_Seleted(const engine::Rect& R, int k) {
    const engine::Rect b = calcRect_BtnZone(R);
    // Slots 0 to 3 take 0.9 of the width: in a zone 400 wide each is 90 by 60 and slot 3 ends at
    // 360.
    const float s = 0.225f * b.width();
    return engine::Rect(b.min_x() + s * k, b.max_y() - 2 * s / 3, s, 2 * s / 3);
}

engine::Rect RectFunc::calcRect_BtnZone_notSelected(const engine::Rect& R) {
    engine::Rect z = calcRect_InputZone(R);
    z.size.height = calcRect_btn_Seleted(R, 0).min_y() - z.min_y() - gap(R);
    return z;
}

engine::Rect RectFunc::calcRect_Btn_normal_Bid(const engine::Rect& R, int code) {
    const engine::Rect b = calcRect_BtnZone(R);
    const float cw = b.width() / 5;
    // The grid hangs from the top of the whole button zone, so its first row shares the strip of
    // the chosen items. The division by 8.5 keeps seven rows inside a low zone. For i = 7 the box
    // is in column 2 of row 1, the second row from the top.
    const float ch = std::min(b.height() / 8.5f, 2 * cw / 3);
    const int i = code - Input_normal_Ctrl2024::kFirstContract;
    const int column = i % 5;
    const int row = i / 5;
    return engine::Rect(b.min_x() + cw * column, b.max_y() - ch * (row + 1), cw, ch);
}

engine::Rect RectFunc::calcRect_Btn_normal_Double(const engine::Rect& R, int code) {
    const engine::Rect n = calcRect_BtnZone_notSelected(R);
    const float d = 0.225f * n.width();
    const float h = d * kCardAspect;
    // Place 0 stays empty, and a code other than kRedouble lands in place 1.
    const int place = code == CBid_static::kRedouble ? 2 : 1;
    return engine::Rect(n.min_x() + place * d, n.max_y() - h, d, h);
}

engine::Rect RectFunc::calcRect_Btn_normal_Declarer(const engine::Rect& R, int seat) {
    const engine::Rect n = calcRect_BtnZone_notSelected(R);
    const float w = n.width() / 4;
    const float h = w * kCardAspect;
    const float top = calcRect_Btn_normal_Double(R, CBid_static::kDouble).min_y() - gap(R);
    return engine::Rect(n.min_x() + seat * w, top - h, w, h);
}

engine::Rect RectFunc::calcRect_Btn_LeadSuit(const engine::Rect& R, int suit) {
    const engine::Rect n = calcRect_BtnZone_notSelected(R);
    const float w = n.width() / 4;
    const float h = w * kCardAspect;
    return engine::Rect(n.min_x() + suit * w, n.max_y() - h, w, h);
}

engine::Rect RectFunc::calcRect_Btn_LeadRank(const engine::Rect& R, int rank) {
    const engine::Rect n = calcRect_BtnZone_notSelected(R);
    const float q = n.width() / 5;
    const float lead_h = calcRect_Btn_LeadSuit(R, 0).height();
    // Rank 14 comes first: rank 9 gives 5, so column 0 of row 1, and rank 2 gives 12, so column 2
    // of row 2.
    const int column = (14 - rank) % 5;
    const int row = (14 - rank) / 5;
    const engine::Rect cell(n.min_x() + q * column, n.max_y() - lead_h - q * (row + 1), q, q);
    return RectFunc_ui::Rect_add_sub(cell, engine::Size(-0.035f * q, -0.035f * q));
}

engine::Rect RectFunc::calcRect_Btn_Result(const engine::Rect& R, int index) {
    engine::Rect zone = calcRect_BtnZone_notSelected(R);
    // The space under the lead row is a fraction of the input zone, not of
    // the panel: on a panel wider than the zone (a square screen) a
    // fraction of the panel pushed the last row of results onto OK.
    zone.size.height -= 0.05f * zone.width() + calcRect_Btn_LeadSuit(R, 0).height();
    const float w = zone.width() / 5;
    const float h = 2 * w / 3;
    // Rows are two gaps apart, so index 7 stands in column 2, one box height and two gaps below
    // the first row.
    const float top = zone.max_y() - (h + 2 * gap(R)) * (index / 5);
    return engine::Rect(zone.min_x() + w * (index % 5), top - h, w, h);
}

engine::Rect RectFunc::calcRect_Btn_OK(const engine::Rect& R) {
    const engine::Rect n = calcRect_BtnZone_notSelected(R);
    const float w = n.width() / 2;
    const float h = 0.3f * w;
    // The box floats two of its own heights above the zone's bottom: in a zone 400 wide it is 200
    // by 60 and starts 120 up.
    return engine::Rect(n.min_x() + (n.width() - w) / 2, n.min_y() + 2 * h, w, h);
}
