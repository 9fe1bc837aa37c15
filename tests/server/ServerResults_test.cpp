// Board results (141), their checks and scores, the TD's clearing and
// cancelling (193), and the rounds moving on.
#include <gtest/gtest.h>

#include "ServerTest_support.h"
#include "engine/base/FileUtils.h"
#include "net/JsonFunc_std.h"
#include "server/EventLoader.h"
#include "support/WireValues.h"

using namespace servertest;

namespace {

using test_support::call;
using test_support::k;

// `call` takes the level and the denomination, counted from 0 for clubs to 4 for notrump: call(4,
// 2) is 4H, code 49.
constexpr char k1NT = call(1, 4), k3NT = call(3, 4), k4H = call(4, 2), k4S = call(4, 3),
               k7NT = CBid_static::kLastBid;

// The lambda holds a reference to the fixture, so the fixture has to outlive the returned table.
// The return type is left to `auto` because it depends on the type of the lambda.
auto table_of(HandlerFixture& f, int recorder) {
    auto send = [&f](const CommMsg_kk& r) { return f.send(r).answer; };
    return ScriptedTable<decltype(send)>(send, recorder);
}

// One result input as a terminal sends it, and what it should come to:
// the refusal's wording or the answer's message ID.
template <typename Expected>
struct ResultCase {
    std::string name;
    int board;
    // Codes are chars here, which is enough for values that fit in a byte. Values beyond that are
    // sent as raw JSON by CodesOutsideTheirRangesAreRefusedNotWrapped.
    char contract, dbl;
    // 0 to 3 stand for N, E, S and W, and -1 for no declarer, as on a tray or passed-out board.
    int declarer;
    char lead;
    // Tricks above or below the contract, so 0 is just made; 7 marks a passed-out board.
    int result;
    Expected expected;
};

// Enters results for every board of round 1 (tray) at a table: 1NT by the
// dealer, made.
template <typename T>
void finish_round_one(T& t) {
    // Boards 1 to 8 make up round 1. With the last result in, the table moves to round 2, which
    // tests need before they can enter boards 9 and up.
    for (int board = 1; board <= 8; ++board) {
        t.open_board(board);
        for (char bid : {k1NT, CBid_static::kPass, CBid_static::kPass, CBid_static::kPass})
            t.call(board, bid);
        // No contract, no double and declarer -1: on a tray board these come from the bidding
        // entered above.
        t.result(board, 0, 0, -1, CCard_brg::kFirstCard, 0);
    }
}

// Builds the TD's request 193. The range may be a list as in "1,3" or a span as in "1~2", both
// ends included. `bids` drops the bidding along with the results, `cancel` marks the boards
// cancelled instead of clearing them.
CommMsg_kk clear(const std::string& range, bool bids, bool cancel,
                 const std::string& password = kTdPassword) {
    CommMsg_kk r = request(193);
    JsonFunc_std::Add_str_(&r, 25, range);
    JsonFunc_std::Add_str_(&r, 23, password);
    JsonFunc_std::Add_bool_byINT(&r, 82, bids);
    JsonFunc_std::Add_bool_byINT(&r, 89, cancel);
    return r;
}

}  // namespace

TEST(ServerResults, TrayResultTakesTheContractFromTheStoredAuction) {
    HandlerFixture f;
    auto t = table_of(f, 1);
    // Board 5 (dealer N, NS vulnerable): N 4H, E X, pass, pass, pass.
    for (char bid :
         {k4H, CBid_static::kDouble, CBid_static::kPass, CBid_static::kPass, CBid_static::kPass})
        t.call(5, bid);
    // The tray sends no contract; whatever a record claims is ignored.
    auto a = t.result(5, k7NT, CBid_static::kRedouble, 3, CCard_brg::kLastCard, -1);
    ASSERT_EQ(a.Get_yaMsgID(), 111);
    // One down doubled and vulnerable costs 200, and N declares, so NS lose it.
    EXPECT_EQ(JsonFunc_std::GetValue_str(&a, 92), "Board 5: N 4♥X -1 NS -200");
    auto stored = f.storage->result(1, 5);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->contract, k4H);
    EXPECT_EQ(stored->doubled, CBid_static::kDouble);
    EXPECT_EQ(stored->declarer, 0);
    EXPECT_EQ(stored->lead, CCard_brg::kLastCard);
    EXPECT_EQ(stored->ns_score, -200);
    auto boards = boards_of(a);
    // The second value tells whether the board is still to be played: board 5 is done, board 4
    // open. The list starts at board 1, so board 5 has index 4.
    EXPECT_EQ(boards[4], std::make_pair(5, false));
    EXPECT_EQ(boards[3], std::make_pair(4, true));
}

