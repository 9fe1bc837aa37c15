// Faults while an input panel waits on the scoring server: the server down,
// one that never answers, one killed while the terminal waits, an answer
// cut off in the middle, and malformed answers. After each the panel still holds what the
// players entered, nothing the server stored is lost or stored twice, and
// the next request succeeds.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "E2E_fixture.h"
#include "engine/scene/CheckBox.h"
#include "net/Protocol.h"
#include "panels/Input_normal_Ctrl2024.h"

namespace test_support {
namespace {

constexpr const char* kNotConnected = "Not connect to Scoring server.";

class E2EPanelFaults : public E2ETest {
protected:
    // The menu's Back leaves a panel for the main screen and asks for the
    // board list.
    void back_to_main() {
        open_menu_command("Back");
        ASSERT_TRUE(run_until([&] {
            return !scene()->is_input_panel_visible() && !scene()->board_buttons().empty() &&
                   scene()->pending_answers() == 0;
        })) << server_log();
        settle();
    }

    // Opens the bid box and picks a call without sending it.
    void choose(int code) {
        ASSERT_TRUE(tap(tray()->getBtn_CallBidBox_()));
        ASSERT_TRUE(bid_box()->is_visible());
        pick(code);
    }

    // The TD cancels the first round, so that the table enters round 2's
    // boards by hand (the command's own dialog is driven elsewhere).
    void cancel_round_one() {
        CommMsg_kk msg(msg::kClearInput);
        scene()->BuildCommMsg_recorderBaseData(&msg, "", 0);
        JsonFunc_std::Add_str_(&msg, key::kBoardRange, "1~8");
        JsonFunc_std::Add_str_(&msg, key::kTdPassword, td_password());
        JsonFunc_std::Add_bool_byINT(&msg, key::kCancelTimeout, true);
        ASSERT_TRUE(scene()->SendMessage_toServer(&msg));
        ASSERT_TRUE(run_until([&] {
            return board_button(9) != nullptr && scene()->pending_answers() == 0;
        })) << server_log();
        close_notes();
        settle();
    }

