#include "dialogs/Dlg_Undo.h"

#include "dialogs/DialogFrame.h"
#include "dialogs/MainScene_host.h"
#include "dialogs/TdDialog_parts.h"
#include "net/CommMsg_kk.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "ui/PublicFunc_ui.h"
#include "ui/RectFunc_ui.h"
#include "util/KK_CnEn.h"

bool Dlg_Undo::m_bUndo_fast = false;

Dlg_Undo* Dlg_Undo::create() {
    return engine::Node::create_initialised<Dlg_Undo>();
}

engine::Label* Dlg_Undo::getLabel_Title_Password() {
    return td_parts::text_label(m_pLabelPassword, this);
}

engine::EditBox* Dlg_Undo::getEditBox_Password() {
    return td_parts::edit_box(m_pEditPassword, this, true);
}

void Dlg_Undo::ImportData_and_ShowDlg_Undo(int boardNum) {
    set_iBoardNum(boardNum);
    MainScene_host* host = MainScene_host::get();
    const int lang = host != nullptr ? host->getLanguageCode_zr() : 0;
    const float hb = PublicFunc_ui::getcalc_Height_button();
    const engine::Rect c = getRect_client_zr();
    const engine::Rect r1(c.min_x(), c.max_y() - 1.7f * hb, c.width(), hb);
    const engine::Rect r2(r1.min_x(), r1.min_y() - hb, r1.width(), hb);

    engine::Label* label = getLabel_Title_Password();
    label->set_string(KK_CnEn::pickupText_byLag("裁判密码||TD pwd||<其它>", lang));
    RectFunc_ui::SetLabel_Pos_HAlignment(label, r1, 0);
    label->set_visible(!m_bUndo_fast);

    if (engine::EditBox* box = getEditBox_Password()) {
        box->set_input_flag(engine::InputFlag::Password);
        // Black like every other password box: white marks on the light
        // field would not show how much has been typed.
        box->set_font_color(engine::Color4B(0, 0, 0, 255));
        box->set_font_size(static_cast<float>(static_cast<int>(0.76f * hb)));
        RectFunc_ui::SetRect_cc_CenterPoint(
            box, engine::Rect(c.min_x() + c.width() / 5, r2.min_y(), c.width() / 2, hb));
        box->set_visible(!m_bUndo_fast);
    }

    SetTitleText_wy(KK_CnEn::pickupText_byLag("叫牌撤回叫牌||Bid undo||<其它>", lang) + "  " +
                        std::to_string(get_iBoardNum()),
                    engine::Color4B(0, 0, 0, 255));
    dialog_frame::set_ok_cancel_titles(GetButton_sure(), GetButton_cancel(), lang);
    set_visible(true);
}

bool Dlg_Undo::OnOK() {
    MainScene_host* host = MainScene_host::get();
    if (host == nullptr) return false;
    // In fast undo the password row is hidden and nothing typed counts.
    const std::string password =
        m_bUndo_fast || !m_pEditPassword ? std::string() : m_pEditPassword->get_text();
    CommMsg_kk msg(msg::kUndo);
    host->BuildCommMsg_recorderBaseData(&msg, "", 0);
    JsonFunc_std::Add_int_(&msg, key::kBoardNum, get_iBoardNum());
    JsonFunc_std::Add_str_(&msg, key::kTdPassword, password);
    JsonFunc_std::Add_bool_byINT(&msg, key::kFastUndo, m_bUndo_fast);
    if (!host->SendMessage_toServer(&msg)) return false;
    m_bUndo_fast = false;
    return true;
}
