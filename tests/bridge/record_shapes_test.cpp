// Readers of records are total: whatever a peer sends, of whatever type in
// whatever position, reads as defaults or values and never throws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/BidList_data_zr.h"
#include "bridge/BoardHistoryList_toPad.h"
#include "bridge/BoardNumList_toPad.h"
#include "bridge/BoardOne_InputData.h"
#include "bridge/Movement_Sheet_recorder_toPad.h"
#include "bridge/Set_Line_up_toPad.h"
#include "net/CommMsg_kk.h"
#include "net/JsonFunc_std.h"
#include "support/WireValues.h"

namespace {

using test_support::k;

// EXPECT_TRUE reports a text that does not parse but does not stop the test, so the caller carries
// on with whatever fromString left in v.
Json::Value parse(const std::string& text) {
    Json::Value v;
    EXPECT_TRUE(JsonFunc_std::fromString(&v, text)) << text;
    return v;
}

// Compares nineteen fields, the same number as the keys tried one at a time in
// WronglyTypedFieldsOfTheBoardRecordReadAsDefaults. A field added to the record needs a line here
// too, or a stray value in it would pass unnoticed.
bool is_zero_record(const BoardOne_InputData& r) {
    return r.iBoardNum == 0 && r.charBid_contract == 0 && r.charDouble == 0 &&
           r.iDeclarerNum == 0 && r.charOpenLeader == 0 && r.iResult_Contract == 0 &&
           r.strBidList.empty() && !r.bElectronic_BidBox_ && !r.bHaveScreen && !r.bMiniBridge &&
           !r.bWinTrickBridge && r.iVul == 0 && r.strPlayerN.empty() && r.strPlayerS.empty() &&
           r.strPlayerE.empty() && r.strPlayerW.empty() && r.iDeclarer_winTrick == 0 &&
           r.strHCP_NS_winTrick.empty() && r.strHCP_EW_winTrick.empty();
}

// The two player lists are judged by their length, so a list that holds nothing but empty texts
// does not count as empty.
bool is_empty(const Set_Line_up_toPad& r) {
    return r.strPlayerN.empty() && r.strPlayerS.empty() && r.strPlayerE.empty() &&
           r.strPlayerW.empty() && r.strTeamName_home.empty() && r.strTeamName_away1.empty() &&
           r.strTableName.empty() && r.m_arrPlayers_home.m_vecString.empty() &&
           r.m_arrPlayers_away.m_vecString.empty();
}

// A single {0, false} row makes the record non-empty, although both its parts are defaults. This
// separates "no rows" from "one row that could not be read".
bool is_empty(const BoardNumList_toPad& r) {
    return r.m_vecBoardNum.empty() && r.strPlayerName_n.empty() && r.strPlayerName_s.empty() &&
           r.strPlayerName_e.empty() && r.strPlayerName_w.empty();
}

// Whole values that are not the record's own shape.
const char* const kWrongShapes[] = {
    "null",     "true", "false", "0", "-1", "1e300", "9223372036854775807", "18446744073709551615",
    "\"text\"", "\"\"",
};

// Most records are filled before the read, so the test also shows that a value without usable
// content clears old data instead of leaving it in place.
TEST(RecordShapes, ScalarsReadAsEmptyRecords) {
    for (const char* text : kWrongShapes) {
        Json::Value v = parse(text);
        BoardOne_InputData board;
        board.Data_x_Json_BoardOne_recorder(&v, false);
        EXPECT_TRUE(is_zero_record(board)) << text;
        BoardNumList_toPad boards;
        // If the reader returned early on a scalar, this row would survive and is_empty would
        // fail.
        boards.m_vecBoardNum = {{1, true}};
        boards.Data_x_Json(&v, false);
        EXPECT_TRUE(is_empty(boards)) << text;
        BoardHistoryList_toPad history;
        // Two default rows are enough here: the size alone tells whether the read dropped them.
        history.m_vecHistory.resize(2);
        history.Data_x_Json(&v, false);
        EXPECT_TRUE(history.m_vecHistory.empty()) << text;
        Movement_Sheet_recorder_toPad sheet;
        sheet.m_vecTable.resize(2);
        sheet.Data_x_Json(&v, false);
        EXPECT_TRUE(sheet.m_vecTable.empty()) << text;
        Set_Line_up_toPad lineUp;
        lineUp.strPlayerN = "stale";
        lineUp.Data_x_Json(&v, false);
        EXPECT_TRUE(is_empty(lineUp)) << text;
    }
}

// The third text holds keys that the board record does read, "3" and "31", but one level down
// inside an array. The record must stay zero, so a reader may not unwrap the first element.
TEST(RecordShapes, ArraysWhereObjectsBelongReadAsEmpty) {
    for (const char* text : {"[]", "[1,2]", "[{\"3\":5,\"31\":\"x\"}]", "[[[]]]"}) {
        Json::Value v = parse(text);
        BoardOne_InputData board;
        board.Data_x_Json_BoardOne_recorder(&v, false);
        EXPECT_TRUE(is_zero_record(board)) << text;
        BoardNumList_toPad boards;
        boards.Data_x_Json(&v, false);
        EXPECT_TRUE(is_empty(boards)) << text;
        Set_Line_up_toPad lineUp;
        lineUp.Data_x_Json(&v, false);
        EXPECT_TRUE(is_empty(lineUp)) << text;
    }
}

// The reverse of the test before: history and movement sheet are arrays at the top. The last text
// has the form of one history row, and without an array around it gives no rows. Keys named by
// position, as in the line-up lists, are not accepted as rows here either.
TEST(RecordShapes, ObjectsWhereArraysBelongReadAsNoRows) {
    for (const char* text : {"{}", "{\"0\":{\"1\":5}}", "{\"1\":3,\"3\":\"N 1C\"}"}) {
        Json::Value v = parse(text);
        BoardHistoryList_toPad history;
        history.m_vecHistory.resize(1);
        history.Data_x_Json(&v, false);
        EXPECT_TRUE(history.m_vecHistory.empty()) << text;
        Movement_Sheet_recorder_toPad sheet;
        sheet.m_vecTable.resize(1);
        sheet.Data_x_Json(&v, false);
        EXPECT_TRUE(sheet.m_vecTable.empty()) << text;
    }
}

// An element that is no object still takes its place as a default row, so later rows keep their
// index. Element 4 wraps a good row in an array and is not unwrapped; element 6 is an object whose
// three fields each have the wrong type. Only element 7 gives a board number.
TEST(RecordShapes, RowsThatAreNotObjectsReadAsDefaultRows) {
    Json::Value v =
        parse(R"([null, 1, "x", [], [{"1":5}], true, {"1":"5","3":7,"5":[1]}, {"1":4}])");
    BoardHistoryList_toPad history;
    history.Data_x_Json(&v, false);
    // ASSERT rather than EXPECT, because the lines below index up to 7 and a shorter vector would
    // be read past its end.
    ASSERT_EQ(history.m_vecHistory.size(), 8u);
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(history.m_vecHistory[i].iBoardNum, 0) << i;
        EXPECT_EQ(history.m_vecHistory[i].strDeclarer_Contract_Result, "") << i;
        EXPECT_EQ(history.m_vecHistory[i].iBaseScore, 0) << i;
    }
    EXPECT_EQ(history.m_vecHistory[7].iBoardNum, 4);

