// The TD-guarded commands and the bid list viewer against a scripted peer:
// the re-check password, clearing input, calling the TD, and the bidding
// with times.
#include <algorithm>
#include <filesystem>
#include <set>

#include "Dialogs_scenario.h"
#include "TerminalHarness.h"
#include "app/HelloWorld.h"
#include "dialogs/Dlg_BidList.h"
#include "dialogs/Dlg_CallReferee.h"
#include "dialogs/Dlg_ClearInput.h"
#include "dialogs/Dlg_InputPWD_TD.h"
#include "dialogs/Dlg_Undo.h"
#include "engine/base/FileUtils.h"
#include "engine/scene/CheckBox.h"
#include "engine/scene/EditBox.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "support/WireValues.h"
#include "ui/PublicFunc_ui.h"

namespace test_support {
namespace {

// These texts are matched exactly and counted, so a second notes box or a changed wording fails
// the tests. The bid list viewer shares the password text but has its own text for the board.
constexpr const char* kPasswordRefusal = "Please input a password.";
constexpr const char* kBoardRefusal = "Please select the board.";

// Adds to the scenario a way to open the clear-input dialog without asking the peer for a list,
// and a way to tick its boards by number.
class TdDialogs : public DialogScenario {
protected:
    // No visible node of the scene shows `secret`.
    void expect_nowhere_shown(const std::string& secret) {
        // The cast gives the result of dump() an address to pass on. If it is a temporary it lives
        // to the end of this statement, by which time the text has been made.
        const std::string text = JsonFunc_std::to_string(&static_cast<const Json::Value&>(dump()));
        EXPECT_EQ(text.find(secret), std::string::npos) << "the secret is in the dump";
    }

    static BoardNumList_toPad boards(std::initializer_list<int> numbers) {
        BoardNumList_toPad list;
        for (int n : numbers) list.m_vecBoardNum.emplace_back(n, true);
        return list;
    }

    // Goes straight to the scene, so no board list request is sent and the test decides which
    // boards are offered. `cancel` picks the cancel-timeout mode. The result is null when no
    // dialog opened.
    Dlg_ClearInput* clear_input(std::initializer_list<int> numbers, bool cancel) {
        scene()->open_clear_input(boards(numbers), cancel);
        return static_cast<Dlg_ClearInput*>(find_node("Dlg_ClearInput"));
    }

