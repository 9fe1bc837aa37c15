#include "ui/Layout_absolute_InterceptTouch.h"

Layout_absolute_InterceptTouch* Layout_absolute_InterceptTouch::create() {
    return engine::Node::create_initialised<Layout_absolute_InterceptTouch>();
}

engine::Rect Layout_absolute_InterceptTouch::getRect_client_zr() const {
    const engine::Size s = get_content_size();
    return engine::Rect(0, 0, s.width, s.height);
}

Button_bb* Layout_absolute_InterceptTouch::getBtn_InterceptTouch() {
    if (!m_pBtnInterceptTouch) {
        m_pBtnInterceptTouch =
            Button_bb::CreateButton_20190721("image/dlgback_mask.png", "---------", 1, this,
                                             [this](int tag) { OnClick_InterceptTouch(tag); });
        if (m_pBtnInterceptTouch) {
            m_pBtnInterceptTouch->set_local_z_order(0);
            m_pBtnInterceptTouch->set_opacity(static_cast<std::uint8_t>(getOpacity_mask()));
            m_pBtnInterceptTouch->set_title_color(engine::Color4B(0, 0, 0, 8));
            m_pBtnInterceptTouch->set_anchor_point(engine::Point(0, 0));
        }
    }
    return m_pBtnInterceptTouch.get();
}

Button_bb* Layout_absolute_InterceptTouch::getBtn_Back_dlg() {
    if (!m_pBtnBack) {
        m_pBtnBack =
            Button_bb::CreateButton_20190721(getImageFileName_DlgBack(), "---------", 2, this,
                                             [this](int tag) { OnClick_InterceptTouch(tag); });
        if (m_pBtnBack) {
            m_pBtnBack->set_local_z_order(1);
            m_pBtnBack->set_title_text("codding");
            m_pBtnBack->set_title_color(engine::Color4B(0, 0, 0, 0));
        }
    }
    if (m_pBtnBack) m_pBtnBack->set_anchor_point(engine::Point(0, 0));
    return m_pBtnBack.get();
}

void Layout_absolute_InterceptTouch::on_content_size_changed() {
    Layout_absolute::on_content_size_changed();
    set_background_color_type(engine::BackgroundColorType::Solid);
    set_background_color(getColor3B_dlgBack());
    const engine::Size size = get_content_size();
    if (Button_bb* mask = getBtn_InterceptTouch()) {
        mask->set_content_size(size);
        mask->set_position(0, 0);
    }
    if (Button_bb* back = getBtn_Back_dlg()) {
        back->set_content_size(size);
        back->set_position(0, 0);
    }
}