    Movement_Sheet_recorder_toPad sheet;
    // Element 3 is an object, but its number, array and object stand where texts belong, so it
    // reads like the non-objects before it.
    Json::Value rows = parse(R"([null, 1, "x", {"1":5,"2":[],"5":{}}, {"5":"12"}])");
    sheet.Data_x_Json(&rows, false);
    ASSERT_EQ(sheet.m_vecTable.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sheet.m_vecTable[i].strHomeTeam_Pair0_Indi0, "") << i;
        EXPECT_EQ(sheet.m_vecTable[i].strAwayTeam_Pair1_Indi1, "") << i;
        EXPECT_EQ(sheet.m_vecTable[i].strTableNum, "") << i;
    }
    EXPECT_EQ(sheet.m_vecTable[4].strTableNum, "12");
}

struct FieldCase {
    std::string key;
    std::vector<std::string> values;
};

// Each input is an object with one bad field, such as {"3":"7"}. That makes 8 x 12 integer, 4 x 9
// flag and 7 x 6 text cases, 174 in all, and a failure names the key and the value.
TEST(RecordShapes, WronglyTypedFieldsOfTheBoardRecordReadAsDefaults) {
    // A quoted "7" is not converted. -2147483649 and 2147483648 lie one step outside the 32-bit
    // range at either end and must read as 0, neither wrapped nor clamped to the nearest limit.
    const std::vector<std::string> notInt = {"null",
                                             "\"7\"",
                                             "[]",
                                             "[1]",
                                             "{}",
                                             "{\"1\":1}",
                                             "9223372036854775807",
                                             "18446744073709551615",
                                             "-2147483649",
                                             "2147483648",
                                             "1e300",
                                             "-1e300"};
    // The integer 2 is absent on purpose of the expectation in NumbersAreReadAsTheHelpersReadThem,
    // where it sets a flag. The fraction 2.5 is listed, so it must not be truncated to an integer
    // first.
    const std::vector<std::string> notFlag = {"null", "true", "\"1\"", "[1]",  "{}",
                                              "0",    "-1",   "2.5",   "-5e20"};
    // Numbers and booleans are not turned into text: 1 reads as "", not as "1".
    const std::vector<std::string> notText = {"null",          "1",   "true", "[\"a\"]",
                                              "{\"0\":\"a\"}", "-2.5"};
    std::vector<FieldCase> cases;
    // Inside this loop k is a key text and hides the helper k from test_support.
    for (const char* k : {"3", "5", "11", "12", "13", "15", "16", "51"})
        cases.push_back({k, notInt});
    for (const char* k : {"1", "2", "7", "8"}) cases.push_back({k, notFlag});
    for (const char* k : {"21", "31", "32", "33", "34", "52", "53"}) cases.push_back({k, notText});
    for (const FieldCase& c : cases) {
        for (const std::string& value : c.values) {
            // The value is pasted in unquoted, so entries must be JSON text themselves; that is
            // why the string cases carry their own escaped quotes.
            Json::Value v = parse("{\"" + c.key + "\":" + value + "}");
            BoardOne_InputData board;
            board.Data_x_Json_BoardOne_recorder(&v, false);
            EXPECT_TRUE(is_zero_record(board)) << c.key << " = " << value;
        }
    }
}