    // Board 9: 4♥ by South, lead ♠K, made, up to the result check.
    Input_normal_Ctrl2024* enter_board_9() {
        Input_normal_Ctrl2024* p = scene()->getInput_normal_Ctrl2024();
        EXPECT_TRUE(tap(board_button(9)));
        EXPECT_TRUE(run_until([&] { return shown(p) && scene()->pending_answers() == 0; }));
        EXPECT_TRUE(tap(p->getCheckBox_contract(call(4, 2))));
        EXPECT_TRUE(tap(p->getCheckBox_Declarer(2)));
        EXPECT_TRUE(tap(p->getCheckBox_lead_suit(3)));
        EXPECT_TRUE(tap(p->getCheckBox_lead_Rank(13)));
        EXPECT_TRUE(tap(p->getCheckBox_Result(0)));
        settle();
        return p;
    }
    void expect_board_9_kept(Input_normal_Ctrl2024* p) {
        EXPECT_TRUE(shown(p));
        EXPECT_TRUE(p->getCheckBox_contract(call(4, 2))->is_selected());
        EXPECT_TRUE(p->getCheckBox_Declarer(2)->is_selected());
        EXPECT_EQ(p->getResult_fromCheckBox(), 0);
    }
    void expect_board_9_stored_once() {
        EXPECT_EQ(stored("SELECT count(*) FROM results WHERE table_no=1 AND board=9"), 1);
        EXPECT_EQ(result_column(1, 9, "contract"), call(4, 2));
        EXPECT_EQ(result_column(1, 9, "declarer"), 2);
        EXPECT_EQ(result_column(1, 9, "lead"), card(3, 13));
        EXPECT_EQ(result_column(1, 9, "ns_score"), 420);
    }
};

TEST_F(E2EPanelFaults, ServerDownWhileACallIsSentKeepsItChosenAndSendsItOnceTheServerIsUp) {
    start();
    refresh();
    open_tray_board(1);
    bid(call(1, 4));
    server().signal(SIGTERM);

    // East's 2♣ cannot go: the box stays open with it, nothing is drawn.
    choose(call(2, 0));
    ASSERT_TRUE(tap(bid_box()->getBtn_SureSend_bidbox()));
    EXPECT_TRUE(notes_contain(kNotConnected));
    EXPECT_TRUE(bid_box()->is_visible());
    EXPECT_EQ(bid_box()->getBid_Selected(), call(2, 0));
    EXPECT_EQ(tray()->bid_cards().size(), 1u);
    shot("server-down-call-kept");
    close_notes();

    ASSERT_TRUE(server().restart());
    advance(3);
    ASSERT_TRUE(tap(bid_box()->getBtn_SureSend_bidbox()));
    ASSERT_TRUE(run_until([&] { return tray()->bid_cards().size() == 2; })) << server_log();
    settle();
    // North's call, stored before the server went down, is still there.
    EXPECT_EQ(calls_stored(1, 1), 2);
    EXPECT_EQ(stored("SELECT code FROM calls WHERE table_no=1 AND board=1 AND seq=1"), call(2, 0));
}

TEST_F(E2EPanelFaults, AServerThatNeverAnswersTheResultLeavesThePanelTickedAndStoresItOnce) {
    start();
    refresh();
    cancel_round_one();
    Input_normal_Ctrl2024* p = enter_board_9();

    // The server takes the connection and the request, and says nothing.
    server().signal(SIGSTOP);
    ASSERT_TRUE(tap(p->getBtn_SureSend()));
    ASSERT_TRUE(tap(result_check()->GetButton_sure()));
    EXPECT_EQ(scene()->pending_answers(), 1);
    // The terminal gives up after its answer timeout; the players' input
    // is still on the panel.
    advance(11);
    ASSERT_TRUE(run_until([&] { return !scene()->socket().is_open(); }));
    EXPECT_EQ(scene()->pending_answers(), 0);
    expect_board_9_kept(p);
    EXPECT_FALSE(notes_contain("Board 9:"));
    shot("never-answered-panel-kept");

    // The server wakes up and may store the request it read; the players
    // send again. Either this send stores the board or the server says it
    // has it: once in both cases.
    server().signal(SIGCONT);
    ASSERT_TRUE(tap(p->getBtn_SureSend()));
    ASSERT_TRUE(tap(result_check()->GetButton_sure()));
    ASSERT_TRUE(run_until([&] {
        return (notes_contain("Board 9:") || notes_contain("Board 9 has been entered.")) &&
               scene()->pending_answers() == 0;
    })) << server_log();
    close_notes();
    expect_board_9_stored_once();
    // The server reads the two connections side by side, and either request
    // may be handled first: when the one sent again stored the board, its
    // answer (the board list) has brought back the main screen already.
    if (shown(p)) {
        back_to_main();
    } else {
        settle();
    }
    ASSERT_NE(board_button(9), nullptr);
    EXPECT_FALSE(board_button(9)->is_enabled());
}

TEST_F(E2EPanelFaults, AServerKilledWhileACallWaitsLosesNoStoredCallAndTheCallGoesAgain) {
    start();
    refresh();
    open_tray_board(1);
    bid(call(1, 4));
    bid(kPass);

    server().signal(SIGSTOP);
    choose(call(3, 4));
    ASSERT_TRUE(tap(bid_box()->getBtn_SureSend_bidbox()));
    EXPECT_EQ(scene()->pending_answers(), 1);
    server().signal(SIGKILL);
    ASSERT_TRUE(run_until([&] { return !scene()->socket().is_open(); }));
    EXPECT_EQ(scene()->pending_answers(), 0);
    // Nothing came back: the tray shows the two calls the server stored.
    EXPECT_EQ(tray()->bid_cards().size(), 2u);
    EXPECT_TRUE(notes().empty());

    ASSERT_TRUE(server().restart());
    EXPECT_EQ(calls_stored(1, 1), 2);
    advance(3);
    // The box closed when the call went; the players choose it again.
    EXPECT_FALSE(bid_box()->is_visible());
    choose(call(3, 4));
    ASSERT_TRUE(tap(bid_box()->getBtn_SureSend_bidbox()));
    ASSERT_TRUE(run_until([&] { return tray()->bid_cards().size() == 3; })) << server_log();
    settle();
    EXPECT_EQ(calls_stored(1, 1), 3);
    EXPECT_EQ(stored("SELECT code FROM calls WHERE table_no=1 AND board=1 AND seq=2"), call(3, 4));
}

// A relay in front of the real server: the terminal talks to the scripted
// peer, which hands each request to the server and passes its answer on,
// whole, or cut off in the middle with the connection closed.
class E2ECutAnswers : public E2EPanelFaults {
protected:
    bool use_scripted_peer() const override { return true; }

