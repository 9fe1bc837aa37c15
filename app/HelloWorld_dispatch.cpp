// The handlers of the server's answers, one per message ID.
#include "app/HelloWorld.h"
#include "bridge/BidList_data_zr.h"
#include "bridge/BoardHistoryList_toPad.h"
#include "bridge/BoardOne_InputData.h"
#include "bridge/HandRecord_toPad.h"
#include "bridge/Movement_Sheet_recorder_toPad.h"
#include "bridge/Set_Line_up_toPad.h"
#include "dialogs/Dlg_HandRecord.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "ui/PublicFunc_ui.h"

namespace {

// The record inside the message, read where it lies rather than copied
// (a history of many rows is most of its answer). The records' readers never
// write, so the const given up here is not used to change anything.
Json::Value& record_of(const CommMsg_kk* msg) {
    return const_cast<Json::Value&>(JsonFunc_std::member_or_null(msg, key::kRecord));
}

}  // namespace

void HelloWorld::inMsg_RecorderSetting(CommMsg_kk* msg) {
    Hide_PopWnd_all(true);
    const std::string code = JsonFunc_std::GetValue_str(msg, key::kJoinCode);
    const int recorder = JsonFunc_std::GetValue_int(msg, key::kRecorderNum);
    // Only the answer to the players' own join is written; one that names
    // no join code or no recorder cannot have accepted one: what the
    // terminal has and its file stay as they are.
    if (m_answering.id == msg::kRecorderSetting && !code.empty() && recorder > 0) {
        if (!m_strJoinAddress.empty()) m_setting.set_strServerIP(m_strJoinAddress);
        m_setting.set_strPassword_jion(code);
        m_setting.set_iRecorderNum(recorder);
        m_setting.File_SaveLoad_Setting_Recorder_zr(true);
    }
    UpdateText_ctrl();
    ShowToast_wy(JsonFunc_std::GetValue_str(msg, CommMsg_base::jsonkey_NotesText));
}

void HelloWorld::inMsg_Recorder_getBoardNumList(CommMsg_kk* msg) {
    Hide_PopWnd_all(false);
    show_fitted(getLabel_Title_sub_(), JsonFunc_std::GetValue_str(msg, key::kSubtitle),
                calcRect_Title_sub().size.width - PublicFunc_ui::getcalc_Height_button() / 2);
    // The team rows start half a button in from the left edge: the same
    // margin is kept on the right.
    const float team_length = PublicFunc_ui::getcalcRect_Screen().max_x() -
                              calcRect_TeamName(true).min_x() -
                              PublicFunc_ui::getcalc_Height_button() / 2;
    show_fitted(getLabel_TeamName_home(), JsonFunc_std::GetValue_str(msg, key::kHomeTeam),
                team_length);
    show_fitted(getLabel_TeamName_away(), JsonFunc_std::GetValue_str(msg, key::kAwayTeam),
                team_length);
    BoardNumList_toPad list;
    Json::Value& record = record_of(msg);
    list.Data_x_Json(&record, false);
    m_bHandRecords = JsonFunc_std::GetValue_bool_byINT(msg, key::kHandRecords);
    if (JsonFunc_std::GetValue_bool_byINT(msg, key::kForClearInput)) {
        const bool cancel = JsonFunc_std::GetValue_bool_byINT(msg, key::kCancelTimeout);
        open_clear_input(list, cancel);
        return;
    }
    if (board_buttons_show(list)) {
        // A refresh mostly brings back the boards already on screen; making
        // their buttons again would cost its answer's frame for nothing.
        // Being pressed, a button is made anew, which drops the press as
        // before.
        m_boardNumList = list;
        Hide_PopWnd_all(false);
    } else {
        BuildButton_BoardNums(list, true);
    }
    show_player_names(list);
    const std::string notes = JsonFunc_std::GetValue_str(msg, key::kUserNotes);
    if (!notes.empty()) ShowToast_wy(notes);
}

void HelloWorld::inMsg_getMovementSheet(CommMsg_kk* msg) {
    Hide_PopWnd_all(true);
    Movement_Sheet_recorder_toPad sheet;
    Json::Value& rows = record_of(msg);
    sheet.Data_x_Json(&rows, false);
    open_movement_sheet(JsonFunc_std::GetValue_int(msg, key::kRoundCount),
                        JsonFunc_std::GetValue_int(msg, key::kRound),
                        JsonFunc_std::GetValue_str(msg, key::kMovementTitles),
                        JsonFunc_std::GetValue_int(msg, key::kTableNum), sheet);
}

void HelloWorld::inMsg_Recorder_HistoryList_check_and_Sure(CommMsg_kk* msg) {
    Hide_PopWnd_all(true);
    BoardHistoryList_toPad history;
    Json::Value& rows = record_of(msg);
    history.Data_x_Json(&rows, false);
    open_history(JsonFunc_std::GetValue_str(msg, key::kHistoryTitle), history);
}

void HelloWorld::inMsg_Recorder_Fill_Line_Up_get(CommMsg_kk* msg) {
    Hide_PopWnd_all(true);
    Set_Line_up_toPad lineup;
    Json::Value& record = record_of(msg);
    lineup.Data_x_Json(&record, false);
    open_line_up(lineup);
}

void HelloWorld::inMsg_Recorder_getDetail_OneHistory(CommMsg_kk* msg) {
    BoardOne_InputData board;
    Json::Value& record = record_of(msg);
    board.Data_x_Json_BoardOne_recorder(&record, false);
    // The answer opens the board that was asked for; a board number that
    // names no board opens nothing.
    if (board.get_iBoardNum() < 1 ||
        (answering_board() != 0 && board.get_iBoardNum() != answering_board()))
        return;
    Hide_PopWnd_all(true);
    open_board(board);
}

void HelloWorld::inMsg_Recorder_Bid(CommMsg_kk* msg) {
    if (!is_tray_visible()) return;
    receive_bid(JsonFunc_std::GetValue_int(msg, key::kBid),
                JsonFunc_std::GetValue_bool_byINT(msg, key::kOwnAlert));
}

void HelloWorld::inMsg_Recorder_Alert_PDbid(CommMsg_kk* msg) {
    if (!is_tray_visible()) return;
    receive_partner_alert(JsonFunc_std::GetValue_int(msg, key::kSeat));
}

void HelloWorld::inMsg_Recorder_getBidList_withUseTime(CommMsg_kk* msg) {
    show_bid_list_times(JsonFunc_std::GetValue_str(msg, key::kBidListTimes),
                        JsonFunc_std::GetValue_int(msg, key::kBoardNum));
}

void HelloWorld::inMsg_HandRecord(CommMsg_kk* msg) {
    HandRecord_toPad record;
    Json::Value& value = record_of(msg);
    record.Data_x_Json(&value, false);
    // Only the board the players tapped: a record of another board is not
    // what they asked to see.
    if (record.iBoardNum != answering_board() || record.strDeal.empty()) return;
    if (Dlg_HandRecord* dlg = getDlg_HandRecord()) dlg->ImportData_and_ShowDlg_HandRecord(record);
}