TEST(RecordShapes, NumbersAreReadAsTheHelpersReadThem) {
    // Reals are truncated, a JSON true counts as 1 in an integer field but
    // not as a flag: flags are the integer 1 only.
    Json::Value v = parse(R"({"3":12.9,"5":true,"1":true,"2":2,"13":-1,"16":-3.7})");
    // Truncation goes toward zero: 12.9 gives 12 and -3.7 gives -3, not -4. Key "2" with the
    // integer 2 is expected to set its flag, as 7 under "9" does in BoardListShapes, while true
    // under "1" does not.
    BoardOne_InputData board;
    board.Data_x_Json_BoardOne_recorder(&v, false);
    EXPECT_EQ(board.iBoardNum, 12);
    EXPECT_EQ(board.iVul, 1);
    EXPECT_FALSE(board.bElectronic_BidBox_);
    EXPECT_TRUE(board.bHaveScreen);
    EXPECT_EQ(board.iDeclarerNum, -1);
    EXPECT_EQ(board.iResult_Contract, -3);
}

// Rows are taken only from an array under "V_". Any other type there gives an empty list, while
// each element of an array gives one row even when it is unusable.
TEST(RecordShapes, BoardListShapes) {
    struct Case {
        const char* text;
        std::vector<std::pair<int, bool>> boards;
    };
    // In the last case the first row has both values quoted and the second has a number too large
    // for an int and a true for the flag, so both read as {0, false}. The third keeps its negative
    // number, and 7 sets its flag.
    const Case cases[] = {
        {R"({"V_":{}})", {}},
        {R"({"V_":{"7":3,"9":1}})", {}},
        {R"({"V_":"[1,2]"})", {}},
        {R"({"V_":12})", {}},
        {R"({"V_":null})", {}},
        {R"({"V_":[null,1,"x",[{"7":3}],true]})",
         {{0, false}, {0, false}, {0, false}, {0, false}, {0, false}}},
        {R"({"V_":[{"7":"3","9":"1"},{"7":1e300,"9":true},{"7":-4,"9":7}]})",
         {{0, false}, {0, false}, {-4, true}}},
    };
    for (const Case& c : cases) {
        Json::Value v = parse(c.text);
        BoardNumList_toPad list;
        list.m_vecBoardNum = {{1, true}};
        list.Data_x_Json(&v, false);
        EXPECT_EQ(list.m_vecBoardNum, c.boards) << c.text;
    }
}