    void SetUp() override {
        E2EPanelFaults::SetUp();
        peer().set_responder([this](const Json::Value& request) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (!instead_.empty() && request["pub_MsgID"].asInt() == cut_id_) {
                    // The server never sees this request.
                    const std::string bytes = instead_;
                    instead_.clear();
                    return ScriptedPeer::Reply{bytes, true};
                }
            }
            const std::string whole = ask_server(request);
            if (cut_next_ && request["pub_MsgID"].asInt() == cut_id_) {
                cut_next_ = false;
                return ScriptedPeer::Reply{whole.substr(0, whole.size() / 2), true};
            }
            return ScriptedPeer::Reply{whole, false};
        });
    }

    // The next answer to `id` is cut in half.
    void cut_next_answer(int id) {
        cut_id_ = id;
        cut_next_ = true;
    }

    // The next request `id` is not passed on: `bytes` answer it.
    void answer_next_with(int id, const std::string& bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        cut_id_ = id;
        instead_ = bytes;
    }

    // Answers of the shapes a faulty server sends, each to request `id`.
    static std::vector<std::pair<std::string, std::string>> malformed_answers(int id) {
        const std::string n = std::to_string(id);
        std::string huge(8, '\0');
        huge[0] = huge[1] = huge[2] = '\xff';
        huge[3] = '\x7f';  // a total of 2 GiB
        std::string long_tail = ScriptedPeer::packet_text("{\"pub_MsgID\":" + n + "}");
        long_tail[4] = long_tail[5] = long_tail[6] = long_tail[7] = '\xff';
        return {
            {"not JSON", ScriptedPeer::packet_text("{\"pub_MsgID\":" + n + ",")},
            {"not an object", ScriptedPeer::packet_text("[" + n + "]")},
            {"wrong types",
             ScriptedPeer::packet_text("{\"pub_MsgID\":\"" + n +
                                       "\",\"27\":\"x\",\"82\":[1],\"85\":{\"3\":[]},\"14\":{}}")},
            {"numbers out of range",
             ScriptedPeer::packet_text("{\"pub_MsgID\":" + n +
                                       ",\"27\":4294967296,\"82\":-1,\"85\":{\"3\":1e300}}")},
            {"a total beyond the bound", huge},
            {"a tail longer than the packet", long_tail},
        };
    }

    // One request to the real server on its own connection; the answer's
    // whole packet, or "" when none came.
    std::string ask_server(const Json::Value& request) const {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) return std::string();
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(ScriptedPeer::kPort);
        ::inet_pton(AF_INET, server_address().c_str(), &a.sin_addr);
        std::string in;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            const std::string out = ScriptedPeer::packet(request);
            if (::send(fd, out.data(), out.size(), MSG_NOSIGNAL) ==
                static_cast<ssize_t>(out.size())) {
                char chunk[4096];
                std::size_t total = 0;
                while (total == 0 || in.size() < total) {
                    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
                    if (n <= 0) break;
                    in.append(chunk, static_cast<std::size_t>(n));
                    if (total == 0 && in.size() >= 4) {
                        for (int i = 3; i >= 0; --i)
                            total = (total << 8) | static_cast<unsigned char>(in[i]);
                    }
                }
            }
        }
        ::close(fd);
        return in;
    }

    std::atomic<bool> cut_next_{false};
    std::atomic<int> cut_id_{0};
    std::mutex mutex_;
    std::string instead_;
};