    // Taps in the order given, which need not be board order. The tag of a box is its board
    // number, and a number without a box is passed over silently. A failed assertion leaves only
    // this helper, not the calling test.
    void tick(Dlg_ClearInput* dlg, std::initializer_list<int> numbers) {
        for (int n : numbers) {
            for (const auto& box : dlg->board_boxes())
                if (box->get_tag() == n) {
                    ASSERT_TRUE(tap(box.get()));
                }
        }
    }
};

// The length is counted in bytes: "x" is one byte and refused, while "裁" is a single character but
// three bytes in UTF-8 and passes.
TEST_F(TdDialogs, ReCheckRefusesOneLetterAndSendsASingleChineseCharacter) {
    start();
    open_menu_command("Re check");
    auto* dlg = static_cast<Dlg_InputPWD_TD*>(find_node("Dlg_InputPWD_TD"));
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(entries("Label", "  Please enter the TD password").size(), 1u);
    engine::EditBox* box = dlg->getEditBox_Password();
    EXPECT_EQ(box->get_input_flag(), engine::InputFlag::Password);

    ASSERT_TRUE(tap(box));
    ASSERT_TRUE(type("x"));
    ASSERT_TRUE(tap(dlg->GetButton_sure()));
    EXPECT_EQ(entries("Label", kPasswordRefusal).size(), 1u);
    // The same pointer shows that the refusal left the dialog open and did not build a new one.
    EXPECT_EQ(find_node("Dlg_InputPWD_TD"), dlg);
    close_notes();

    // The refused "x" is still in the box and has to go first, or the typed character would be
    // added to it.
    box->set_text("");
    ASSERT_TRUE(tap(box));
    ASSERT_TRUE(type("裁"));
    // Checked while the character is in the box, before OK closes the dialog.
    expect_nowhere_shown("裁");
    shot("recheck-password-en");
    ASSERT_TRUE(tap(dlg->GetButton_sure()));
    ASSERT_TRUE(wait_sent(msg::kRecheck));
    const auto sent_recheck = sent(msg::kRecheck);
    // Exactly one: the refused attempt must not have sent anything.
    ASSERT_EQ(sent_recheck.size(), 1u);
    EXPECT_EQ(sent_recheck[0][k(key::kTdPassword)].asString(), "裁");
    EXPECT_EQ(sent_recheck[0][k(key::kJoinCode)].asString(), "DEMO2026");
    EXPECT_EQ(find_node("Dlg_InputPWD_TD"), nullptr);
    // Nor is it in any file the terminal wrote.
    for (const auto& f : std::filesystem::recursive_directory_iterator(data_dir())) {
        std::string text;
        engine::FileUtils::read_file(f.path().string(), text);
        EXPECT_EQ(text.find("裁"), std::string::npos) << f.path();
    }
}

TEST_F(TdDialogs, ThePasswordIsForgottenWhenAGuardedDialogCloses) {
    start();
    // Cancel, and OK that sent: either way the box is empty afterwards.
    for (bool by_ok : {false, true}) {
        open_menu_command("Re check");
        auto* dlg = static_cast<Dlg_InputPWD_TD*>(find_node("Dlg_InputPWD_TD"));
        ASSERT_NE(dlg, nullptr);
        // The dialog leaves the scene on closing. The Ref keeps its box alive, so that the text
        // can still be read afterwards.
        engine::Ref<engine::EditBox> box(dlg->getEditBox_Password());
        box->set_text("secret-td");
        ASSERT_TRUE(tap(by_ok ? dlg->GetButton_sure() : dlg->GetButton_cancel()));
        EXPECT_EQ(find_node("Dlg_InputPWD_TD"), nullptr);
        EXPECT_EQ(box->get_text(), "") << by_ok;
    }
    Dlg_ClearInput* clear = clear_input({1, 2}, false);
    ASSERT_NE(clear, nullptr);
    engine::Ref<engine::EditBox> box(clear->getEditBox_Password());
    box->set_text("secret-td");
    ASSERT_TRUE(tap(clear->GetButton_cancel()));
    EXPECT_EQ(box->get_text(), "");
    ASSERT_TRUE(wait_sent(msg::kRecheck));
    // Cancel only closes: the password typed above must not go out in a clear-input message.
    EXPECT_TRUE(sent(msg::kClearInput).empty());
}

// With both the password and the board missing, the password is checked first and the check stops
// there, so one notes box appears and not two.
TEST_F(TdDialogs, ClearInputWithNothingEnteredShowsOnlyThePasswordMessage) {
    start();
    Dlg_ClearInput* dlg = clear_input({1, 2, 3}, false);
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(tap(dlg->GetButton_sure()));
    EXPECT_EQ(notes_boxes(), 1);
    EXPECT_EQ(entries("Label", kPasswordRefusal).size(), 1u);
    EXPECT_EQ(entries("Label", kBoardRefusal).size(), 0u);
    close_notes();

    // One letter is not a password either; a password without a board
    // gets the board message.
    dlg->getEditBox_Password()->set_text("t");
    ASSERT_TRUE(tap(dlg->GetButton_sure()));
    EXPECT_EQ(entries("Label", kPasswordRefusal).size(), 1u);
    close_notes();
    dlg->getEditBox_Password()->set_text("td-demo");
    ASSERT_TRUE(tap(dlg->GetButton_sure()));
    EXPECT_EQ(entries("Label", kBoardRefusal).size(), 1u);
    EXPECT_EQ(find_node("Dlg_ClearInput"), dlg);
    // None of the three refused taps may have reached the peer.
    EXPECT_TRUE(sent(msg::kClearInput).empty());
}

TEST_F(TdDialogs, AnEmptyBoardListOffersNoBoxAndRefusesOkWithTheBoardMessage) {
    start();
    Dlg_ClearInput* dlg = clear_input({}, false);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->board_boxes().empty());
    dlg->getEditBox_Password()->set_text("td-demo");
    // Tapped twice to see that a refusal leaves the dialog usable: the second tap brings the
    // message again, once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        ASSERT_TRUE(tap(dlg->GetButton_sure()));
        EXPECT_EQ(entries("Label", kBoardRefusal).size(), 1u);
        close_notes();
    }
    EXPECT_EQ(find_node("Dlg_ClearInput"), dlg);
}