TEST(ServerResults, ScoreTextSpeaksTheTerminalsLanguage) {
    HandlerFixture f;
    auto send = [&f](const CommMsg_kk& r) {
        CommMsg_kk chinese = r;
        // Without a language in the request the server answers in Chinese, so the key is taken out
        // of what the fixture's helpers send.
        chinese.removeMember(k(key::kLanguage));
        return f.send(chinese).answer;
    };
    ScriptedTable<decltype(send)> t(send, 2);
    for (char bid : {k4H, CBid_static::kPass, CBid_static::kPass, CBid_static::kPass})
        t.call(3, bid);  // dealer S
    auto a = t.result(3, 0, 0, -1, CCard_brg::kFirstCard, 0);
    // Only EW are vulnerable on board 3, so 4H by S scores 120 + 300 = 420.
    EXPECT_EQ(JsonFunc_std::GetValue_str(&a, 92), "牌 3: S 4♥ = 南北 +420");
}

TEST(ServerResults, PassedOutTrayBoardScoresZero) {
    HandlerFixture f;
    auto t = table_of(f, 1);
    for (char bid :
         {CBid_static::kPass, CBid_static::kPass, CBid_static::kPass, CBid_static::kPass})
        t.call(1, bid);
    // A passed-out board takes no lead and the result 7; InvalidInputIsRefusedAndNothingIsStored
    // shows that 0 is refused there.
    auto a = t.result(1, 0, 0, -1, CCard_brg::kNoCard, 7);
    ASSERT_EQ(a.Get_yaMsgID(), 111);
    EXPECT_EQ(JsonFunc_std::GetValue_str(&a, 92), "Board 1: all pass NS 0");
    EXPECT_EQ(t.result(1, 0, 0, -1, CCard_brg::kNoCard, 7).Get_yaMsgID(), 999);  // already entered
}

TEST(ServerResults, InvalidInputIsRefusedAndNothingIsStored) {
    // Each row fails on one check, and the board it names is prepared below to pass those before
    // it. Result 8 on 4S would mean 18 tricks.
    const ResultCase<std::string> cases[] = {
        {"tray bidding not ended", 1, 0, 0, -1, CCard_brg::kFirstCard, 0,
         "The bidding has not ended."},
        {"impossible tray result", 2, 0, 0, -1, CCard_brg::kFirstCard, 8, "Impossible result."},
        {"tray lead not a card", 3, 0, 0, -1, 20, 0, "Invalid opening lead."},
        {"tray passed out with a result", 4, 0, 0, -1, CCard_brg::kNoCard, 0,
         "A passed-out board has no result."},
        {"board of another round", 9, k4S, 0, 0, CCard_brg::kFirstCard, 0,
         "Board 9 is not played at this table in this round."},
    };
    HandlerFixture f;
    auto t = table_of(f, 1);
    // Board 1 stops after one call, boards 2 and 3 end in 4S, and board 4 is passed out. Board 9
    // needs no bidding, as it belongs to round 2.
    t.call(1, k1NT);
    for (char bid : {k4S, CBid_static::kPass, CBid_static::kPass, CBid_static::kPass})
        t.call(2, bid);
    for (char bid : {k4S, CBid_static::kPass, CBid_static::kPass, CBid_static::kPass})
        t.call(3, bid);
    for (char bid :
         {CBid_static::kPass, CBid_static::kPass, CBid_static::kPass, CBid_static::kPass})
        t.call(4, bid);
    for (const auto& c : cases) {
        auto a = t.result(c.board, c.contract, c.dbl, c.declarer, c.lead, c.result);
        EXPECT_EQ(a.Get_yaMsgID(), 999) << c.name;
        EXPECT_EQ(notes(a), c.expected) << c.name;
        // A refusal after a write would give the right message and still leave a row behind, so
        // the storage is checked too.
        EXPECT_FALSE(f.storage->result(1, c.board).has_value()) << c.name;
    }
}

