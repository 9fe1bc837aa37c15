// A table's session with the demo event, driven through the terminal's
// widgets against the built scoring server, each step checked on the screen
// and in what the server stored: the join and the line-up, a tray board with
// alerts and undos, a passed-out board, a contract and a tricks board, the
// TD's commands and the history check.
#include <gtest/gtest.h>

#include "E2E_fixture.h"
#include "app/Dlg_Setting.h"
#include "dialogs/Dlg_BidList.h"
#include "dialogs/Dlg_ClearInput.h"
#include "dialogs/Dlg_Fill_Line_Up.h"
#include "dialogs/Dlg_HistoryDetailList.h"
#include "dialogs/Dlg_InputPWD_TD.h"
#include "dialogs/Dlg_MovementSheet.h"
#include "dialogs/Dlg_SendMsg_toServer.h"
#include "dialogs/Dlg_Undo.h"
#include "dialogs/History_Row_layout.h"
#include "engine/scene/CheckBox.h"
#include "engine/scene/EditBox.h"
#include "panels/Input_WinTrick_Ctrl.h"
#include "panels/Input_normal_Ctrl2024.h"

namespace test_support {
namespace {

class E2ETable : public E2ETest {
protected:
    // The Undo command on the tray's board: the password row only when
    // `password` is given; the server's board answer puts the bidding
    // without its last call on the tray.
    void undo(const std::string& password, const std::string& picture) {
        const std::size_t calls = tray()->bid_list().m_vecBid.size();
        open_menu_command("Undo");
        auto* dlg = static_cast<Dlg_Undo*>(find_node("Dlg_Undo"));
        ASSERT_NE(dlg, nullptr);
        ASSERT_EQ(dlg->getEditBox_Password()->is_visible(), !password.empty());
        if (!password.empty()) {
            type_into(dlg->getEditBox_Password(), password);
            EXPECT_TRUE(entries("EditBox", password).empty());
        }
        shot(picture);
        ASSERT_TRUE(tap(dlg->GetButton_sure()));
        ASSERT_TRUE(run_until([&] {
            return tray()->bid_list().m_vecBid.size() == calls - 1 &&
                   scene()->pending_answers() == 0;
        })) << server_log();
        settle();
    }

    // Ticks boards in the clear-input dialog.
    void tick(Dlg_ClearInput* dlg, const std::vector<int>& boards) {
        for (int n : boards)
            for (const auto& box : dlg->board_boxes())
                if (box->get_tag() == n) {
                    ASSERT_TRUE(tap(box.get()));
                }
    }

    void type_into(engine::EditBox* box, const std::string& text) {
        ASSERT_TRUE(tap(box));
        ASSERT_TRUE(type(text));
    }