TEST_F(TdDialogs, TickedBoardsGoAsARangeTextWithTheFlagsOfTheMode) {
    start();
    struct Case {
        bool cancel_mode;
        bool tick_clear_bids;
        const char* password;  // one Chinese character is three bytes: enough
    };
    // The normal mode without and with the bids cleared, then the cancel-timeout mode, where that
    // choice is not offered.
    const Case cases[] = {{false, false, "td-demo"}, {false, true, "裁"}, {true, false, "td-demo"}};
    // Messages pile up over the cases, so each wait asks for one more than the last. Waiting for a
    // single message would be met by that of the first case, and back() could then return an old
    // one.
    std::size_t expected = 0;
    for (const Case& c : cases) {
        Dlg_ClearInput* dlg = clear_input({1, 2, 3, 4, 5, 6}, c.cancel_mode);
        ASSERT_NE(dlg, nullptr);
        engine::CheckBox* clear_bids = dlg->getCheckBox_ClearBidList("");
        EXPECT_EQ(clear_bids->is_visible(), !c.cancel_mode);
        if (c.tick_clear_bids) {
            ASSERT_TRUE(tap(clear_bids));
        }
        // Hidden, the box counts as not ticked even when set by hand.
        if (c.cancel_mode) clear_bids->set_selected(true);
        // Ticked out of order, with 4 and 6 left out. The range text is sorted and joins
        // neighbours: 1, 2 and 3 become "1~3" and 5 stands alone, which gives "1~3,5".
        tick(dlg, {5, 1, 2, 3});
        ASSERT_TRUE(tap(dlg->getEditBox_Password()));
        ASSERT_TRUE(type(c.password));
        ASSERT_TRUE(tap(dlg->GetButton_sure()));
        ASSERT_TRUE(wait_sent(msg::kClearInput, ++expected));
        const Json::Value m = sent(msg::kClearInput).back();
        EXPECT_EQ(m[k(key::kBoardRange)].asString(), "1~3,5");
        EXPECT_EQ(m[k(key::kTdPassword)].asString(), c.password);
        // A flag that is off is left out of the message and not sent as 0, so the checks ask for
        // the key itself.
        EXPECT_EQ(m.isMember(k(key::kClearBids)), c.tick_clear_bids);
        EXPECT_EQ(m.isMember(k(key::kCancelTimeout)), c.cancel_mode);
        if (c.cancel_mode) {
            EXPECT_EQ(m[k(key::kCancelTimeout)].asInt(), 1);
        }
        EXPECT_EQ(find_node("Dlg_ClearInput"), nullptr);
    }
}

