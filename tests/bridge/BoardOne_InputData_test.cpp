/*
 * Checks that a board record survives its trip through JSON, both as a bare object and inside a
 * message. One call, Data_x_Json_BoardOne_recorder, does both directions: true writes the record
 * out, false overwrites the record from the object. The wire form leaves out zero, false and empty
 * values, and a missing key reads back as zero. The constructor starts two fields at other values,
 * so "new" and "read from nothing" are different states, and several tests turn on that
 * difference.
 */
#include "bridge/BoardOne_InputData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/CommMsg_kk.h"
#include "net/JsonFunc_std.h"
#include "support/WireValues.h"

namespace {

using test_support::k;

// Each value here is non-zero, non-empty or true, because the writer skips anything else and its
// key would then be missing from the key list below. Each one also differs from what the
// constructor sets, so a field that the reader forgets shows up in the round trip. Keep both
// properties when adding a field.
BoardOne_InputData full_record() {
    BoardOne_InputData r;
    r.set_iBoardNum(17);
    r.set_charBid_contract(46);
    r.set_charDouble(68);
    r.set_iDeclarerNum(2);
    r.set_charOpenLeader(99);
    r.set_iResult_Contract(-1);
    r.set_strBidList("$!C %*");
    r.set_bElectronic_BidBox_(true);
    r.set_bHaveScreen(true);
    r.set_bMiniBridge(true);
    r.set_bWinTrickBridge(true);
    r.set_iVul(3);
    r.set_strPlayerN("北家");
    r.set_strPlayerS("South");
    r.set_strPlayerE("East");
    r.set_strPlayerW("West");
    r.set_iDeclarer_winTrick(1);
    r.set_strHCP_NS_winTrick("23");
    r.set_strHCP_EW_winTrick("17");
    return r;
}

// Uses EXPECT rather than ASSERT, so one run reports all the fields that differ. A field not
// listed here can be lost on the wire without failing the round trip, so extend this together with
// full_record.
void expect_same(const BoardOne_InputData& a, const BoardOne_InputData& b) {
    EXPECT_EQ(a.get_iBoardNum(), b.get_iBoardNum());
    EXPECT_EQ(a.get_charBid_contract(), b.get_charBid_contract());
    EXPECT_EQ(a.get_charDouble(), b.get_charDouble());
    EXPECT_EQ(a.get_iDeclarerNum(), b.get_iDeclarerNum());
    EXPECT_EQ(a.get_charOpenLeader(), b.get_charOpenLeader());
    EXPECT_EQ(a.get_iResult_Contract(), b.get_iResult_Contract());
    EXPECT_EQ(a.get_strBidList(), b.get_strBidList());
    EXPECT_EQ(a.get_bElectronic_BidBox_(), b.get_bElectronic_BidBox_());
    EXPECT_EQ(a.get_bHaveScreen(), b.get_bHaveScreen());
    EXPECT_EQ(a.get_bMiniBridge(), b.get_bMiniBridge());
    EXPECT_EQ(a.get_bWinTrickBridge(), b.get_bWinTrickBridge());
    EXPECT_EQ(a.get_iVul(), b.get_iVul());
    EXPECT_EQ(a.get_strPlayerN(), b.get_strPlayerN());
    EXPECT_EQ(a.get_strPlayerS(), b.get_strPlayerS());
    EXPECT_EQ(a.get_strPlayerE(), b.get_strPlayerE());
    EXPECT_EQ(a.get_strPlayerW(), b.get_strPlayerW());
    EXPECT_EQ(a.get_iDeclarer_winTrick(), b.get_iDeclarer_winTrick());
    EXPECT_EQ(a.get_strHCP_NS_winTrick(), b.get_strHCP_NS_winTrick());
    EXPECT_EQ(a.get_strHCP_EW_winTrick(), b.get_strHCP_EW_winTrick());
}

TEST(BoardOneInput, NewRecordHasNoDeclarerAndNoResult) {
    BoardOne_InputData r;
    EXPECT_EQ(r.iBoardNum, 0);
    EXPECT_EQ(r.charBid_contract, 0);
    EXPECT_EQ(r.charDouble, 0);
    // -1 is needed because 0 is a real seat, North. In the same way the result starts at 7, since
    // 0 means the contract was made exactly.
    EXPECT_EQ(r.iDeclarerNum, -1);
    EXPECT_EQ(r.charOpenLeader, 0);
    EXPECT_EQ(r.iResult_Contract, 7);
    EXPECT_TRUE(r.strBidList.empty());
    EXPECT_FALSE(r.bElectronic_BidBox_ || r.bHaveScreen || r.bMiniBridge || r.bWinTrickBridge);
    EXPECT_EQ(r.iVul, 0);
    EXPECT_EQ(r.iDeclarer_winTrick, 0);
}

TEST(BoardOneInput, EveryFieldTravelsUnderItsKey) {
    BoardOne_InputData r = full_record();
    Json::Value v;
    r.Data_x_Json_BoardOne_recorder(&v, true);
    const std::vector<std::string> keys = {"1",  "2",  "3",  "5",  "7",  "8",  "11",
                                           "12", "13", "15", "16", "21", "31", "32",
                                           "33", "34", "51", "52", "53"};
    // The 19 listed keys are distinct, so an equal count plus a hit for each one proves that no
    // extra key was written.
    EXPECT_EQ(v.getMemberNames().size(), keys.size());
    for (const std::string& k : keys) EXPECT_NE(JsonFunc_std::find_member(&v, k), nullptr) << k;
    // Char fields travel as their integer code, not as a one-character string.
    EXPECT_EQ(JsonFunc_std::GetValue_int(&v, 11), 46);
    EXPECT_EQ(JsonFunc_std::GetValue_int(&v, 15), 99);
    EXPECT_EQ(JsonFunc_std::GetValue_int(&v, 16), -1);
    EXPECT_EQ(JsonFunc_std::GetValue_int(&v, 1), 1);
    EXPECT_EQ(JsonFunc_std::GetValue_str(&v, 31), "北家");
}

TEST(BoardOneInput, RoundTripThroughAMessage) {
    BoardOne_InputData r = full_record();
    CommMsg_kk msg(141);
    Json::Value record;
    r.Data_x_Json_BoardOne_recorder(&record, true);
    JsonFunc_std::AddItem_JsonValue(&msg, 85, &record);

    // Built with a different number from the sender's 141 and filled only from the sent text, so
    // nothing can reach it except through the string.
    CommMsg_kk received(0);
    received.push_SendString(msg.to_SendString());
    Json::Value item = JsonFunc_std::GetItem_JsonValue(&received, 85);
    BoardOne_InputData back;
    back.Data_x_Json_BoardOne_recorder(&item, false);
    expect_same(back, r);
}

TEST(BoardOneInput, NewRecordWritesOnlyNoDeclarerAndNoResult) {
    BoardOne_InputData r;
    Json::Value v;
    r.Data_x_Json_BoardOne_recorder(&v, true);
    // -1 and 7 are the only non-zero values in a new record, so they alone reach the wire.
    EXPECT_EQ(v.getMemberNames(), (std::vector<std::string>{"13", "16"}));
    EXPECT_EQ(JsonFunc_std::GetValue_int(&v, 13), -1);
    EXPECT_EQ(JsonFunc_std::GetValue_int(&v, 16), 7);
}

// Both zeros are dropped on writing. The reader must therefore store 0 for a missing key: if it
// left the field alone, back would keep its constructor values -1 and 7, turning North into no
// declarer.
TEST(BoardOneInput, DeclarerNorthAndResultMadeAreLeftOutAndReadBackAsZero) {
    BoardOne_InputData r;
    r.iDeclarerNum = 0;
    r.iResult_Contract = 0;
    Json::Value v;
    r.Data_x_Json_BoardOne_recorder(&v, true);
    EXPECT_EQ(JsonFunc_std::find_member(&v, "13"), nullptr);
    EXPECT_EQ(JsonFunc_std::find_member(&v, "16"), nullptr);
    BoardOne_InputData back;
    back.Data_x_Json_BoardOne_recorder(&v, false);
    EXPECT_EQ(back.iDeclarerNum, 0);
    EXPECT_EQ(back.iResult_Contract, 0);
}

TEST(BoardOneInput, EmptyObjectReadsAsZerosNotAsConstructorValues) {
    // Starts from a full record so that any field the reader skips would keep a visible old value.
    BoardOne_InputData r = full_record();
    Json::Value empty(Json::objectValue);
    r.Data_x_Json_BoardOne_recorder(&empty, false);
    BoardOne_InputData zero;
    zero.iDeclarerNum = 0;
    zero.iResult_Contract = 0;
    expect_same(r, zero);
}

TEST(BoardOneInput, CharFieldsNarrowTheIntegerTheyRead) {
    Json::Value v;
    // 46 + 256 is 302, whose low eight bits are 46 again.
    v[k(key::kInputContract)] = 46 + 256;
    v[k(key::kInputLead)] = -1;
    BoardOne_InputData r;
    r.Data_x_Json_BoardOne_recorder(&v, false);
    EXPECT_EQ(r.charBid_contract, 46);
    // The cast keeps the comparison true whether plain char is signed or unsigned on the platform.
    EXPECT_EQ(r.charOpenLeader, static_cast<char>(-1));
}

}  // namespace