// Player lists travel as objects whose keys are positions, so here an array is the wrong shape.
TEST(RecordShapes, LineUpListShapes) {
    struct Case {
        const char* text;
        std::vector<std::string> home;
    };
    // The length is the highest valid position plus one, even if the value there is unusable: keys
    // 0 to 3 give four texts with just "b" filled. Keys such as "-1", "01" and " 1" are not plain
    // positions and are skipped. "1000" is dropped without harming "0". 4294967296 is 2 to the
    // 32nd, which would wrap to position 0 in 32-bit arithmetic.
    const Case cases[] = {
        {R"({"8":["a","b"]})", {}},
        {R"({"8":"a;b"})", {}},
        {R"({"8":7})", {}},
        {R"({"8":{}})", {}},
        {R"({"8":{"0":1,"1":"b","2":null,"3":["c"]}})", {"", "b", "", ""}},
        {R"({"8":{"1":"b"}})", {"", "b"}},
        {R"({"8":{"-1":"x","01":"y","a":"z"," 1":"w","":"v"}})", {}},
        {R"({"8":{"1000":"far","0":"near"}})", {"near"}},
        {R"({"8":{"4294967296":"far"}})", {}},
    };
    for (const Case& c : cases) {
        Json::Value v = parse(c.text);
        Set_Line_up_toPad r;
        r.m_arrPlayers_home.m_vecString = {"stale"};
        r.Data_x_Json(&v, false);
        EXPECT_EQ(r.m_arrPlayers_home.m_vecString, c.home) << c.text;
    }
}

// Position 999 is the last one accepted, while 1000 is ignored in the test above. The bound
// matters because a single key decides the length: without it a short message could demand a huge
// list.
TEST(RecordShapes, HighestListPositionIsBounded) {
    Json::Value v = parse(R"({"9":{"999":"last"}})");
    Set_Line_up_toPad r;
    r.Data_x_Json(&v, false);
    // Has to stop the test on a mismatch, since back() on an empty vector is undefined.
    ASSERT_EQ(r.m_arrPlayers_away.m_vecString.size(), 1000u);
    EXPECT_EQ(r.m_arrPlayers_away.m_vecString.back(), "last");
}

// Builds [{record: [{record: [...]}]}] with 500 objects inside one another. It is assembled in
// memory, so no parser limit applies and the readers themselves meet the depth.
TEST(RecordShapes, DeeplyNestedValuesReadAsDefaults) {
    Json::Value deep(Json::arrayValue);
    Json::Value* cur = &deep;
    for (int i = 0; i < 500; ++i) {
        // append returns a reference to the stored element, so cur moves down inside the tree and
        // not into a copy.
        Json::Value& inner = cur->append(Json::Value(Json::objectValue));
        inner[k(key::kRecord)] = Json::Value(Json::arrayValue);
        cur = &inner[k(key::kRecord)];
    }
    Json::Value holder;
    // The same deep array is put where an integer ("3"), a text ("21"), a position list ("8") and
    // the board rows ("V_") are expected. Assigning by key turns the null holder into an object.
    for (const char* key : {"3", "8", "21", "V_"}) holder[key] = deep;
    BoardOne_InputData board;
    board.Data_x_Json_BoardOne_recorder(&holder, false);
    EXPECT_TRUE(is_zero_record(board));
    Set_Line_up_toPad lineUp;
    lineUp.Data_x_Json(&holder, false);
    EXPECT_TRUE(lineUp.m_arrPlayers_home.m_vecString.empty());
    BoardNumList_toPad boards;
    boards.Data_x_Json(&holder, false);
    // The outer array has one element, an object without usable board values, so one default row
    // is read, not an empty list.
    EXPECT_EQ(boards.m_vecBoardNum, (std::vector<std::pair<int, bool>>{{0, false}}));
    BoardHistoryList_toPad history;
    history.Data_x_Json(&deep, false);
    ASSERT_EQ(history.m_vecHistory.size(), 1u);
    EXPECT_EQ(history.m_vecHistory[0].iBoardNum, 0);
}

// Here the depth arrives as text. Had the nested array come through, the history would read its
// one element as a row, so an empty history shows that the item is not that array.
TEST(RecordShapes, TextNestedPastTheParserLimitGivesAMessageWithoutRecords) {
    std::string text = "{\"85\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    CommMsg_kk msg(0);
    msg.push_SendString(text);
    Json::Value item = JsonFunc_std::GetItem_JsonValue(&msg, 85);
    BoardOne_InputData board;
    board.Data_x_Json_BoardOne_recorder(&item, false);
    EXPECT_TRUE(is_zero_record(board));
    BoardHistoryList_toPad history;
    history.Data_x_Json(&item, false);
    EXPECT_TRUE(history.m_vecHistory.empty());
}

