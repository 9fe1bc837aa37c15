// A whole board bid, alerted, led and scored on the tray against the built
// scoring server with the demo event, checked in the terminal and in what
// the server stored.
#include <signal.h>

#include <fstream>
#include <memory>

#include "RealServerTest.h"
#include "TerminalHarness.h"
#include "app/HelloWorld.h"
#include "dialogs/Dlg_EW_Sure.h"
#include "dialogs/Dlg_SendMsg_toServer.h"
#include "net/JsonFunc_std.h"
#include "panels/Input_Tray2024_Ctrl.h"
#include "server/Storage.h"
#include "support/WireValues.h"

namespace test_support {
namespace {

class TrayOnServer : public RealServerTest<TerminalTest> {
protected:
    // The scripted peer is not used: it waits on an address of its own.

    void SetUp() override {
        RealServerTest::SetUp();
        if (HasFatalFailure()) return;
        // The terminal talks to the server, not to the peer.
        Json::Value settings = settings_file();
        settings[k(settings::kServerAddress)] = server_address();
        std::ofstream(data_dir() / "Setting_zr1.txt") << JsonFunc_std::to_string(&settings);
    }

    Input_Tray2024_Ctrl* tray() { return scene()->getInput_Tray2024_Ctrl(); }
    Input_Tray_BidBox_BigWord* box() { return tray()->getInput_Tray_BidBox_BigWord(); }

    void bid(int code, bool alert = false) {
        const std::size_t calls = tray()->bid_list().m_vecBid.size();
        ASSERT_TRUE(tap(tray()->getBtn_CallBidBox_()));
        ASSERT_TRUE(box()->is_visible());
        if (code == kPass) {
            ASSERT_TRUE(tap(box()->getCheckBox_Level(8)));
        } else {
            ASSERT_TRUE(tap(box()->getCheckBox_Level((code - 27) / 5)));
            ASSERT_TRUE(tap(box()->getCheckBox_Suit((code - 27) % 5)));
        }
        if (alert) {
            ASSERT_TRUE(tap(box()->getCheckBox_Alert_()));
        }
        ASSERT_TRUE(tap(box()->getBtn_SureSend_bidbox()));
        ASSERT_TRUE(run_until([&] { return tray()->bid_list().m_vecBid.size() == calls + 1; }));
        settle();
    }

    void settle() {
        ASSERT_TRUE(run_until([&] { return scene()->pending_answers() == 0; }));
        advance(3);
    }
};

TEST_F(TrayOnServer, ABoardIsBidAlertedLedAndScored) {
    start();
    ASSERT_TRUE(tap(scene()->getButton_Refresh_()));
    ASSERT_TRUE(run_until([&] { return scene()->board_buttons().size() == 8; }));
    settle();
    ASSERT_TRUE(tap(scene()->board_buttons()[0].get()));
    ASSERT_TRUE(run_until([&] { return scene()->is_tray_visible(); }));
    settle();
    ASSERT_EQ(tray()->get_iBoardNum(), 1);
    ASSERT_TRUE(tray()->get_bHaveScreen());

    bid(call(1, 2), true);  // North 1H, alerted
    ASSERT_TRUE(tray()->getBtn_SawTheAlert_Seat(1)->is_visible());
    ASSERT_TRUE(tap(tray()->getBtn_SawTheAlert_Seat(1)));
    bid(kPass);       // East
    bid(call(2, 2));  // South 2H
    bid(kPass);       // West
    // North alerts partner's 2H; the confirmation faces North.
    ASSERT_TRUE(tap(tray()->bid_cards()[2].get()));
    auto* confirm = static_cast<Dlg_SendMsg_toServer*>(find_node("Dlg_SendMsg_toServer"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->get_rotation(), 180);
    ASSERT_TRUE(tap(confirm->GetButton_sure()));
    ASSERT_TRUE(run_until([&] { return tray()->seats_alert_pd().isContain(2); }));
    settle();
    EXPECT_TRUE(tray()->bid_cards()[2]->isVisible_Alert_pd());
    ASSERT_TRUE(tray()->getBtn_SawTheAlert_Seat(1)->is_visible());
    ASSERT_TRUE(tap(tray()->getBtn_SawTheAlert_Seat(1)));
    bid(call(4, 2));  // North 4H
    bid(kPass);
    bid(kPass);
    bid(kPass);
    ASSERT_TRUE(tray()->bid_list().IsEnd_Biding());
    shot("server-board-lead-entry");

    // East leads the king of spades; ten tricks and one more.
    ASSERT_TRUE(tap(tray()->getCheckBox_Openning_suit(3)));
    ASSERT_TRUE(tap(tray()->getCheckBox_Openning_Rank(13)));
    advance(1);
    ASSERT_TRUE(tap(tray()->getCheckBox_Result_(1)));
    ASSERT_EQ(tray()->getLabel_Result_(1)->get_string(), "+1");
    ASSERT_TRUE(tap(tray()->getBtn_Send_OK()));
    auto* check = static_cast<Dlg_EW_Sure*>(find_node("Dlg_EW_Sure"));
    ASSERT_NE(check, nullptr);
    ASSERT_TRUE(tap(check->GetButton_sure()));
    // The server scores the board and says so; the main screen comes back.
    ASSERT_TRUE(run_until([&] {
        for (const Json::Value& e : entries("Label"))
            if (e["text"].asString().find("NS +450") != std::string::npos) return true;
        return false;
    }));
    EXPECT_FALSE(scene()->is_tray_visible());
    shot("server-board-scored");

    // What the server stored.
    server_->signal(SIGTERM);
    std::string error;
    auto storage = server::Storage::open(server_->database().string(), &error);
    ASSERT_NE(storage, nullptr) << error;
    const auto calls = storage->calls(1, 1);
    const std::vector<int> codes = {call(1, 2), kPass, call(2, 2), kPass,
                                    call(4, 2), kPass, kPass,      kPass};
    ASSERT_EQ(calls.size(), codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(calls[i].code, codes[i]) << i;
    EXPECT_TRUE(calls[0].alert_self);
    EXPECT_TRUE(calls[2].alert_pd);
    EXPECT_FALSE(calls[1].alert_self || calls[1].alert_pd);
    const auto result = storage->result(1, 1);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->contract, call(4, 2));
    EXPECT_EQ(result->declarer, 0);
    EXPECT_EQ(result->lead, 46 + 13 * 3 + 13);
    EXPECT_EQ(result->result, 1);
    EXPECT_EQ(result->ns_score, 450);
}

}  // namespace
}  // namespace test_support
