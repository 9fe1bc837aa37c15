// The TD-guarded dialogs, the line-up, the history check, the movement sheet
// and the bid list viewer: their accessors, the answers that open them and
// the menu commands that start them.
#include "app/HelloWorld.h"
#include "bridge/BoardHistoryList_toPad.h"
#include "bridge/Movement_Sheet_recorder_toPad.h"
#include "bridge/Set_Line_up_toPad.h"

Dlg_BidList* HelloWorld::getDlg_BidList() {
    return nullptr;
}
Dlg_Fill_Line_Up* HelloWorld::getDlg_Fill_Line_Up() {
    return nullptr;
}
Dlg_HistoryDetailList* HelloWorld::getDlg_HistoryDetailList() {
    return nullptr;
}
MovementSheet_group::Dlg_MovementSheet* HelloWorld::getDlg_MovementSheet() {
    return nullptr;
}
Dlg_ClearInput* HelloWorld::getDlg_ClearInput() {
    return nullptr;
}
Dlg_InputPWD_TD* HelloWorld::getDlg_InputPWD_TD() {
    return nullptr;
}
Dlg_CallReferee* HelloWorld::getDlg_CallReferee() {
    return nullptr;
}

void HelloWorld::OnClick_menuSetting_dialogs(int) {}

void HelloWorld::open_clear_input(const BoardNumList_toPad&, bool) {}
void HelloWorld::open_movement_sheet(int, int, const std::string&, int,
                                     const Movement_Sheet_recorder_toPad&) {}
void HelloWorld::open_history(const std::string&, const BoardHistoryList_toPad&) {}
void HelloWorld::open_line_up(const Set_Line_up_toPad&) {}
void HelloWorld::show_bid_list_times(const std::string&, int) {}
