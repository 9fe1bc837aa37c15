// The hand record at the table against the built server: the deals are
// imported beside the running server, and a board's record opens from its
// greyed button only once the table has finished the board (here the TD
// cancelled it).
#include <cstdlib>
#include <random>

#include "E2E_fixture.h"
#include "net/Protocol.h"
#include "server/EventLoader.h"
#include "server/PbnDeals.h"
#include "server/RandomDealer.h"

namespace test_support {
namespace {

class E2EHandRecord : public E2ETest {
protected:
    // The demo's boards dealt from a fixed source, imported through the
    // command line into the database the server is using.
    void import_deals() {
        std::string error;
        auto event = server::EventLoader::load_file(TT_DEMO_EVENT, "x-for-deals", &error);
        ASSERT_TRUE(event) << error;
        std::mt19937 source(19);
        std::map<int, Deal_brg> deals;
        for (int board : event->all_boards()) deals[board] = server::RandomDealer::deal(source);
        const auto file = data_dir() / "deals.pbn";
        std::ofstream(file) << server::PbnDeals::write(*event, deals);
        const std::string command = std::string(TT_SCORING_SERVER) + " --event " + TT_DEMO_EVENT +
                                    " --db " + server().database().string() + " --deals " +
                                    file.string() + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        deal_2_ = deals[2].suit_text(0, 3);  // North's spades on board 2
    }

    std::string deal_2_;
};

TEST_F(E2EHandRecord, AFinishedBoardsGreyedButtonOpensItsHandRecord) {
    import_deals();
    start();
    refresh();
    // Not finished: the server keeps the cards.
    EXPECT_TRUE(board_button(2)->is_enabled());
    EXPECT_TRUE(scene()->get_bHandRecords());

    // The TD cancels board 2 at this table: finished, without a result.
    CommMsg_kk cancel(msg::kClearInput);
    scene()->BuildCommMsg_recorderBaseData(&cancel, "", 0);
    JsonFunc_std::Add_str_(&cancel, key::kBoardRange, "2");
    JsonFunc_std::Add_str_(&cancel, key::kTdPassword, td_password());
    JsonFunc_std::Add_bool_byINT(&cancel, key::kCancelTimeout, true);
    ASSERT_TRUE(scene()->SendMessage_toServer(&cancel));
    settle();
    close_notes();
    refresh();
    ASSERT_TRUE(run_until([&] { return board_button(2) && board_button(2)->is_greyed(); }));

    ASSERT_TRUE(tap(board_button(2)));
    ASSERT_TRUE(run_until([&] { return find_node("Dlg_HandRecord") != nullptr; })) << server_log();
    EXPECT_FALSE(entries("Label", deal_2_.empty() ? "—" : deal_2_).empty());
    auto starts = [&](const std::string& prefix) {
        for (const Json::Value& e : entries("Label")) {
            if (e["text"].asString().rfind(prefix, 0) == 0) return true;
        }
        return false;
    };
    EXPECT_TRUE(starts("Par: "));
    EXPECT_TRUE(starts("This table: cancelled by the TD"));
    shot("hand-record-board-2");
    ASSERT_TRUE(tap(engine::Point(240, 360)));
    ASSERT_TRUE(run_until([&] { return find_node("Dlg_HandRecord") == nullptr; }));
    // The board the table has not finished still opens its tray.
    open_tray_board(1);
}

}  // namespace
}  // namespace test_support
