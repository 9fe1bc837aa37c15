// The event exported as PBN and read back with the tests' own reader.
#include "server/PbnExport.h"

#include <gtest/gtest.h>

#include "PbnReader_support.h"
#include "ServerTest_support.h"
#include "bridge/CBid_static.h"
#include "net/JsonFunc_std.h"
#include "support/WireValues.h"

using namespace servertest;

namespace {

constexpr char k1NT = test_support::call(1, 4), k3NT = test_support::call(3, 4);

auto table_of(HandlerFixture& f, int recorder) {
    auto send = [&f](const CommMsg_kk& r) { return f.send(r).answer; };
    return ScriptedTable<decltype(send)>(send, recorder);
}

// Table 1 bids and plays board 1 (N 1NT alerted by both sides, S 3NT,
// made with an overtrick after the ace of spades), passes board 2 out and
// has board 3 cancelled by the TD; table 2 plays nothing.
HandlerFixture played_event() {
    HandlerFixture f;
    auto t = table_of(f, 1);
    CommMsg_kk lineup = request(123);
    JsonFunc_std::Add_str_(&lineup, 110, "Alice Chen");
    JsonFunc_std::Add_str_(&lineup, 111, "Gina Rossi");
    JsonFunc_std::Add_str_(&lineup, 112, "Bo Li");
    JsonFunc_std::Add_str_(&lineup, 113, "Hugo Martin");
    EXPECT_EQ(f.send(lineup).answer.Get_yaMsgID(), 111);

    t.open_board(1);
    t.call(1, k1NT, true);
    t.call(1, CBid_static::kPass);
    CommMsg_kk alert = request(155);
    JsonFunc_std::Add_int_(&alert, 25, 1);
    JsonFunc_std::Add_int_(&alert, 14, 0);
    EXPECT_EQ(f.send(alert).answer.Get_yaMsgID(), 155);
    for (char bid : {k3NT, CBid_static::kPass, CBid_static::kPass, CBid_static::kPass})
        t.call(1, bid);
    EXPECT_EQ(t.result(1, 0, 0, -1, CCard_brg::kLastCard, 1).Get_yaMsgID(), 111);

    t.open_board(2);
    for (char bid :
         {CBid_static::kPass, CBid_static::kPass, CBid_static::kPass, CBid_static::kPass})
        t.call(2, bid);
    EXPECT_EQ(t.result(2, 0, 0, -1, CCard_brg::kNoCard, 7).Get_yaMsgID(), 111);

    CommMsg_kk cancel = request(193);
    JsonFunc_std::Add_str_(&cancel, 25, "3");
    JsonFunc_std::Add_str_(&cancel, 23, kTdPassword);
    JsonFunc_std::Add_bool_byINT(&cancel, 89, true);
    EXPECT_EQ(f.send(cancel).answer.Get_yaMsgID(), 111);
    return f;
}

}  // namespace

TEST(PbnExport, OneGamePerPlayedBoardWithTheMandatoryTagsFirst) {
    HandlerFixture f = played_event();
    const std::string text = server::PbnExport::to_pbn(f.event, *f.storage);
    const PbnFile file = read_pbn(text);
    ASSERT_EQ(file.problem, "");
    EXPECT_TRUE(file.crlf);
    ASSERT_EQ(file.comments.size(), 2u);
    EXPECT_EQ(file.comments[0], "% PBN 2.1");
    EXPECT_EQ(file.comments[1], "% EXPORT");
    ASSERT_EQ(file.games.size(), 2u);  // the cancelled board is not a game

    const std::vector<std::string> mandatory = {
        "Event",  "Site",       "Date", "Board",   "West",     "North",    "East",  "South",
        "Dealer", "Vulnerable", "Deal", "Scoring", "Declarer", "Contract", "Result"};
    for (const auto& game : file.games) {
        const auto names = game.names();
        ASSERT_GE(names.size(), mandatory.size());
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 15), mandatory);
        // The identification section ends with the supplemental tags in
        // alphabetical order, each once; only the auction section follows.
        std::size_t end = 15;
        while (end < names.size() && names[end] != "Auction") ++end;
        const std::vector<std::string> supplemental(names.begin() + 15, names.begin() + end);
        EXPECT_EQ(supplemental, (std::vector<std::string>{"Room", "Round", "Score", "Table"}));
        for (std::size_t i = end; i < names.size(); ++i) {
            EXPECT_TRUE(names[i] == "Auction" || names[i] == "Note") << names[i];
        }
        EXPECT_EQ(game.value("Event"), "Club teams demo");
        EXPECT_EQ(game.value("Site"), "?");  // never known
        EXPECT_EQ(game.value("Deal"), "?");
        EXPECT_EQ(game.value("Scoring"), "IMP");
        EXPECT_EQ(game.value("Table"), "1");
        EXPECT_EQ(game.value("Room"), "Open");
        EXPECT_EQ(game.value("Round"), "1");
        EXPECT_EQ(game.value("North"), "Alice Chen");
        EXPECT_EQ(game.value("West"), "Hugo Martin");
    }
}

