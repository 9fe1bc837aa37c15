// Costs of the bridge model on the paths the terminal and the server run for
// every board: an answer 131 written and read, a 200-row history answer 115
// written and read, and the legality check of every call late in an auction.
// Each decode stands beside its floor, a plain jsoncpp parse of the same
// text, and the copying decode it replaced.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bridge/BidList_data_zr.h"
#include "bridge/BoardHistoryList_toPad.h"
#include "bridge/BoardOne_InputData.h"
#include "net/CommMsg_kk.h"
#include "net/JsonFunc_std.h"
#include "support/WireValues.h"

namespace {

using test_support::call;

// 1C P 1H P 2C P 2H P 3C P 3NT P: twelve calls, a few of them alerted.
std::string typical_bidding() {
    BidList_data_zr list;
    constexpr char P = CBid_static::kPass;
    const char calls[] = {call(1, 0), P, call(1, 2), P, call(2, 0), P,
                          call(2, 2), P, call(3, 0), P, call(3, 4), P};
    for (int i = 0; i < 12; ++i) list.ReceiveOneBid(calls[i], i % 5 == 2);
    return list.BidList_2_str("", true);
}

CommMsg_kk answer_131() {
    BoardOne_InputData board;
    board.set_iBoardNum(14);
    board.set_iVul(2);
    board.set_bElectronic_BidBox_(true);
    board.set_bHaveScreen(true);
    board.set_strBidList(typical_bidding());
    board.set_strPlayerN("Zhang Wei");
    board.set_strPlayerS("Li Na");
    board.set_strPlayerE("Catherine Dupont");
    board.set_strPlayerW("王小明");
    Json::Value record;
    board.Data_x_Json_BoardOne_recorder(&record, true);
    CommMsg_kk msg(131);
    JsonFunc_std::AddItem_JsonValue(&msg, 85, &record);
    return msg;
}

CommMsg_kk answer_115(int rows) {
    BoardHistoryList_toPad history;
    for (int i = 1; i <= rows; ++i) {
        BoardHistoryList_toPad::BoardHistory_one row;
        row.set_iBoardNum(i);
        row.set_strDeclarer_Contract_Result(i % 3 == 0 ? "N 3NT +1" : "E 4SX -2");
        row.set_iBaseScore(i % 3 == 0 ? 430 : 500);
        history.m_vecHistory.push_back(row);
    }
    Json::Value records;
    history.Data_x_Json(&records, true);
    CommMsg_kk msg(115);
    JsonFunc_std::Add_str_(&msg, 87, "Round 3, Table 12 (NS: Lions, EW: Tigers)");
    JsonFunc_std::AddItem_JsonValue(&msg, 85, &records);
    return msg;
}

void BM_Answer131_Encode(benchmark::State& state) {
    CommMsg_kk msg = answer_131();
    for (auto _ : state) {
        std::string text = msg.to_SendString();
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_Answer131_Encode);

// A received text decoded as the terminal decodes it: parsed where it lies
// with a CharReader, the record read in place.
void BM_Answer131_Decode(benchmark::State& state) {
    std::string text = answer_131().to_SendString();
    for (auto _ : state) {
        CommMsg_kk received(0);
        received.push_SendText(text.data(), text.size());
        BoardOne_InputData board;
        board.Data_x_Json_BoardOne_recorder(
            const_cast<Json::Value*>(&JsonFunc_std::member_or_null(&received, 85)), false);
        benchmark::DoNotOptimize(board.iBoardNum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Answer131_Decode);

// The floor: a plain jsoncpp parse of the same text, nothing read.
void plain_parse(benchmark::State& state, const std::string& text) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    for (auto _ : state) {
        Json::Value v;
        reader->parse(text.data(), text.data() + text.size(), &v, nullptr);
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}

void BM_Answer131_PlainParse(benchmark::State& state) {
    plain_parse(state, answer_131().to_SendString());
}
BENCHMARK(BM_Answer131_PlainParse);

// For comparison: the old reader keeping comments and a deep copy of the
// sub-record before reading it.
void BM_Answer131_DecodeCopying(benchmark::State& state) {
    std::string text = answer_131().to_SendString();
    for (auto _ : state) {
        Json::Value received;
        Json::Reader reader;
        reader.parse(text, received, true);
        Json::Value item = JsonFunc_std::GetItem_JsonValue(&received, 85);
        BoardOne_InputData board;
        board.Data_x_Json_BoardOne_recorder(&item, false);
        benchmark::DoNotOptimize(board.iBoardNum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Answer131_DecodeCopying);

void BM_Answer131_RoundTrip(benchmark::State& state) {
    for (auto _ : state) {
        CommMsg_kk msg = answer_131();
        CommMsg_kk received(0);
        received.push_SendString(msg.to_SendString());
        Json::Value item = JsonFunc_std::GetItem_JsonValue(&received, 85);
        BoardOne_InputData board;
        board.Data_x_Json_BoardOne_recorder(&item, false);
        BidList_data_zr bids;
        bids.BidList_2_str(board.strBidList, false);
        benchmark::DoNotOptimize(bids.m_vecBid.size());
    }
}
BENCHMARK(BM_Answer131_RoundTrip);

void BM_History115_Encode(benchmark::State& state) {
    CommMsg_kk msg = answer_115(200);
    for (auto _ : state) {
        std::string text = msg.to_SendString();
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_History115_Encode);

void BM_History115_Decode(benchmark::State& state) {
    std::string text = answer_115(200).to_SendString();
    for (auto _ : state) {
        CommMsg_kk received(0);
        received.push_SendText(text.data(), text.size());
        std::string title = JsonFunc_std::GetValue_str(&received, 87);
        BoardHistoryList_toPad history;
        history.Data_x_Json(const_cast<Json::Value*>(&JsonFunc_std::member_or_null(&received, 85)),
                            false);
        if (history.m_vecHistory.size() != 200) std::abort();
        benchmark::DoNotOptimize(title);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_History115_Decode);

void BM_History115_PlainParse(benchmark::State& state) {
    plain_parse(state, answer_115(200).to_SendString());
}
BENCHMARK(BM_History115_PlainParse);

void BM_History115_DecodeCopying(benchmark::State& state) {
    std::string text = answer_115(200).to_SendString();
    for (auto _ : state) {
        Json::Value received;
        Json::Reader reader;
        reader.parse(text, received, true);
        std::string title = JsonFunc_std::GetValue_str(&received, 87);
        Json::Value item = JsonFunc_std::GetItem_JsonValue(&received, 85);
        BoardHistoryList_toPad history;
        history.Data_x_Json(&item, false);
        if (history.m_vecHistory.size() != 200) std::abort();
        benchmark::DoNotOptimize(title);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_History115_DecodeCopying);

// Ten rounds of bid, double, redouble, pass: every call legal, the auction
// still open after forty calls.
BidList_data_zr forty_call_auction() {
    BidList_data_zr list;
    for (char bid = CBid_static::kFirstBid; bid < CBid_static::kFirstBid + 10; ++bid) {
        for (char call : {bid, CBid_static::kDouble, CBid_static::kRedouble, CBid_static::kPass}) {
            if (!list.IsYouXiaoBid(call).empty()) std::abort();
            list.ReceiveOneBid(call, false);
        }
    }
    if (list.m_vecBid.size() != 40 || list.IsEnd_Biding()) std::abort();
    return list;
}

void BM_IsYouXiaoBid_AllCallsAfter40(benchmark::State& state) {
    BidList_data_zr list = forty_call_auction();
    for (auto _ : state) {
        std::size_t refused = 0;
        for (int code = CBid_static::kFirstBid; code <= CBid_static::kRedouble; ++code)
            refused += list.IsYouXiaoBid(static_cast<char>(code)).empty() ? 0 : 1;
        benchmark::DoNotOptimize(refused);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 38);
}
BENCHMARK(BM_IsYouXiaoBid_AllCallsAfter40);

}  // namespace

BENCHMARK_MAIN();
