#include "dialogs/Dlg_EW_Sure.h"

#include "dialogs/MainScene_host.h"
#include "ui/PublicFunc_ui.h"
#include "ui/RectFunc_ui.h"
#include "util/KK_CnEn.h"

Dlg_EW_Sure* Dlg_EW_Sure::create() {
    return engine::Node::create_initialised<Dlg_EW_Sure>();
}

engine::Label* Dlg_EW_Sure::getLabel_Notes() {
    if (!m_pLabelNotes) {
        m_pLabelNotes = engine::Label::create("NS:0", PublicFunc_ui::getFontName_wy(),
                                              PublicFunc_ui::getcalc_FontSize_Button());
        m_pLabelNotes->set_text_color(engine::Color4B(64, 64, 64, 255));
        m_pLabelNotes->set_anchor_point(engine::Point(0, 0.5f));
        m_pLabelNotes->set_horizontal_alignment(engine::HAlign::Left);
        add_child(m_pLabelNotes.get(), 1);
    }
    return m_pLabelNotes.get();
}

void Dlg_EW_Sure::ShowWnd_Dlg_EW_Sure_this_(const CommMsg_kk& message, const std::string& text,
                                            int seat) {
    m_msg = message;
    const engine::Rect r = RectFunc_ui::getcalcRect_MessegeBox();
    set_content_size(r.size);
    set_position(RectFunc_ui::CenterX(r), RectFunc_ui::CenterY(r));
    set_anchor_point(engine::Point(0.5f, 0.5f));
    set_rotation(90);

    const engine::Rect client = getRect_client_zr();
    engine::Label* notes = getLabel_Notes();
    notes->set_position(client.min_x(), RectFunc_ui::CenterY(client));
    notes->set_string(text);
    // A contract line with its lead can be longer than the frame is wide.
    RectFunc_ui::fit_label_width(notes, 0.97f * client.width());
    engine::Color4B colour(0, 0, 0, 255);
    if (seat == 0 || seat == 2) colour = engine::Color4B(228, 80, 12, 255);
    if (seat == 1 || seat == 3) colour = engine::Color4B(19, 53, 143, 255);
    notes->set_text_color(colour);

    MainScene_host* host = MainScene_host::get();
    const int lang = host != nullptr ? host->getLanguageCode_zr() : 0;
    SetTitleText_wy(KK_CnEn::pickupText_byLag("东西核对||EW sure||<其它>", lang),
                    engine::Color4B(0, 0, 0, 255));
    if (Button_bb* ok = GetButton_sure())
        ok->set_title_text(KK_CnEn::pickupText_byLag("确认||OK||<其它>", lang));
    if (Button_bb* cancel = GetButton_cancel())
        cancel->set_title_text(KK_CnEn::pickupText_byLag("取消||cancel||<其它>", lang));
    set_visible(true);
}

bool Dlg_EW_Sure::OnOK() {
    MainScene_host* host = MainScene_host::get();
    return host != nullptr && host->SendMessage_toServer(&m_msg);
}
