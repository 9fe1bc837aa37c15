#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/RequestCycle.h"
#include "app/Setting_Recorder_zr.h"
#include "bridge/BoardNumList_toPad.h"
#include "dialogs/MainScene_host.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "net/CommMsg_kk.h"
#include "net/Socket_wy.h"
#include "ui/Button_bb.h"
#include "ui/DropMenu.h"
#include "util/BB_CTime.h"

class BoardHistoryList_toPad;
class BoardOne_InputData;
class Dlg_BidList;
class Dlg_CallReferee;
class Dlg_ClearInput;
class Dlg_HandRecord;
class Dlg_EW_Sure;
class Dlg_Fill_Line_Up;
class Dlg_HistoryDetailList;
class Dlg_InputPWD_TD;
class Dlg_SendMsg_toServer;
class Dlg_Setting;
class Dlg_Undo;
class Input_Tray2024_Ctrl;
class Input_WinTrick_Ctrl;
class Input_normal_Ctrl2024;
class Movement_Sheet_recorder_toPad;
class Set_Line_up_toPad;
namespace MovementSheet_group {
class Dlg_MovementSheet;
}

// The main scene: the one object that owns the recorder settings, the
// connection to the scoring server, the main screen and every panel and
// dialog. Everything here runs on the UI thread; the only thing that
// arrives from another thread is a received message, and it is moved here
// first (onReceiveEvent).
//
// The class is large by design and split by concern:
//   HelloWorld.cpp          life cycle, settings, the request cycle
//   HelloWorld_dispatch.cpp the answer handlers
//   HelloWorld_screen.cpp   the main screen and the command menu
//   HelloWorld_tray.cpp     the bidding tray and its dialogs
//   HelloWorld_entry.cpp    the contract and tricks panels, the result check
//   HelloWorld_dialogs.cpp  the TD-guarded dialogs and the viewers
//   HelloWorld_popups.cpp   the settings dialog, the routing of boards
class HelloWorld : public engine::Scene, public MainScene_host, private RequestCycle::Host {
public:
    using Node::init;

    static HelloWorld* createScene();
    bool init() override;
    static HelloWorld* getInstance_zr();

    // --- settings and the request cycle (HelloWorld.cpp; the cycle itself
    // is RequestCycle, to which these forward) ---------------------------
    int getLanguageCode_zr() override;
    void BuildCommMsg_recorderBaseData(CommMsg_kk* msg, std::string joinCode,
                                       int recorderNum) override;
    std::string getTextVersion();
    bool SendMessage_toServer(CommMsg_kk* msg) override;
    bool Connect_to_wyServer();
    void DestroyConnetServer();
    void _addNotificationCenter();
    void _removeNotificationCenter();
    // On the posting (receive) thread: only queues the message.
    void onReceiveEvent(CommMsg_kk* msg);
    void onReceiveEvent_onUIThread(CommMsg_kk* msg);
    void inMsg_from_wyServer(CommMsg_kk* msg);
    // Applies an answer as the answer to the request `requestId` that named
    // `board` (0: none): what the receive path does once it has matched an
    // answer to its request, and what the fuzz target drives directly.
    void dispatch_answer(CommMsg_kk* msg, int requestId, int board);

    // The app went to the background / came back.
    void on_enter_background();

    Setting_Recorder_zr& setting() { return m_setting; }
    Socket_wy& socket() { return m_socket; }
    // Requests sent on the open connection whose answers may still come.
    int pending_answers() const { return m_requests.awaited(); }
    // The request an answer being dispatched belongs to (board 0 when the
    // request named none); handlers use it to apply an answer only to what
    // it was asked for.
    int answering_board() const { return m_answering.board; }

    // --- requests ------------------------------------------------------
    bool SendMsg_RecorderSetting(const std::string& serverAddress, const std::string& joinCode,
                                 int recorderNum);
    bool SendMsg_MovementSheet(int round);
    bool Send_getBoardNumList(bool clearInput, bool cancelTimeout);
    bool Send_HistoryList_Sure();
    bool Send_Bid(int boardNum, char bid, bool alert, std::string bidsBefore) override;
    void OnBtn_BoardNum_newfunc(int boardNum);
    // A finished board's greyed button: asks for its hand record. Only
    // sent to a server whose board list said it answers it.
    bool Send_getHandRecord(int boardNum);
    // Whether the last board list came from a server that answers hand
    // records.
    bool get_bHandRecords() const { return m_bHandRecords; }