// The writing direction has the same tolerance. History and sheet write arrays and the board
// writes an object, so each is offered a value of another type. The records are given rows or a
// number first, because an empty record might have nothing to write anyway.
TEST(RecordShapes, WritingIntoAValueOfTheWrongShapeLeavesItAlone) {
    BoardHistoryList_toPad history;
    history.m_vecHistory.resize(2);
    Movement_Sheet_recorder_toPad sheet;
    sheet.m_vecTable.resize(2);
    BoardOne_InputData board;
    board.iBoardNum = 4;
    for (const char* text : {"{\"1\":2}", "\"x\"", "5"}) {
        Json::Value v = parse(text);
        // Json::Value copies deeply, so this snapshot does not change along with v.
        Json::Value before = v;
        history.Data_x_Json(&v, true);
        sheet.Data_x_Json(&v, true);
        EXPECT_EQ(v, before) << text;
    }
    Json::Value array = parse("[1]");
    board.Data_x_Json_BoardOne_recorder(&array, true);
    EXPECT_EQ(array, parse("[1]"));
}

// calls is the number of two-byte pairs in text, rounded down.
struct TextCase {
    const char* name;
    std::string text;
    std::size_t calls;
};

// A text is read two bytes to a call, and a last single byte is dropped: 7 bytes give 3 calls and
// 100001 give 50000.
TEST(RecordShapes, BiddingTextsOfAnyBytes) {
    std::string allBytes;
    for (int b = 0; b < 256; ++b) allBytes.push_back(static_cast<char>(b));
    // The NUL case passes its length, because a std::string built from the bare literal would end
    // at the first NUL and be empty.
    const TextCase cases[] = {
        {"empty", "", 0},
        {"one byte", "$", 0},
        {"odd length", "$!C C C", 3},
        {"high bytes", "\x80\xff\xc1\xa0\xfe", 2},
        {"every byte", allBytes, 128},
        {"NUL bytes", std::string("\0\0\0\0", 4), 2},
        {"long", std::string(100001, 'C'), 50000},
    };
    for (const TextCase& c : cases) {
        BidList_data_zr list;
        // Whatever this leaves in the list, the count below must be that of the text alone.
        list.ReceiveOneBid(32, true);
        EXPECT_EQ(list.BidList_2_str(c.text, false), "") << c.name;
        ASSERT_EQ(list.m_vecBid.size(), c.calls) << c.name;
        // Written back, the text is the pairs that were read.
        EXPECT_EQ(list.BidList_2_str("", true).size(), 2 * c.calls) << c.name;
        // Every query answers for any content.
        for (int code = -128; code < 128; ++code) list.IsYouXiaoBid(static_cast<char>(code));
        // Board numbers outside normal play are asked for too; 2147483647 is the largest 32-bit
        // int, where adding one would overflow.
        for (int board : {-1, 0, 1, 4, 2147483647}) {
            int seat = list.calcSeatNum_cur(board);
            EXPECT_TRUE(seat >= -1 && seat <= 3) << c.name;
            int declarer = list.calcSeatNum_Declarer(board);
            // Besides -1 to 3 this query may also return 67, which calcSeatNum_cur may not.
            EXPECT_TRUE((declarer >= -1 && declarer <= 3) || declarer == 67) << c.name;
        }
        // The results are ignored: these calls only have to return for any list content.
        list.GetNextBidValue_LevelSuit();
        list.calcBidValue_contract();
        list.IsDoubleContract();
    }
}

// The bytes 0xa0 and 0xc3 are 32 and 67 with the top bit set, so code that dropped that bit would
// take them for ordinary codes. The rejection text is compared word for word, and a change to it
// has to be made here too.
TEST(RecordShapes, HighBytesAreNeverLegalCalls) {
    BidList_data_zr list;
    list.BidList_2_str("\xa0 \xc3 ", false);
    for (int code = 128; code < 256; ++code)
        EXPECT_EQ(list.IsYouXiaoBid(static_cast<char>(code)),
                  "不是有效的38个叫品之一!||Not 38bid!||<其它>");
    // Neither high byte counted as a level-and-suit call, so the last one is 0 and the next value
    // is 32.
    EXPECT_EQ(list.GetLastBid_LevelSuit(), 0);
    EXPECT_EQ(list.GetNextBidValue_LevelSuit(), 32);
}

}  // namespace
