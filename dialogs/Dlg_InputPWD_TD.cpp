#include "dialogs/Dlg_InputPWD_TD.h"

#include <cmath>

#include "dialogs/TdDialog_parts.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "ui/PublicFunc_ui.h"
#include "ui/RectFunc_ui.h"

Dlg_InputPWD_TD* Dlg_InputPWD_TD::create() {
    return engine::Node::create_initialised<Dlg_InputPWD_TD>();
}

engine::EditBox* Dlg_InputPWD_TD::getEditBox_Password() {
    return td_parts::edit_box(m_pEditPassword, this, true);
}

void Dlg_InputPWD_TD::ImportData_and_ShowDlg_Dlg_InputPWD(CommMsg_kk msg, std::string title) {
    const float hb = PublicFunc_ui::getcalc_Height_button();
    const engine::Rect c = getRect_client_zr();
    SetTitleText_wy(title, td_parts::kBlack);
    td_parts::fit_title(getLabel_DlgTitle1(), calcRect_TitleBar().width());
    m_msg = msg;
    if (engine::EditBox* box = getEditBox_Password()) {
        box->set_text("");
        box->set_font_size(std::floor(0.76f * hb));
        box->set_font_color(td_parts::kBlack);
        RectFunc_ui::SetRect_cc_CenterPoint(
            box, engine::Rect(c.min_x() + 0.2f * c.width(), c.max_y() - 1.7f * hb, 0.5f * c.width(),
                              hb));
    }
    td_parts::set_ok_cancel_titles(GetButton_sure(), GetButton_cancel());
    set_visible(true);
}

bool Dlg_InputPWD_TD::OnOK() {
    engine::EditBox* box = getEditBox_Password();
    const std::string password = box != nullptr ? box->get_text() : std::string();
    if (td_parts::is_password_too_short(password)) {
        td_parts::refuse(td_parts::kNeedPassword);
        return false;
    }
    CommMsg_kk copy = m_msg;
    JsonFunc_std::Add_str_(&copy, key::kTdPassword, password);
    if (!td_parts::send(copy)) return false;
    td_parts::forget(box);
    return true;
}

bool Dlg_InputPWD_TD::OnCancel() {
    td_parts::forget(getEditBox_Password());
    return true;
}

void Dlg_InputPWD_TD::on_exit() {
    td_parts::forget(m_pEditPassword.get());
    DailogBase_20220905::on_exit();
}
