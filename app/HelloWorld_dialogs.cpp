// The TD-guarded dialogs, the line-up, the history check, the movement sheet
// and the bid list viewer: their accessors, the answers that open them and
// the menu commands that start them.
#include <vector>

#include "app/HelloWorld.h"
#include "app/HelloWorld_dialog_support.h"
#include "bridge/BoardHistoryList_toPad.h"
#include "bridge/Movement_Sheet_recorder_toPad.h"
#include "bridge/Set_Line_up_toPad.h"
#include "dialogs/Dlg_BidList.h"
#include "dialogs/Dlg_CallReferee.h"
#include "dialogs/Dlg_ClearInput.h"
#include "dialogs/Dlg_Fill_Line_Up.h"
#include "dialogs/Dlg_HandRecord.h"
#include "dialogs/Dlg_HistoryDetailList.h"
#include "dialogs/Dlg_InputPWD_TD.h"
#include "dialogs/Dlg_MovementSheet.h"
#include "dialogs/Dlg_Undo.h"
#include "net/Protocol.h"
#include "util/KK_CnEn.h"

// The first call makes the viewer and later calls return the same one. If creation fails the slot
// stays empty, so the next call tries again and each caller has to test for null.
Dlg_BidList* HelloWorld::getDlg_BidList() {
    if (!m_pDlgBidList) {
        Dlg_BidList* dlg = hello_world::add_dialog<Dlg_BidList>(this, 0, false);
        if (dlg == nullptr) return nullptr;
        m_pDlgBidList = dlg;
    }
    // The slot holds a plain Node; the cast is valid because what is stored in it above is a
    // Dlg_BidList.
    return static_cast<Dlg_BidList*>(m_pDlgBidList.get());
}

// Reads the slot rather than calling getDlg_BidList(), which would make a viewer just to clear it.
// With no viewer made yet there is nothing to forget.
void HelloWorld::forget_bid_list_password() {
    if (m_pDlgBidList) static_cast<Dlg_BidList*>(m_pDlgBidList.get())->forget_password();
}

// Not a lookup: a second call would add a second dialog to the scene, so call it once per opening.
// The same goes for the accessors below.
Dlg_Fill_Line_Up* HelloWorld::getDlg_Fill_Line_Up() {
    return hello_world::add_dialog<Dlg_Fill_Line_Up>(this, 0, false);
}

Dlg_HistoryDetailList* HelloWorld::getDlg_HistoryDetailList() {
    return hello_world::add_dialog<Dlg_HistoryDetailList>(this, 1, true);
}

MovementSheet_group::Dlg_MovementSheet* HelloWorld::getDlg_MovementSheet() {
    return hello_world::add_dialog<MovementSheet_group::Dlg_MovementSheet>(this, 1, false);
}

Dlg_HandRecord* HelloWorld::getDlg_HandRecord() {
    return hello_world::add_dialog<Dlg_HandRecord>(this, 1, false);
}

Dlg_ClearInput* HelloWorld::getDlg_ClearInput() {
    return hello_world::add_dialog<Dlg_ClearInput>(this, 0, false);
}

Dlg_InputPWD_TD* HelloWorld::getDlg_InputPWD_TD() {
    return hello_world::add_dialog<Dlg_InputPWD_TD>(this, -2, false);
}

Dlg_CallReferee* HelloWorld::getDlg_CallReferee() {
    return hello_world::add_dialog<Dlg_CallReferee>(this, -1, true);
}

