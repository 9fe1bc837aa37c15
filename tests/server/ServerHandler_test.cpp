// The handler's answers outside the bidding and the results: joining, the
// board list, line-up, movement sheet, history, TD call, refusals.
#include <gtest/gtest.h>

#include "ServerTest_support.h"
#include "bridge/BoardHistoryList_toPad.h"
#include "bridge/Movement_Sheet_recorder_toPad.h"
#include "bridge/Set_Line_up_toPad.h"
#include "net/JsonFunc_std.h"
#include "support/WireValues.h"
#include "util/Clock.h"

using namespace servertest;

namespace {

using test_support::k;

// The sender keeps a reference to f and passes on just the answer of each request, so the fixture
// must outlive the table. The return type is auto because the lambda's type has no name that could
// be written here.
auto table_of(HandlerFixture& f, int recorder) {
    auto send = [&f](const CommMsg_kk& r) { return f.send(r).answer; };
    return ScriptedTable<decltype(send)>(send, recorder);
}

// A request of each message that takes the TD password, with `password`.
std::vector<CommMsg_kk> password_requests(int recorder, const std::string& password) {
    std::vector<CommMsg_kk> out;
    // The order matters: the lockout test picks requests by index, and index 0 is 116, whose
    // success is answered with 115. Field 25 differs by message: text for 193, left out for 116, a
    // number for 153 and 159.
    for (int id : {116, 153, 159, 193}) {
        CommMsg_kk r = request(id, recorder);
        if (id == 193) {
            JsonFunc_std::Add_str_(&r, 25, "1");
        } else if (id != 116) {
            JsonFunc_std::Add_int_(&r, 25, 1);
        }
        JsonFunc_std::Add_str_(&r, 23, password);
        out.push_back(r);
    }
    return out;
}

// Tests on this fixture move time themselves with Clock::advance, so waits of seconds or a whole
// day cost no real time and their remaining length is exact.
class ServerHandlerClock : public ::testing::Test {
protected:
    void SetUp() override { util::Clock::set_mode(util::Clock::Mode::Manual); }
    // The clock is shared by the whole process; without the reset a later test would inherit
    // manual time.
    void TearDown() override { util::Clock::reset(); }
};

}  // namespace

TEST(ServerHandler, JoinIsAnsweredWithTheCodesAndTheTable) {
    HandlerFixture f;
    auto out = f.send(request(101, 2));
    EXPECT_EQ(out.answer.Get_yaMsgID(), 101);
    EXPECT_EQ(JsonFunc_std::GetValue_str(&out.answer, 2), kJoinCode);
    EXPECT_EQ(JsonFunc_std::GetValue_int(&out.answer, 21), 2);
    EXPECT_NE(notes(out.answer).find("Table 2 (Closed room)"), std::string::npos);
    EXPECT_EQ(out.table, 2);
}

TEST(ServerHandler, WrongJoinCodeIsRefusedWith999AndNever101) {
    HandlerFixture f;
    // 193 also takes the TD password, so getting the join code notice for it shows that the join
    // code is judged first.
    for (int id : {101, 111, 151, 193}) {
        CommMsg_kk r = request(id);
        JsonFunc_std::Add_str_(&r, 2, "WRONG");
        auto out = f.send(r);
        EXPECT_EQ(out.answer.Get_yaMsgID(), 999) << id;
        EXPECT_EQ(notes(out.answer), "Wrong join code.");
        // The log text is kept too, so a refusal must not spell out the right code there.
        EXPECT_EQ(out.log_text.find(kJoinCode), std::string::npos);
    }
    CommMsg_kk missing = request(101);
    // An absent code takes another path than a wrong one and must end in the same refusal.
    missing.removeMember(k(key::kJoinCode));
    EXPECT_EQ(f.send(missing).answer.Get_yaMsgID(), 999);
}

TEST(ServerHandler, UnknownRecorderIsRefused) {
    HandlerFixture f;
    // Recorders 1 and 2 exist in this event, so 0 and 3 are the nearest numbers on either side.
    for (int recorder : {0, 3, -1, 999999}) {
        auto out = f.send(request(101, recorder));
        EXPECT_EQ(out.answer.Get_yaMsgID(), 999) << recorder;
        EXPECT_NE(notes(out.answer).find("no recorder"), std::string::npos);
    }
}

