// What a faulty or hostile server sends that the terminal must hold against:
// texts of any length, biddings no table can have made, a join that fails,
// and an answer that comes after the players closed what asked for it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "TerminalHarness.h"
#include "app/Dlg_Setting.h"
#include "app/HelloWorld.h"
#include "bridge/BidList_data_zr.h"
#include "dialogs/Dlg_BidList.h"
#include "engine/scene/EditBox.h"
#include "engine/scene/Label.h"
#include "engine/scene/TextTexture.h"
#include "engine/scene/Utf8.h"
#include "net/Protocol.h"
#include "panels/Input_Tray2024_Ctrl.h"
#include "support/WireValues.h"

namespace test_support {
namespace {

// The tests feed the terminal answers from a scripted peer that are oversized, impossible,
// refusing or late, and drive it through its own dialogs and buttons. An answer is loaded before
// the tap or call that asks for it, and the loop is run until a sign of the handling shows, such
// as a note box, a tray or a pending count of zero. What must not have changed, such as the
// settings file, the address in use or the viewer's cells, is recorded or known beforehand and
// compared afterwards.
constexpr const char* kUnreadable = "The bidding of this board cannot be read, please refresh.";

class HostileAnswers : public TerminalTest {
protected:
    int notes_boxes() { return static_cast<int>(entries("MessageBox_20181012").size()); }
    // The tree is searched afresh after each removal, so several boxes are all closed and no
    // pointer to a removed box is used again. The loop ends once the search finds none.
    void close_notes() {
        while (engine::Node* box = find_node("MessageBox_20181012")) box->remove_from_parent();
    }
};

TEST_F(HostileAnswers, NamesOfAMegabyteAreCutBeforeTheyAreLaidOut) {
    start();
    // 1 << 20 is 1048576 characters, used for the title, both team names and the four seats, so
    // all seven labels checked below get the same load.
    const std::string huge(1 << 20, 'N');
    Json::Value a = board_list_answer({{1, true}}, huge, huge, huge);
    for (const char* seat : {"1", "2", "3", "4"}) a[k(key::kRecord)][seat] = huge;
    peer().answer(msg::kBoardList, a);
    ASSERT_TRUE(scene()->Send_getBoardNumList(false, false));
    ASSERT_TRUE(run_until([&] { return scene()->board_buttons().size() == 1; }));
    engine::Label* labels[] = {scene()->getLabel_Title_sub_(),    scene()->getLabel_TeamName_home(),
                               scene()->getLabel_TeamName_away(), scene()->getLabel_PLayerName_n(),
                               scene()->getLabel_PLayerName_s(),  scene()->getLabel_PLayerName_e(),
                               scene()->getLabel_PLayerName_w()};
    for (engine::Label* label : labels) {
        // The limit counts characters, not bytes, and one more than kMaxCharacters is tolerated.
        EXPECT_LE(engine::Utf8::length(label->get_string()),
                  engine::TextTexture::kMaxCharacters + 1);
        // rfind from position 0 can match only at the start, so this fails for a label that was
        // emptied instead of cut.
        EXPECT_EQ(label->get_string().rfind("NNN", 0), 0u);
        // Its pixels are no longer than the view's longest side.
        EXPECT_LE(label->get_content_size().width, 720.0f);
    }
    shot("megabyte-names");
}

TEST_F(HostileAnswers, ABiddingNoTableCanHaveMadeOpensTheBoardWithoutItAndSaysSo) {
    start();
    // Writes each call followed by a blank, the last one too: a hundred thousand passes become a
    // text of 200000 bytes.
    auto text_of = [](const std::vector<char>& calls) {
        std::string t;
        for (char c : calls) {
            t.push_back(c);
            t.push_back(' ');
        }
        return t;
    };
    // calls_shown also decides about the note: 0 means that the bidding was refused as a whole and
    // the note must appear, any other count that it must not. The fourth row has four passes,
    // which end an auction, so its fifth call is one too many. The last row shows that a legal
    // bidding still gets through, both of its calls.
    const struct {
        const char* what;
        std::string bidding;
        std::size_t calls_shown;
    } cases[] = {
        {"a hundred thousand calls", text_of(std::vector<char>(100000, kPass)), 0},
        {"one call more than the longest auction",
         text_of(std::vector<char>(BidList_data_zr::kMaxCalls + 1, kPass)), 0},
        {"a bid below the one before", text_of({call(1, 3), kPass, call(1, 2)}), 0},
        {"a call after the end", text_of({kPass, kPass, kPass, kPass, call(1, 0)}), 0},
        {"a legal bidding", text_of({call(1, 3), kPass}), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json::Value a = answer_message(msg::kBoardDetail);
        a[k(key::kRecord)][k(board::kElectronicBidBox)] = 1;
        a[k(key::kRecord)][k(board::kBoardNum)] = 5;
        a[k(key::kRecord)][k(board::kBidding)] = c.bidding;
        peer().answer(msg::kBoardDetail, a);
        scene()->OnBtn_BoardNum_newfunc(5);
        // Both conditions are needed: the tray must be up and no answer may be outstanding, or the
        // checks could run before the bidding was handled.
        ASSERT_TRUE(run_until(
            [&] { return scene()->is_tray_visible() && scene()->pending_answers() == 0; }));
        Input_Tray2024_Ctrl* tray = scene()->getInput_Tray2024_Ctrl();
        EXPECT_EQ(tray->get_iBoardNum(), 5);
        EXPECT_EQ(tray->bid_list().m_vecBid.size(), c.calls_shown);
        EXPECT_EQ(entries("Label", kUnreadable).size(), c.calls_shown == 0 ? 1u : 0u);
        // The next case counts the notes exactly, so one left over from this case would make its
        // count wrong.
        close_notes();
        scene()->Hide_PopWnd_all(false);
    }
}

TEST_F(HostileAnswers, AJoinThatFailsLeavesTheAddressInUseAndCancelChangesNothing) {
    start();
    // A second server, that refuses the join.
    ScriptedPeer other(loopback_address());
    ASSERT_TRUE(other.listening());
    // The refusal is a notes message sent in reply to a join request, not a join answer with an
    // error in it.
    Json::Value refusal = answer_message(msg::kNotes);
    refusal["pub_Notes"] = "Wrong join code.";
    other.answer(msg::kRecorderSetting, refusal);
    peer().answer(msg::kBoardList, board_list_answer({{1, true}, {2, true}}));
    // The whole file is kept for comparison, so a change to any key shows, not just one to the
    // address.
    const Json::Value file_before = settings_file();

    const struct {
        const char* what;
        std::string address;
    } cases[] = {
        {"nothing listens there", loopback_address()},
        {"the server there refuses", other.address()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Dlg_Setting* dlg = scene()->getDlg_Setting();
        // The dialog opens with the address in use, and only then is the field overwritten; the
        // other order would lose the entry.
        dlg->ImportData_and_Visible_settingDlg(scene()->setting().get_strServerIP(), 1, 1);
        dlg->getEditBox_ServerIP()->set_text(c.address);
        dlg->getEditBox_Password_Jion()->set_text("WRONG");
        ASSERT_TRUE(tap(dlg->GetButton_sure()));
        // One condition serves both cases: a failed connection and a refusal each end with a
        // single note and nothing left to wait for.
        ASSERT_TRUE(
            run_until([&] { return notes_boxes() == 1 && scene()->pending_answers() == 0; }));
        close_notes();
        // The players cancel the dialog that stayed open, or open the
        // settings again, which show the address still in use, and cancel.
        Dlg_Setting* again = static_cast<Dlg_Setting*>(find_node("Dlg_Setting"));
        // Taken when the tap on the sure button has already removed the dialog from the tree. The
        // field must then show the peer's address, not the one just tried.
        if (again == nullptr) {
            again = scene()->getDlg_Setting();
            again->ImportData_and_Visible_settingDlg(scene()->setting().get_strServerIP(), 1, 1);
            EXPECT_EQ(again->getEditBox_ServerIP()->get_text(), peer_address());
        }
        ASSERT_TRUE(tap(again->GetButton_cancel()));
        EXPECT_EQ(scene()->setting().get_strServerIP(), peer_address());
        EXPECT_EQ(settings_file(), file_before);

        // The next request goes where the terminal went before.
        const std::size_t refreshes = sent(msg::kBoardList).size();
        ASSERT_TRUE(scene()->Send_getBoardNumList(false, false));
        ASSERT_TRUE(wait_sent(msg::kBoardList, refreshes + 1));
        ASSERT_TRUE(run_until([&] { return scene()->board_buttons().size() == 2; }));
        scene()->Hide_PopWnd_all(true);
    }
    // Only the second case names this server. A count of 2 would mean that a later request still
    // went to the refused address.
    EXPECT_EQ(other.requests_with_id(msg::kRecorderSetting).size(), 1u);
}

TEST_F(HostileAnswers, BidTimesThatComeAfterTheViewerWasClosedLeaveItClosed) {
    start();
    // The peer holds its answer until the players have closed the viewer,
    // then sends it with a note behind it on the same connection.
    std::atomic<bool> release{false};
    // Atomic because the test sets it while the responder, waiting on another thread, reads it.
    Json::Value times = answer_message(msg::kBidListWithTimes);
    times[k(key::kBidListTimes)] = "1♣ 4s;P 2s";
    times[k(key::kBoardNum)] = 3;
    Json::Value note = answer_message(msg::kNotes);
    note["pub_Notes"] = "after the times";
    const std::string bytes = ScriptedPeer::packet(times) + ScriptedPeer::packet(note);
    peer().set_responder([&](const Json::Value& request) {
        if (request["pub_MsgID"].asInt() != msg::kBidListWithTimes) return ScriptedPeer::Reply{};
        // At most 2000 waits of 10 ms, about 20 s, so a test that stops early does not hold the
        // responder for good.
        for (int i = 0; i < 2000 && !release.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return ScriptedPeer::Reply{bytes, false};
    });

    Dlg_BidList* viewer = scene()->getDlg_BidList();
    viewer->Import_ShowDlg_BidList("", 3, true);
    viewer->getEditBox_Password()->set_text("td-demo");
    viewer->getEditBox_BoardNum()->set_text("3");
    ASSERT_TRUE(tap(viewer->GetButton_OK()));
    ASSERT_TRUE(wait_sent(msg::kBidListWithTimes));
    ASSERT_TRUE(tap(viewer->GetButton_cancel()));
    ASSERT_FALSE(viewer->is_visible());
    // Counted after the close and before the release, so any difference later comes from the late
    // answer alone.
    const std::size_t cells = viewer->cell_labels().size();
    release = true;
    // The note travels behind the times, so once it is on screen the times have been handled too,
    // and the checks below do not pass merely by being early.
    ASSERT_TRUE(run_until([&] { return !entries("Label", "after the times").empty(); }));
    EXPECT_FALSE(viewer->is_visible());
    EXPECT_EQ(viewer->cell_labels().size(), cells);
    // The times text holds two calls parted by a semicolon; the first of them would appear as this
    // label if the answer had been laid out.
    EXPECT_TRUE(entries("Label", "1♣ 4s").empty());
}

}  // namespace
}  // namespace test_support
