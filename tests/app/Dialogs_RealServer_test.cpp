// The dialogs through the real program against the built scoring server on
// the demo event: the line-up, the movement sheet of another round, the bid
// list with times, the history check and clearing input, with the TD
// password and with a wrong one.
#include <arpa/inet.h>

#include <memory>

#include "Dialogs_scenario.h"
#include "RealServerTest.h"
#include "TerminalHarness.h"
#include "app/HelloWorld.h"
#include "bridge/BidList_data_zr.h"
#include "bridge/CBid_static.h"
#include "dialogs/Dlg_BidList.h"
#include "dialogs/Dlg_ClearInput.h"
#include "dialogs/Dlg_Fill_Line_Up.h"
#include "dialogs/Dlg_HistoryDetailList.h"
#include "dialogs/Dlg_InputPWD_TD.h"
#include "dialogs/Dlg_MovementSheet.h"
#include "engine/scene/EditBox.h"
#include "net/Protocol.h"

namespace test_support {
namespace {

// Brings the helpers of DialogScenario together with the set-up of RealServerTest. Answers come
// from the server in its own time, so the steps below wait for a visible result and do not assume
// that one is there when a tap returns.
class DialogsRealServer : public RealServerTest<DialogScenario> {
protected:
    bool use_scripted_peer() const override { return false; }

    void SetUp() override {
        // Read before the base set-up, so that a missing password ends SetUp here and the test
        // body does not run.
        td_password_ = td_password();
        ASSERT_FALSE(td_password_.empty());
        RealServerTest::SetUp();
    }

    // Waits for every answer, then for a notes box with `text`.
    bool wait_for_note(const std::string& text) {
        return run_until([&] { return !entries("Label", text).empty(); });
    }

    // Returns null when no node of that type turned up, so callers assert on the result. The cast
    // is unchecked: `type` and T must name the same class.
    template <class T>
    T* wait_for_dialog(const char* type) {
        run_until([&] { return find_node(type) != nullptr; });
        return static_cast<T*>(find_node(type));
    }

    // Lets outstanding answers arrive before the next step, so that a late one does not open a
    // dialog or a note in the middle of it.
    void settle() {
        run_until([&] { return scene()->pending_answers() == 0; });
    }