TEST(ServerHandler, UnknownMessageIdIsRefused) {
    HandlerFixture f;
    // 999 is the id of the refusal itself and is no request; 152 sits right beside the valid 151.
    for (int id : {0, 1, 999, -1, 152}) {
        EXPECT_EQ(f.send(request(id)).answer.Get_yaMsgID(), 999) << id;
    }
}

TEST(ServerHandler, RefusalsSpeakTheTerminalsLanguage) {
    HandlerFixture f;
    // The third argument of request() picks the language: 1 gives English, 0 Chinese.
    EXPECT_EQ(notes(f.send(request(4711, 1, 1)).answer), "Unknown message.");
    EXPECT_EQ(notes(f.send(request(4711, 1, 0)).answer), "未知的消息.");
}

TEST(ServerHandler, BoardListShowsTheCurrentRoundTeamsAndOpenBoards) {
    HandlerFixture f;
    auto a = f.send(request(111, 2)).answer;
    EXPECT_EQ(a.Get_yaMsgID(), 111);
    EXPECT_EQ(JsonFunc_std::GetValue_str(&a, 87), "Round 1 - Table 2 (Closed room)");
    // At table 2 the away team sits North-South.
    EXPECT_EQ(JsonFunc_std::GetValue_str(&a, 121), "Harbour Club");
    EXPECT_EQ(JsonFunc_std::GetValue_str(&a, 122), "Northern Lights");
    auto boards = boards_of(a);
    // Must be an ASSERT: front() and back() on an empty list would be undefined behaviour. Each
    // entry pairs the board number with whether it is open.
    ASSERT_EQ(boards.size(), 8u);
    EXPECT_EQ(boards.front(), std::make_pair(1, true));
    EXPECT_EQ(boards.back(), std::make_pair(8, true));
    EXPECT_FALSE(JsonFunc_std::GetValue_bool_byINT(&a, 82));
}

TEST(ServerHandler, BoardListForTheClearInputDialogEchoesItsFlags) {
    HandlerFixture f;
    CommMsg_kk r = request(111);
    // The plain request above gets field 82 back as false, so true here can only come from the
    // request.
    JsonFunc_std::Add_bool_byINT(&r, 82, true);
    JsonFunc_std::Add_bool_byINT(&r, 89, true);
    auto a = f.send(r).answer;
    EXPECT_TRUE(JsonFunc_std::GetValue_bool_byINT(&a, 82));
    EXPECT_TRUE(JsonFunc_std::GetValue_bool_byINT(&a, 89));
    EXPECT_EQ(boards_of(a).size(), 8u);
}

TEST(ServerHandler, LineUpFormOffersEachSidesPlayersAndStoresTheNames) {
    HandlerFixture f;
    auto a = f.send(request(121)).answer;
    ASSERT_EQ(a.Get_yaMsgID(), 121);
    Json::Value v = JsonFunc_std::GetItem_JsonValue(&a, 85);
    Set_Line_up_toPad form;
    // With false, Data_x_Json reads from the JSON into the object; the form's fields are filled by
    // this call.
    form.Data_x_Json(&v, false);
    EXPECT_EQ(form.strTeamName_home, "Northern Lights");
    EXPECT_EQ(form.strTeamName_away1, "Harbour Club");
    // The two lists differ in length, 6 and 5, so mixing up the sides would show.
    EXPECT_EQ(form.m_arrPlayers_home.m_vecString.size(), 6u);
    EXPECT_EQ(form.m_arrPlayers_away.m_vecString.size(), 5u);
    EXPECT_EQ(form.strPlayerN, "");

    // The request gives the names in fields 110 to 113, and the board list returns them under keys
    // 1 to 4 in another order: 110, 112, 111, 113. That is why Bo Li, sent third, is expected
    // second.
    CommMsg_kk set = request(123);
    JsonFunc_std::Add_str_(&set, 110, "Alice Chen");
    JsonFunc_std::Add_str_(&set, 111, "Gina Rossi");
    JsonFunc_std::Add_str_(&set, 112, "Bo Li");
    JsonFunc_std::Add_str_(&set, 113, "Hugo Martin");
    auto list = f.send(set).answer;
    EXPECT_EQ(list.Get_yaMsgID(), 111);
    EXPECT_EQ(JsonFunc_std::GetValue_str(&list, 92), "Line-up saved.");
    Json::Value names = JsonFunc_std::GetItem_JsonValue(&list, 85);
    EXPECT_EQ(JsonFunc_std::GetValue_str(&names, 1), "Alice Chen");
    EXPECT_EQ(JsonFunc_std::GetValue_str(&names, 2), "Bo Li");
    EXPECT_EQ(JsonFunc_std::GetValue_str(&names, 3), "Gina Rossi");
    EXPECT_EQ(JsonFunc_std::GetValue_str(&names, 4), "Hugo Martin");

    const auto form_again = f.send(request(121)).answer;
    Json::Value again = JsonFunc_std::GetItem_JsonValue(&form_again, 85);
    form.Data_x_Json(&again, false);
    EXPECT_EQ(form.strPlayerW, "Hugo Martin");
    // The other table's line-up is its own.
    EXPECT_FALSE(f.storage->lineup(2, 1).has_value());
}

