#pragma once

#include <array>
#include <string>

#include "dialogs/DailogBase_20220905.h"
#include "dialogs/PlayerName_scrollView.h"
#include "engine/scene/Label.h"
#include "engine/scene/Ref.h"
#include "ui/Button_bb.h"
#include "util/StringArray_bb.h"

// Who sits where: four seat buttons laid out as the seats lie round the
// table; a seat opens the names of the team that sits in that direction
// (home North-South, away East-West), and OK sends the four names.
class Dlg_Fill_Line_Up : public DailogBase_20220905 {
public:
    static constexpr int kTagNorth = 61;

    static Dlg_Fill_Line_Up* create();

    void Import_data_and_showDlg_Fill_Player_roundSession(
        std::string homeTeam, std::string awayTeam, StringArray_bb* homePlayers,
        StringArray_bb* awayPlayers, std::string nameN, std::string nameS, std::string nameE,
        std::string nameW, std::string roundSession);
    void setText_Seat(int seat, std::string name);
    std::string BuildStr_Seat_PlayerName(int seat, std::string name);
    std::string getPlayerName_fromBtn(int seat);
    void OnClick_btn(int tag);
    void ScrollView_OnClick_callback(int seat, std::string name);
    bool OnOK() override;

    Button_bb* getBtn_PlayerName_n1();
    Button_bb* getBtn_PlayerName_s();
    Button_bb* getBtn_PlayerName_e();
    Button_bb* getBtn_PlayerName_w();
    // The seat's button, 0 N .. 3 W; null for any other seat.
    Button_bb* seat_button(int seat);
    engine::Label* getLabel_TeamName_home();
    engine::Label* getLabel_TeamName_away();
    PlayerName_scrollView* getPlayerName_scrollView();

protected:
    Dlg_Fill_Line_Up() = default;
    friend class engine::Node;
    const char* dialog_type() const override { return "Dlg_Fill_Line_Up"; }

private:
    Button_bb* seat_button_made(engine::Ref<Button_bb>& slot, int tag);

    engine::Ref<Button_bb> m_pBtnN;
    engine::Ref<Button_bb> m_pBtnS;
    engine::Ref<Button_bb> m_pBtnE;
    engine::Ref<Button_bb> m_pBtnW;
    engine::Ref<engine::Label> m_pLabelHome;
    engine::Ref<engine::Label> m_pLabelAway;
    StringArray_bb m_arrPlayers_home;
    StringArray_bb m_arrPlayers_away;
    // The whole name on each seat: a button shows a long one shortened.
    std::array<std::string, 4> m_strSeatNames;
    // Held as a node: the scroll view's own release() hides the count's.
    engine::Ref<engine::Node> m_pNameList;
};