// Two answers of the same message type are told apart by a flag: the plain one builds the three
// board buttons, and the one marked for clearing opens the dialog with nine boards and must leave
// those three alone.
TEST_F(TdDialogs, ClearInputFromTheMenuOpensOnTheServersListAndKeepsTheBoardButtons) {
    start();
    peer().answer(msg::kBoardList, board_list_answer({{1, true}, {2, true}, {3, false}}));
    ASSERT_TRUE(tap(scene()->getButton_Refresh_()));
    ASSERT_TRUE(run_until([&] { return scene()->board_buttons().size() == 3; }));

    Json::Value for_clear = board_list_answer({{1, true},
                                               {2, true},
                                               {3, true},
                                               {4, true},
                                               {5, true},
                                               {6, true},
                                               {7, true},
                                               {8, true},
                                               {9, true}});
    // The answer has to carry the mark itself, as it is what leads the list to the dialog and not
    // to the board buttons.
    for_clear[k(key::kForClearInput)] = 1;
    peer().answer(msg::kBoardList, for_clear);
    open_menu_command("Clear input");
    // The first request came from Refresh, so the one made by the menu is the second, at index 1.
    ASSERT_TRUE(wait_sent(msg::kBoardList, 2));
    EXPECT_EQ(sent(msg::kBoardList)[1][k(key::kForClearInput)].asInt(), 1);
    // The normal mode leaves the cancel flag out; the menu command for cancelling a timeout sends
    // it as 1.
    EXPECT_FALSE(sent(msg::kBoardList)[1].isMember(k(key::kCancelTimeout)));
    ASSERT_TRUE(run_until([&] { return find_node("Dlg_ClearInput") != nullptr; }));
    auto* dlg = static_cast<Dlg_ClearInput*>(find_node("Dlg_ClearInput"));
    EXPECT_EQ(scene()->board_buttons().size(), 3u);
    EXPECT_EQ(entries("Label", "  Clear input").size(), 1u);

    // Nine boards: three rows of four, each cell at most half as high as wide.
    std::set<float> xs, ys;
    // Boxes in one column share a centre x and boxes in one row a centre y, so the sizes of the
    // two sets count columns and rows. Nine boxes fill rows of 4, 4 and 1. This relies on equal
    // centres being exactly equal as floats.
    for (const auto& box : dlg->board_boxes()) {
        const engine::Rect r = box->get_bounding_box();
        xs.insert(r.mid_x());
        ys.insert(r.mid_y());
        // The hundredth allows for float rounding.
        EXPECT_LE(r.height(), r.width() / 2 + 0.01f);
    }
    EXPECT_EQ(xs.size(), 4u);
    EXPECT_EQ(ys.size(), 3u);
    tick(dlg, {1, 2, 3, 5, 9});
    dlg->getEditBox_Password()->set_text("td-demo");
    shot("clear-input-en");

    // However low the area, every box keeps a height.
    dlg->BuildButton_BoardNums_2023(boards({1, 2, 3, 4, 5}), engine::Rect(0, 0, 200, -50));
    for (const auto& box : dlg->board_boxes()) EXPECT_GE(box->get_bounding_box().height(), 1.0f);
}

TEST_F(TdDialogs, CancelTimeoutFromTheMenuAsksInThatModeAndHidesTheClearBidsBox) {
    start();
    Json::Value for_cancel = board_list_answer({{3, true}, {4, true}});
    // Both marks are needed here: one sends the list to the dialog, the other puts the dialog into
    // the cancel-timeout mode.
    for_cancel[k(key::kForClearInput)] = 1;
    for_cancel[k(key::kCancelTimeout)] = 1;
    peer().answer(msg::kBoardList, for_cancel);
    open_menu_command("Cancel timeout board");
    ASSERT_TRUE(wait_sent(msg::kBoardList));
    EXPECT_EQ(sent(msg::kBoardList)[0][k(key::kCancelTimeout)].asInt(), 1);
    ASSERT_TRUE(run_until([&] { return find_node("Dlg_ClearInput") != nullptr; }));
    auto* dlg = static_cast<Dlg_ClearInput*>(find_node("Dlg_ClearInput"));
    EXPECT_TRUE(dlg->get_bCancelTimeoutBoard());
    EXPECT_FALSE(dlg->getCheckBox_ClearBidList("")->is_visible());
    EXPECT_EQ(entries("Label", "  Cancel timeout board").size(), 1u);
}

TEST_F(TdDialogs, CallTdAsksNoCodeAndSendsTheCallOnOk) {
    start();
    open_menu_command("Call TD");
    auto* dlg = static_cast<Dlg_CallReferee*>(find_node("Dlg_CallReferee"));
    ASSERT_NE(dlg, nullptr);
    // No edit box at all, so there is nothing in which a code could be entered.
    EXPECT_TRUE(entries("EditBox").empty());
    EXPECT_EQ(entries("Label", "Call the TD to this table?").size(), 1u);
    shot("call-td-en");
    ASSERT_TRUE(tap(dlg->GetButton_cancel()));
    EXPECT_EQ(find_node("Dlg_CallReferee"), nullptr);

    open_menu_command("Call TD");
    // The first dialog has left the scene, so the new one is looked up again.
    ASSERT_TRUE(tap(static_cast<Dlg_CallReferee*>(find_node("Dlg_CallReferee"))->GetButton_sure()));
    ASSERT_TRUE(wait_sent(msg::kCallTd));
    ASSERT_EQ(sent(msg::kCallTd).size(), 1u);
    const Json::Value m = sent(msg::kCallTd)[0];
    std::set<std::string> keys;
    for (const std::string& k : m.getMemberNames()) keys.insert(k);
    // The whole set of keys is compared, so an added field would fail the test as well as a
    // missing one.
    EXPECT_EQ(keys, (std::set<std::string>{"pub_MsgID", "99", "21", "2", "97"}));
    EXPECT_EQ(find_node("Dlg_CallReferee"), nullptr);
}

