#include "dialogs/Dlg_CallReferee.h"

#include "dialogs/TdDialog_parts.h"
#include "net/Protocol.h"
#include "ui/PublicFunc_ui.h"
#include "ui/RectFunc_ui.h"

Dlg_CallReferee* Dlg_CallReferee::create() {
    return engine::Node::create_initialised<Dlg_CallReferee>();
}

engine::Label* Dlg_CallReferee::getLabel_NotesText1() {
    return td_parts::text_label(m_pLabelNotes, this);
}

void Dlg_CallReferee::ImportData_and_ShowDlg_CallReferee() {
    const float hb = PublicFunc_ui::getcalc_Height_button();
    const engine::Rect c = getRect_client_zr();
    engine::Label* notes = getLabel_NotesText1();
    notes->set_string(td_parts::pick("请裁判到本桌来?||Call the TD to this table?||<其它>"));
    const engine::Rect row(c.min_x(), c.max_y() - 1.7f * hb, c.width(), hb);
    RectFunc_ui::SetLabel_Pos_HAlignment(notes, row, 0);
    RectFunc_ui::fit_label_width(notes, row.width());
    SetTitleText_wy(td_parts::pick("呼叫裁判||Call TD||<其它>"), td_parts::kBlack);
    td_parts::fit_title(getLabel_DlgTitle1(), calcRect_TitleBar().width());
    td_parts::set_ok_cancel_titles(GetButton_sure(), GetButton_cancel());
    set_visible(true);
}

bool Dlg_CallReferee::OnOK() {
    CommMsg_kk msg = td_parts::request(msg::kCallTd);
    return td_parts::send(msg);
}
