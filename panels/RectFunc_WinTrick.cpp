/*
 * Stacks the rows of the tricks entry panel from the top down: title, declarers, strains, results
 * and OK. Each row takes its top from the bottom edge of the row above, so a change of one height
 * moves the rows below it. Box heights and paddings come from the zone's width alone, so the
 * zone's height does not limit the stack.
 */
#include "panels/RectFunc_WinTrick.h"

#include "panels/EntryPanel_boxes.h"

using RectFunc = Input_WinTrick_Ctrl::RectFunc_WinTrick;

engine::Rect RectFunc::calcRect_InputZone_winTrick(const engine::Rect& R) {
    return entry_boxes::input_zone(R);
}

float RectFunc::calcHeight_btn(const engine::Rect& R) {
    // This comes to a sixth of the zone's width, so a zone 240 wide has boxes 40 high.
    return calcRect_InputZone_winTrick(R).width() * 0.25f * 160 / 240;
}

float RectFunc::calc_Padding(const engine::Rect& R) {
    return calcRect_InputZone_winTrick(R).width() * 0.0125f;
}

engine::Rect RectFunc::calcRect_title(const engine::Rect& R) {
    const engine::Rect z = calcRect_InputZone_winTrick(R);
    const float h = 0.24f * z.width();
    return engine::Rect(z.min_x(), z.max_y() - h, z.width(), h);
}

engine::Rect RectFunc::calcRect_Btn_Declarer(const engine::Rect& R, int seat) {
    const engine::Rect z = calcRect_InputZone_winTrick(R);
    const float w = z.width() * 0.25f;
    const float h = calcHeight_btn(R);
    return engine::Rect(z.min_x() + seat * w, calcRect_title(R).min_y() - h, w, h);
}

engine::Rect RectFunc::calcRect_Btn_SuitID_contract(const engine::Rect& R, int strain) {
    const engine::Rect z = calcRect_InputZone_winTrick(R);
    const float w = z.width() * 0.2f;
    const float h = calcHeight_btn(R);
    const float top = calcRect_Btn_Declarer(R, 0).min_y() - calc_Padding(R);
    return engine::Rect(z.min_x() + strain * w, top - h, w, h);
}

engine::Rect RectFunc::calcRect_Btn_Result_winTrick(const engine::Rect& R, int tricks) {
    const engine::Rect z = calcRect_InputZone_winTrick(R);
    const float w = z.width() * 0.2f;
    const float h = calcHeight_btn(R);
    const float top = calcRect_Btn_SuitID_contract(R, 0).min_y() - calc_Padding(R);
    // For 13 tricks the box is in column 3 of the third row, with its bottom edge 3 * h below top.
    return engine::Rect(z.min_x() + (tricks % 5) * w, top - h * (tricks / 5 + 1), w, h);
}

engine::Rect RectFunc::calcRect_Btn_OK(const engine::Rect& R) {
    const engine::Rect z = calcRect_InputZone_winTrick(R);
    const float w = z.width() * 0.5f;
    const float h = calcHeight_btn(R);
    // 13 lies in the last row of results, so its bottom edge clears the whole block; a result of 9
    // or less would put OK over that row.
    const float top = calcRect_Btn_Result_winTrick(R, 13).min_y() - calc_Padding(R);
    return engine::Rect(z.min_x() + (z.width() - w) / 2, top - h, w, h);
}