TEST(ServerResults, ContractAndTricksBoardsAreCheckedAgainstTheirMode) {
    // The rows run in order on one table. Board 10 is refused until "lead none is allowed", and
    // board 11 until its last row; these two are accepted only because no refused row before them
    // was stored. 3NT needs nine tricks, so +5 would be 14 and -10 would be -1.
    const ResultCase<int> cases[] = {
        {"contract made", 9, k3NT, 0, 1, CCard_brg::kLastCard, 1, 111},
        {"no contract", 10, 0, 0, 1, CCard_brg::kLastCard, 0, 999},
        {"cancel code as contract", 10, 70, 0, 1, CCard_brg::kLastCard, 0, 999},
        {"no declarer", 10, k3NT, 0, -1, CCard_brg::kLastCard, 0, 999},
        {"declarer 4", 10, k3NT, 0, 4, CCard_brg::kLastCard, 0, 999},
        {"double code not a double", 10, k3NT, 12, 1, CCard_brg::kLastCard, 0, 999},
        {"result 7 is no result", 10, k3NT, 0, 1, CCard_brg::kLastCard, 7, 999},
        {"more than 13 tricks", 10, k3NT, 0, 1, CCard_brg::kLastCard, 5, 999},
        {"fewer than 0 tricks", 10, k3NT, 0, 1, CCard_brg::kLastCard, -10, 999},
        {"result far out of range", 10, k3NT, 0, 1, CCard_brg::kLastCard, 2147483647, 999},
        {"lead none is allowed", 10, k7NT, CBid_static::kRedouble, 2, CCard_brg::kNoCard, 0, 111},
        {"passed out with double", 11, CBid_static::kPass, CBid_static::kDouble, -1,
         CCard_brg::kNoCard, 7, 999},
        {"passed out", 11, CBid_static::kPass, 0, -1, CCard_brg::kNoCard, 7, 111},
    };
    HandlerFixture f;
    auto t = table_of(f, 1);
    // Boards 9 to 11 can be entered only once the table is in round 2.
    finish_round_one(t);
    for (const auto& c : cases) {
        auto a = t.result(c.board, c.contract, c.dbl, c.declarer, c.lead, c.result);
        EXPECT_EQ(a.Get_yaMsgID(), c.expected) << c.name << ": " << notes(a);
    }
    // Three notrump tricks make 100, the overtrick 30 and the vulnerable game 500: 630 for EW,
    // stored from the side of NS.
    EXPECT_EQ(f.storage->result(1, 9)->ns_score, -630);   // 3NT+1 by E, EW vulnerable
    // 7NT redoubled counts 220 × 4 = 880 for tricks, 500 for the game, 1500 for the grand slam and
    // 100 for the redouble, 2980 in all.
    EXPECT_EQ(f.storage->result(1, 10)->ns_score, 2980);  // 7NTXX= by S, both vulnerable
}

TEST(ServerResults, TricksBoardsScoreAsAOneLevelContract) {
    HandlerFixture f;
    auto t = table_of(f, 1);
    finish_round_one(t);
    // Eight results finish round 2 and open board 17. They carry their own contract, so no bidding
    // is entered first.
    for (int board = 9; board <= 16; ++board) t.result(board, k1NT, 0, 0, CCard_brg::kFirstCard, 0);
    auto record = t.open_board(17);
    Json::Value v = JsonFunc_std::GetItem_JsonValue(&record, 85);
    // Key 8 of the record tells the terminal that only tricks are entered for this board. Declarer
    // and hint come along with it.
    EXPECT_TRUE(JsonFunc_std::GetValue_bool_byINT(&v, 8));
    EXPECT_EQ(JsonFunc_std::GetValue_int(&v, 51), 2);  // S, from the event
    EXPECT_EQ(JsonFunc_std::GetValue_str(&v, 52), "NS 24 HCP");
    // Hearts (1H = 34) by S with 9 tricks: 1H+2.
    auto a = t.result(17, 34, 0, 2, 0, 2);
    ASSERT_EQ(a.Get_yaMsgID(), 111);
    EXPECT_EQ(JsonFunc_std::GetValue_str(&a, 92), "Board 17: S ♥ 9 tricks NS +140");
    EXPECT_EQ(t.result(18, k4H, 0, 2, 0, 0).Get_yaMsgID(), 999);                    // not one-level
    EXPECT_EQ(t.result(18, 34, CBid_static::kDouble, 2, 0, 0).Get_yaMsgID(), 999);  // no doubles
}