void HelloWorld::OnClick_menuSetting_dialogs(int id) {
    switch (id) {
        case kMenuCallTd:
            if (Dlg_CallReferee* dlg = getDlg_CallReferee())
                dlg->ImportData_and_ShowDlg_CallReferee();
            break;
        case kMenuUndo:
            if (Dlg_Undo* dlg = getDlg_Undo()) dlg->ImportData_and_ShowDlg_Undo(tray_board());
            break;
        case kMenuBidList:
            // Opens the viewer at once. The server's times arrive later in show_bid_list_times,
            // which passes false as the last argument and feeds only a viewer that is still
            // visible.
            if (Dlg_BidList* dlg = getDlg_BidList())
                dlg->Import_ShowDlg_BidList("", tray_board(), true);
            break;
        // The braces are required: without them the jump to default would cross the initialisation
        // of msg and prompt, which does not compile.
        case kMenuRecheck: {
            // The request is filled in here but not sent; it goes to the password dialog. msg ends
            // with this case, so whatever the dialog needs later must be its own copy.
            CommMsg_kk msg(msg::kRecheck);
            BuildCommMsg_recorderBaseData(&msg, "", 0);
            const std::string prompt = KK_CnEn::pickupText_byLag(
                "请输入裁判密码||Please enter the TD password||<其它>", getLanguageCode_zr());
            if (Dlg_InputPWD_TD* dlg = getDlg_InputPWD_TD())
                dlg->ImportData_and_ShowDlg_Dlg_InputPWD(msg, prompt);
            break;
        }
        default:
            break;
    }
}

void HelloWorld::open_clear_input(const BoardNumList_toPad& list, bool cancelTimeout) {
    if (Dlg_ClearInput* dlg = getDlg_ClearInput())
        dlg->ImportData_and_ShowDlg_ClearInput(list, cancelTimeout);
}

void HelloWorld::open_movement_sheet(int rounds, int round, const std::string& titles, int table,
                                     const Movement_Sheet_recorder_toPad& sheet) {
    // The import function takes a non-const pointer, hence the copy. It dies on return, so the
    // dialog must not hold on to that pointer.
    Movement_Sheet_recorder_toPad copy = sheet;
    if (MovementSheet_group::Dlg_MovementSheet* dlg = getDlg_MovementSheet())
        dlg->Import_data_and_showDlg_MovementSheet1(rounds, round, titles, table, &copy);
}

void HelloWorld::open_history(const std::string& title, const BoardHistoryList_toPad& history) {
    // One history at a time: a newer answer replaces the one on screen, so
    // the confirmation can only be given for the history last shown.
    std::vector<engine::Ref<engine::Node>> older;
    // No member tracks an open history, so it is found by type among the children. Matches are
    // collected first because removing one inside this loop would change the list being walked;
    // the Refs keep them alive until the function ends.
    for (engine::Node* child : get_children())
        if (dynamic_cast<Dlg_HistoryDetailList*>(child) != nullptr) older.emplace_back(child);
    for (auto& dlg : older) dlg->remove_from_parent();

    BoardHistoryList_toPad copy = history;
    // The old dialog is already gone here, so if creation fails no history is left on screen.
    if (Dlg_HistoryDetailList* dlg = getDlg_HistoryDetailList())
        dlg->ImportData_and_show(title, &copy);
}

void HelloWorld::open_line_up(const Set_Line_up_toPad& lineup) {
    // The player arrays are passed by pointer into this local copy, so they are valid only during
    // the import call.
    Set_Line_up_toPad copy = lineup;
    if (Dlg_Fill_Line_Up* dlg = getDlg_Fill_Line_Up()) {
        dlg->Import_data_and_showDlg_Fill_Player_roundSession(
            copy.get_strTeamName_home(), copy.get_strTeamName_away1(), &copy.m_arrPlayers_home,
            &copy.m_arrPlayers_away, copy.get_strPlayerN(), copy.get_strPlayerS(),
            copy.get_strPlayerE(), copy.get_strPlayerW(), copy.get_strTableName());
    }
}

void HelloWorld::show_bid_list_times(const std::string& text, int board) {
    // May make the viewer if none exists yet. A new one is hidden, so an answer nobody is waiting
    // for ends in the branch below and shows nothing.
    Dlg_BidList* dlg = getDlg_BidList();
    if (dlg == nullptr) return;
    // The players closed the viewer since they asked: it stays closed, and
    // keeps no password.
    if (!dlg->is_visible()) {
        dlg->forget_password();
        return;
    }
    dlg->Import_ShowDlg_BidList(text, board, false);
}