TEST_F(E2ECutAnswers, ACallWhoseAnswerIsCutOffIsFoundStoredWhenTheBoardIsOpenedAgain) {
    start();
    refresh();
    open_tray_board(1);
    cut_next_answer(msg::kBid);
    choose(call(1, 3));
    ASSERT_TRUE(tap(bid_box()->getBtn_SureSend_bidbox()));
    ASSERT_TRUE(run_until([&] { return !scene()->socket().is_open(); }));
    // The server stored the call; the terminal never saw it acknowledged
    // and draws nothing.
    EXPECT_EQ(calls_stored(1, 1), 1);
    EXPECT_TRUE(tray()->bid_cards().empty());
    shot("cut-off-call");
    settle();

    // North calls again: the server has moved on and says so; nothing is
    // stored twice.
    EXPECT_FALSE(bid_box()->is_visible());
    choose(call(1, 3));
    ASSERT_TRUE(tap(bid_box()->getBtn_SureSend_bidbox()));
    ASSERT_TRUE(run_until([&] {
        return notes_contain("The bidding has changed, please refresh.");
    })) << server_log();
    close_notes();
    EXPECT_EQ(calls_stored(1, 1), 1);
    settle();

    // Back on the main screen and into the board again: the stored call is
    // on the tray and East is to call.
    back_to_main();
    open_tray_board(1);
    ASSERT_EQ(tray()->bid_cards().size(), 1u);
    EXPECT_EQ(tray()->bid_list().m_vecBid[0].get_charBidValue(), call(1, 3));
    bid(kPass);
    EXPECT_EQ(calls_stored(1, 1), 2);
}

TEST_F(E2ECutAnswers, AResultWhoseAnswerIsCutOffKeepsThePanelAndIsStoredOnce) {
    start();
    refresh();
    cancel_round_one();
    Input_normal_Ctrl2024* p = enter_board_9();
    cut_next_answer(msg::kBoardInput);
    ASSERT_TRUE(tap(p->getBtn_SureSend()));
    ASSERT_TRUE(tap(result_check()->GetButton_sure()));
    ASSERT_TRUE(run_until([&] { return !scene()->socket().is_open(); }));
    expect_board_9_kept(p);
    EXPECT_FALSE(notes_contain("Board 9:"));
    expect_board_9_stored_once();
    settle();

    // Sent again, the server says it has the board; the refresh shows it
    // entered.
    ASSERT_TRUE(tap(p->getBtn_SureSend()));
    ASSERT_TRUE(tap(result_check()->GetButton_sure()));
    ASSERT_TRUE(run_until([&] { return notes_contain("Board 9 has been entered."); }))
        << server_log();
    close_notes();
    expect_board_9_stored_once();
    back_to_main();
    EXPECT_FALSE(shown(p));
    ASSERT_NE(board_button(9), nullptr);
    EXPECT_FALSE(board_button(9)->is_enabled());
}

TEST_F(E2ECutAnswers, MalformedAnswersLeaveTheTrayAndThePanelAsTheyWereAndTheNextSendGoes) {
    start();
    refresh();
    open_tray_board(1);
    bid(call(1, 4));
    for (const auto& [what, bytes] : malformed_answers(msg::kBid)) {
        SCOPED_TRACE(what);
        answer_next_with(msg::kBid, bytes);
        choose(kPass);
        ASSERT_TRUE(tap(bid_box()->getBtn_SureSend_bidbox()));
        ASSERT_TRUE(run_until([&] { return !scene()->socket().is_open(); }));
        EXPECT_TRUE(scene()->is_tray_visible());
        EXPECT_EQ(tray()->bid_cards().size(), 1u);
        close_notes();
        settle();
    }
    EXPECT_EQ(calls_stored(1, 1), 1);
    bid(kPass);
    EXPECT_EQ(calls_stored(1, 1), 2);

    back_to_main();
    cancel_round_one();
    Input_normal_Ctrl2024* p = enter_board_9();
    for (const auto& [what, bytes] : malformed_answers(msg::kBoardInput)) {
        SCOPED_TRACE(what);
        answer_next_with(msg::kBoardInput, bytes);
        ASSERT_TRUE(tap(p->getBtn_SureSend()));
        ASSERT_TRUE(tap(result_check()->GetButton_sure()));
        ASSERT_TRUE(run_until([&] { return !scene()->socket().is_open(); }));
        expect_board_9_kept(p);
        close_notes();
        settle();
    }
    EXPECT_EQ(stored("SELECT count(*) FROM results WHERE table_no=1 AND board=9"), 0);
    ASSERT_TRUE(tap(p->getBtn_SureSend()));
    EXPECT_NE(confirm_and_score_line().find("420"), std::string::npos);
    close_notes();
    expect_board_9_stored_once();
    EXPECT_FALSE(shown(p));
}

}  // namespace
}  // namespace test_support
