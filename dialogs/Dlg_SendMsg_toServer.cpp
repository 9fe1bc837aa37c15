#include "dialogs/Dlg_SendMsg_toServer.h"

#include "dialogs/DialogFrame.h"
#include "dialogs/MainScene_host.h"
#include "ui/PublicFunc_ui.h"
#include "util/KK_CnEn.h"

Dlg_SendMsg_toServer* Dlg_SendMsg_toServer::create() {
    return engine::Node::create_initialised<Dlg_SendMsg_toServer>();
}

engine::Label* Dlg_SendMsg_toServer::getLabel_NotesText() {
    if (!m_pLabelNotes) {
        m_pLabelNotes = engine::Label::create("NS:0", PublicFunc_ui::getFontName_wy(),
                                              PublicFunc_ui::getcalc_FontSize_Button());
        m_pLabelNotes->set_text_color(engine::Color4B(64, 64, 64, 255));
        add_child(m_pLabelNotes.get(), 1);
    }
    return m_pLabelNotes.get();
}

void Dlg_SendMsg_toServer::ImportData_and_Show_Dlg_SendMsg_toServer(const std::string& title,
                                                                    const std::string& text,
                                                                    CommMsg_kk* msg, int seat) {
    // Copied through its text, as it would travel: the ID and every key,
    // nothing of a binary tail.
    m_msg = CommMsg_kk(0);
    if (msg != nullptr) m_msg.push_SendString(msg->toStyledString());

    const engine::Rect c = getRect_client_zr();
    engine::Label* label = getLabel_NotesText();
    label->set_horizontal_alignment(engine::HAlign::Center);
    label->set_dimensions(engine::Size(c.width(), 0));
    label->set_anchor_point(engine::Point(0.5f, 0.5f));
    label->set_position(c.min_x() + c.width() / 2,
                        c.min_y() + c.height() / 8 + 7 * c.height() / 16);

    SetTitleText_wy(title, engine::Color4B(0, 0, 0, 255));
    label->set_string(text);

    MainScene_host* host = MainScene_host::get();
    const int lang = host != nullptr ? host->getLanguageCode_zr() : 0;
    dialog_frame::set_ok_cancel_titles(GetButton_sure(), GetButton_cancel(), lang);

    // Turned about its centre to read upright for the seat that answers.
    const engine::Point centre = get_position();
    const engine::Point anchor = get_anchor_point();
    const engine::Size size = get_content_size();
    set_anchor_point(engine::Point(0.5f, 0.5f));
    set_position(centre.x + (0.5f - anchor.x) * size.width,
                 centre.y + (0.5f - anchor.y) * size.height);
    float rotation = 0;
    if (seat == 0) rotation = 180;
    if (seat == 1) rotation = 270;
    if (seat == 3) rotation = 90;
    set_rotation(rotation);
    set_visible(true);
}

bool Dlg_SendMsg_toServer::OnOK() {
    MainScene_host* host = MainScene_host::get();
    return host != nullptr && host->SendMessage_toServer(&m_msg);
}
