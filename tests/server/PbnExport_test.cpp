// The event exported as PBN and read back with the tests' own reader.
#include <gtest/gtest.h>

#include "PbnReader_support.h"
#include "ServerTest_support.h"
#include "net/JsonFunc_std.h"
#include "server/PbnExport.h"

using namespace servertest;

namespace {

constexpr char k1NT = 36, k3NT = 46, kPass = 67;
constexpr char kSpadeAce = 99, kNoCard = 47;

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
    t.call(1, kPass);
    CommMsg_kk alert = request(155);
    JsonFunc_std::Add_int_(&alert, 25, 1);
    JsonFunc_std::Add_int_(&alert, 14, 0);
    EXPECT_EQ(f.send(alert).answer.Get_yaMsgID(), 155);
    for (char bid : {k3NT, kPass, kPass, kPass}) t.call(1, bid);
    EXPECT_EQ(t.result(1, 0, 0, -1, kSpadeAce, 1).Get_yaMsgID(), 111);

    t.open_board(2);
    for (char bid : {kPass, kPass, kPass, kPass}) t.call(2, bid);
    EXPECT_EQ(t.result(2, 0, 0, -1, kNoCard, 7).Get_yaMsgID(), 111);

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

    const std::vector<std::string> mandatory = {"Event",  "Site",       "Date",  "Board",
                                                "West",   "North",      "East",  "South",
                                                "Dealer", "Vulnerable", "Deal",  "Scoring",
                                                "Declarer", "Contract", "Result"};
    for (const auto& game : file.games) {
        const auto names = game.names();
        ASSERT_GE(names.size(), mandatory.size());
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 15), mandatory);
        // Supplemental tags follow in alphabetical order, each once.
        std::vector<std::string> rest;
        for (std::size_t i = 15; i < names.size(); ++i) {
            if (names[i] != "Note") rest.push_back(names[i]);
        }
        EXPECT_TRUE(std::is_sorted(rest.begin(), rest.end()));
        EXPECT_EQ(std::adjacent_find(rest.begin(), rest.end()), rest.end());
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
    EXPECT_EQ(auction->section,
              (std::vector<std::string>{"1NT =1= Pass 3NT Pass", "Pass Pass"}));
    std::vector<std::string> notes;
    for (const auto& t : one.tags) {
        if (t.name == "Note") notes.push_back(t.value);
    }
    EXPECT_EQ(notes, (std::vector<std::string>{"1:Alert; alerted by partner"}));
    // Only the lead is known: East leads against North.
    const PbnTag* play = one.tag("Play");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->value, "E");
    EXPECT_EQ(play->section, (std::vector<std::string>{"SA - - -", "*"}));

    const PbnGame& two = file.games[1];
    EXPECT_EQ(two.value("Board"), "2");
    EXPECT_EQ(two.value("Dealer"), "E");
    EXPECT_EQ(two.value("Contract"), "Pass");
    EXPECT_EQ(two.value("Declarer"), "");  // not applicable to a passed-out board
    EXPECT_EQ(two.value("Result"), "");
    EXPECT_EQ(two.value("Score"), "NS 0");
    EXPECT_EQ(two.tag("Auction")->section, (std::vector<std::string>{"Pass Pass Pass Pass"}));
    EXPECT_EQ(two.tag("Play"), nullptr);
}

TEST(PbnExport, TagValuesAreEscapedAndKeptOnOneLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"},
        {"Bo \"Rock\" Li", "Bo \\\"Rock\\\" Li"},
        {"back\\slash", "back\\\\slash"},
        {"two\r\nlines", "two  lines"},
        {"\xe5\x8c\x97\xe5\xae\xb6", "\xe5\x8c\x97\xe5\xae\xb6"},  // UTF-8 passes unchanged
    };
    for (const auto& [value, quoted] : cases) {
        EXPECT_EQ(server::PbnExport::quoted(value), quoted) << value;
        const PbnFile back = read_pbn("[Event \"" + server::PbnExport::quoted(value) + "\"]\r\n");
        ASSERT_EQ(back.games.size(), 1u);
        // Read back, the value is what was written, bar the line breaks.
        std::string expected = value;
        for (char& c : expected) {
            if (c == '\r' || c == '\n') c = ' ';
        }
        EXPECT_EQ(back.games[0].value("Event"), expected);
    }
}

TEST(PbnExport, AnEventWithoutResultsIsTheHeaderAlone) {
    HandlerFixture f;
    const PbnFile file = read_pbn(server::PbnExport::to_pbn(f.event, *f.storage));
    EXPECT_EQ(file.problem, "");
    EXPECT_EQ(file.comments.size(), 2u);
    EXPECT_TRUE(file.games.empty());
}
