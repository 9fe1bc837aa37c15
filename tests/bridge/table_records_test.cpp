/*
 * Writes the bridge records sent to the pad with Data_x_Json(&v, true), reads them back with the
 * same method and false, and compares the two. Round trips pass through a CommMsg_kk text, so they
 * cover the wire form as well as the Json::Value. Other tests pin the written keys, since default
 * values are left out and must come back as defaults. Targets of a read are often filled with
 * stale data first, because reading has to replace a record and not merge into it.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "bridge/BoardHistoryList_toPad.h"
#include "bridge/BoardNumList_toPad.h"
#include "bridge/Movement_Sheet_recorder_toPad.h"
#include "bridge/Set_Line_up_toPad.h"
#include "net/CommMsg_kk.h"
#include "net/JsonFunc_std.h"

namespace {

Json::Value parse(const std::string& text) {
    Json::Value v;
    JsonFunc_std::fromString(&v, text);
    return v;
}

// Writes `value` under key 85 of a message, sends it through its wire text and
// gives back what a receiver finds under key 85.
Json::Value through_message(const Json::Value& value) {
    // Sender and receiver are separate messages, so nothing but the wire text links them. A value
    // that does not survive being turned into text is lost here, as it would be between two
    // programs.
    CommMsg_kk msg(111);
    JsonFunc_std::AddItem_JsonValue(&msg, 85, &value);
    CommMsg_kk received(0);
    received.push_SendString(msg.to_SendString());
    return JsonFunc_std::GetItem_JsonValue(&received, 85);
}

// The boards are deliberately unsorted, and board 0 is among them: the order is part of the data,
// and a zero number must not make a row disappear.
TEST(BoardNumList, RoundTripKeepsBoardsInOrderAndNames) {
    BoardNumList_toPad list;
    list.m_vecBoardNum = {{5, true}, {3, false}, {0, true}, {17, true}};
    list.set_strPlayerName_n("North");
    list.set_strPlayerName_s("南");
    list.set_strPlayerName_e("East");
    list.set_strPlayerName_w("West");
    Json::Value v;
    list.Data_x_Json(&v, true);
    Json::Value received = through_message(v);

    BoardNumList_toPad back;
    // This row must be gone after the read; an appending reader would give five rows instead of
    // four.
    back.m_vecBoardNum = {{99, true}};
    back.Data_x_Json(&received, false);
    EXPECT_EQ(back.m_vecBoardNum, list.m_vecBoardNum);
    EXPECT_EQ(back.get_strPlayerName_n(), "North");
    EXPECT_EQ(back.get_strPlayerName_s(), "南");
    EXPECT_EQ(back.get_strPlayerName_e(), "East");
    EXPECT_EQ(back.get_strPlayerName_w(), "West");
}

// One object is read into twice. The first text has no "V_" and so empties the list, and names
// without a key become empty. In the second, {"7":4} gives {4, false}, {"9":1} gives {0, true} and
// {} gives {0, false}: a missing half does not drop the row.
TEST(BoardNumList, MissingKeysReadAsDefaults) {
    BoardNumList_toPad list;
    list.m_vecBoardNum = {{1, true}};
    list.strPlayerName_n = "stale";
    Json::Value noBoards = parse(R"({"1":"N"})");
    list.Data_x_Json(&noBoards, false);
    EXPECT_TRUE(list.m_vecBoardNum.empty());
    EXPECT_EQ(list.strPlayerName_n, "N");
    EXPECT_EQ(list.strPlayerName_s, "");

    Json::Value partial = parse(R"({"V_":[{"7":4},{"9":1},{}]})");
    list.Data_x_Json(&partial, false);
    EXPECT_EQ(list.m_vecBoardNum,
              (std::vector<std::pair<int, bool>>{{4, false}, {0, true}, {0, false}}));
}

// A set flag is written as 1 and a cleared one is left out, so board 3 becomes {"7":3}. The exact
// text, with its closing newline, is fixed here because a receiver depends on these keys.
TEST(BoardNumList, EnabledFlagIsTheIntegerOne) {
    BoardNumList_toPad list;
    list.m_vecBoardNum = {{2, true}, {3, false}};
    Json::Value v;
    list.Data_x_Json(&v, true);
    EXPECT_EQ(JsonFunc_std::to_string(&v), "{\"V_\":[{\"7\":2,\"9\":1},{\"7\":3}]}\n");
    BoardNumList_toPad empty;
    // With nothing to write the value stays null and does not become an empty object;
    // append_compact reports the same state by returning false.
    Json::Value none;
    empty.Data_x_Json(&none, true);
    EXPECT_TRUE(none.isNull());
}

// append_compact produces text directly, while Data_x_Json builds a value that is then printed.
// The two paths must agree byte for byte, so a change to the record's keys or to its omission
// rules has to be made in both.
TEST(BoardNumList, WrittenTextIsTheCompactFormOfTheRecord) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, bool>> boards;
        std::vector<std::string> players;  // n, s, e, w
    };
    // {0, false} is a row with nothing but defaults, and -2 needs a sign. The last case has a
    // quote, a backslash, a tab, a newline and two control bytes, where escaping could differ
    // between the paths.
    const Case cases[] = {
        {"nothing", {}, {"", "", "", ""}},
        {"boards only",
         {{5, true}, {3, false}, {0, true}, {0, false}, {-2, true}},
         {"", "", "", ""}},
        {"names only", {}, {"North", "", "", "West"}},
        {"both", {{12, true}}, {"", "南", "East", ""}},
        {"texts to escape", {{1, false}}, {"a\"b", "back\\slash", "tab\tline\n", "\x01\x7f"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardNumList_toPad list;
        list.m_vecBoardNum = c.boards;
        list.strPlayerName_n = c.players[0];
        list.strPlayerName_s = c.players[1];
        list.strPlayerName_e = c.players[2];
        list.strPlayerName_w = c.players[3];
        Json::Value built;
        list.Data_x_Json(&built, true);
        // The prefix shows that the method appends to the text. For a record with nothing to write
        // the text must remain exactly this.
        std::string written = "kept ";
        const bool any = list.append_compact(&written);
        EXPECT_EQ(any, !built.isNull());
        std::string expected = "kept ";
        if (!built.isNull()) JsonFunc_std::append_compact(built, &expected);
        EXPECT_EQ(written, expected);
    }
}

// One row object is refilled and pushed three times, which works because push_back stores a copy.
// The scores cover a positive, a negative and a zero value, as each takes its own path through the
// written form.
TEST(BoardHistory, RoundTripKeepsRowsAndNegativeScores) {
    BoardHistoryList_toPad history;
    BoardHistoryList_toPad::BoardHistory_one row;
    row.set_iBoardNum(1);
    row.set_strDeclarer_Contract_Result("N 3NT +1");
    row.set_iBaseScore(430);
    history.m_vecHistory.push_back(row);
    row.set_iBoardNum(2);
    row.set_strDeclarer_Contract_Result("E 4S =");
    row.set_iBaseScore(-620);
    history.m_vecHistory.push_back(row);
    row.set_iBoardNum(3);
    row.set_strDeclarer_Contract_Result("all pass");
    row.set_iBaseScore(0);
    history.m_vecHistory.push_back(row);

    Json::Value v;
    history.Data_x_Json(&v, true);
    ASSERT_TRUE(v.isArray());
    EXPECT_EQ(JsonFunc_std::GetValue_int(JsonFunc_std::array_element(&v, 1), 5), -620);
    // The third score is 0 and its key is left out; the reader restores the 0 from the missing
    // key.
    EXPECT_EQ(JsonFunc_std::find_member(JsonFunc_std::array_element(&v, 2), "5"), nullptr);

    Json::Value received = through_message(v);
    BoardHistoryList_toPad back;
    back.Data_x_Json(&received, false);
    ASSERT_EQ(back.m_vecHistory.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.m_vecHistory[i].get_iBoardNum(), history.m_vecHistory[i].iBoardNum);
        EXPECT_EQ(back.m_vecHistory[i].get_strDeclarer_Contract_Result(),
                  history.m_vecHistory[i].strDeclarer_Contract_Result);
        EXPECT_EQ(back.m_vecHistory[i].get_iBaseScore(), history.m_vecHistory[i].iBaseScore);
    }
}

// Five rows shrink to one and then to none. An empty array is a valid history, so it clears the
// list just as a longer one replaces it.
TEST(BoardHistory, ReadingReplacesExistingRows) {
    BoardHistoryList_toPad history;
    history.m_vecHistory.resize(5);
    Json::Value one = parse(R"([{"1":9,"3":"S 2H -1","5":-100}])");
    history.Data_x_Json(&one, false);
    ASSERT_EQ(history.m_vecHistory.size(), 1u);
    EXPECT_EQ(history.m_vecHistory[0].iBoardNum, 9);
    Json::Value empty = parse("[]");
    history.Data_x_Json(&empty, false);
    EXPECT_TRUE(history.m_vecHistory.empty());
}

// Other tests rely on these defaults when they make rows with resize().
TEST(BoardHistory, NewRowIsEmpty) {
    BoardHistoryList_toPad::BoardHistory_one row;
    EXPECT_EQ(row.iBoardNum, 0);
    EXPECT_EQ(row.strDeclarer_Contract_Result, "");
    EXPECT_EQ(row.iBaseScore, 0);
}

TEST(MovementSheet, RoundTripAndReplacement) {
    Movement_Sheet_recorder_toPad sheet;
    Movement_Sheet_recorder_toPad::Table_Movement_Sheet_toPad row;
    row.set_strHomeTeam_Pair0_Indi0("Lions");
    row.set_strAwayTeam_Pair1_Indi1("Tigers");
    row.set_strTableNum("1");
    sheet.m_vecTable.push_back(row);
    // A row without any text sits between two filled ones. It must still take its place in the
    // array, or table 3 would move up to index 1 on the other side.
    sheet.m_vecTable.push_back(Movement_Sheet_recorder_toPad::Table_Movement_Sheet_toPad());
    row.set_strTableNum("3");
    sheet.m_vecTable.push_back(row);

    Json::Value v;
    sheet.Data_x_Json(&v, true);
    EXPECT_EQ(JsonFunc_std::array_size(&v), 3);
    Json::Value received = through_message(v);
    Movement_Sheet_recorder_toPad back;
    // More rows than arrive, so the read has to shrink the list from 7 to 3.
    back.m_vecTable.resize(7);
    back.Data_x_Json(&received, false);
    ASSERT_EQ(back.m_vecTable.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.m_vecTable[i].get_strHomeTeam_Pair0_Indi0(),
                  sheet.m_vecTable[i].strHomeTeam_Pair0_Indi0);
        EXPECT_EQ(back.m_vecTable[i].get_strAwayTeam_Pair1_Indi1(),
                  sheet.m_vecTable[i].strAwayTeam_Pair1_Indi1);
        EXPECT_EQ(back.m_vecTable[i].get_strTableNum(), sheet.m_vecTable[i].strTableNum);
    }
    Json::Value empty = parse("[]");
    back.Data_x_Json(&empty, false);
    EXPECT_TRUE(back.m_vecTable.empty());
}

// The seven single texts all differ, so a field read from another field's key would show up. One
// listed player has a non-ASCII name to carry UTF-8 through the message.
Set_Line_up_toPad full_line_up() {
    Set_Line_up_toPad r;
    r.set_strPlayerN("N1");
    r.set_strPlayerS("S1");
    r.set_strPlayerE("E1");
    r.set_strPlayerW("W1");
    r.set_strTeamName_home("Home");
    r.set_strTeamName_away1("Away");
    r.set_strTableName("Round 2 Table 5");
    r.m_arrPlayers_home.m_vecString = {"N1", "S1", "张三"};
    r.m_arrPlayers_away.m_vecString = {"E1", "W1"};
    return r;
}

// The two lists differ in length, 3 and 2, so mixing up home and away cannot pass.
TEST(LineUp, RoundTripOfEveryField) {
    Set_Line_up_toPad r = full_line_up();
    Json::Value v;
    r.Data_x_Json(&v, true);
    Json::Value received = through_message(v);
    Set_Line_up_toPad back;
    back.Data_x_Json(&received, false);
    EXPECT_EQ(back.get_strPlayerN(), "N1");
    EXPECT_EQ(back.get_strPlayerS(), "S1");
    EXPECT_EQ(back.get_strPlayerE(), "E1");
    EXPECT_EQ(back.get_strPlayerW(), "W1");
    EXPECT_EQ(back.get_strTeamName_home(), "Home");
    EXPECT_EQ(back.get_strTeamName_away1(), "Away");
    EXPECT_EQ(back.get_strTableName(), "Round 2 Table 5");
    EXPECT_EQ(back.m_arrPlayers_home.m_vecString, r.m_arrPlayers_home.m_vecString);
    EXPECT_EQ(back.m_arrPlayers_away.m_vecString, r.m_arrPlayers_away.m_vecString);
}

// Positions become the keys "0" and "1", and empty fields write no key at all. The line-up is the
// one record here whose lists are not arrays.
TEST(LineUp, ListsAreObjectsNamedByPosition) {
    Set_Line_up_toPad r;
    r.m_arrPlayers_home.m_vecString = {"a", "b"};
    Json::Value v;
    r.Data_x_Json(&v, true);
    EXPECT_EQ(JsonFunc_std::to_string(&v), "{\"8\":{\"0\":\"a\",\"1\":\"b\"}}\n");
}

// Leaving out the empty text is possible because each key carries its position: "third" keeps the
// key "2" instead of moving to "1".
TEST(LineUp, EmptyMiddleTextIsLeftOutAndReadsBackAsAGap) {
    Set_Line_up_toPad r;
    r.m_arrPlayers_home.m_vecString = {"first", "", "third"};
    Json::Value v;
    r.Data_x_Json(&v, true);
    const Json::Value* home = JsonFunc_std::find_member(&v, "8");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->getMemberNames(), (std::vector<std::string>{"0", "2"}));

    // The list runs to the highest position present, so the third text is
    // not lost behind the gap.
    Set_Line_up_toPad back;
    back.Data_x_Json(&v, false);
    EXPECT_EQ(back.m_arrPlayers_home.m_vecString, (std::vector<std::string>{"first", "", "third"}));
}

// Not even the list's own key is written. The length is therefore not carried over: two empty
// texts come back as an empty list.
TEST(LineUp, ListsWithoutATextWriteNothing) {
    Set_Line_up_toPad r;
    r.m_arrPlayers_home.m_vecString = {"", ""};
    Json::Value v;
    r.Data_x_Json(&v, true);
    EXPECT_TRUE(v.isNull());
}

// Reading starts from a full record. The absent "8" clears the home list, "9" replaces the two
// away players with "x", and texts without a key, such as the home team name, become empty.
TEST(LineUp, MissingListKeyReadsAsAnEmptyList) {
    Set_Line_up_toPad r = full_line_up();
    Json::Value v = parse(R"({"1":"N","9":{"0":"x"}})");
    r.Data_x_Json(&v, false);
    EXPECT_TRUE(r.m_arrPlayers_home.m_vecString.empty());
    EXPECT_EQ(r.m_arrPlayers_away.m_vecString, (std::vector<std::string>{"x"}));
    EXPECT_EQ(r.strPlayerN, "N");
    EXPECT_EQ(r.strTeamName_home, "");
}

// Covers both the copy constructor (b) and assignment (d). Changing the copy must not reach the
// original, so a record may be altered after being copied elsewhere.
TEST(TableRecords, CopiesAreDeep) {
    Set_Line_up_toPad a = full_line_up();
    Set_Line_up_toPad b = a;
    b.m_arrPlayers_home.m_vecString.push_back("extra");
    EXPECT_EQ(a.m_arrPlayers_home.m_vecString.size(), 3u);
    BoardNumList_toPad c;
    c.m_vecBoardNum = {{1, true}};
    BoardNumList_toPad d;
    d = c;
    d.m_vecBoardNum[0].second = false;
    EXPECT_TRUE(c.m_vecBoardNum[0].second);
}

}  // namespace