    // Kept for the whole test, as it is both typed into the boxes and compared with what they hold
    // afterwards.
    std::string td_password_;
};

// One long test, because later parts use what earlier ones left on the server: the bids made on
// board 1 are listed with their times, and at the end cleared.
TEST_F(DialogsRealServer, EveryDialogDoesItsWorkAgainstTheDemoEvent) {
    start();

    // --- the line-up, filled and read back ---
    open_menu_command("Fill line-up");
    auto* lineup = wait_for_dialog<Dlg_Fill_Line_Up>("Dlg_Fill_Line_Up");
    ASSERT_NE(lineup, nullptr);
    EXPECT_EQ(lineup->getLabel_TeamName_home()->get_string(), "Home: Northern Lights");
    const std::pair<Button_bb*, const char*> picks[] = {
        {lineup->getBtn_PlayerName_n1(), "Carla Diaz"},
        {lineup->getBtn_PlayerName_e(), "Ivan Petrov"},
        {lineup->getBtn_PlayerName_s(), "Dev Patel"},
        {lineup->getBtn_PlayerName_w(), "Jun Sato"}};
    for (const auto& [seat, name] : picks) {
        // The name is looked up only after its seat was tapped, and each seat gets its name before
        // the next seat is touched.
        ASSERT_TRUE(tap(seat));
        ASSERT_TRUE(tap(find_node("Button", name))) << name;
    }
    ASSERT_TRUE(tap(lineup->GetButton_sure()));
    ASSERT_TRUE(wait_for_note("Line-up saved."));
    close_notes();
    settle();
    // Opened anew, so the titles checked below are those of a fresh dialog and not the ones the
    // taps above had set. The title is the seat letter, a colon and the name.
    open_menu_command("Fill line-up");
    lineup = wait_for_dialog<Dlg_Fill_Line_Up>("Dlg_Fill_Line_Up");
    ASSERT_NE(lineup, nullptr);
    EXPECT_EQ(lineup->getBtn_PlayerName_n1()->get_title_text(), "N:Carla Diaz");
    EXPECT_EQ(lineup->getBtn_PlayerName_e()->get_title_text(), "E:Ivan Petrov");
    EXPECT_EQ(lineup->getBtn_PlayerName_s()->get_title_text(), "S:Dev Patel");
    EXPECT_EQ(lineup->getBtn_PlayerName_w()->get_title_text(), "W:Jun Sato");
    shot("line-up-read-back");
    ASSERT_TRUE(tap(lineup->GetButton_cancel()));
    settle();

    // --- the movement sheet, then another round ---
    open_menu_command("Movement (table)");
    auto* sheet = wait_for_dialog<MovementSheet_group::Dlg_MovementSheet>("Dlg_MovementSheet");
    ASSERT_NE(sheet, nullptr);
    // Dashes mark the round on display: "-1轮-" now, and "-2轮-" once the plain "2轮" has been
    // tapped.
    EXPECT_NE(find_node("Button", "-1轮-"), nullptr);
    settle();
    // The server's answer may open the next sheet before the tap returns:
    // the old sheet is held to see that it left the tree.
    const engine::Ref<engine::Node> old_sheet(sheet);
    ASSERT_TRUE(tap(find_node("Button", "2轮")));
    EXPECT_EQ(old_sheet->get_parent(), nullptr);
    // The type name alone cannot tell the new sheet from the old one. Comparing addresses can,
    // because the Ref held above keeps the old address from being used again.
    ASSERT_TRUE(run_until([&] {
        engine::Node* now = find_node("Dlg_MovementSheet");
        return now != nullptr && now != old_sheet.get();
    }));
    sheet = wait_for_dialog<MovementSheet_group::Dlg_MovementSheet>("Dlg_MovementSheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(find_node("Button", "-2轮-"), nullptr);
    EXPECT_FALSE(entries("Label", "Home (NS)").empty());
    shot("movement-round-2");
    ASSERT_TRUE(tap(sheet->GetButton_cancel()));
    settle();

    // --- the bid list with times: three calls on board 1 first ---
    BidList_data_zr bidding;
    // `bidding` mirrors the auction on this side. Each Send_Bid carries the text of the calls
    // before it, so a call is added to the mirror only after it was sent; the first goes out with
    // the text of an empty auction.
    for (char call :
         {CBid_static::BuildBid(1, 0), CBid_static::kPass, CBid_static::BuildBid(1, 3)}) {
        scene()->OnBtn_BoardNum_newfunc(1);
        settle();
        ASSERT_TRUE(scene()->Send_Bid(1, call, false, bidding.BidList_2_str(std::string(), true)));
        settle();
        bidding.ReceiveOneBid(call, false);
    }
    scene()->Hide_PopWnd_all(false);
    scene()->OnClick_menuSetting(218);
    Dlg_BidList* bids = scene()->getDlg_BidList();
    ASSERT_TRUE(bids->is_visible());
    bids->getEditBox_BoardNum()->set_text("1");
    bids->getEditBox_Password()->set_text("wrong-password");
    ASSERT_TRUE(tap(bids->GetButton_OK()));
    ASSERT_TRUE(wait_for_note("Wrong TD password."));
    close_notes();
    settle();
    bids->getEditBox_Password()->set_text(td_password_);
    ASSERT_TRUE(tap(bids->GetButton_OK()));
    // Four cells: one blank, as North deals board 1 and the columns start at West, then 1C, the
    // pass and 1S. The times differ from run to run, so only the start of a cell is compared.
    ASSERT_TRUE(run_until([&] { return bids->cell_labels().size() == 4; }));
    EXPECT_EQ(bids->cell_labels()[0]->get_string(), " ");
    EXPECT_EQ(bids->cell_labels()[1]->get_string().rfind("1C", 0), 0u);
    EXPECT_EQ(bids->cell_labels()[3]->get_string().rfind("1S", 0), 0u);
    // An answer leaves the password in its box for the next board; closing the viewer empties it,
    // as checked below.
    EXPECT_EQ(bids->getEditBox_Password()->get_text(), td_password_);
    shot("bid-list-with-times");
    ASSERT_TRUE(tap(bids->GetButton_cancel()));
    EXPECT_EQ(bids->getEditBox_Password()->get_text(), "");
    settle();

    // --- the history: refused with a wrong password, then checked ---
    open_menu_command("Re check");
    auto* recheck = wait_for_dialog<Dlg_InputPWD_TD>("Dlg_InputPWD_TD");
    ASSERT_NE(recheck, nullptr);
    recheck->getEditBox_Password()->set_text("wrong-password");
    ASSERT_TRUE(tap(recheck->GetButton_sure()));
    ASSERT_TRUE(wait_for_note("Wrong TD password."));
    close_notes();
    settle();
    // The refusal must not open the history.
    EXPECT_EQ(find_node("Dlg_HistoryDetailList"), nullptr);
    open_menu_command("Re check");
    recheck = wait_for_dialog<Dlg_InputPWD_TD>("Dlg_InputPWD_TD");
    recheck->getEditBox_Password()->set_text(td_password_);
    ASSERT_TRUE(tap(recheck->GetButton_sure()));
    auto* history = wait_for_dialog<Dlg_HistoryDetailList>("Dlg_HistoryDetailList");
    ASSERT_NE(history, nullptr);
    EXPECT_FALSE(entries("Label", "No.").empty());
    settle();
    ASSERT_TRUE(tap(history->GetButton_sure()));
    ASSERT_TRUE(wait_for_note("Results confirmed, thank you."));
    close_notes();
    settle();

    // --- clearing board 1 with its bids: refused, then done ---
    for (bool right : {false, true}) {
        // The refused round comes first, while board 1 still has its input to lose. Each round
        // opens a new dialog, so the board and the check box are ticked again.
        open_menu_command("Clear input");
        auto* clear = wait_for_dialog<Dlg_ClearInput>("Dlg_ClearInput");
        ASSERT_NE(clear, nullptr);
        ASSERT_EQ(clear->board_boxes().size(), 8u);
        settle();
        ASSERT_TRUE(tap(clear->board_boxes()[0].get()));
        ASSERT_TRUE(tap(clear->getCheckBox_ClearBidList("")));
        clear->getEditBox_Password()->set_text(right ? td_password_ : "wrong-password");
        ASSERT_TRUE(tap(clear->GetButton_sure()));
        ASSERT_TRUE(wait_for_note(right ? "Cleared boards 1" : "Wrong TD password."));
        close_notes();
        settle();
    }
    // The bids are gone with the input.
    scene()->OnClick_menuSetting(218);
    bids->getEditBox_BoardNum()->set_text("1");
    bids->getEditBox_Password()->set_text(td_password_);
    ASSERT_TRUE(tap(bids->GetButton_OK()));
    // Of the four cells seen before, only the blank under West remains.
    ASSERT_TRUE(run_until([&] { return bids->cell_labels().size() == 1; }));
}

}  // namespace
}  // namespace test_support