TEST(ServerResults, TricksBoardWithoutADeclarerProposesNone) {
    std::string text;
    ASSERT_TRUE(engine::FileUtils::read_file(TT_DEMO_EVENT, text));
    Json::Value v;
    JsonFunc_std::fromString(&v, text);
    // Changing round 1 makes board 1 a tricks board, so no earlier round has to be played. The
    // demo names no declarer for these boards.
    v["rounds"][0]["mode"] = "tricks";
    v["rounds"][0]["screens"] = false;
    std::string error;
    auto event = server::EventLoader::load_text(v.toStyledString(), "", &error);
    ASSERT_TRUE(event) << error;
    HandlerFixture f(*event);
    auto t = table_of(f, 1);
    auto record = t.open_board(1);
    Json::Value r = JsonFunc_std::GetItem_JsonValue(&record, 85);
    EXPECT_TRUE(JsonFunc_std::GetValue_bool_byINT(&r, 8));
    // -1 must come through as it is, because 0 would propose North.
    EXPECT_EQ(JsonFunc_std::GetValue_int(&r, 51, 0, 0), -1);
}

TEST(ServerResults, RoundMovesOnWhenEveryBoardHasAResult) {
    HandlerFixture f;
    auto t = table_of(f, 1);
    finish_round_one(t);
    auto list = f.send(request(111)).answer;
    EXPECT_EQ(boards_of(list).front().first, 9);
    EXPECT_EQ(JsonFunc_std::GetValue_str(&list, 87), "Round 2 - Table 1 (Open room)");
    // The other table is still in round 1.
    EXPECT_EQ(boards_of(f.send(request(111, 2)).answer).front().first, 1);
}

TEST(ServerResults, ClearInputDropsResultsAndWithKey82TheBidding) {
    HandlerFixture f;
    auto t = table_of(f, 1);
    for (int board = 1; board <= 3; ++board) {
        for (char bid : {k1NT, CBid_static::kPass, CBid_static::kPass, CBid_static::kPass})
            t.call(board, bid);
        t.result(board, 0, 0, -1, CCard_brg::kFirstCard, 0);
    }
    // Without key 82 the results go and the four calls stay, so the boards can be entered again
    // without new bidding. Board 3 lies outside the span and keeps its result.
    auto a = f.send(clear("1~2", false, false)).answer;
    ASSERT_EQ(a.Get_yaMsgID(), 111);
    EXPECT_EQ(JsonFunc_std::GetValue_str(&a, 92), "Cleared boards 1~2");
    EXPECT_FALSE(f.storage->result(1, 1).has_value());
    EXPECT_EQ(f.storage->calls(1, 1).size(), 4u);
    EXPECT_TRUE(f.storage->result(1, 3).has_value());
    EXPECT_EQ(boards_of(a)[0], std::make_pair(1, true));

    ASSERT_EQ(f.send(clear("1,3", true, false)).answer.Get_yaMsgID(), 111);
    EXPECT_TRUE(f.storage->calls(1, 1).empty());
    EXPECT_TRUE(f.storage->calls(1, 3).empty());
    // "1,3" is a list and not a span, so board 2 between them keeps its bidding.
    EXPECT_EQ(f.storage->calls(1, 2).size(), 4u);
}

TEST(ServerResults, CancelModeMarksBoardsCancelledInTheHistory) {
    HandlerFixture f;
    // Boards 7 and 8 have neither bidding nor a result, and cancelling does not need either.
    auto a = f.send(clear("7~8", false, true)).answer;
    ASSERT_EQ(a.Get_yaMsgID(), 111);
    EXPECT_EQ(JsonFunc_std::GetValue_str(&a, 92), "Cancelled boards 7~8");
    auto stored = f.storage->result(1, 8);
    ASSERT_TRUE(stored.has_value());
    // A cancelled board is stored as a result with its own status. It therefore counts as done in
    // the list of boards, which the false for board 8 below shows.
    EXPECT_EQ(stored->status, server::ResultStatus::Cancelled);
    EXPECT_EQ(boards_of(a)[7], std::make_pair(8, false));
    CommMsg_kk r = request(116);
    JsonFunc_std::Add_str_(&r, 23, kTdPassword);
    auto history = f.send(r).answer;
    Json::Value rows = JsonFunc_std::GetItem_JsonValue(&history, 85);
    // The history names the TD's cancelling in field 3 of its row, where a terminal would show it
    // among the results.
    EXPECT_EQ(JsonFunc_std::GetValue_str(JsonFunc_std::array_element(&rows, 0), 3), "TD Cancel");
}

