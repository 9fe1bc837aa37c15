// What the terminal does when its server fails it: a peer that closes in the
// middle of an answer or sends malformed answers, and the real scoring
// server down, restarted between two requests, or killed while the terminal
// waits. After each the terminal still works and the next request succeeds.
#include <gtest/gtest.h>
#include <signal.h>

#include "RealServerTest.h"
#include "TerminalHarness.h"
#include "app/HelloWorld.h"
#include "dialogs/MessageBox_20181012.h"
#include "net/Protocol.h"
#include "ui/Button_bb.h"

namespace test_support {
namespace {

class FaultyPeer : public TerminalTest {
protected:
    // After the faulty answer, the same connection cycle works again.
    void expect_next_refresh_works() {
        peer().set_responder(nullptr);
        peer().answer(msg::kBoardList, board_list_answer({{1, true}, {2, true}, {3, true}}));
        ASSERT_TRUE(run_until([&] { return scene()->pending_answers() == 0; }));
        ASSERT_TRUE(scene()->Send_getBoardNumList(false, false));
        ASSERT_TRUE(run_until([&] { return scene()->board_buttons().size() == 3; }));
    }
};

TEST_F(FaultyPeer, AnAnswerCutOffByAClosedConnectionChangesNothing) {
    start();
    const std::string whole = ScriptedPeer::packet(board_list_answer({{7, true}}));
    peer().set_responder([&](const Json::Value&) {
        return ScriptedPeer::Reply{whole.substr(0, whole.size() / 2), true};
    });
    ASSERT_TRUE(scene()->Send_getBoardNumList(false, false));
    ASSERT_TRUE(run_until([&] { return !scene()->socket().is_open(); }));
    EXPECT_TRUE(scene()->board_buttons().empty());
    expect_next_refresh_works();
}

TEST_F(FaultyPeer, MalformedAnswersAreDroppedAndTheTerminalGoesOn) {
    start();
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string huge(8, '\0');
    huge[0] = '\xff';
    huge[1] = '\xff';
    huge[2] = '\xff';
    huge[3] = '\x7f';  // a total of 2 GiB
    std::string negative_tail = ScriptedPeer::packet_text("{\"pub_MsgID\":111}");
    negative_tail[4] = negative_tail[5] = negative_tail[6] = negative_tail[7] = '\xff';
    const Case cases[] = {
        {"not JSON", ScriptedPeer::packet_text("{\"pub_MsgID\":111,")},
        {"not an object", ScriptedPeer::packet_text("[111]")},
        {"wrong types", ScriptedPeer::packet_text(
                            R"({"pub_MsgID":"111","85":{"V_":"x","1":[1]},"87":5,"121":{}})")},
        {"a total beyond the bound", huge},
        {"a tail longer than the packet", negative_tail},
        {"a record of 10,000 boards", ScriptedPeer::packet([] {
             std::vector<std::pair<int, bool>> boards;
             for (int i = 0; i < 10000; ++i) boards.emplace_back(2147483647 - i, true);
             return board_list_answer(boards);
         }())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        peer().set_responder([&](const Json::Value&) {
            return ScriptedPeer::Reply{c.bytes, true};
        });
        ASSERT_TRUE(run_until([&] { return scene()->pending_answers() == 0; }));
        ASSERT_TRUE(scene()->Send_getBoardNumList(false, false));
        ASSERT_TRUE(run_until([&] { return !scene()->socket().is_open(); }));
        EXPECT_LE(scene()->board_buttons().size(),
                  static_cast<std::size_t>(HelloWorld::kMaxBoardButtons));
        for (auto* box = find_node("MessageBox_20181012"); box;
             box = find_node("MessageBox_20181012"))
            box->remove_from_parent();
    }
    expect_next_refresh_works();
}

class FaultyServer : public RealServerTest<TerminalTest> {
protected:
    bool use_scripted_peer() const override { return false; }

    // A refresh (past the refresh guard) that must show the demo's round.
    void refresh_shows_the_demo() {
        advance(3);
        scene()->board_buttons();
        ASSERT_TRUE(tap(scene()->getButton_Refresh_()));
        ASSERT_TRUE(run_until([&] {
            return scene()->board_buttons().size() == 8 && scene()->pending_answers() == 0;
        })) << server_->log();
    }
    std::size_t not_connected_boxes() {
        return entries("Label", "Not connect to Scoring server.").size();
    }
};

TEST_F(FaultyServer, ServerDownShowsTheMessageBoxThenWorksOnceItIsUp) {
    start();
    server_->signal(SIGTERM);
    ASSERT_TRUE(tap(scene()->getButton_Refresh_()));
    EXPECT_EQ(not_connected_boxes(), 1u);
    EXPECT_TRUE(scene()->board_buttons().empty());
    // The players close the box, as they must before anything else.
    auto* box = static_cast<MessageBox_20181012*>(find_node("MessageBox_20181012"));
    ASSERT_NE(box, nullptr);
    // A box with one button offers it as its cancel button, titled OK.
    ASSERT_TRUE(tap(box->GetButton_cancel()));
    EXPECT_EQ(find_node("MessageBox_20181012"), nullptr);
    ASSERT_TRUE(server_->restart());
    refresh_shows_the_demo();
}

TEST_F(FaultyServer, ARestartBetweenTwoRequestsIsNotNoticed) {
    start();
    refresh_shows_the_demo();
    ASSERT_TRUE(server_->restart());
    refresh_shows_the_demo();
    EXPECT_EQ(not_connected_boxes(), 0u);
}

TEST_F(FaultyServer, AServerKilledWhileTheTerminalWaitsLeavesItWorking) {
    start();
    // Stopped, the server's kernel still accepts the connection and takes
    // the request; the answer never comes, and then the process is gone.
    server_->signal(SIGSTOP);
    ASSERT_TRUE(scene()->Send_getBoardNumList(false, false));
    EXPECT_EQ(scene()->pending_answers(), 1);
    server_->signal(SIGKILL);
    ASSERT_TRUE(run_until([&] { return !scene()->socket().is_open(); }));
    EXPECT_EQ(scene()->pending_answers(), 0);
    ASSERT_TRUE(server_->restart());
    refresh_shows_the_demo();
}

}  // namespace
}  // namespace test_support
