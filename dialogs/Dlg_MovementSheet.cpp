#include "dialogs/Dlg_MovementSheet.h"

#include "dialogs/TdDialog_parts.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "ui/RectFunc_ui.h"

namespace MovementSheet_group {

Dlg_MovementSheet* Dlg_MovementSheet::create() {
    return engine::Node::create_initialised<Dlg_MovementSheet>();
}

Round_MovementSheet_ScrollView* Dlg_MovementSheet::getRound_MovementSheet_ScrollView() {
    if (!m_pTables) {
        Round_MovementSheet_ScrollView* list = Round_MovementSheet_ScrollView::create();
        if (list == nullptr) return nullptr;
        m_pTables = list;
        list->set_visible(true);
        add_child(list, 10000);
    }
    return static_cast<Round_MovementSheet_ScrollView*>(m_pTables.get());
}

RoundNum_scrollView* Dlg_MovementSheet::getRoundNum_scrollView() {
    if (!m_pRounds) {
        RoundNum_scrollView* list = RoundNum_scrollView::create();
        if (list == nullptr) return nullptr;
        m_pRounds = list;
        list->set_visible(true);
        add_child(list, 10000);
    }
    return static_cast<RoundNum_scrollView*>(m_pRounds.get());
}

void Dlg_MovementSheet::Import_data_and_showDlg_MovementSheet1(
    int roundCount, int currentRound, std::string titles, int ownTable,
    Movement_Sheet_recorder_toPad* sheet) {
    set_bOneButton(false);
    if (Button_bb* ok = GetButton_sure()) ok->set_visible(false);
    if (Button_bb* cancel = GetButton_cancel())
        cancel->set_title_text(td_parts::pick(td_parts::kCancelTitle));
    SetTitleText_wy(td_parts::pick("轮转表||Movement Sheet||<其它>"), td_parts::kBlack);
    td_parts::fit_title(getLabel_DlgTitle1(), calcRect_TitleBar().width());
    const engine::Rect c = getRect_client_zr();
    const engine::Rect area(c.min_x(), c.min_y() + 0.125f * c.height(), c.width(),
                            0.875f * c.height());
    const float quarter = 0.25f * area.width();
    if (RoundNum_scrollView* rounds = getRoundNum_scrollView()) {
        RectFunc_ui::SetRect_cc_CenterPoint(
            rounds, engine::Rect(area.min_x(), area.min_y(), quarter, area.height()));
        rounds->Import_and_Show_Round_scrollView(roundCount, currentRound, this);
    }
    if (Round_MovementSheet_ScrollView* tables = getRound_MovementSheet_ScrollView()) {
        RectFunc_ui::SetRect_cc_CenterPoint(
            tables, engine::Rect(area.min_x() + quarter, area.min_y(), area.width() - quarter,
                                 area.height()));
        tables->ImportData_Round_MovementSheet(titles, sheet, ownTable);
    }
    set_visible(true);
}

void Dlg_MovementSheet::ScrollView_OnClick_callback(int round) {
    CommMsg_kk msg = td_parts::request(msg::kMovementSheet);
    JsonFunc_std::Add_int_(&msg, key::kRound, round);
    // The viewer goes at once; the answer opens a new one. When the
    // request could not go out the players have been told and keep this
    // one, to try again.
    if (!td_parts::send(msg)) return;
    engine::Ref<engine::Node> keep(this);
    remove_from_parent();
}

}  // namespace MovementSheet_group