TEST(ServerResults, ClearRefusalsChangeNothing) {
    HandlerFixture f;
    auto t = table_of(f, 1);
    for (char bid : {k1NT, CBid_static::kPass, CBid_static::kPass, CBid_static::kPass})
        t.call(1, bid);
    t.result(1, 0, 0, -1, CCard_brg::kFirstCard, 0);
    // All but the empty range name board 1, which has both bidding and a result. A request carried
    // out in part, such as "1,30" up to the board that is not allowed, would show in the checks
    // after the loop. The huge span has to be refused rather than walked through.
    const std::vector<CommMsg_kk> refused = {
        clear("1", true, false, "wrong"),
        clear("", true, false),
        clear("1~x", true, false),
        clear("3~1", true, false),
        clear("1,0", true, false),
        clear("1~1000000000", true, false),
        clear("1,30", true, false),
        clear("1", false, true),  // cancelling would throw an entered result away
    };
    for (const auto& r : refused) {
        EXPECT_EQ(f.send(r).answer.Get_yaMsgID(), 999) << JsonFunc_std::GetValue_str(&r, 25);
    }
    EXPECT_TRUE(f.storage->result(1, 1).has_value());
    EXPECT_EQ(f.storage->calls(1, 1).size(), 4u);
}

TEST(ServerResults, CodesOutsideTheirRangesAreRefusedNotWrapped) {
    // Each value, narrowed to a byte or to an int, would land on a valid
    // code: 300 and -212 on 3♥ (44), 324 on X (68), 303 on no lead (47),
    // 2^32 + 9 on board 9.
    struct Case {
        std::string name;
        int key;
        // A JSON value rather than an int, so that text, fractions and numbers beyond the range of
        // an int reach the server as they are.
        Json::Value value;
        std::string refusal;
    };
    // Further examples: -188 + 256 is 68 again, 257 would become declarer 1 and 4294967343 is 2^32
    // + 47. A fraction cut off at 44 would also pass for 3H, and the text "44" must not be
    // converted.
    const Case cases[] = {
        {"contract 300", 11, 300, "Invalid contract."},
        {"contract -212", 11, -212, "Invalid contract."},
        {"contract as text", 11, "44", "Invalid contract."},
        {"contract fraction", 11, 44.5, "Invalid contract."},
        {"double 324", 12, 324, "Invalid contract."},
        {"double -188", 12, -188, "Invalid contract."},
        {"lead 303", 15, 303, "Invalid opening lead."},
        {"lead past int", 15, 4294967343.0, "Invalid opening lead."},
        {"declarer 257", 13, 257, "Invalid declarer."},
        {"result 2^32 + 1", 16, 4294967297.0, "Impossible result."},
        {"board 2^32 + 9", 3, 4294967305.0, "Invalid board number."},
    };
    HandlerFixture f;
    auto t = table_of(f, 1);
    finish_round_one(t);
    // 3NT doubled by E, one down: valid as it stands.
    Json::Value good;
    // A complete, valid record. Each case changes one field of a copy, so the refusal can come
    // from that field alone.
    good[k(key::kInputBoardNum)] = 9;
    good[k(key::kInputContract)] = k3NT;
    good[k(key::kInputDouble)] = CBid_static::kDouble;
    good[k(key::kInputDeclarer)] = 1;
    good[k(key::kInputLead)] = CCard_brg::kLastCard;
    good[k(key::kInputResult)] = -1;
    for (const auto& c : cases) {
        Json::Value record = good;
        // The number of the case is the field's key in the record, so this overwrites the valid
        // value: key 11 is the contract, 15 the lead.
        record[std::to_string(c.key)] = c.value;
        CommMsg_kk r = request(141);
        JsonFunc_std::AddItem_JsonValue(&r, 85, &record);
        auto out = f.send(r);
        EXPECT_EQ(out.answer.Get_yaMsgID(), 999) << c.name;
        EXPECT_EQ(notes(out.answer), c.refusal) << c.name;
        EXPECT_FALSE(f.storage->result(1, 9).has_value()) << c.name;
    }
    CommMsg_kk r = request(141);
    JsonFunc_std::AddItem_JsonValue(&r, 85, &good);
    // The unchanged record is accepted on the same board, which proves that the refusals came from
    // the changed values and that none of them was stored.
    ASSERT_EQ(f.send(r).answer.Get_yaMsgID(), 111);
    EXPECT_EQ(f.storage->result(1, 9)->ns_score, 200);  // EW vulnerable
}