TEST(ServerHandler, LineUpWithAnOverlongNameChangesNothing) {
    HandlerFixture f;
    CommMsg_kk set = request(123);
    JsonFunc_std::Add_str_(&set, 110, std::string(5000, 'x'));
    // The refusal must come before anything is stored: no shortened name and no half-filled
    // line-up may remain.
    EXPECT_EQ(f.send(set).answer.Get_yaMsgID(), 999);
    EXPECT_FALSE(f.storage->lineup(1, 1).has_value());
}

TEST(ServerHandler, MovementSheetOfTheCurrentOrTheAskedRound) {
    HandlerFixture f;
    auto a = f.send(request(103, 2)).answer;
    ASSERT_EQ(a.Get_yaMsgID(), 103);
    EXPECT_EQ(JsonFunc_std::GetValue_int(&a, 13), 3);
    // The request names no round, so field 12 reports the current one; field 10 is the table of
    // the asking recorder.
    EXPECT_EQ(JsonFunc_std::GetValue_int(&a, 12), 1);
    EXPECT_EQ(JsonFunc_std::GetValue_int(&a, 10), 2);
    EXPECT_EQ(JsonFunc_std::GetValue_str(&a, 88), "Home (NS);Table;Away (EW)");
    Json::Value rows = JsonFunc_std::GetItem_JsonValue(&a, 85);
    Movement_Sheet_recorder_toPad sheet;
    sheet.Data_x_Json(&rows, false);
    ASSERT_EQ(sheet.m_vecTable.size(), 2u);
    // Index 1 is table 2, where the away team sits North-South. The column follows the seats, so
    // the away team stands in the field named for the home team.
    EXPECT_EQ(sheet.m_vecTable[1].strHomeTeam_Pair0_Indi0, "Harbour Club");
    EXPECT_EQ(sheet.m_vecTable[1].strTableNum, "2");

    CommMsg_kk r3 = request(103);
    JsonFunc_std::Add_int_(&r3, 12, 3);
    const auto round3 = f.send(r3).answer;
    EXPECT_EQ(JsonFunc_std::GetValue_int(&round3, 12), 3);
    // Round 3 was just accepted as the last of the 3 rounds in field 13; 4 is the first one past
    // it.
    for (int bad : {4, -1}) {
        CommMsg_kk r = request(103);
        JsonFunc_std::Add_int_(&r, 12, bad);
        EXPECT_EQ(f.send(r).answer.Get_yaMsgID(), 999) << bad;
    }
}

TEST(ServerHandler, RecheckNeedsTheTdPasswordAndShowsTheHistory) {
    HandlerFixture f;
    auto t = table_of(f, 1);
    // 36 is the bid 1NT and the three 67s after it pass it out; only then does the board have a
    // contract for which a result can be entered.
    for (char bid : {36, 67, 67, 67}) t.call(1, bid);
    ASSERT_EQ(t.result(1, 0, 0, -1, 48, 1).Get_yaMsgID(), 111);

    CommMsg_kk wrong = request(116);
    JsonFunc_std::Add_str_(&wrong, 23, "nope");
    // A single wrong password starts no wait, so the right one below is judged at once.
    auto refused = f.send(wrong);
    EXPECT_TRUE(shows_notice(refused.answer, "Wrong TD password."));

    CommMsg_kk r = request(116);
    JsonFunc_std::Add_str_(&r, 23, kTdPassword);
    auto a = f.send(r).answer;
    // The recheck request 116 is answered under another id, 115, which carries the history.
    ASSERT_EQ(a.Get_yaMsgID(), 115);
    EXPECT_EQ(JsonFunc_std::GetValue_str(&a, 87), "Table 1 (Open room)");
    Json::Value rows = JsonFunc_std::GetItem_JsonValue(&a, 85);
    BoardHistoryList_toPad history;
    history.Data_x_Json(&rows, false);
    ASSERT_EQ(history.m_vecHistory.size(), 1u);
    EXPECT_EQ(history.m_vecHistory[0].iBoardNum, 1);
    EXPECT_EQ(history.m_vecHistory[0].strDeclarer_Contract_Result, "N 1NT +1");
    // 1NT with one overtrick, undoubled and not vulnerable or vulnerable alike: 40 for the
    // contract, 30 for the extra trick and 50 for a part score make 120.
    EXPECT_EQ(history.m_vecHistory[0].iBaseScore, 120);
}

