// The tray's requests: board record, calls, partner alerts, undo, call times.
#include <gtest/gtest.h>

#include <chrono>

#include "ServerTest_support.h"
#include "bridge/BoardOne_InputData.h"
#include "net/JsonFunc_std.h"
#include "support/WireValues.h"
#include "util/Clock.h"

using namespace servertest;

namespace {

using test_support::call;
using test_support::k;

constexpr char k1C = call(1, 0), k1H = call(1, 2), k1NT = call(1, 4), k2C = call(2, 0);

auto table_of(HandlerFixture& f, int recorder) {
    auto send = [&f](const CommMsg_kk& r) { return f.send(r).answer; };
    return ScriptedTable<decltype(send)>(send, recorder);
}

BoardOne_InputData record_of(const CommMsg_kk& answer) {
    Json::Value v = JsonFunc_std::GetItem_JsonValue(&answer, 85);
    BoardOne_InputData record;
    record.Data_x_Json_BoardOne_recorder(&v, false);
    return record;
}

CommMsg_kk undo(int board, const std::string& password, bool fast) {
    CommMsg_kk r = request(153);
    JsonFunc_std::Add_int_(&r, 25, board);
    JsonFunc_std::Add_str_(&r, 23, password);
    JsonFunc_std::Add_bool_byINT(&r, 82, fast);
    return r;
}

class ServerBiddingClock : public ::testing::Test {
protected:
    void SetUp() override { util::Clock::set_mode(util::Clock::Mode::Manual); }
    void TearDown() override { util::Clock::reset(); }
};

}  // namespace

TEST(ServerBidding, TrayBoardRecordCarriesModeScreensVulnerabilityAndBidding) {
    HandlerFixture f;
    auto t = table_of(f, 1);
    t.open_board(7);
    t.call(7, k1H, true);
    auto record = record_of(t.open_board(7));
    EXPECT_TRUE(record.bElectronic_BidBox_);
    EXPECT_TRUE(record.bHaveScreen);
    EXPECT_FALSE(record.bWinTrickBridge);
    EXPECT_EQ(record.iBoardNum, 7);
    EXPECT_EQ(record.iVul, 3);  // board 7: both vulnerable
    EXPECT_EQ(record.strBidList, std::string({k1H, '!'}));
}

TEST(ServerBidding, BoardsOfOtherRoundsOrUnknownAreRefused) {
    HandlerFixture f;
    auto t = table_of(f, 1);
    for (int board : {0, 9, 17, 25, -3}) {
        EXPECT_EQ(t.open_board(board).Get_yaMsgID(), 999) << board;
    }
}

TEST(ServerBidding, AcceptedCallIsStoredAndEchoed) {
    HandlerFixture f;
    auto t = table_of(f, 1);
    auto a = t.call(1, k1NT, true);
    ASSERT_EQ(a.Get_yaMsgID(), 151);
    EXPECT_EQ(JsonFunc_std::GetValue_int(&a, 27), k1NT);
    EXPECT_TRUE(JsonFunc_std::GetValue_bool_byINT(&a, 82));
    auto calls = f.storage->calls(1, 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].code, k1NT);
    EXPECT_TRUE(calls[0].alert_self);
    // Each table bids its own copy of the board.
    EXPECT_TRUE(f.storage->calls(2, 1).empty());
}

TEST(ServerBidding, TerminalOutOfStepIsRefusedAndNothingIsStored) {
    HandlerFixture f;
    auto t = table_of(f, 1);
    t.call(1, k1C);
    CommMsg_kk stale = call_request(1, k1H);  // sent as if nobody had bid yet
    auto a = f.send(stale).answer;
    EXPECT_TRUE(shows_notice(a, "The bidding has changed, please refresh."));
    EXPECT_EQ(f.storage->calls(1, 1).size(), 1u);
}