    // --- answers (HelloWorld_dispatch.cpp) -----------------------------
    void inMsg_RecorderSetting(CommMsg_kk* msg);
    void inMsg_getMovementSheet(CommMsg_kk* msg);
    void inMsg_Recorder_getBoardNumList(CommMsg_kk* msg);
    void inMsg_Recorder_HistoryList_check_and_Sure(CommMsg_kk* msg);
    void inMsg_Recorder_Fill_Line_Up_get(CommMsg_kk* msg);
    void inMsg_Recorder_getDetail_OneHistory(CommMsg_kk* msg);
    void inMsg_Recorder_Bid(CommMsg_kk* msg);
    void inMsg_Recorder_Alert_PDbid(CommMsg_kk* msg);
    void inMsg_Recorder_getBidList_withUseTime(CommMsg_kk* msg);
    void inMsg_HandRecord(CommMsg_kk* msg);

    // --- main screen and menu (HelloWorld_screen.cpp) ------------------
    engine::Rect calcRect_Title_Varnol();
    engine::Rect calcRect_Title_sub();
    engine::Rect calcRect_TeamName(bool home);
    engine::Rect calcRect_MainMenu();
    engine::Rect calcRect_PlayerSeat_and_BoardList();
    engine::Rect calcRect_PlayerSeat(int seat);
    engine::Rect calcRect_BoardList();

    engine::LayerColor* getLayer_HelloWorldBack();
    engine::Label* getLabel_Title_main_();
    engine::Label* getLabel_Title_sub_();
    engine::Label* getLabel_TeamName_home();
    engine::Label* getLabel_TeamName_away();
    engine::Label* getLabel_PLayerName_n();
    engine::Label* getLabel_PLayerName_s();
    engine::Label* getLabel_PLayerName_e();
    engine::Label* getLabel_PLayerName_w();
    Button_bb* getBtn_setting_2024();
    Button_bb* getButton_Refresh_();

    void UpdateText_ctrl();
    void Clear_PLayerName_show();
    void BuildButton_BoardNums(const BoardNumList_toPad& list, bool hidePanels);
    // Whether the board buttons on screen already show `list`: the same
    // boards in the same states, made under the same hand-record flag, none
    // of them being pressed.
    bool board_buttons_show(const BoardNumList_toPad& list) const;
    void Hide_PopWnd_all(bool clearBoards);
    void OnClick_btn(int tag);
    // The command menu's items: the ID an item reports when chosen.
    enum MenuId : int {
        kMenuBack = 201,
        kMenuMovement = 209,
        kMenuLineUp = 211,
        kMenuCallTd = 213,
        kMenuClearInput = 215,
        kMenuCancelTimeout = 216,
        kMenuUndo = 217,
        kMenuBidList = 218,
        kMenuRecheck = 219,
        kMenuEnglish = 221,
        kMenuSettings = 299,
    };
    std::vector<DropMenu::MenuItem_data> BuildMenuItems();
    void ShowMenu_LanguageChoice();
    void OnClick_menuSetting(int id);
    // The menu commands that open the TD-guarded dialogs and the viewers.
    void OnClick_menuSetting_dialogs(int id);
    void mySchedule_ClearInfo_main(float dt);
    void ShowToast_wy(const std::string& text) override;
    void ShowToast_wy_language(const std::string& text) override;
    engine::Node* scene_node() override { return this; }

    const BoardNumList_toPad& board_list() const { return m_boardNumList; }
    const std::vector<engine::Ref<Button_bb>>& board_buttons() const;
    // Whether the bidding tray, the contract or the tricks panel is shown.
    bool is_input_panel_visible();
    bool is_tray_visible();

    // Boards shown at most: a list longer than this is cut, so that a
    // faulty answer cannot fill the screen with buttons too small to touch.
    static constexpr int kMaxBoardButtons = 64;