    // The TD cancels boards of the round (the timed-out boards command), so
    // that the table goes on to the next round.
    void cancel_boards(const std::vector<int>& boards, int first_of_next_round) {
        advance(3);
        open_menu_command("Cancel timeout board");
        ASSERT_TRUE(run_until([&] { return find_node("Dlg_ClearInput") != nullptr; }));
        auto* dlg = static_cast<Dlg_ClearInput*>(find_node("Dlg_ClearInput"));
        ASSERT_TRUE(dlg->get_bCancelTimeoutBoard());
        tick(dlg, boards);
        type_into(dlg->getEditBox_Password(), td_password());
        ASSERT_TRUE(tap(dlg->GetButton_sure()));
        ASSERT_TRUE(run_until([&] {
            return board_button(first_of_next_round) != nullptr && scene()->pending_answers() == 0;
        })) << server().log();
        EXPECT_TRUE(notes_contain("Cancelled boards"));
        close_notes();
    }
};

TEST_F(E2ETable, AJoinThroughTheSettingsTheLineUpAndTheMovementSheetOfAnotherRound) {
    // The file names the server only: the players join in the dialog.
    Json::Value file = settings_file();
    file.removeMember(k(settings::kJoinCode));
    std::ofstream(data_dir() / "Setting_zr1.txt") << JsonFunc_std::to_string(&file);
    start();
    ASSERT_TRUE(tap(scene()->getBtn_setting_2024()));
    ASSERT_TRUE(tap(find_node("Button", "Settings")));
    auto* settings = static_cast<Dlg_Setting*>(find_node("Dlg_Setting"));
    ASSERT_NE(settings, nullptr);
    type_into(settings->getEditBox_Password_Jion(), "DEMO2026");
    EXPECT_TRUE(entries("EditBox", "DEMO2026").empty());  // masked
    shot("01-settings-join");
    ASSERT_TRUE(tap(settings->GetButton_sure()));
    ASSERT_TRUE(run_until([&] { return notes_contain("Joined "); })) << server().log();
    EXPECT_TRUE(notes_contain("Club teams demo: Table 1")) << ::testing::PrintToString(notes());
    EXPECT_EQ(find_node("Dlg_Setting"), nullptr);
    EXPECT_EQ(settings_file()[k(settings::kJoinCode)].asString(), "DEMO2026");
    shot("02-joined");
    close_notes();

    refresh();
    EXPECT_EQ(board_numbers(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(entries("Label", "Northern Lights").size(), 1u);
    EXPECT_EQ(entries("Label", "Harbour Club").size(), 1u);
    EXPECT_EQ(scene()->getLabel_PLayerName_n()->get_string().find("Alice"), std::string::npos);
    shot("03-round-1");

    // The line-up: home team North-South, away team East-West.
    open_menu_command("Fill line-up");
    ASSERT_TRUE(run_until([&] { return find_node("Dlg_Fill_Line_Up") != nullptr; }));
    auto* lineup = static_cast<Dlg_Fill_Line_Up*>(find_node("Dlg_Fill_Line_Up"));
    EXPECT_EQ(lineup->getLabel_TeamName_home()->get_string(), "Home: Northern Lights");
    struct Pick {
        Button_bb* seat;
        const char* name;
    };
    const Pick picks[] = {{lineup->getBtn_PlayerName_n1(), "Carla Diaz"},
                          {lineup->getBtn_PlayerName_e(), "Ivan Petrov"},
                          {lineup->getBtn_PlayerName_s(), "Dev Patel"},
                          {lineup->getBtn_PlayerName_w(), "Kara Okafor"}};
    for (const Pick& p : picks) {
        ASSERT_TRUE(tap(p.seat));
        if (p.seat == lineup->getBtn_PlayerName_e()) shot("04-line-up-names");
        ASSERT_TRUE(tap(find_node("Button", p.name))) << p.name;
    }
    shot("05-line-up");
    ASSERT_TRUE(tap(lineup->GetButton_sure()));
    ASSERT_TRUE(run_until([&] { return notes_contain("Line-up saved."); })) << server().log();
    ASSERT_TRUE(run_until([&] { return scene()->pending_answers() == 0; }));
    EXPECT_EQ(stored_text("SELECT north || ',' || east || ',' || south || ',' || west FROM "
                          "lineups WHERE table_no=1 AND round=1"),
              "Carla Diaz,Ivan Petrov,Dev Patel,Kara Okafor");
    close_notes();
    EXPECT_NE(scene()->getLabel_PLayerName_n()->get_string().find("Carla Diaz"), std::string::npos);
    EXPECT_NE(scene()->getLabel_PLayerName_w()->get_string().find("Kara Okafor"),
              std::string::npos);
    shot("06-line-up-on-the-main-screen");

    // The movement sheet opens on the current round; another round's tap
    // asks the server for that round.
    advance(3);
    open_menu_command("Movement (table)");
    ASSERT_TRUE(run_until([&] { return find_node("Button", "-1轮-") != nullptr; }))
        << server().log();
    EXPECT_EQ(entries("Button", "3轮").size(), 1u);
    shot("07-movement-round-1");
    ASSERT_TRUE(tap(find_node("Button", "3轮")));
    ASSERT_TRUE(run_until([&] { return find_node("Button", "-3轮-") != nullptr; }))
        << server().log();
    EXPECT_EQ(entries("Dlg_MovementSheet").size(), 1u);
    EXPECT_EQ(entries("Label", "Northern Lights").size(), 3u);  // main screen, two rows
    EXPECT_EQ(entries("Label", "Home (NS)").size(), 1u);
    shot("08-movement-round-3");
}

TEST_F(E2ETable, ATrayBoardWithAlertsUndosTheLeadAndTheResult) {
    start();
    refresh();
    open_tray_board(1);
    shot("01-tray-board-1");

    // North opens 1♣ with an own alert: stored with its mark; East, who
    // faces the tray, acknowledges it before anyone may call again.
    bid(call(1, 0), true);
    EXPECT_EQ(stored("SELECT code FROM calls WHERE table_no=1 AND board=1 AND seq=0"), call(1, 0));
    EXPECT_EQ(stored("SELECT alert_self FROM calls WHERE table_no=1 AND board=1 AND seq=0"), 1);
    ASSERT_TRUE(tray()->getBtn_SawTheAlert_Seat(1)->is_visible());
    EXPECT_TRUE(tray()->bid_cards()[0]->isVisible_Alert_self());
    shot("02-own-alert");
    ASSERT_TRUE(tap(tray()->getBtn_SawTheAlert_Seat(1)));
    EXPECT_FALSE(tray()->getBtn_SawTheAlert_Seat(1)->is_visible());

    bid(kPass);
    bid(call(1, 3));
    bid(kPass);
    // North, facing the tray again, alerts partner's 1♠: the server marks
    // South's call.
    ASSERT_TRUE(tap(tray()->bid_cards()[2].get()));
    auto* confirm = static_cast<Dlg_SendMsg_toServer*>(find_node("Dlg_SendMsg_toServer"));
    ASSERT_NE(confirm, nullptr);
    shot("03-partner-alert-confirmation");
    ASSERT_TRUE(tap(confirm->GetButton_sure()));
    ASSERT_TRUE(run_until([&] { return tray()->seats_alert_pd().isContain(2); })) << server().log();
    settle();
    EXPECT_EQ(stored("SELECT alert_pd FROM calls WHERE table_no=1 AND board=1 AND seq=2"), 1);
    EXPECT_TRUE(tray()->bid_cards()[2]->isVisible_Alert_pd());
    // East, an opponent on the tray's side, acknowledges it.
    ASSERT_TRUE(tray()->getBtn_SawTheAlert_Seat(1)->is_visible());
    shot("04-partner-alert");
    ASSERT_TRUE(tap(tray()->getBtn_SawTheAlert_Seat(1)));
    EXPECT_FALSE(tray()->getBtn_SawTheAlert_Seat(1)->is_visible());

    // North bids 2♠ and takes it back at once: no password.
    bid(call(2, 3));
    ASSERT_EQ(calls_stored(1, 1), 5);
    ASSERT_TRUE(Dlg_Undo::m_bUndo_fast);
    undo(std::string(), "05-fast-undo");
    EXPECT_EQ(calls_stored(1, 1), 4);
    EXPECT_FALSE(Dlg_Undo::m_bUndo_fast);
    // The acknowledged alerts stay stored and are not asked for again.
    EXPECT_EQ(stored("SELECT alert_pd FROM calls WHERE table_no=1 AND board=1 AND seq=2"), 1);
    for (int seat = 0; seat < 4; ++seat)
        EXPECT_FALSE(tray()->getBtn_SawTheAlert_Seat(seat)->is_visible()) << seat;

    // A second undo takes West's pass back, with the TD's password.
    undo(td_password(), "06-password-undo");
    EXPECT_EQ(calls_stored(1, 1), 3);

    // West passes again; North raises to 4♠, and three passes end it:
    // South declares, West leads.
    for (int code : {kPass, call(4, 3), kPass, kPass, kPass}) bid(code);
    ASSERT_TRUE(tray()->bid_list().IsEnd_Biding());
    EXPECT_EQ(calls_stored(1, 1), 8);
    EXPECT_TRUE(tray()->getLabel_Title_OpenningLead()->is_visible());
    shot("07-lead-entry");

    // The TD looks at the bidding with the time of each call.
    open_menu_command("View bid list");
    Dlg_BidList* viewer = scene()->getDlg_BidList();
    ASSERT_TRUE(shown(viewer));
    type_into(viewer->getEditBox_Password(), td_password());
    viewer->getEditBox_BoardNum()->set_text("");
    type_into(viewer->getEditBox_BoardNum(), "1");
    ASSERT_TRUE(tap(viewer->GetButton_OK()));
    ASSERT_TRUE(run_until([&] {
        return viewer->cell_labels().size() >= 8 && scene()->pending_answers() == 0;
    })) << server().log();
    std::vector<std::string> cells;
    for (const auto& c : viewer->cell_labels())
        if (c->get_string().find_first_not_of(' ') != std::string::npos)
            cells.push_back(c->get_string());
    ASSERT_EQ(cells.size(), 8u) << ::testing::PrintToString(cells);
    EXPECT_EQ(cells[0].rfind("1C! ", 0), 0u) << cells[0];
    EXPECT_EQ(cells[2].rfind("1S* ", 0), 0u) << cells[2];
    EXPECT_EQ(cells[4].rfind("4S ", 0), 0u) << cells[4];
    for (const std::string& c : cells) EXPECT_NE(c.find('s'), std::string::npos) << c;
    shot("08-bid-list-with-times");
    ASSERT_TRUE(tap(viewer->GetButton_cancel()));
    EXPECT_EQ(viewer->getEditBox_Password()->get_text(), "");

    // The lead ♥K and the contract made: 4♠ by South, none vulnerable.
    const std::string line = lead_result_and_confirm(2, 13, 0);
    EXPECT_NE(line.find("420"), std::string::npos) << line;
    shot("09-score-in-the-notes");
    close_notes();
    EXPECT_FALSE(scene()->is_tray_visible());
    EXPECT_EQ(result_column(1, 1, "contract"), call(4, 3));
    EXPECT_EQ(result_column(1, 1, "declarer"), 2);
    EXPECT_EQ(result_column(1, 1, "lead"), card(2, 13));
    EXPECT_EQ(result_column(1, 1, "result"), 0);
    EXPECT_EQ(result_column(1, 1, "ns_score"), 420);
    ASSERT_NE(board_button(1), nullptr);
    EXPECT_FALSE(board_button(1)->is_enabled());
    shot("10-board-1-entered");
}

TEST_F(E2ETable, APassedOutBoardAContractBoardATricksBoardTheTdsCommandsAndTheHistory) {
    start();
    refresh();

    // Board 2 passed out on the tray: OK at once, no lead, no result.
    open_tray_board(2);
    for (int i = 0; i < 4; ++i) bid(kPass);
    ASSERT_TRUE(tray()->getBtn_Send_OK()->is_visible());
    EXPECT_FALSE(tray()->getLabel_Title_OpenningLead()->is_visible());
    shot("01-passed-out");
    ASSERT_TRUE(tap(tray()->getBtn_Send_OK()));
    EXPECT_EQ(result_check()->getLabel_Notes()->get_string(), "2 : all pass");
    const std::string passed = confirm_and_score_line();
    EXPECT_NE(passed.find("Board 2"), std::string::npos) << passed;
    close_notes();
    EXPECT_EQ(result_column(1, 2, "contract"), kPass);
    EXPECT_EQ(result_column(1, 2, "declarer"), -1);
    EXPECT_EQ(result_column(1, 2, "ns_score"), 0);

    // A wrong TD password clears nothing.
    advance(3);
    open_menu_command("Clear input");
    ASSERT_TRUE(run_until([&] { return find_node("Dlg_ClearInput") != nullptr; }));
    auto* clear = static_cast<Dlg_ClearInput*>(find_node("Dlg_ClearInput"));
    tick(clear, {2});
    type_into(clear->getEditBox_Password(), "not-the-td");
    shot("02-clear-input-wrong-password");
    ASSERT_TRUE(tap(clear->GetButton_sure()));
    ASSERT_TRUE(run_until([&] { return notes_contain("Wrong TD password."); })) << server().log();
    shot("03-wrong-td-password");
    close_notes();
    settle();
    EXPECT_EQ(result_column(1, 2, "contract"), kPass);
    EXPECT_FALSE(board_button(2)->is_enabled());

    // The right one clears board 2's result and its calls: it can be
    // entered again.
    open_menu_command("Clear input");
    ASSERT_TRUE(run_until([&] { return find_node("Dlg_ClearInput") != nullptr; }));
    clear = static_cast<Dlg_ClearInput*>(find_node("Dlg_ClearInput"));
    tick(clear, {2});
    ASSERT_TRUE(tap(clear->getCheckBox_ClearBidList("")));
    type_into(clear->getEditBox_Password(), td_password());
    ASSERT_TRUE(tap(clear->GetButton_sure()));
    ASSERT_TRUE(run_until([&] { return notes_contain("Cleared boards"); })) << server().log();
    close_notes();
    settle();
    EXPECT_EQ(stored("SELECT count(*) FROM results WHERE table_no=1 AND board=2"), 0);
    EXPECT_EQ(calls_stored(1, 2), 0);
    ASSERT_NE(board_button(2), nullptr);
    EXPECT_TRUE(board_button(2)->is_enabled());
    shot("04-board-2-cleared");

    // The round's boards are cancelled; round 2 is entered by hand.
    cancel_boards({1, 2, 3, 4, 5, 6, 7, 8}, 9);
    EXPECT_EQ(board_numbers(), (std::vector<int>{9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(stored("SELECT count(*) FROM results WHERE table_no=1 AND round=1"), 8);

    // Board 9 (East-West vulnerable): 3NT doubled by West, two down.
    ASSERT_TRUE(tap(board_button(9)));
    auto* contract = scene()->getInput_normal_Ctrl2024();
    ASSERT_TRUE(run_until([&] { return shown(contract) && scene()->pending_answers() == 0; }));
    ASSERT_TRUE(tap(contract->getCheckBox_contract(call(3, 4))));
    ASSERT_TRUE(tap(contract->getCheckBox_double(kDouble)));
    ASSERT_TRUE(tap(contract->getCheckBox_Declarer(3)));
    ASSERT_TRUE(tap(contract->getCheckBox_lead_suit(0)));
    ASSERT_TRUE(tap(contract->getCheckBox_lead_Rank(10)));
    int two_down = -1;
    for (int i = 0; i < Input_normal_Ctrl2024::kResultCount; ++i)
        if (Input_normal_Ctrl2024::result_of_box(3, i) == -2) two_down = i;
    ASSERT_TRUE(tap(contract->getCheckBox_Result(two_down)));
    shot("05-contract-board");
    ASSERT_TRUE(tap(contract->getBtn_SureSend()));
    const std::string line9 = confirm_and_score_line();
    EXPECT_NE(line9.find("500"), std::string::npos) << line9;
    close_notes();
    EXPECT_FALSE(shown(contract));
    EXPECT_EQ(result_column(1, 9, "contract"), call(3, 4));
    EXPECT_EQ(result_column(1, 9, "doubled"), kDouble);
    EXPECT_EQ(result_column(1, 9, "declarer"), 3);
    EXPECT_EQ(result_column(1, 9, "lead"), card(0, 10));
    EXPECT_EQ(result_column(1, 9, "result"), -2);
    EXPECT_EQ(result_column(1, 9, "ns_score"), 500);

    cancel_boards({10, 11, 12, 13, 14, 15, 16}, 17);
    // Board 17: South declares by the event, ten tricks in spades.
    ASSERT_TRUE(tap(board_button(17)));
    auto* tricks = scene()->getInput_WinTrick_Ctrl();
    ASSERT_TRUE(run_until([&] { return shown(tricks) && scene()->pending_answers() == 0; }));
    EXPECT_EQ(tricks->getDeclarer_fromInput(), 2);
    ASSERT_TRUE(tap(tricks->getCheckBox_SuitID_contract(3)));
    ASSERT_TRUE(tap(tricks->getCheckBox_Result_winTrick(10)));
    shot("06-tricks-board");
    ASSERT_TRUE(tap(tricks->getBtn_SureSend()));
    const std::string line17 = confirm_and_score_line();
    EXPECT_NE(line17.find("170"), std::string::npos) << line17;
    close_notes();
    EXPECT_EQ(result_column(1, 17, "contract"), call(1, 3));
    EXPECT_EQ(result_column(1, 17, "result"), 3);
    EXPECT_EQ(result_column(1, 17, "ns_score"), 170);

    // The history check: the TD's password opens the table's history, the
    // players confirm it.
    advance(3);
    open_menu_command("Re check");
    auto* pwd = static_cast<Dlg_InputPWD_TD*>(find_node("Dlg_InputPWD_TD"));
    ASSERT_NE(pwd, nullptr);
    type_into(pwd->getEditBox_Password(), td_password());
    ASSERT_TRUE(tap(pwd->GetButton_sure()));
    ASSERT_TRUE(run_until([&] { return find_node("Dlg_HistoryDetailList") != nullptr; }))
        << server().log();
    auto* history = static_cast<Dlg_HistoryDetailList*>(find_node("Dlg_HistoryDetailList"));
    std::vector<std::string> boards, ns, ew;
    for (engine::Node* n : history->GetMPIMPsearch_ScrollView()->get_children())
        if (auto* row = dynamic_cast<History_Row_layout*>(n)) {
            boards.push_back(row->getLabel_BoardNum()->get_string());
            ns.push_back(row->getLabel_BaseScore_ns()->get_string());
            ew.push_back(row->getLabel_BaseScore_ew()->get_string());
        }
    // The heading, the eight cancelled boards and two played ones.
    EXPECT_EQ(boards.size(), 1u + 8 + 7 + 2) << ::testing::PrintToString(boards);
    bool saw9 = false, saw17 = false;
    for (std::size_t i = 0; i < boards.size(); ++i) {
        if (boards[i] == "9") saw9 = ns[i] == "500" && ew[i].empty();
        if (boards[i] == "17") saw17 = ns[i] == "170" && ew[i].empty();
    }
    EXPECT_TRUE(saw9);
    EXPECT_TRUE(saw17);
    shot("07-history");
    ASSERT_TRUE(tap(history->GetButton_sure()));
    ASSERT_TRUE(run_until([&] { return notes_contain("Results confirmed, thank you."); }))
        << server().log();
    EXPECT_EQ(stored("SELECT count(*) FROM confirmations WHERE table_no=1 AND round=3"), 1);
    shot("08-history-confirmed");
}

}  // namespace
}  // namespace test_support