TEST(ServerBidding, IllegalCallsAreRefusedWithTheBiddingRule) {
    HandlerFixture f;
    auto t = table_of(f, 1);
    t.call(1, k1H);
    EXPECT_EQ(notes(t.call(1, k1C)), " too small!");
    t.call(1, CBid_static::kPass);
    EXPECT_EQ(notes(t.call(1, CBid_static::kDouble)), "not double partner!");
    EXPECT_EQ(t.call(1, 0).Get_yaMsgID(), 999);
    EXPECT_EQ(t.call(1, 70).Get_yaMsgID(), 999);
    EXPECT_EQ(t.call(1, 300).Get_yaMsgID(), 999);
    EXPECT_EQ(f.storage->calls(1, 1).size(), 2u);
}

TEST(ServerBidding, CallAfterTheEndOfTheBiddingIsRefused) {
    HandlerFixture f;
    auto t = table_of(f, 1);
    for (char bid : {k1H, CBid_static::kPass, CBid_static::kPass, CBid_static::kPass})
        ASSERT_EQ(t.call(1, bid).Get_yaMsgID(), 151);
    EXPECT_EQ(notes(t.call(1, CBid_static::kPass)), "Bidding end!");
}

TEST(ServerBidding, CallOnABoardWithoutTrayIsRefused) {
    HandlerFixture f;
    auto t = table_of(f, 1);
    EXPECT_EQ(t.call(9, k1C).Get_yaMsgID(), 999);
}

TEST(ServerBidding, PartnerAlertMarksThatSeatsLastCall) {
    HandlerFixture f;
    auto t = table_of(f, 1);
    // Board 2 is dealt by East: E 1C, S pass, W 2C.
    for (char bid : {k1C, CBid_static::kPass, k2C}) t.call(2, bid);
    CommMsg_kk r = request(155);
    JsonFunc_std::Add_int_(&r, 25, 2);
    JsonFunc_std::Add_int_(&r, 14, 3);
    auto a = f.send(r).answer;
    ASSERT_EQ(a.Get_yaMsgID(), 155);
    EXPECT_EQ(JsonFunc_std::GetValue_int(&a, 14), 3);
    auto calls = f.storage->calls(1, 2);
    EXPECT_FALSE(calls[0].alert_pd);
    EXPECT_TRUE(calls[2].alert_pd);
    EXPECT_EQ(record_of(t.open_board(2)).strBidList,
              std::string({k1C, ' ', CBid_static::kPass, ' ', k2C, '*'}));

    CommMsg_kk north = request(155);  // North has not called yet
    JsonFunc_std::Add_int_(&north, 25, 2);
    EXPECT_EQ(f.send(north).answer.Get_yaMsgID(), 999);
    CommMsg_kk bad = request(155);
    JsonFunc_std::Add_int_(&bad, 25, 2);
    JsonFunc_std::Add_int_(&bad, 14, 7);
    EXPECT_EQ(f.send(bad).answer.Get_yaMsgID(), 999);
}

TEST(ServerBidding, CallAfterAPartnerAlertIsInStepWithOrWithoutTheAlertMark) {
    HandlerFixture f;
    auto t = table_of(f, 1);
    // Board 2 is dealt by East: E 1C (alerted), S pass, W 2C; East alerts
    // West's 2C, then North and East call.
    t.call(2, k1C, true);
    t.call(2, CBid_static::kPass);
    t.call(2, k2C);
    CommMsg_kk alert = request(155);
    JsonFunc_std::Add_int_(&alert, 25, 2);
    JsonFunc_std::Add_int_(&alert, 14, 3);
    ASSERT_EQ(f.send(alert).answer.Get_yaMsgID(), 155);
    // The tray's copy keeps no partner mark; it is still in step.
    ASSERT_EQ(t.bidding(2).BidList_2_str(std::string(), true),
              std::string({k1C, '!', CBid_static::kPass, ' ', k2C, ' '}));
    EXPECT_EQ(t.call(2, CBid_static::kPass).Get_yaMsgID(), 151);
    // A tray opened afresh reads the marks from the server; also in step.
    t.open_board(2);
    EXPECT_EQ(t.call(2, CBid_static::kPass).Get_yaMsgID(), 151);
    // The marks are all that is overlooked: a different call is not.
    CommMsg_kk stale = call_request(2, CBid_static::kPass);
    JsonFunc_std::Add_str_(&stale, 83, std::string({k1C, '!', CBid_static::kPass, ' ', k2C, '*'}));
    EXPECT_EQ(f.send(stale).answer.Get_yaMsgID(), 999);
    EXPECT_EQ(f.storage->calls(1, 2).size(), 5u);
}