TEST(PbnExport, ContractAuctionWithAlertNotesLeadAndScore) {
    HandlerFixture f = played_event();
    const PbnFile file = read_pbn(server::PbnExport::to_pbn(f.event, *f.storage));
    ASSERT_EQ(file.games.size(), 2u);
    const PbnGame& one = file.games[0];
    EXPECT_EQ(one.value("Board"), "1");
    EXPECT_EQ(one.value("Dealer"), "N");
    EXPECT_EQ(one.value("Vulnerable"), "None");
    EXPECT_EQ(one.value("Declarer"), "N");  // North named no trump first
    EXPECT_EQ(one.value("Contract"), "3NT");
    EXPECT_EQ(one.value("Result"), "10");
    EXPECT_EQ(one.value("Score"), "NS 430");
    const PbnTag* auction = one.tag("Auction");
    ASSERT_NE(auction, nullptr);
    EXPECT_EQ(auction->value, "N");
    EXPECT_EQ(auction->section, (std::vector<std::string>{"1NT =1= Pass 3NT Pass", "Pass Pass"}));
    std::vector<std::string> notes;
    for (const auto& t : one.tags) {
        if (t.name == "Note") notes.push_back(t.value);
    }
    EXPECT_EQ(notes, (std::vector<std::string>{"1:Alert; alerted by partner"}));
    // East leads against North; with no deal there is no play section and
    // the lead is a commentary.
    EXPECT_EQ(one.tag("Play"), nullptr);
    EXPECT_EQ(one.commentaries, (std::vector<std::string>{"Opening lead E: SA"}));

    const PbnGame& two = file.games[1];
    EXPECT_EQ(two.value("Board"), "2");
    EXPECT_EQ(two.value("Dealer"), "E");
    EXPECT_EQ(two.value("Contract"), "Pass");
    EXPECT_EQ(two.value("Declarer"), "");  // not applicable to a passed-out board
    EXPECT_EQ(two.value("Result"), "");
    EXPECT_EQ(two.value("Score"), "NS 0");
    EXPECT_EQ(two.tag("Auction")->section, (std::vector<std::string>{"Pass Pass Pass Pass"}));
    EXPECT_EQ(two.tag("Play"), nullptr);
    EXPECT_TRUE(two.commentaries.empty());
}

// With the board's deal the lead opens a play section, and the deal's
// analysis takes its alphabetical place among the supplemental tags.
TEST(PbnExport, WithTheDealTheLeadIsAPlaySectionAfterTheAuction) {
    HandlerFixture f = played_event();
    server::StoredDeal deal;
    deal.board = 1;
    deal.deal = "N:AKQJ.AKQ.AKQ.AKQ T987.JT9.JT9.JT9 6543.876.876.876 2.5432.5432.5432";
    ASSERT_TRUE(f.storage->put_deals({deal}));
    deal.tricks = "dddddddddd0000000000";
    deal.par_score = 2220;
    deal.par_contract = "NS 7NT";
    ASSERT_TRUE(f.storage->put_analysis(deal));
    const PbnFile file = read_pbn(server::PbnExport::to_pbn(f.event, *f.storage));
    ASSERT_EQ(file.problem, "");
    const PbnGame& one = file.games[0];
    EXPECT_EQ(one.value("Deal").substr(0, 2), "N:");
    const auto names = one.names();
    const std::vector<std::string> after_mandatory(names.begin() + 15, names.end());
    EXPECT_EQ(after_mandatory,
              (std::vector<std::string>{"OptimumResultTable", "OptimumScore", "ParContract", "Room",
                                        "Round", "Score", "Table", "Auction", "Note", "Play"}));
    EXPECT_EQ(one.tag("Play")->value, "E");
    EXPECT_EQ(one.tag("Play")->section, (std::vector<std::string>{"SA - - -", "*"}));
    EXPECT_TRUE(one.commentaries.empty());
    EXPECT_EQ(file.games[1].value("Deal"), "?");  // board 2 has no deal
}

