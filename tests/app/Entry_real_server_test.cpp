// One contract board and one tricks board entered through the terminal
// against the built scoring server with the demo event, checked on both
// sides: what the players see, and what the server stored and scored.
#include <signal.h>

#include <memory>

#include "Entry_fixture.h"
#include "RealServerTest.h"
#include "panels/Input_WinTrick_Ctrl.h"
#include "panels/Input_normal_Ctrl2024.h"
#include "server/Storage.h"
#include "support/WireValues.h"

namespace test_support {
namespace {

// The fixture's own peer, which nothing here talks to, keeps the test's
// address; the server has one of its own.
class EntryRealServer : public RealServerTest<EntryTest> {
protected:
    void stop_server() { server_->signal(SIGTERM); }

    std::string db() const { return server_->database().string(); }

    // The TD cancels the boards of a round, as the clear-input dialog in
    // its cancel mode does, so that the next round is the table's current
    // one; the server answers with the new round's boards.
    void cancel_boards(const std::string& range, int first_of_next_round) {
        CommMsg_kk msg(msg::kClearInput);
        scene()->BuildCommMsg_recorderBaseData(&msg, "", 0);
        JsonFunc_std::Add_str_(&msg, key::kBoardRange, range);
        JsonFunc_std::Add_str_(&msg, key::kTdPassword, td_password());
        JsonFunc_std::Add_bool_byINT(&msg, key::kCancelTimeout, true);
        ASSERT_TRUE(scene()->SendMessage_toServer(&msg));
        ASSERT_TRUE(run_until([&] { return board_button(first_of_next_round) != nullptr; }));
        close_notes();
    }

    Button_bb* board_button(int board) {
        for (const auto& b : scene()->board_buttons())
            if (b->get_title_text() == std::to_string(board)) return b.get();
        return nullptr;
    }

    void close_notes() {
        if (engine::Node* box = find_node("MessageBox_20181012")) {
            ASSERT_TRUE(tap(box->get_children().back()));
        }
    }

    // Confirms the result check and waits for the server's score line.
    std::string confirm_and_score_line(int board) {
        EXPECT_TRUE(tap(result_check()->GetButton_sure()));
        const std::string prefix = "Board " + std::to_string(board) + ":";
        std::string line;
        run_until([&] {
            for (const Json::Value& e : entries("Label")) {
                if (e["text"].asString().rfind(prefix, 0) == 0) line = e["text"].asString();
            }
            return !line.empty();
        });
        close_notes();
        return line;
    }
};

TEST_F(EntryRealServer, AContractBoardAndATricksBoardAreStoredAndScored) {
    start();
    scene()->setting().set_strServerIP(server_address());
    cancel_boards("1~8", 9);

    // Board 9 (East-West vulnerable): 4♥ by South, lead ♠K, made.
    ASSERT_TRUE(tap(board_button(9)));
    auto* contract = scene()->getInput_normal_Ctrl2024();
    ASSERT_TRUE(run_until([&] { return shown(contract); }));
    ASSERT_TRUE(tap(contract->getCheckBox_contract(call(4, 2))));
    ASSERT_TRUE(tap(contract->getCheckBox_Declarer(2)));
    ASSERT_TRUE(tap(contract->getCheckBox_lead_suit(3)));
    ASSERT_TRUE(tap(contract->getCheckBox_lead_Rank(13)));
    ASSERT_TRUE(tap(contract->getCheckBox_Result(0)));
    ASSERT_TRUE(tap(contract->getBtn_SureSend()));
    {
        // The whole line, lead included, fits in the frame.
        const engine::Label* line = result_check()->getLabel_Notes();
        EXPECT_LE(line->get_content_size().width * line->get_scale_x(),
                  result_check()->getRect_client_zr().width());
    }
    shot("real-server-contract-check");
    const std::string line9 = confirm_and_score_line(9);
    EXPECT_NE(line9.find("420"), std::string::npos) << line9;
    EXPECT_FALSE(shown(contract));
    // The entered board can no longer be entered.
    ASSERT_NE(board_button(9), nullptr);
    EXPECT_FALSE(board_button(9)->is_enabled());

    cancel_boards("10~16", 17);
    // Board 17 (nobody vulnerable), South declares by the event: 9 tricks
    // in hearts.
    ASSERT_TRUE(tap(board_button(17)));
    auto* tricks = scene()->getInput_WinTrick_Ctrl();
    ASSERT_TRUE(run_until([&] { return shown(tricks); }));
    EXPECT_EQ(tricks->getDeclarer_fromInput(), 2);
    EXPECT_EQ(tricks->getLabel_Notes_HCP_NS()->get_string(), "NS 24 HCP");
    EXPECT_EQ(tricks->getLabel_Notes_HCP_EW()->get_string(), "EW 16 HCP");
    ASSERT_TRUE(tap(tricks->getCheckBox_SuitID_contract(2)));
    ASSERT_TRUE(tap(tricks->getCheckBox_Result_winTrick(9)));
    shot("real-server-tricks");
    ASSERT_TRUE(tap(tricks->getBtn_SureSend()));
    const std::string line17 = confirm_and_score_line(17);
    EXPECT_NE(line17.find("140"), std::string::npos) << line17;
    EXPECT_FALSE(shown(tricks));

    stop_server();
    std::string error;
    auto storage = server::Storage::open(db(), &error);
    ASSERT_TRUE(storage) << error;
    const auto r9 = storage->result(1, 9);
    ASSERT_TRUE(r9);
    EXPECT_EQ(r9->status, server::ResultStatus::Played);
    EXPECT_EQ(r9->contract, 49);
    EXPECT_EQ(r9->doubled, 0);
    EXPECT_EQ(r9->declarer, 2);
    EXPECT_EQ(r9->lead, 46 + 13 * 3 + 13);
    EXPECT_EQ(r9->result, 0);
    EXPECT_EQ(r9->ns_score, 420);
    const auto r17 = storage->result(1, 17);
    ASSERT_TRUE(r17);
    EXPECT_EQ(r17->status, server::ResultStatus::Played);
    EXPECT_EQ(r17->contract, 34);
    EXPECT_EQ(r17->declarer, 2);
    EXPECT_EQ(r17->result, 2);
    EXPECT_EQ(r17->ns_score, 140);
}

}  // namespace
}  // namespace test_support
