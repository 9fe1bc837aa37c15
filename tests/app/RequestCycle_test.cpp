// Which request an answer belongs to: the ledger on its own, with a table of
// answer orders, and the faults a server built by someone else showed
// through the scripted peer.
#include "app/RequestCycle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "TerminalHarness.h"
#include "app/HelloWorld.h"
#include "engine/scene/CheckBox.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "net/Socket_wy.h"
#include "panels/Input_Tray2024_Ctrl.h"
#include "panels/Input_normal_Ctrl2024.h"
#include "support/WireValues.h"

namespace test_support {
namespace {

using Verdict = RequestCycle::Verdict;

// The ledger tests call note_sent(), expire() and match() themselves and judge what these return,
// so the callbacks have nothing to do here. KeepingHost below overrides the one callback that its
// test watches.
class NoHost : public RequestCycle::Host {
public:
    void apply_answer(CommMsg_kk*, const RequestCycle::Request&) override {}
    void connection_failed() override {}
    void listen(bool) override {}
};

struct Arrival {
    int id;
    // Fed to expire() and match() as a time, so the late row costs no real waiting.
    int at_seconds;  // after the requests were sent
    Verdict verdict;
    int answers;  // the request it is applied to (Apply only)
};

// One row of the table: everything in `sent` goes out at time zero on connection 1, then the
// arrivals come in the order listed. `awaited_after` is read at the last arrival's time.
struct Order {
    const char* what;
    std::vector<int> sent;
    std::vector<Arrival> arrivals;
    int awaited_after;
};

// The rows pin down which answers fit which request. A bid list of two requests shows it: after
// kCallTd and kBid, one kBid answer leaves 1 awaited, while a note followed by the kBid answer
// leaves 0. A note also still applies to a request that has had its answer, as in the burst of
// three, but is unmatched when nothing was sent.
TEST(RequestCycleLedger, EachAnswerGoesToTheRequestItAnswersWhateverTheOrder) {
    const Order orders[] = {
        {"a one-way request, then one that is answered",
         {msg::kCallTd, msg::kBid},
         {{msg::kBid, 1, Verdict::Apply, msg::kBid}},
         1},
        {"a one-way request followed up as our server does, then a call",
         {msg::kBoardInput, msg::kBid},
         {{msg::kBoardList, 1, Verdict::Apply, msg::kBoardInput},
          {msg::kBid, 1, Verdict::Apply, msg::kBid}},
         0},
        {"two messages for one request: the answer, then a note",
         {msg::kBid},
         {{msg::kBid, 1, Verdict::Apply, msg::kBid}, {msg::kNotes, 1, Verdict::Apply, msg::kBid}},
         0},
        {"a board answering a submitted result",
         {msg::kBoardInput},
         {{msg::kBoardDetail, 1, Verdict::Unmatched, 0}},
         1},
        {"a board and a join answering a refresh",
         {msg::kBoardList},
         {{msg::kBoardDetail, 1, Verdict::Unmatched, 0},
          {msg::kRecorderSetting, 1, Verdict::Unmatched, 0},
          {msg::kBoardList, 1, Verdict::Apply, msg::kBoardList}},
         0},
        {"an answer after the deadline",
         {msg::kBid},
         {{msg::kBid, RequestCycle::kAnswerTimeoutSeconds + 1, Verdict::Stale, 0}},
         0},
        {"a burst of three for one refresh",
         {msg::kBoardList},
         {{msg::kBoardList, 1, Verdict::Apply, msg::kBoardList},
          {msg::kBoardDetail, 1, Verdict::Unmatched, 0},
          {msg::kNotes, 1, Verdict::Apply, msg::kBoardList}},
         0},
        {"the note for a one-way request, then the call's answer",
         {msg::kCallTd, msg::kBid},
         {{msg::kNotes, 1, Verdict::Apply, msg::kBid}, {msg::kBid, 1, Verdict::Apply, msg::kBid}},
         0},
        {"a refusal for each of two calls",
         {msg::kBid, msg::kBid},
         {{msg::kNotes, 1, Verdict::Apply, msg::kBid}, {msg::kNotes, 1, Verdict::Apply, msg::kBid}},
         0},
        {"nothing asked for",
         {},
         {{msg::kBoardList, 1, Verdict::Unmatched, 0}, {msg::kNotes, 1, Verdict::Unmatched, 0}},
         0},
        {"a message without an ID", {msg::kBoardList}, {{msg::kNone, 1, Verdict::Unmatched, 0}}, 1},
    };
    const RequestCycle::TimePoint t0{};
    for (const Order& o : orders) {
        SCOPED_TRACE(o.what);
        Socket_wy socket;
        NoHost host;
        RequestCycle cycle(socket, host);
        // The arguments after the ID are the board, the connection and the time of sending. Board
        // 0 is used throughout, since this table does not look at boards.
        for (int id : o.sent) cycle.note_sent(id, 0, 1, t0);
        RequestCycle::TimePoint now = t0;
        for (const Arrival& a : o.arrivals) {
            now = t0 + std::chrono::seconds(a.at_seconds);
            // Requests are expired at the arrival's own time before the answer is matched. In the
            // late row the request has therefore run out one second earlier, and its answer must
            // come back as Stale, not as Unmatched.
            cycle.expire(now);
            const RequestCycle::Match m = cycle.match(a.id, 1, now);
            EXPECT_EQ(m.verdict, a.verdict) << "message " << a.id;
            // The matched request is compared for Apply alone; the 0 in the other rows is a
            // filler.
            if (a.verdict == Verdict::Apply) {
                EXPECT_EQ(m.request.id, a.answers) << "message " << a.id;
            }
        }
        // Unmatched messages must not use up a request: a board detail sent in reply to a
        // submitted result leaves 1 awaited, and so does a message without an ID.
        EXPECT_EQ(cycle.awaited(1, now), o.awaited_after);
    }
}

// expire() returns the connections to give up. An overdue kCallTd yields none and leaves no
// deadline behind, while an overdue kBid on connection 2 yields exactly {2}. Each later step uses
// a new connection number, so what an earlier step left cannot answer for it.
TEST(RequestCycleLedger, OnlyAnUnansweredRequestThatExpectsAnAnswerGivesItsConnectionUp) {
    Socket_wy socket;
    NoHost host;
    RequestCycle cycle(socket, host);
    const RequestCycle::TimePoint t0{};
    const auto late = t0 + std::chrono::seconds(RequestCycle::kAnswerTimeoutSeconds + 1);
    cycle.note_sent(msg::kCallTd, 0, 1, t0);
    EXPECT_TRUE(cycle.expire(late).empty());
    EXPECT_FALSE(cycle.next_deadline().has_value());
    cycle.note_sent(msg::kBid, 7, 2, t0);
    EXPECT_EQ(cycle.expire(late), std::vector<std::int64_t>{2});
    // The board a call named travels with its answer.
    cycle.note_sent(msg::kBid, 7, 3, t0);
    EXPECT_EQ(cycle.match(msg::kBid, 3, t0).request.board, 7);
    // Another connection's answer is nobody's.
    cycle.note_sent(msg::kBid, 7, 4, t0);
    EXPECT_EQ(cycle.match(msg::kBid, 5, t0).verdict, Verdict::Unmatched);
}

// What the host is handed for each answer, and the message it was posted as.
class KeepingHost : public NoHost {
public:
    // Keeps both the address, to tell the posted object from a copy, and the JSON by value, so
    // that the content can be compared after receive() has returned.
    void apply_answer(CommMsg_kk* msg, const RequestCycle::Request&) override {
        handed = msg;
        seen = *msg;
    }
    const CommMsg_kk* handed = nullptr;
    Json::Value seen;
};

// Whatever the bytes, the handler must see the same JSON as the message gives after Copy_from().
// Text that is whole UTF-8 must arrive as the posted object itself; broken text must arrive as
// another object with the written-out content.
TEST(RequestCycleLedger, AnAnswerReachesItsHandlerAsItsWrittenOutFormReads) {
    struct Case {
        const char* what;
        std::string text;
        bool whole_utf8;
    };
    // The highest code point and the one past U+10FFFF hold the limit from both sides, and the
    // last two rows put the bad byte in a key and in a nested array. The stray byte's literal is
    // split because a hex escape takes in every hex digit that follows, so the b would become part
    // of it.
    const Case cases[] = {
        {"plain texts and numbers", R"({"87":"Round 1","25":[1,2.5,-0,1e400],"9":{"a":true}})",
         true},
        {"Chinese, an emoji, escapes", "{\"87\":\"轮空 \xF0\x9F\x82\xA1 \\u0000\\n\\t\"}", true},
        {"the highest code point", "{\"87\":\"\xF4\x8F\xBF\xBF\"}", true},
        {"a stray continuation byte",
         "{\"87\":\"a\x80"
         "b\"}",
         false},
        {"an overlong form", "{\"87\":\"\xC0\xAF\"}", false},
        {"an encoded surrogate", "{\"87\":\"\xED\xA0\x80\"}", false},
        {"past U+10FFFF", "{\"87\":\"\xF4\x90\x80\x80\"}", false},
        {"a cut sequence at the end", "{\"87\":\"\xE4\xB8\"}", false},
        {"a broken key", "{\"8\xFF\":\"x\"}", false},
        {"deep in an array", "{\"85\":[{\"1\":[\"ok\",\"\xFE\"]}]}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Socket_wy socket;
        KeepingHost host;
        RequestCycle cycle(socket, host);
        // receive() is given no time, so the request is dated by the real clock instead of the
        // zero time used in the tests above.
        cycle.note_sent(msg::kBoardList, 0, 0, util::Clock::now());
        auto* posted = new CommMsg_kk(0);
        // None of the texts carries a message ID, so it is added once the text is in. The check on
        // written_out below confirms that it survived the copy.
        posted->push_SendString(c.text);
        (*posted)["pub_MsgID"] = msg::kBoardList;
        CommMsg_kk written_out(0);
        // The reference copy is taken before receive(), because after that call the test uses
        // `posted` as an address and reads nothing through it.
        written_out.Copy_from(posted);
        ASSERT_EQ(written_out.Get_yaMsgID(), msg::kBoardList);
        cycle.receive(posted);
        ASSERT_NE(host.handed, nullptr);
        EXPECT_EQ(host.seen, static_cast<const Json::Value&>(written_out));
        // Well-formed, it is the posted message itself, not a copy.
        EXPECT_EQ(host.handed == posted, c.whole_utf8);
    }
}

// The faults, end to end through the main scene and a peer that answers as
// a faulty or differently built server would.
class AnswerPairing : public TerminalTest {
protected:
    // The bid box field is left out altogether, not set to 0, when no tray is wanted. That field
    // decides between the tray and the normal panel in the tests below.
    static Json::Value board_answer(int board, bool tray) {
        Json::Value a = answer_message(msg::kBoardDetail);
        Json::Value record(Json::objectValue);
        if (tray) record[k(board::kElectronicBidBox)] = 1;
        record[k(board::kBoardNum)] = board;
        a[k(key::kRecord)] = record;
        return a;
    }

    // Waits for the panel and for an empty list of pending answers, so that the request a test
    // sends next is not mixed up with the one that opened the board.
    void open_board(int board, bool tray) {
        peer().answer(msg::kBoardDetail, board_answer(board, tray));
        scene()->OnBtn_BoardNum_newfunc(board);
        ASSERT_TRUE(run_until(
            [&] { return scene()->is_input_panel_visible() && scene()->pending_answers() == 0; }));
        advance(3);
    }

    // The peer answers `id` with `stray` and then a note, on one connection:
    // once the note is shown, the stray has come and gone.
    void answer_stray_then_note(int id, const Json::Value& stray) {
        Json::Value note = answer_message(msg::kNotes);
        note["pub_Notes"] = "after the stray";
        // Both packets go out as one reply, which fixes their order. The responder captures the
        // bytes and the ID by value because it runs after this function has returned.
        const std::string bytes = ScriptedPeer::packet(stray) + ScriptedPeer::packet(note);
        peer().set_responder([id, bytes](const Json::Value& request) {
            if (request["pub_MsgID"].asInt() != id) return ScriptedPeer::Reply{};
            return ScriptedPeer::Reply{bytes, false};
        });
    }
    bool note_shown() { return !entries("Label", "after the stray").empty(); }
    // Closes boxes until none is found. Without this, the box from one stray would satisfy
    // note_shown() at once for the next.
    void close_notes() {
        while (engine::Node* box = find_node("MessageBox_20181012")) box->remove_from_parent();
    }

    // Sends a request with just the base data, without going through the panel or button that
    // would normally raise it.
    bool send_base_only(int id) {
        CommMsg_kk msg(id);
        scene()->BuildCommMsg_recorderBaseData(&msg, "", 0);
        return scene()->SendMessage_toServer(&msg);
    }
};

TEST_F(AnswerPairing, ACallAfterAnUnansweredCallForTheTdIsDrawn) {
    start();
    open_board(3, true);
    // The bid is echoed from the request, so the one entry awaited in the tray's list is the bid
    // this test sent.
    peer().answer_with(msg::kBid, [](const Json::Value& req) {
        Json::Value a = answer_message(msg::kBid);
        a[k(key::kBid)] = req[k(key::kBid)];
        return a;
    });
    // The peer, as the protocol has it, says nothing to the call for the TD.
    ASSERT_TRUE(send_base_only(msg::kCallTd));
    // The unanswered call for the TD is still first in line here. If the bid's answer were paired
    // with it, the bid would not be drawn.
    ASSERT_TRUE(scene()->Send_Bid(3, static_cast<char>(32), false, ""));
    Input_Tray2024_Ctrl* tray = scene()->getInput_Tray2024_Ctrl();
    ASSERT_TRUE(run_until([&] { return tray->bid_list().m_vecBid.size() == 1; }));
    EXPECT_EQ(peer().connections_accepted(), 2);  // the board's, then the TD call's and the bid's
}

TEST_F(AnswerPairing, ABoardAnsweringASubmittedResultLeavesTheEntryOnThePanel) {
    start();
    open_board(9, false);
    Input_normal_Ctrl2024* p = scene()->getInput_normal_Ctrl2024();
    // The index is 27 + 20 + 2 = 49. The last check repeats the expression, so change both
    // together.
    ASSERT_TRUE(tap(p->getCheckBox_contract(27 + 5 * 4 + 2)));
    // The stray is the answer that opened this very board. Taken as a fresh board it would load
    // the panel anew, and the ticked contract would show the loss.
    answer_stray_then_note(msg::kBoardInput, board_answer(9, false));
    ASSERT_TRUE(send_base_only(msg::kBoardInput));
    ASSERT_TRUE(run_until([&] { return note_shown(); }));
    EXPECT_TRUE(p->is_visible());
    EXPECT_TRUE(p->getCheckBox_contract(27 + 5 * 4 + 2)->is_selected());
}

TEST_F(AnswerPairing, ABoardOrAJoinAnsweringARefreshChangesNothing) {
    start();
    const Json::Value settings_before = settings_file();
    Json::Value join = answer_message(msg::kRecorderSetting);
    join[k(key::kJoinCode)] = "OTHER";
    join[k(key::kRecorderNum)] = 7;
    // Each stray would leave a visible mark if applied: the board would open a tray, and the join
    // would replace the join code and turn recorder number 1 into 7. The checks therefore cover
    // the panel, the settings file and the settings in memory.
    const Json::Value strays[] = {board_answer(4, true), join};
    for (const Json::Value& stray : strays) {
        SCOPED_TRACE(stray["pub_MsgID"].asInt());
        answer_stray_then_note(msg::kBoardList, stray);
        ASSERT_TRUE(scene()->Send_getBoardNumList(false, false));
        // Waiting for the socket to close as well keeps the first round's connection out of the
        // second.
        ASSERT_TRUE(run_until([&] { return note_shown() && !scene()->socket().is_open(); }));
        close_notes();
        EXPECT_FALSE(scene()->is_input_panel_visible());
        EXPECT_EQ(settings_file(), settings_before);
        EXPECT_EQ(scene()->setting().get_iRecorderNum(), 1);
        EXPECT_EQ(scene()->setting().get_strPassword_jion(), "DEMO2026");
    }
}

}  // namespace
}  // namespace test_support
