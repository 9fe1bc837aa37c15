// Template members of ScriptedTable.
#include "bridge/BoardOne_InputData.h"
#include "net/JsonFunc_std.h"

namespace servertest {

template <typename Send>
CommMsg_kk ScriptedTable<Send>::open_board(int board) {
    CommMsg_kk r = request(131, recorder_);
    JsonFunc_std::Add_int_(&r, 25, board);
    CommMsg_kk a = send_(r);
    if (a.Get_yaMsgID() == 131) {
        Json::Value v = JsonFunc_std::GetItem_JsonValue(&a, 85);
        BoardOne_InputData record;
        record.Data_x_Json_BoardOne_recorder(&v, false);
        bidding_[board].BidList_2_str(record.strBidList, false);
    }
    return a;
}

template <typename Send>
CommMsg_kk ScriptedTable<Send>::call(int board, int bid, bool alert) {
    CommMsg_kk r = request(151, recorder_);
    JsonFunc_std::Add_int_(&r, 25, board);
    JsonFunc_std::Add_int_(&r, 27, bid);
    JsonFunc_std::Add_bool_byINT(&r, 82, alert);
    JsonFunc_std::Add_str_(&r, 83, bidding_[board].BidList_2_str(std::string(), true));
    CommMsg_kk a = send_(r);
    if (a.Get_yaMsgID() == 151) {
        bidding_[board].ReceiveOneBid(static_cast<char>(JsonFunc_std::GetValue_int(&a, 27, 0, 0)),
                                      JsonFunc_std::GetValue_bool_byINT(&a, 82));
    }
    return a;
}

template <typename Send>
CommMsg_kk ScriptedTable<Send>::result(int board, char contract, char dbl, int declarer, char lead,
                                       int result) {
    BoardOne_InputData record;
    record.iBoardNum = board;
    record.charBid_contract = contract;
    record.charDouble = dbl;
    record.iDeclarerNum = declarer;
    record.charOpenLeader = lead;
    record.iResult_Contract = result;
    Json::Value v;
    record.Data_x_Json_BoardOne_recorder(&v, true);
    CommMsg_kk r = request(141, recorder_);
    JsonFunc_std::AddItem_JsonValue(&r, 85, &v);
    return send_(r);
}

template <typename Send>
CommMsg_kk ScriptedTable<Send>::plain(int id) {
    CommMsg_kk r = request(id, recorder_);
    return send_(r);
}

}  // namespace servertest