TEST_F(TdDialogs, WhileTheTrayIsShownUndoAndTheBidListTakeItsBoard) {
    start();
    Json::Value board = answer_message(msg::kBoardDetail);
    // A board detail whose record has the electronic bid box switched on makes the tray appear,
    // and the board number in it is the one that both dialogs should take over.
    Json::Value record(Json::objectValue);
    record[k(board::kElectronicBidBox)] = 1;
    record[k(board::kBoardNum)] = 6;
    board[k(key::kRecord)] = record;
    peer().answer(msg::kBoardDetail, board);
    scene()->OnBtn_BoardNum_newfunc(6);
    ASSERT_TRUE(run_until([&] { return scene()->is_tray_visible(); }));
    ASSERT_TRUE(run_until([&] { return scene()->pending_answers() == 0; }));

    open_menu_command("View bid list");
    Dlg_BidList* bids = scene()->getDlg_BidList();
    ASSERT_TRUE(bids->is_visible());
    EXPECT_EQ(bids->getEditBox_BoardNum()->get_text(), "6");
    // Board 6 is dealt by East: blanks under West and North.
    EXPECT_EQ(bids->cell_labels().size(), 2u);
    ASSERT_TRUE(tap(bids->GetButton_cancel()));

    open_menu_command("Undo");
    auto* undo = static_cast<Dlg_Undo*>(find_node("Dlg_Undo"));
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->get_iBoardNum(), 6);
    ASSERT_TRUE(tap(undo->GetButton_cancel()));
    // Cancel must not send an undo.
    EXPECT_TRUE(sent(msg::kUndo).empty());
}

// --- the bid list viewer ------------------------------------------------

class BidListViewer : public TdDialogs {
protected:
    // The scene keeps this one viewer and shows or hides it. It is therefore asked for here and
    // its visibility checked, where other dialogs are looked up in the tree and are gone once
    // closed.
    Dlg_BidList* viewer() { return scene()->getDlg_BidList(); }

    // The column (0 W .. 3 S) a cell stands in.
    int column_of(const engine::Label* cell) {
        // One unit is added to step off the column border, where rounding could give the column to
        // the left. With a client width of 400 a column is 100 wide, and a cell starting at 200
        // gives 201 / 100, so 2, East.
        const float x = cell->get_bounding_box().min_x() + 1;
        const engine::Rect c = viewer()->getRect_client_zr();
        return static_cast<int>((x - c.min_x()) / (c.width() / 4));
    }

    // Builds `n` entries that alternate between 1♠ and P, with times counting up from 3: calls(2)
    // is "1♠ 3s;P 4s". It is filler for the layout and not a legal auction.
    static std::string calls(int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += (i ? ";" : "") + std::string(i % 2 ? "P" : "1♠") + " " + std::to_string(i + 3) +
                    "s";
        return text;
    }
};