TEST(ServerBidding, UndoWithTheTdPasswordAnswersTheShortenedBoard) {
    HandlerFixture f;
    auto t = table_of(f, 1);
    t.call(1, k1C);
    t.call(1, k1H);
    auto a = f.send(undo(1, kTdPassword, false)).answer;
    ASSERT_EQ(a.Get_yaMsgID(), 131);
    EXPECT_EQ(record_of(a).strBidList, std::string({k1C, ' '}));
    EXPECT_EQ(f.storage->calls(1, 1).size(), 1u);
}

TEST(ServerBidding, UndoWithAWrongPasswordChangesNothing) {
    HandlerFixture f;
    auto t = table_of(f, 1);
    t.call(1, k1C);
    for (bool fast : {false, true}) {
        auto a = f.send(undo(1, "guess", fast)).answer;
        EXPECT_TRUE(shows_notice(a, "Wrong TD password."));
    }
    EXPECT_EQ(f.send(undo(1, "", false)).answer.Get_yaMsgID(), 999);
    EXPECT_EQ(f.storage->calls(1, 1).size(), 1u);
}

TEST(ServerBidding, UndoWithoutCallsIsRefused) {
    HandlerFixture f;
    EXPECT_EQ(notes(f.send(undo(1, kTdPassword, false)).answer), "There is no call to undo.");
}

TEST_F(ServerBiddingClock, FastUndoWorksOnlyWhileTheLastCallIsFresh) {
    HandlerFixture f;
    ASSERT_TRUE(f.event.fast_undo_allowed);
    auto t = table_of(f, 1);
    t.call(1, k1C);
    util::Clock::advance(std::chrono::seconds(f.event.fast_undo_seconds));
    EXPECT_EQ(f.send(undo(1, "", true)).answer.Get_yaMsgID(), 131);
    EXPECT_TRUE(f.storage->calls(1, 1).empty());

    t.open_board(1);
    t.call(1, k1H);
    util::Clock::advance(std::chrono::seconds(f.event.fast_undo_seconds + 1));
    auto late = f.send(undo(1, "", true)).answer;
    EXPECT_TRUE(shows_notice(late, "Too late for a fast undo, enter the TD password."));
    EXPECT_EQ(f.storage->calls(1, 1).size(), 1u);
}

TEST_F(ServerBiddingClock, FastUndoTakesBackOnlyTheLastCallAndOnlyOnce) {
    HandlerFixture f;
    auto t = table_of(f, 1);
    t.call(1, k1C);
    t.call(1, k1H);
    ASSERT_EQ(f.send(undo(1, "", true)).answer.Get_yaMsgID(), 131);
    // 1C is still fresh, but a second fast undo in a row is refused.
    auto second = f.send(undo(1, "", true)).answer;
    EXPECT_EQ(notes(second),
              "A fast undo takes back only the call just made, enter the TD password.");
    EXPECT_EQ(f.storage->calls(1, 1).size(), 1u);
    // A new call allows one fast undo again; the password always works.
    t.open_board(1);
    t.call(1, k1NT);
    EXPECT_EQ(f.send(undo(1, "", true)).answer.Get_yaMsgID(), 131);
    EXPECT_EQ(f.send(undo(1, "", true)).answer.Get_yaMsgID(), 999);
    EXPECT_EQ(f.send(undo(1, kTdPassword, false)).answer.Get_yaMsgID(), 131);
    EXPECT_TRUE(f.storage->calls(1, 1).empty());
    // Another board keeps its own.
    t.call(2, k1C);
    EXPECT_EQ(f.send(undo(2, "", true)).answer.Get_yaMsgID(), 131);
}

