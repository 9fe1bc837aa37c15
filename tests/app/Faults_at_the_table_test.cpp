// Faults found at a real table: touches that went through a veiled screen,
// a note cut off, leftovers on a reopened board, and what the cover shows
// while the result is chosen.
#include "Dialogs_scenario.h"
#include "TerminalHarness.h"
#include "TrayBidding.h"
#include "app/HelloWorld.h"
#include "bridge/BoardOne_InputData.h"
#include "dialogs/Dlg_BidList.h"
#include "dialogs/MessageBox_20181012.h"
#include "engine/scene/Director.h"
#include "engine/scene/ScrollView.h"
#include "net/Protocol.h"
#include "panels/Input_Tray2024_Ctrl.h"
#include "ui/PublicFunc_ui.h"

namespace test_support {
namespace {

constexpr int kPass = CBid_static::kPass;

class TableFaults : public DialogScenario {
protected:
    Input_Tray2024_Ctrl* tray() { return scene()->getInput_Tray2024_Ctrl(); }

    void open_tray(int board, const std::vector<int>& calls) {
        BoardOne_InputData input;
        input.set_iBoardNum(board);
        input.set_bHaveScreen(true);
        input.set_strBidList(bidding(calls));
        scene()->open_tray(input);
        ASSERT_TRUE(scene()->is_tray_visible());
    }

    // Where a node lies on the screen, in the harness's tap coordinates.
    static engine::Point centre_of(const engine::Node* node) {
        const engine::Rect box = node->get_world_bounding_box();
        const engine::Point origin = engine::Director::instance().get_visible_origin();
        return engine::Point(box.mid_x() - origin.x, box.mid_y() - origin.y);
    }
};

TEST_F(TableFaults, TheBidListViewerTakesEveryTouchOutsideItsOwnWidgets) {
    start();
    peer().answer_with(msg::kBid, [](const Json::Value& req) {
        Json::Value a = answer_message(msg::kBid);
        a[k(key::kBid)] = req[k(key::kBid)];
        return a;
    });
    open_tray(1, {});
    Input_Tray_BidBox_BigWord* box = tray()->getInput_Tray_BidBox_BigWord();
    // Where the players' four taps fell: on the Bid button, then where the
    // bid box shows a level, a strain and, with a call picked, its send
    // button.
    const engine::Point bid = centre_of(tray()->getBtn_CallBidBox_());
    ASSERT_TRUE(tap(bid));
    ASSERT_TRUE(box->is_visible());
    const engine::Point level = centre_of(box->getCheckBox_Level(1));
    ASSERT_TRUE(tap(level));
    const engine::Point strain = centre_of(box->getCheckBox_Suit(2));
    ASSERT_TRUE(tap(strain));
    const engine::Point send = centre_of(box->getBtn_SureSend_bidbox());
    box->set_visible(false);

    open_menu_command("View bid list");
    Dlg_BidList* viewer = scene()->getDlg_BidList();
    ASSERT_TRUE(viewer->is_visible());
    for (const engine::Point& p : {bid, level, strain, send, engine::Point(2, 2)}) {
        ASSERT_TRUE(tap(p));
        EXPECT_FALSE(box->is_visible()) << p.x << " " << p.y;
        advance(3);
    }
    run_for(50);
    EXPECT_TRUE(sent(msg::kBid).empty());
    EXPECT_TRUE(viewer->is_visible());
    // Its own widgets still answer, and once it is closed the tray does too.
    ASSERT_TRUE(tap(viewer->GetButton_cancel()));
    EXPECT_FALSE(viewer->is_visible());
    ASSERT_TRUE(tap(bid));
    EXPECT_TRUE(box->is_visible());
}

TEST_F(TableFaults, ReopeningABoardWhoseAuctionIsOverShowsNoRankInTheSuitBoxes) {
    start();
    open_tray(2, {call(1, 3), kPass, call(4, 3), kPass, kPass, kPass});
    for (int s = 0; s < 4; ++s) {
        EXPECT_TRUE(tray()->getCheckBox_Openning_suit(s)->is_visible()) << s;
        EXPECT_EQ(tray()->getLabel_Openning_suit(s)->get_string(), "") << s;
    }
    ASSERT_TRUE(tap(tray()->getCheckBox_Openning_suit(1)));
    ASSERT_TRUE(tap(tray()->getCheckBox_Openning_Rank(12)));
    EXPECT_EQ(tray()->getLabel_Openning_suit(1)->get_string(), "Q");
    // The same board again, as the server sends it after a refresh.
    open_tray(2, {call(1, 3), kPass, call(4, 3), kPass, kPass, kPass});
    for (int s = 0; s < 4; ++s) EXPECT_EQ(tray()->getLabel_Openning_suit(s)->get_string(), "") << s;
}

TEST_F(TableFaults, ANoteOfAnyLengthIsShownWholeAtALegibleSize) {
    start();
    struct Case {
        const char* what;
        std::string text;
    };
    std::string long_en, long_cn, longest;
    for (int i = 0; i < 12; ++i) long_en += "Line " + std::to_string(i + 1) + " of the TD's note. ";
    for (int i = 0; i < 12; ++i) long_cn += "本桌第" + std::to_string(i + 1) + "条说明很长。";
    for (int i = 0; i < 40; ++i) longest += "Sentence " + std::to_string(i + 1) + " of a report. ";
    const Case cases[] = {
        {"one line", "Board 3 is not in this round."},
        {"a long English note", long_en},
        {"a long Chinese note", long_cn},
        {"a report", longest},
    };
    const engine::Rect screen = PublicFunc_ui::getcalcRect_Screen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene()->ShowToast_wy(c.text);
        auto* box = static_cast<MessageBox_20181012*>(find_node("MessageBox_20181012"));
        ASSERT_NE(box, nullptr);
        engine::Label* text = box->GetNotesTextCtrl();
        EXPECT_EQ(text->get_string(), c.text);
        EXPECT_GE(text->get_font_size(), PublicFunc_ui::legible_font_size() - 0.01f);
        // What the tallest box cannot hold scrolls, and only that.
        auto* list = dynamic_cast<engine::ScrollView*>(text->get_parent()->get_parent());
        ASSERT_NE(list, nullptr);
        EXPECT_NEAR(list->get_max_scroll_offset(), box->overflow(), 0.5f);
        if (c.text.size() < 600) {
            EXPECT_FLOAT_EQ(box->overflow(), 0.0f);
        }
        const engine::Rect frame = box->get_world_bounding_box();
        EXPECT_GE(frame.min_y(), screen.min_y() - 0.5f);
        EXPECT_LE(frame.max_y(), screen.max_y() + 0.5f);
        // Turned to face East or West, as the tray's notes are, it still
        // lies on the screen.
        box->set_rotation(90);
        const engine::Rect turned = box->get_world_bounding_box();
        EXPECT_GE(turned.min_x(), screen.min_x() - 0.5f);
        EXPECT_LE(turned.max_x(), screen.max_x() + 0.5f);
        box->set_rotation(0);
        // The text's area ends above the box's button.
        EXPECT_GE(list->get_world_bounding_box().min_y(),
                  box->GetButton_cancel()->get_world_bounding_box().max_y() - 0.5f);
        close_notes();
    }
}

}  // namespace
}  // namespace test_support