TEST_F(BidListViewer, TheFirstCallStandsUnderTheDealer) {
    start();
    struct Case {
        int board;
        int blanks;
        int first_column;  // 0 W, 1 N, 2 E, 3 S
    };
    // The dealer moves one seat per board, so the number of blanks is the board number modulo 4:
    // board 3 has three blanks and starts under South, board 4 none and starts under West, and
    // board 5 is like board 1. Board 0 has no dealer and gets no blanks.
    for (const Case c : {Case{1, 1, 1}, Case{2, 2, 2}, Case{3, 3, 3}, Case{4, 0, 0}, Case{5, 1, 1},
                         Case{0, 0, 0}}) {
        viewer()->Import_ShowDlg_BidList("1♣ 4s;P 2s;1♥ 10s", c.board, false);
        // Cells run in rows of four from West to South, blanks included. An even index is
        // therefore West or East and an odd one North or South, which is what the colour check
        // below goes by.
        const auto& cells = viewer()->cell_labels();
        ASSERT_EQ(cells.size(), static_cast<std::size_t>(c.blanks + 3)) << c.board;
        for (int i = 0; i < c.blanks; ++i) EXPECT_EQ(cells[i]->get_string(), " ");
        EXPECT_EQ(cells[c.blanks]->get_string(), "1♣ 4s");
        EXPECT_EQ(column_of(cells[c.blanks].get()), c.first_column) << c.board;
        // North-South calls black, East-West green.
        for (std::size_t i = 0; i < cells.size(); ++i)
            EXPECT_EQ(cells[i]->get_text_color().g, i % 2 == 0 ? 96 : 0);
    }
    // Empty pieces are no cells; an empty text leaves only the blanks.
    viewer()->Import_ShowDlg_BidList(";;1♣ 4s;;P 2s;", 1, false);
    // One blank for board 1 and the two real calls.
    EXPECT_EQ(viewer()->cell_labels().size(), 3u);
    viewer()->Import_ShowDlg_BidList("", 3, false);
    // Also three, but this time the blanks of board 3 alone.
    EXPECT_EQ(viewer()->cell_labels().size(), 3u);
}

TEST_F(BidListViewer, AHundredCellsFitAndAnOverlongListIsCutToALegalAuction) {
    start();
    // Board 4 has no blanks, so a hundred calls are exactly a hundred cells in 25 rows of four.
    viewer()->Import_ShowDlg_BidList(calls(100), 4, false);
    const auto& cells = viewer()->cell_labels();
    ASSERT_EQ(cells.size(), 100u);
    const engine::Rect c = viewer()->getRect_client_zr();
    std::set<float> rows;
    for (const auto& cell : cells) {
        const engine::Rect r = cell->get_bounding_box();
        rows.insert(r.mid_y());
        EXPECT_GE(r.mid_y(), c.min_y());
        EXPECT_GE(cell->get_font_size(), 1.0f);
    }
    EXPECT_EQ(rows.size(), 25u);
    // Each row at most a 25th of the table below the header.
    const float hb = PublicFunc_ui::getcalc_Height_button();
    // From the first row centre to the last there are 24 steps for 25 rows. The bound takes 2.25
    // button heights and a fifteenth of the width off the client height and shares the rest among
    // 25 rows.
    const float pitch = (*rows.rbegin() - *rows.begin()) / 24;
    EXPECT_LE(pitch, (c.height() - 2.25f * hb - c.width() / 15) / 25 + 0.01f);
    shot("bid-list-100-cells");

    viewer()->Import_ShowDlg_BidList(calls(2000), 4, false);
    // Again without blanks, so the count of cells is the count of calls kept out of 2000.
    EXPECT_EQ(viewer()->cell_labels().size(), static_cast<std::size_t>(Dlg_BidList::kMaxCalls));
    // Even squeezed into nothing the cells keep a font size.
    viewer()->BuildLabel_BidList(1, calls(40), engine::Rect(0, 0, 10, -100));
    for (const auto& cell : viewer()->cell_labels()) EXPECT_GE(cell->get_font_size(), 1.0f);
}

