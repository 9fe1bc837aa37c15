/*
 * Maps one board's record to and from a JSON object. Each field is tied to its key by a single
 * call that serves both directions, so reading and writing cannot use different keys.
 */
#include "bridge/BoardOne_InputData.h"

#include "net/JsonFunc_std.h"
#include "net/Protocol.h"

void BoardOne_InputData::Data_x_Json_BoardOne_recorder(Json::Value* value, bool save) {
    using J = JsonFunc_std;
    J::Value_2_json_bool_byInt(value, 1, bElectronic_BidBox_, save);
    J::Value_2_json_bool_byInt(value, 2, bHaveScreen, save);
    J::Value_2_json_bool_byInt(value, 7, bMiniBridge, save);
    J::Value_2_json_bool_byInt(value, 8, bWinTrickBridge, save);
    J::Value_2_json_i(value, key::kInputBoardNum, iBoardNum, save);
    J::Value_2_json_i(value, 5, iVul, save);
    // The contract, double and lead are one-byte codes and go through the char helper, unlike the
    // plain numbers around them.
    J::Value_2_json_ch(value, key::kInputContract, charBid_contract, save);
    J::Value_2_json_ch(value, key::kInputDouble, charDouble, save);
    J::Value_2_json_i(value, key::kInputDeclarer, iDeclarerNum, save);
    J::Value_2_json_ch(value, key::kInputLead, charOpenLeader, save);
    // A missing key reads as 0, which means a contract made exactly, so a result not entered has
    // to travel as 7.
    J::Value_2_json_i(value, key::kInputResult, iResult_Contract, save);
    J::Value_2_json_str(value, 21, strBidList, save);
    J::Value_2_json_str(value, 31, strPlayerN, save);
    J::Value_2_json_str(value, 32, strPlayerS, save);
    J::Value_2_json_str(value, 33, strPlayerE, save);
    J::Value_2_json_str(value, 34, strPlayerW, save);
    J::Value_2_json_i(value, 51, iDeclarer_winTrick, save);
    J::Value_2_json_str(value, 52, strHCP_NS_winTrick, save);
    J::Value_2_json_str(value, 53, strHCP_EW_winTrick, save);
}
