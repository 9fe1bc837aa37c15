/*
 * Draws the title plate of one seat: the seat's name over a background picture that depends on
 * vulnerability, turned to face that side of the tray. SetInfo_ settles the name and the
 * vulnerability, and ResetPos_Rotation then sizes, stretches and turns the plate. They have to run
 * in that order, because SetInfo_ makes a fresh picture without the scale and position that
 * ResetPos_Rotation gives it.
 */
#include "panels/Layout_SeatTitle.h"

#include <algorithm>

#include "bridge/CSeat_const.h"
#include "bridge/Vul_bridge.h"
#include "engine/scene/NodeInfo.h"
#include "panels/Input_Tray2024_Ctrl.h"
#include "ui/PublicFunc_ui.h"

Layout_SeatTitle* Layout_SeatTitle::create() {
    return engine::Node::create_initialised<Layout_SeatTitle>();
}

engine::Label* Layout_SeatTitle::getLabel_PlayerName1() {
    if (!m_pLabelName) {
        m_pLabelName = engine::Label::create("NS:0", PublicFunc_ui::getFontName_wy(),
                                             PublicFunc_ui::getcalc_FontSize_Button());
        m_pLabelName->set_text_color(engine::Color4B(216, 226, 228, 255));
        m_pLabelName->set_anchor_point(engine::Point(1, 0.5f));
        m_pLabelName->set_horizontal_alignment(engine::HAlign::Right);
        add_child(m_pLabelName.get(), 1);
    }
    return m_pLabelName.get();
}

// `vulnerable` matters only when a picture is made. With `recreate` false an existing picture is
// returned as it is, so a change of vulnerability needs `recreate` true. The result is null if the
// picture cannot be created.
engine::Sprite* Layout_SeatTitle::GetSprite_VulBack(bool vulnerable, bool recreate) {
    if (recreate && m_pVulBack) {
        // The old picture leaves the plate before the reference is dropped; otherwise it would
        // stay on show beneath the new one.
        m_pVulBack->remove_from_parent();
        m_pVulBack = nullptr;
    }
    if (!m_pVulBack) {
        m_pVulBack = engine::Sprite::create(
            std::string("image/") +
            (vulnerable ? "seat_back_vul_noframe.png" : "seat_back_novul_noframe.png"));
        if (!m_pVulBack) return nullptr;
        m_pVulBack->set_anchor_point(engine::Point(0.5f, 0.5f));
        add_child(m_pVulBack.get(), 0);
    }
    return m_pVulBack.get();
}

void Layout_SeatTitle::SetInfo_(int seat, const std::string&, int vul) {
    getLabel_PlayerName1()->set_string(CSeat_const::GetSeatName(seat, false));
    m_bVul = Vul_bridge::IsHaveVul(seat, vul);
    GetSprite_VulBack(m_bVul, true);
}

void Layout_SeatTitle::ResetPos_Rotation(const engine::Rect& tray, int seat, bool ended) {
    set_rotation(0);
    const engine::Rect s =
        Input_Tray2024_Ctrl::RectFunc_Tray_2024::calcRect_Seat(tray, seat, ended);
    // The plate is laid out lying flat and turned afterwards. A side seat 40 wide and 120 high
    // becomes a plate of 120 by 40, which a quarter turn fits back into its place.
    const float longer = std::max(s.width(), s.height());
    const float shorter = std::min(s.width(), s.height());
    set_content_size(engine::Size(longer, shorter));
    engine::Label* label = getLabel_PlayerName1();
    label->set_text_color(engine::Color4B(255, 255, 255, 192));
    label->set_anchor_point(engine::Point(0.5f, 0.5f));
    label->set_position(longer / 2, shorter / 2);
    if (engine::Sprite* back = GetSprite_VulBack(m_bVul, false)) {
        const engine::Size p = back->get_content_size();
        // A picture 200 wide on a plate 120 long is scaled to 0.6. The test avoids dividing by
        // zero for a picture without a size.
        if (p.width > 0) back->set_scale_x(longer / p.width);
        if (p.height > 0) back->set_scale_y(shorter / p.height);
        back->set_position(longer / 2, shorter / 2);
    }
    SetPos_Rotation(s, seat);
}

void Layout_SeatTitle::SetPos_Rotation(const engine::Rect& seatRect, int seat) {
    // Anchored at its centre, the plate turns about the middle of the seat's rectangle and stays
    // over it.
    set_anchor_point(engine::Point(0.5f, 0.5f));
    set_position(seatRect.mid_x(), seatRect.mid_y());
    set_rotation(Input_Tray2024_Ctrl::rotation_facing(seat));
}

void Layout_SeatTitle::describe(engine::NodeInfo& info) const {
    engine::Layout::describe(info);
    info.type = "Layout_SeatTitle";
    // Reads the label directly, since getLabel_PlayerName1 would create one and cannot be called
    // from a const method.
    if (m_pLabelName) info.text = m_pLabelName->get_string();
}