TEST(ServerBidding, TrayCodesOutsideTheirRangesAreRefusedNotWrapped) {
    HandlerFixture f;
    auto t = table_of(f, 1);
    t.call(1, k1C);
    // 292 narrowed to a byte is 1NT (36), 258 to a seat would be South.
    EXPECT_EQ(notes(t.call(1, 292)), "Invalid call.");
    CommMsg_kk alert = request(155);
    JsonFunc_std::Add_int_(&alert, 25, 1);
    JsonFunc_std::Add_int_(&alert, 14, 256);
    EXPECT_EQ(notes(f.send(alert).answer), "Invalid seat.");
    CommMsg_kk board = request(131);
    board[k(key::kBoardNum)] = 4294967297.0;  // 2^32 + 1
    EXPECT_EQ(notes(f.send(board).answer), "Invalid board number.");
    const auto calls = f.storage->calls(1, 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].alert_pd);
}

TEST_F(ServerBiddingClock, FastUndoStaysUsedUpAcrossARestart) {
    HandlerFixture f;
    auto t = table_of(f, 1);
    t.call(1, k1C);
    t.call(1, k1H);
    ASSERT_EQ(f.send(undo(1, "", true)).answer.Get_yaMsgID(), 131);
    // The server restarts on the same database: nothing in memory is left.
    f.handler = std::make_unique<server::RequestHandler>(f.event, *f.storage);
    EXPECT_EQ(f.send(undo(1, "", true)).answer.Get_yaMsgID(), 999);
    EXPECT_EQ(f.storage->calls(1, 1).size(), 1u);
}

TEST_F(ServerBiddingClock, FastUndoIsRefusedWhenTheEventDoesNotAllowIt) {
    auto event = demo_event();
    event.fast_undo_allowed = false;
    HandlerFixture f(event);
    auto t = table_of(f, 1);
    t.call(1, k1C);
    EXPECT_EQ(notes(f.send(undo(1, "", true)).answer),
              "Fast undo is not allowed, enter the TD password.");
    EXPECT_EQ(f.storage->calls(1, 1).size(), 1u);
}

TEST_F(ServerBiddingClock, BidTimesListEachCallWithTheSecondsItTook) {
    HandlerFixture f;
    auto t = table_of(f, 1);
    t.open_board(1);
    util::Clock::advance(std::chrono::seconds(12));
    t.call(1, k1NT, true);
    util::Clock::advance(std::chrono::seconds(3));
    t.call(1, CBid_static::kPass);
    CommMsg_kk r = request(159);
    JsonFunc_std::Add_int_(&r, 25, 1);
    JsonFunc_std::Add_str_(&r, 23, kTdPassword);
    auto a = f.send(r).answer;
    ASSERT_EQ(a.Get_yaMsgID(), 159);
    EXPECT_EQ(JsonFunc_std::GetValue_str(&a, 83), "1NT! 12s;Pass 3s");
    EXPECT_EQ(JsonFunc_std::GetValue_int(&a, 25), 1);

    CommMsg_kk chinese = request(159, 1, 0);
    JsonFunc_std::Add_int_(&chinese, 25, 1);
    JsonFunc_std::Add_str_(&chinese, 23, kTdPassword);
    const auto in_chinese = f.send(chinese).answer;
    EXPECT_EQ(JsonFunc_std::GetValue_str(&in_chinese, 83), "1NT! 12秒;Pass 3秒");

    JsonFunc_std::Add_str_(&r, 23, "wrong");
    EXPECT_EQ(f.send(r).answer.Get_yaMsgID(), 999);
    CommMsg_kk none = request(159);
    JsonFunc_std::Add_int_(&none, 25, 99);
    JsonFunc_std::Add_str_(&none, 23, kTdPassword);
    EXPECT_EQ(f.send(none).answer.Get_yaMsgID(), 999);
}