TEST_F(BidListViewer, ASecondAnswerReplacesTheCellsAndKeepsThePassword) {
    start();
    scene()->OnClick_menuSetting(218);
    ASSERT_TRUE(viewer()->is_visible());
    EXPECT_EQ(viewer()->getEditBox_Password()->get_text(), "");
    EXPECT_EQ(viewer()->cell_labels().size(), 0u);  // board 0: no dealer
    viewer()->getEditBox_Password()->set_text("td-demo");

    // Built by hand and passed to the handler directly, so that the replacing of the cells is
    // tested without the peer.
    CommMsg_kk first(msg::kBidListWithTimes);
    JsonFunc_std::Add_str_(&first, key::kBidListTimes, calls(12));
    JsonFunc_std::Add_int_(&first, key::kBoardNum, 7);
    scene()->inMsg_Recorder_getBidList_withUseTime(&first);
    // South deals board 7: three blanks and twelve calls.
    ASSERT_EQ(viewer()->cell_labels().size(), 15u);
    // The Ref holds the cell beyond its replacement, so that it can be asked below whether it left
    // the tree.
    engine::Ref<engine::Label> old_cell = viewer()->cell_labels()[5];
    EXPECT_EQ(viewer()->getEditBox_BoardNum()->get_text(), "7");
    EXPECT_EQ(viewer()->getEditBox_Password()->get_text(), "td-demo");

    scene()->show_bid_list_times(calls(2), 8);
    // West deals board 8, so there are no blanks, only the two calls.
    EXPECT_EQ(viewer()->cell_labels().size(), 2u);
    EXPECT_EQ(old_cell->get_parent(), nullptr);
    // "P 14s" was the last of the twelve calls and is not among the new two, so finding it would
    // mean that old cells are still shown.
    EXPECT_TRUE(entries("Label", "P 14s").empty());
    EXPECT_EQ(viewer()->getEditBox_Password()->get_text(), "td-demo");

    // Opening from the menu again empties it.
    scene()->OnClick_menuSetting(218);
    EXPECT_EQ(viewer()->getEditBox_Password()->get_text(), "");
}

TEST_F(BidListViewer, OkChecksPasswordAndBoardSendsEveryTimeAndNeverCloses) {
    start();
    scene()->OnClick_menuSetting(218);
    Dlg_BidList* dlg = viewer();
    struct Case {
        const char* password;
        const char* board;
        const char* refusal;  // null: sent
        int sent_board;
    };
    // A board is read from its leading digits, so "12abc" gives 12 and "abc" nothing. Zero, a
    // negative number and one too large for a 32-bit int are refused as well. The last two rows
    // are equal, to see that the same question is sent again and not skipped.
    const Case cases[] = {
        {"x", "3", kPasswordRefusal, 0},
        {"td-demo", "", "Please input a board.", 0},
        {"td-demo", "0", "Please input a board.", 0},
        {"td-demo", "abc", "Please input a board.", 0},
        {"td-demo", "-2", "Please input a board.", 0},
        {"td-demo", "99999999999", "Please input a board.", 0},
        {"td-demo", "12abc", nullptr, 12},
        {"td-demo", "3", nullptr, 3},
        {"td-demo", "3", nullptr, 3},
    };
    std::size_t expected = 0;
    for (const Case& c : cases) {
        dlg->getEditBox_Password()->set_text(c.password);
        dlg->getEditBox_BoardNum()->set_text(c.board);
        ASSERT_TRUE(tap(dlg->GetButton_OK())) << c.board;
        // Holds for refused and sent rows alike: OK does not close the viewer.
        EXPECT_TRUE(dlg->is_visible());
        if (c.refusal != nullptr) {
            EXPECT_EQ(entries("Label", c.refusal).size(), 1u) << c.board;
            close_notes();
            continue;
        }
        // Only rows that send raise the count; the refused ones have left the loop body above.
        ASSERT_TRUE(wait_sent(msg::kBidListWithTimes, ++expected));
        const Json::Value m = sent(msg::kBidListWithTimes).back();
        EXPECT_EQ(m[k(key::kBoardNum)].asInt(), c.sent_board);
        EXPECT_EQ(m[k(key::kTdPassword)].asString(), "td-demo");
    }
    // Three rows send, so a refused row that sent something as well would show up here.
    EXPECT_EQ(sent(msg::kBidListWithTimes).size(), 3u);

    // The arrow hides it and the password goes with it; so does hiding
    // from the main scene.
    ASSERT_TRUE(tap(dlg->GetButton_cancel()));
    EXPECT_FALSE(dlg->is_visible());
    EXPECT_EQ(dlg->getEditBox_Password()->get_text(), "");
    // Shown again with a new password in the box, so that hiding from the scene has something to
    // empty.
    scene()->show_bid_list_times(calls(3), 3);
    dlg->getEditBox_Password()->set_text("td-demo");
    scene()->Hide_PopWnd_all(false);
    EXPECT_FALSE(dlg->is_visible());
    EXPECT_EQ(dlg->getEditBox_Password()->get_text(), "");
}

}  // namespace
}  // namespace test_support