TEST(ServerHandler, HistoryConfirmationIsRecordedAndAnsweredWith999) {
    HandlerFixture f;
    // The terminal sends 115, the id under which it gets the history, to confirm the results.
    auto a = f.send(request(115)).answer;
    EXPECT_TRUE(shows_notice(a, "Results confirmed, thank you."));
    EXPECT_EQ(f.storage->confirmation_count(1, 1), 1);
}

TEST(ServerHandler, CallingTheTdIsRecordedReportedAndAnsweredWith999) {
    HandlerFixture f;
    int called = 0;
    // called starts at 0, so a 2 proves both that the listener ran and that it was given the table
    // number.
    f.handler->set_td_call_listener([&called](int table) { called = table; });
    auto a = f.send(request(181, 2)).answer;
    EXPECT_TRUE(shows_notice(a, "The TD has been called."));
    EXPECT_EQ(called, 2);
}

TEST(ServerHandler, RequestsOfWrongShapesAreRefusedNotThrown) {
    HandlerFixture f;
    CommMsg_kk r = request(151);
    // JsonCpp throws when a value cannot be converted to the type asked for; such a request has to
    // come back as a 999 answer, not as an exception.
    r[k(key::kBoardNum)] = "three";
    r[k(key::kBid)] = Json::Value(Json::arrayValue);
    r[k(key::kBidding)] = 17;
    EXPECT_EQ(f.send(r).answer.Get_yaMsgID(), 999);
    CommMsg_kk big = request(131);
    // This is a number, so a check of the type alone would let it through, but it does not fit an
    // int.
    big[k(key::kBoardNum)] = 1e300;
    EXPECT_EQ(f.send(big).answer.Get_yaMsgID(), 999);
    CommMsg_kk code = request(111);
    code[k(key::kJoinCode)] = Json::Value(Json::objectValue);
    EXPECT_EQ(f.send(code).answer.Get_yaMsgID(), 999);
    CommMsg_kk record = request(141);
    record[k(key::kRecord)] = Json::Value(Json::arrayValue);
    EXPECT_EQ(f.send(record).answer.Get_yaMsgID(), 999);
    CommMsg_kk language = request(111);
    language[k(key::kLanguage)] = "english";
    // A language of the wrong type does not spoil the request: the board list still comes.
    EXPECT_EQ(f.send(language).answer.Get_yaMsgID(), 111);
    CommMsg_kk unreadable(0);
    // The JSON breaks off before the value of field 2. No language can be read from it either, and
    // the notice comes in Chinese.
    unreadable.push_SendString("{\"pub_MsgID\": 111, \"2\": ");
    const auto refused = f.send(unreadable);
    EXPECT_TRUE(shows_notice(refused.answer, "请求无法读取."));
}