    // --- panels and dialogs ----------------------------------------------
    // The input panels and the bid list viewer are made once and kept;
    // every other dialog is made anew by each call, hidden, placed and
    // added to the scene; its import function shows it.
    Input_Tray2024_Ctrl* getInput_Tray2024_Ctrl();
    Input_normal_Ctrl2024* getInput_normal_Ctrl2024();
    Input_WinTrick_Ctrl* getInput_WinTrick_Ctrl();
    Dlg_BidList* getDlg_BidList();
    Dlg_Fill_Line_Up* getDlg_Fill_Line_Up();
    Dlg_HistoryDetailList* getDlg_HistoryDetailList();
    MovementSheet_group::Dlg_MovementSheet* getDlg_MovementSheet();
    Dlg_ClearInput* getDlg_ClearInput();
    Dlg_Undo* getDlg_Undo();
    Dlg_InputPWD_TD* getDlg_InputPWD_TD();
    Dlg_CallReferee* getDlg_CallReferee();
    Dlg_SendMsg_toServer* getDlg_SendMsg_toServer() override;
    Dlg_Setting* getDlg_Setting();
    Dlg_HandRecord* getDlg_HandRecord();
    Dlg_EW_Sure* getDlg_EW_Sure() override;
    // The board on the bidding tray (0 when there is none).
    int tray_board();

    // Where the answers go once read: each opens or feeds its panel or
    // dialog.
    void open_clear_input(const BoardNumList_toPad& list, bool cancelTimeout);
    void open_movement_sheet(int rounds, int round, const std::string& titles, int table,
                             const Movement_Sheet_recorder_toPad& sheet);
    void open_history(const std::string& title, const BoardHistoryList_toPad& history);
    void open_line_up(const Set_Line_up_toPad& lineup);
    void open_board(const BoardOne_InputData& board);
    void open_tray(const BoardOne_InputData& board);
    void open_contract(const BoardOne_InputData& board);
    void open_tricks(const BoardOne_InputData& board);
    void receive_bid(int bid, bool alert);
    void receive_partner_alert(int seat);
    void show_bid_list_times(const std::string& text, int board);
    // The bid list viewer was hidden: its TD password goes.
    void forget_bid_list_password();

    void on_view_resized() override;

protected:
    HelloWorld() = default;
    friend class engine::Node;
    ~HelloWorld() override;

    void on_enter() override;
    void on_exit() override;

private:
    engine::Label* make_label(engine::Ref<engine::Label>& slot, float font_size);
    // A text from the server, scaled down when it is longer than `length`,
    // so that a long team or event name is never cut off at the edge.
    void show_fitted(engine::Label* label, const std::string& text, float length);
    void show_player_names(const BoardNumList_toPad& list);
    void layout_main_screen();
    void apply_answer(CommMsg_kk* msg, const RequestCycle::Request& request) override;
    void connection_failed() override;
    void listen(bool on) override;

    Setting_Recorder_zr m_setting;
    engine::Ref<engine::Label> m_pLabelTitle;
    engine::Ref<engine::Label> m_pLabelTitleSub;
    engine::Ref<engine::Label> m_pLabelTeamHome;
    engine::Ref<engine::Label> m_pLabelTeamAway;
    engine::Ref<engine::Label> m_pLabelPlayerN;
    engine::Ref<engine::Label> m_pLabelPlayerS;
    engine::Ref<engine::Label> m_pLabelPlayerE;
    engine::Ref<engine::Label> m_pLabelPlayerW;
    BoardNumList_toPad m_boardNumList;
    bool m_bHandRecords = false;
    // m_bHandRecords as it was when the board buttons were made.
    bool m_bButtonsForHandRecords = false;
    BB_CTime m_timeLastRefresh;
    Socket_wy m_socket;
    RequestCycle m_requests{m_socket, *this};
    // Set while a message is being dispatched: the request it answers.
    RequestCycle::Request m_answering;
    // Where the players' latest join went; the settings take it when the
    // server accepts the join.
    std::string m_strJoinAddress;
    std::uint64_t m_instance_id = 0;
    // The refresh guard's last send; a member rather than a process-wide
    // static, so that a second main scene (a test) starts afresh.
    BB_CTime m_timeLastSend;
    bool m_bTimeLastSendSet = false;

    engine::Ref<engine::LayerColor> m_pLayerBack;
    engine::Ref<Button_bb> m_pBtnSetting;
    engine::Ref<Button_bb> m_pBtnRefresh;
    std::vector<engine::Ref<Button_bb>> m_vecBoardButtons;
    // The input panels and the bid list viewer, made once and kept; their
    // accessors give them their types.
    engine::Ref<engine::Node> m_pTray;
    engine::Ref<engine::Node> m_pInputContract;
    engine::Ref<engine::Node> m_pInputWinTrick;
    engine::Ref<engine::Node> m_pDlgBidList;
};