TEST(PbnExport, TagValuesAreEscapedAndKeptOnOneLine) {
    // (value, quoted): escapes, control characters (C0, DEL, C1) as
    // spaces, bytes that are not UTF-8 as "?".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"},
        {"Bo \"Rock\" Li", "Bo \\\"Rock\\\" Li"},
        {"back\\slash", "back\\\\slash"},
        {"two\r\nlines", "two  lines"},
        {"tab\tdel\x7f", "tab del "},
        {"c1\xc2\x85next", "c1 next"},
        {"\xe5\x8c\x97\xe5\xae\xb6", "\xe5\x8c\x97\xe5\xae\xb6"},  // UTF-8 passes unchanged
        {"Jos\xc3\xa9", "Jos\xc3\xa9"},
        {"bad\xff", "bad?"},
        {"cut\xe5\x8c", "cut??"},
        {"overlong\xc0\xaf", "overlong??"},
        {"surrogate\xed\xa0\x80", "surrogate???"},
        {"lone\x80tail", "lone?tail"},
    };
    for (const auto& [value, quoted] : cases) {
        EXPECT_EQ(server::PbnExport::quoted(value), quoted) << value;
    }
}

// Pairs 1-3 sit North-South and 4-6 move: at table 1, round 1 seats pairs
// 1 and 4, round 2 pairs 1 and 5.
TEST(PbnExport, PlayersComeFromTheMovementAndAnEnteredLineUpOverridesThem) {
    const auto event = mitchell_event();
    auto storage = server::Storage::open(":memory:", nullptr);
    for (int board : {1, 3, 5}) {
        server::StoredResult r;
        r.table = 1;
        r.board = board;
        r.round = (board + 1) / 2;
        r.contract = k3NT;
        r.declarer = 0;
        r.result = 0;
        r.ns_score = 400;
        ASSERT_TRUE(storage->put_result(r));
    }
    // Round 1's line-up names every seat; round 3's only South.
    ASSERT_TRUE(storage->put_lineup(1, 1, {"Ann", "Ed", "Sue", "Wu"}));
    ASSERT_TRUE(storage->put_lineup(1, 3, {"", "", "Sam", ""}));
    const PbnFile file = read_pbn(server::PbnExport::to_pbn(event, *storage));
    ASSERT_EQ(file.problem, "");
    ASSERT_EQ(file.games.size(), 3u);
    struct Expect {
        const char* north;
        const char* east;
        const char* south;
        const char* west;
    };
    const Expect expected[] = {
        {"Ann", "Ed", "Sue", "Wu"},                      // as entered
        {"First 1", "First 5", "Second 1", "Second 5"},  // other pairs: not round 1's line-up
        {"First 1", "First 6", "Sam", "Second 6"},       // one seat entered
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const PbnGame& g = file.games[i];
        EXPECT_EQ(g.value("North"), expected[i].north) << i;
        EXPECT_EQ(g.value("East"), expected[i].east) << i;
        EXPECT_EQ(g.value("South"), expected[i].south) << i;
        EXPECT_EQ(g.value("West"), expected[i].west) << i;
        EXPECT_EQ(g.value("Scoring"), "MP");
        EXPECT_EQ(g.tag("Room"), nullptr);  // a pairs event has no rooms
    }
}