TEST_F(ServerHandlerClock, WrongTdPasswordsAreSlowedThenLockedOutWhileOtherTablesGoOn) {
    HandlerFixture f;
    const std::string guesser = "127.0.1.5";
    auto send = [&](const CommMsg_kk& r) { return f.handler->handle(r, guesser).answer; };
    ScriptedTable<decltype(send)> t(send, 1);
    // This does two things: it binds recorder 1 to the guesser's address, and it stores the one
    // call that the count below compares against.
    t.call(1, 36);
    // The four messages that take the password share one count.
    int judged = 0;
    auto wrong = password_requests(1, "0000");
    // Each message is used once, so reaching the limit after these four shows a common count;
    // separate counts would each stand at one.
    for (int i = 0; i < 4; ++i) {
        auto a = f.handler->handle(wrong[i], guesser).answer;
        EXPECT_EQ(notes(a), "Wrong TD password.") << i;
        ++judged;
    }
    // Not judged while the wait stands, not even the right password.
    for (auto& r : password_requests(1, kTdPassword)) {
        EXPECT_EQ(notes(f.handler->handle(r, guesser).answer),
                  "Too many wrong TD passwords; try again in 1 s.");
    }
    // Still the single call from the start: none of the held-up requests touched the bidding.
    EXPECT_EQ(f.storage->calls(1, 1).size(), 1u);
    // Waiting out each delay, the tenth wrong password locks out.
    while (f.handler->access_guard().lockouts().empty()) {
        util::Clock::advance(std::chrono::minutes(5));
        auto a = f.handler->handle(wrong[judged % 4], guesser).answer;
        ASSERT_EQ(notes(a), "Wrong TD password.");
        ++judged;
    }
    EXPECT_EQ(judged, 10);
    const std::string locked =
        "The TD password is locked out here; the TD can lift the lockout at the server.";
    // Unlike the delays, a lockout does not run out with time, so even a day later the right
    // password is refused.
    util::Clock::advance(std::chrono::hours(24));
    EXPECT_EQ(notes(f.handler->handle(password_requests(1, kTdPassword)[0], guesser).answer),
              locked);
    // The table stays locked out from another address (its tablet replaced).
    ASSERT_TRUE(f.handler->access_guard().release_recorder(1));
    EXPECT_EQ(notes(f.handler->handle(password_requests(1, kTdPassword)[0], "127.0.1.6").answer),
              locked);
    // Table 2 from its own tablet is not held up.
    EXPECT_EQ(
        f.handler->handle(password_requests(2, kTdPassword)[0], "127.0.1.7").answer.Get_yaMsgID(),
        115);
    // The TD sees both lockouts and lifts the table's.
    ASSERT_EQ(f.handler->access_guard().lockouts().size(), 2u);
    ASSERT_TRUE(f.handler->access_guard().lift_table_lockout(1));
    EXPECT_EQ(
        f.handler->handle(password_requests(1, kTdPassword)[0], "127.0.1.6").answer.Get_yaMsgID(),
        115);
}

TEST(ServerHandler, RecorderFromASecondAddressIsRefusedUntilTheTdReleasesIt) {
    for (bool warn_only : {false, true}) {
        // Each turn builds a new event and fixture, so bindings, conflicts and stored calls start
        // empty in both modes.
        auto event = demo_event();
        event.recorder_conflicts_warn_only = warn_only;
        HandlerFixture f(event);
        // The first request binds recorder 1 to its sender's address; the call from the second
        // address is measured against that.
        ASSERT_EQ(f.handler->handle(request(101, 1), "127.0.1.5").answer.Get_yaMsgID(), 101);
        CommMsg_kk call = request(151, 1);
        JsonFunc_std::Add_int_(&call, 25, 1);
        JsonFunc_std::Add_int_(&call, 27, 36);
        auto other = f.handler->handle(call, "127.0.1.9");
        if (warn_only) {
            EXPECT_EQ(other.answer.Get_yaMsgID(), 151);
            // Warn-only lets the call through but still notes the conflict in the log line.
            EXPECT_EQ(other.log_text, "ok: 1NT (recorder 1 is bound to another address)");
            EXPECT_EQ(f.storage->calls(1, 1).size(), 1u);
        } else {
            EXPECT_EQ(notes(other.answer),
                      "Recorder 1 is in use on another device; please call the TD.");
            EXPECT_EQ(other.log_text, "refused: recorder 1 is bound to another address");
            EXPECT_TRUE(f.storage->calls(1, 1).empty());
        }
        // The conflict is listed for the TD in both modes, whether the request was refused or not.
        const auto conflicts = f.handler->access_guard().recorder_conflicts();
        ASSERT_EQ(conflicts.size(), 1u) << warn_only;
        EXPECT_EQ(conflicts[0].other_address, "127.0.1.9");
        // Another recorder from the first address is its own matter.
        EXPECT_EQ(f.handler->handle(request(111, 2), "127.0.1.5").answer.Get_yaMsgID(), 111);
        // The rest needs the refusing mode: with warnings only, the call is already stored and no
        // address is turned away.
        if (warn_only) continue;
        // The tablet was replaced: released, the new one binds on its next request.
        ASSERT_TRUE(f.handler->access_guard().release_recorder(1));
        // The order matters: whichever address asks first after the release gets the recorder. The
        // new tablet does, so the old one is now the stranger and is refused.
        EXPECT_EQ(f.handler->handle(call, "127.0.1.9").answer.Get_yaMsgID(), 151);
        EXPECT_EQ(f.handler->handle(request(111, 1), "127.0.1.5").answer.Get_yaMsgID(), 999);
    }
}