// Every bid from 1C to 7NT, each doubled and redoubled, then three
// passes: 108 calls, 105 of them alerted in three ways.
TEST(PbnExport, AlertsShareOneNotePerDistinctText) {
    const auto event = mitchell_event();
    auto storage = server::Storage::open(":memory:", nullptr);
    std::vector<char> codes;
    for (char bid = 32; bid <= 66; ++bid) {
        for (char c : {bid, static_cast<char>(68), static_cast<char>(69)}) codes.push_back(c);
    }
    for (int i = 0; i < 3; ++i) codes.push_back(CBid_static::kPass);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        server::StoredCall c;
        c.code = codes[i];
        c.alert_self = i < 105 && i % 3 != 2;
        c.alert_pd = i < 105 && i % 3 != 0;
        ASSERT_TRUE(storage->append_call(1, 1, static_cast<int>(i), c));
    }
    server::StoredResult r;
    r.table = 1;
    r.board = 1;
    r.round = 1;
    r.contract = 66;
    r.doubled = CBid_static::kRedouble;
    r.declarer = 0;
    r.result = -13;
    r.ns_score = -7600;
    ASSERT_TRUE(storage->put_result(r));
    const PbnFile file = read_pbn(server::PbnExport::to_pbn(event, *storage));
    ASSERT_EQ(file.problem, "");
    ASSERT_EQ(file.games.size(), 1u);
    std::vector<std::string> notes;
    for (const auto& t : file.games[0].tags) {
        if (t.name == "Note") notes.push_back(t.value);
    }
    EXPECT_EQ(notes, (std::vector<std::string>{"1:Alert", "2:Alert; alerted by partner",
                                               "3:Alerted by partner"}));
    // Every call's mark names the note of its own alert.
    std::vector<std::string> tokens;
    for (const auto& line : file.games[0].tag("Auction")->section) {
        std::size_t start = 0;
        while (start < line.size()) {
            const std::size_t end = std::min(line.find(' ', start), line.size());
            tokens.push_back(line.substr(start, end - start));
            start = end + 1;
        }
    }
    std::size_t call = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].front() == '=') continue;
        const bool self = call < 105 && call % 3 != 2;
        const bool partner = call < 105 && call % 3 != 0;
        const std::string mark =
            i + 1 < tokens.size() && tokens[i + 1].front() == '=' ? tokens[i + 1] : std::string();
        const std::string expected = self && partner ? "=2=" : self ? "=1=" : partner ? "=3=" : "";
        EXPECT_EQ(mark, expected) << "call " << call;
        ++call;
    }
    EXPECT_EQ(call, codes.size());
}

// Names as a terminal or an event file may send them, through the whole
// export and back: every line within 255 characters, no control
// character, and the character set the file says it uses.
TEST(PbnExport, HostileNamesKeepTheFileWithinTheStandard) {
    struct Case {
        std::string name;
        std::string read_back;
        bool utf8;
    };
    const std::string quotes(136, '"');
    const std::vector<Case> cases = {
        {quotes, std::string(122, '"'), false},  // 244 characters escaped: the line stops at 255
        {"Jos\xc3\xa9 M\xc3\xbcller", "Jos\xc3\xa9 M\xc3\xbcller", false},  // fits ISO 8859/1
        {"\xe5\x8c\x97\xe5\xae\xb6", "\xe5\x8c\x97\xe5\xae\xb6", true},     // needs UTF-8
        {"del\x7f c1\xc2\x9f bad\xfe", "del  c1  bad?", false},
    };
    for (const auto& c : cases) {
        auto event = mitchell_event();
        event.name = c.name;
        event.teams[0].players[0] = c.name;
        auto storage = server::Storage::open(":memory:", nullptr);
        server::StoredResult r;
        r.table = 1;
        r.board = 3;
        r.round = 2;
        r.contract = CBid_static::CBid_static::kPass;
        ASSERT_TRUE(storage->put_result(r));
        const std::string text = server::PbnExport::to_pbn(event, *storage);
        const PbnFile file = read_pbn(text);
        EXPECT_EQ(file.problem, "") << c.name;
        EXPECT_LE(file.longest_line, 255u) << c.name;
        EXPECT_EQ(file.utf8, c.utf8) << c.name;
        ASSERT_EQ(file.games.size(), 1u);
        EXPECT_EQ(file.games[0].value("Event"), c.read_back);
        EXPECT_EQ(file.games[0].value("North"), c.read_back);
        EXPECT_EQ(file.comments.front(), "% PBN 2.1");
    }
}

TEST(PbnExport, AnEventWithoutResultsIsTheHeaderAlone) {
    HandlerFixture f;
    const PbnFile file = read_pbn(server::PbnExport::to_pbn(f.event, *f.storage));
    EXPECT_EQ(file.problem, "");
    EXPECT_EQ(file.comments.size(), 2u);
    EXPECT_TRUE(file.games.empty());
}
