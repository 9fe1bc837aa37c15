// Deals imported or dealt, their double-dummy analysis, and the rule that a
// table sees a hand record only once it has finished the board.
#include "server/HandRecords.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "PbnReader_support.h"
#include "ServerTest_support.h"
#include "bridge/CSeat_const.h"
#include "bridge/HandRecord_toPad.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "server/ConsoleServer.h"
#include "server/ConsoleView.h"
#include "server/DoubleDummy.h"
#include "server/HandRecordPages.h"
#include "server/PbnDeals.h"
#include "server/PbnExport.h"
#include "server/RandomDealer.h"
#include "support/WireValues.h"

using namespace servertest;

namespace {

// Strain 4 is no trump, in the same order as the trick tables below: clubs 0 to no trump 4.
constexpr char k1NT = test_support::call(1, 4);
// The boards of the demo event, numbered from 1. An import is refused when one of them has no
// deal, so demo_file() has to cover them all.
constexpr int kDemoBoards = 24;

// Published hand records with their printed double-dummy tables: tricks for
// N, E, S, W in clubs, diamonds, hearts, spades, no trump (-1: not printed).
struct Published {
    int board;
    const char* deal;
    // Indexed by seat, then strain: tricks[0][4] of board 1 is 13, North's tricks in no trump.
    int tricks[4][5];
};
const Published kPublished[] = {
    {1,
     "N:J8.AK985.AJ6.AJ8 QT4.Q2.9874.9753 A5.JT74.KT32.KQ2 K97632.63.Q5.T64",
     {{10, 13, 13, 8, 13}, {1, 0, 0, 5, 0}, {10, 13, 13, 8, 13}, {1, 0, 0, 5, 0}}},
    {2,
     "E:QT7642.K.KT73.92 K.AQ732.Q65.KJT5 AJ53.J8.J42.AQ74 98.T9654.A98.863",
     {{6, 4, 8, 3, 5}, {6, 8, 4, 10, 7}, {6, 4, 9, 3, 5}, {6, 8, 4, 10, 7}}},
    {8,
     "W:9843.53.QT4.Q983 K7.AK87.A87.AJ52 AJ5.QT9.9532.T76 QT62.J642.KJ6.K4",
     {{10, 10, 11, 10, 10}, {-1, -1, -1, -1, -1}, {10, 10, 11, 10, 11}, {-1, -1, -1, 3, 2}}},
};

// A deal for each of the demo's boards: the published ones, and for the
// rest the first one turned by the board number.
std::map<int, Deal_brg> demo_deals() {
    Deal_brg base;
    Deal_brg::from_pbn(kPublished[0].deal, &base);
    std::map<int, Deal_brg> deals;
    for (int board = 1; board <= kDemoBoards; ++board) {
        Deal_brg turned;
        // The 52 card codes run from 48 to 99. Adding the board number to the holder passes whole
        // hands round the table, so each seat still gets 13 cards: on board 3, East's cards go to
        // (1 + 3) % 4 = 0, North. On board 4 nothing moves, and the deal equals the published one
        // of board 1.
        for (char card = 48; card < 100; ++card) turned.give(card, (base.holder(card) + board) % 4);
        deals[board] = turned;
    }
    // Comes after the loop, so that the published deals replace the turned ones for boards 1, 2
    // and 8.
    for (const auto& p : kPublished) Deal_brg::from_pbn(p.deal, &deals[p.board]);
    return deals;
}

// Writes one PBN game; the empty line at its end separates it from the next. An empty dealer
// leaves the tag out, which the reader accepts.
std::string game(int board, const std::string& deal, const std::string& dealer = "") {
    std::string out = "[Board \"" + std::to_string(board) + "\"]\n";
    if (!dealer.empty()) out += "[Dealer \"" + dealer + "\"]\n";
    return out + "[Deal \"" + deal + "\"]\n\n";
}

std::string demo_file() {
    std::string text = "% PBN 2.1\n";
    // Each deal is written from the dealer's hand on, so board 2 begins with "E:" and carries the
    // Dealer tag E.
    for (const auto& [board, deal] : demo_deals()) {
        text += game(board, deal.to_pbn(CSeat_const::dealer_of_board(board)),
                     std::string(1, "NESW"[CSeat_const::dealer_of_board(board)]));
    }
    return text;
}

CommMsg_kk hand_record_request(int board, int recorder = 1) {
    CommMsg_kk r = request(msg::kHandRecord, recorder);
    JsonFunc_std::Add_int_(&r, key::kBoardNum, board);
    return r;
}

HandRecord_toPad record_of(const CommMsg_kk& answer) {
    Json::Value v = JsonFunc_std::GetItem_JsonValue(&answer, key::kRecord);
    HandRecord_toPad record;
    record.Data_x_Json(&v, false);
    return record;
}

// Table 1 bids 1NT by North on board 1 and makes it with an overtrick.
void play_board_1(HandlerFixture& f) {
    auto send = [&f](const CommMsg_kk& r) { return f.send(r).answer; };
    ScriptedTable<decltype(send)> t(send, 1);
    t.open_board(1);
    // North deals board 1, so the first call is North's, and the three passes end the auction.
    for (char bid : {k1NT, CBid_static::kPass, CBid_static::kPass, CBid_static::kPass})
        t.call(1, bid);
    // A board list in answer means that the result was accepted. A failed ASSERT leaves only this
    // helper, not the test that called it.
    ASSERT_EQ(t.result(1, 0, 0, -1, CCard_brg::kLastCard, 1).Get_yaMsgID(), msg::kBoardList);
}

}  // namespace

TEST(PbnDeals, AFileIsCheckedAgainstTheEvent) {
    const server::EventConfig event = demo_event();
    const std::string good = demo_file();
    // Several refused cases put a faulty game in front of a complete file that has the same board
    // again. The error must name the fault itself and not the repeat.
    struct Case {
        std::string text;
        const char* error;  // a part of it; empty: accepted
    } cases[] = {
        {good, ""},
        // Comments, a braced note and other sections are passed over.
        {"{ dealt for the club\n[not a tag }\n; a remark\n" + good +
             "[Board \"1\"]\n[Auction \"N\"]\n1NT Pass\n",
         ""},
        {good + game(99, kPublished[0].deal), ""},  // a board the event does not play
        {game(1, kPublished[0].deal) + game(2, kPublished[1].deal),
         "no deal for boards 3, 4, 5, 6, 7, 8, 9, 10, "},
        {good + game(4, kPublished[0].deal), "board 4: the file has two deals for this board"},
        {game(3, kPublished[0].deal, "N") + good,
         "board 3: the Dealer tag says \"N\", but board 3 is dealt by S"},
        {game(1, "N:J8.AK985.AJ6.AJ QT4.Q2.9874.9753 A5.JT74.KT32.KQ2 K97632.63.Q5.T64") + good,
         "board 1: North has 12 cards, not 13"},
        {game(1, "N:J8.AK985.AJ6.AJ8 QT4.Q2.9874.9753 A5.JT74.KT32.KQ2 K97632.63.Q5.T64J") + good,
         "board 1: CJ is in both"},
        {game(1, "N:J8.AK985.AJ6.AJ8 QT4.Q2.9874.9753 A5.JT74.KT32.KQ2 K97632.63.Q5.T4.6") + good,
         "board 1: West's hand has more than four suits"},
        {"[Deal \"" + std::string(kPublished[0].deal) + "\"]\n\n" + good, "without a Board tag"},
        {game(0, kPublished[0].deal) + good, "a whole number from 1"},
    };
    for (const auto& c : cases) {
        const server::DealImport in = server::PbnDeals::read(c.text, event);
        // Acceptance gives exactly the 24 demo boards, so the extra board 99 isn't among them. A
        // refusal gives no deals at all, which keeps a caller from storing half a file.
        if (std::string(c.error).empty()) {
            EXPECT_EQ(in.error, "") << c.text;
            EXPECT_EQ(in.deals.size(), static_cast<std::size_t>(kDemoBoards));
        } else {
            EXPECT_NE(in.error.find(c.error), std::string::npos) << in.error;
            EXPECT_TRUE(in.deals.empty());
        }
    }
    EXPECT_EQ(server::PbnDeals::read(good + game(99, kPublished[0].deal), event).ignored,
              std::vector<int>{99});
}

TEST(DoubleDummy, PublishedHandRecordsGiveTheirPrintedTables) {
    std::vector<server::DealToSolve> in;
    for (const auto& p : kPublished) {
        server::DealToSolve d;
        ASSERT_EQ(Deal_brg::from_pbn(p.deal, &d.deal), "");
        // Dealer and vulnerability don't change the tricks, but the par result depends on both.
        d.dealer = CSeat_const::dealer_of_board(p.board);
        d.vulnerability = server::EventConfig::cycle_vulnerability(p.board);
        in.push_back(d);
    }
    std::vector<server::DealAnalysis> out;
    std::string error;
    // The deals go in together, and the results must come back in the same order, as the loop
    // below pairs them by index.
    ASSERT_TRUE(server::DoubleDummy::analyse(in, &out, &error)) << error;
    ASSERT_EQ(out.size(), in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        for (int seat = 0; seat < 4; ++seat) {
            for (int strain = 0; strain < 5; ++strain) {
                const int printed = kPublished[i].tricks[seat][strain];
                if (printed >= 0) {
                    EXPECT_EQ(out[i].tricks[seat][strain], printed)
                        << "board " << kPublished[i].board << " seat " << seat << " strain "
                        << strain;
                }
            }
        }
    }
    // Board 1, nobody vulnerable: the grand slam in no trump.
    EXPECT_EQ(out[0].par_score, 1520);
    EXPECT_EQ(out[0].par_contract, "NS 7NT");
}

TEST(RandomDealer, EveryDealIsWholeAndTheSourceDecides) {
    std::mt19937 fixed_a(7), fixed_b(7);
    // Two generators with the same seed must give the same deal, so the cards may depend on
    // nothing but the source passed in.
    EXPECT_TRUE(server::RandomDealer::deal(fixed_a) == server::RandomDealer::deal(fixed_b));
    std::random_device source;
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const Deal_brg d = server::RandomDealer::deal(source);
        ASSERT_TRUE(d.complete());
        seen.insert(d.to_pbn(0));
    }
    // Equal deals would give equal text, as each is written from the same seat. With some 5 x
    // 10^28 possible deals, a repeat among 50 points to a fault in the dealing, not to chance.
    EXPECT_EQ(seen.size(), 50u);
}

TEST(HandRecords, ATableSeesTheDealOnlyOnceItHasFinishedTheBoard) {
    HandlerFixture f;
    // Without deals the server does not offer hand records.
    auto offered = [&f] {
        const CommMsg_kk list = f.send(request(msg::kBoardList)).answer;
        return JsonFunc_std::GetValue_bool_byINT(&list, key::kHandRecords);
    };
    EXPECT_FALSE(offered());
    server::HandRecords records(f.event, *f.handler);
    ASSERT_TRUE(records.import_pbn(demo_file()).done);
    // The analysis may still be running when the import returns; without this wait
    // record.analysed() below could be false.
    records.wait_idle();
    EXPECT_TRUE(offered());

    const std::string deal_text = demo_deals()[1].to_pbn(0);
    auto carries_deal = [&](const CommMsg_kk& answer) {
        // Skips the "N:" and looks for the next 20 characters, North's hand and the first three
        // cards of East's, anywhere in the answer, so it does not matter which field would hold
        // them.
        return JsonFunc_std::to_string(&answer).find(deal_text.substr(2, 20)) != std::string::npos;
    };
    // Before the result: refused, and the board's own answer holds no cards.
    auto before = f.send(hand_record_request(1));
    EXPECT_EQ(before.answer.Get_yaMsgID(), msg::kNotes);
    EXPECT_NE(notes(before.answer).find("once the board is finished"), std::string::npos);
    CommMsg_kk open = request(msg::kBoardDetail);
    JsonFunc_std::Add_int_(&open, key::kBoardNum, 1);
    EXPECT_FALSE(carries_deal(f.send(open).answer));
    play_board_1(f);
    // Table 2 has not played board 1 yet.
    EXPECT_EQ(f.send(hand_record_request(1, 2)).answer.Get_yaMsgID(), msg::kNotes);

    const auto after = f.send(hand_record_request(1));
    ASSERT_EQ(after.answer.Get_yaMsgID(), msg::kHandRecord);
    const HandRecord_toPad record = record_of(after.answer);
    EXPECT_EQ(record.iBoardNum, 1);
    EXPECT_EQ(record.strDeal, deal_text);
    ASSERT_TRUE(record.analysed());
    EXPECT_EQ(record.tricks(0, 4), 13);
    EXPECT_EQ(record.iParScore, 1520);
    // 1NT with an overtrick, not vulnerable: 40 for the contract, 50 for the part score and 30 for
    // the extra trick make 120.
    EXPECT_EQ(record.iTableScore, 120);
    EXPECT_EQ(record.strTableResult, "N 1NT +1");

    // A board the TD cancelled is finished too.
    CommMsg_kk cancel = request(msg::kClearInput, 2);
    JsonFunc_std::Add_str_(&cancel, key::kBoardRange, "2");
    JsonFunc_std::Add_str_(&cancel, key::kTdPassword, kTdPassword);
    JsonFunc_std::Add_bool_byINT(&cancel, key::kCancelTimeout, true);
    f.send(cancel);
    // Table 2 has entered nothing for board 2; the cancelling alone must open the record, which
    // then says so.
    const auto cancelled = f.send(hand_record_request(2, 2));
    ASSERT_EQ(cancelled.answer.Get_yaMsgID(), msg::kHandRecord);
    EXPECT_TRUE(record_of(cancelled.answer).bCancelled);

    EXPECT_EQ(f.send(hand_record_request(99)).answer.Get_yaMsgID(), msg::kNotes);
}

TEST(HandRecords, DealingIsRefusedOnceAResultIsInAndItsFileReadsBack) {
    HandlerFixture f;
    server::HandRecords records(f.event, *f.handler);
    std::string pbn;
    ASSERT_TRUE(records.deal_new(&pbn).done);
    // The reader refuses a file that lacks a board, so an empty error also shows that the file
    // from deal_new is complete.
    const server::DealImport back = server::PbnDeals::read(pbn, f.event);
    ASSERT_EQ(back.error, "");
    // The storage is the handler's, which the analysis writes through from
    // its own thread: the test reads it only once the analysis is idle.
    records.wait_idle();
    for (const auto& d : f.storage->deals()) {
        EXPECT_TRUE(d.dealt);
        // Both sides are written from North, whichever hand the file began with, so the texts can
        // be compared directly.
        EXPECT_EQ(back.deals.at(d.board).to_pbn(0), d.deal);
        EXPECT_TRUE(d.analysed()) << d.board;
    }

    play_board_1(f);
    const auto before = f.storage->deals();
    // A refusal must leave the stored deals as they were, because new cards would no longer match
    // the board table 1 has just played.
    EXPECT_FALSE(records.deal_new(&pbn).done);
    EXPECT_EQ(f.storage->deals().size(), before.size());
    EXPECT_EQ(f.storage->deals().front().deal, before.front().deal);
}

TEST(HandRecords, ThePbnExportCarriesTheDealTheTableAndThePar) {
    HandlerFixture f;
    server::HandRecords records(f.event, *f.handler);
    ASSERT_TRUE(records.import_pbn(demo_file()).done);
    records.wait_idle();
    play_board_1(f);
    const std::string text = server::PbnExport::to_pbn(f.event, *f.storage);
    const PbnFile file = read_pbn(text);
    ASSERT_EQ(file.problem, "");
    // Deals are stored for 24 boards, but only the one with a result is exported.
    ASSERT_EQ(file.games.size(), 1u);
    // Board 1 is dealt by North, so the exported deal starts with North's hand and matches the
    // published text letter by letter. The line ends in CR LF.
    EXPECT_NE(text.find("[Deal \"" + std::string(kPublished[0].deal) + "\"]\r\n"),
              std::string::npos);
    // The rows run from no trump down to clubs, the reverse of kPublished: North's {10, 13, 13, 8,
    // 13} comes out as 13, 8, 13, 13, 10.
    EXPECT_NE(text.find("[OptimumResultTable \"Declarer;Denomination\\2R;Result\\2R\"]\r\n"
                        "N NT 13\r\nN  S  8\r\nN  H 13\r\nN  D 13\r\nN  C 10\r\nS NT 13\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("W  C  1\r\n[OptimumScore \"NS 1520\"]\r\n[ParContract \"NS 7NT\"]\r\n"),
              std::string::npos);
}

TEST(HandRecords, TheCommandLineDealsAndImports) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tt-deals-" + std::to_string(getpid()));
    // An earlier run with the same process id may have left files here, and an old database would
    // bring its deals into this one.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string db = (dir / "event.db").string();
    // The shell takes redirections anywhere in a command, so options added after this text still
    // reach the server. Each run overwrites out.txt, and a read shows only the latest output.
    const std::string run = std::string(TT_SCORING_SERVER) + " --event " + TT_DEMO_EVENT +
                            " --db " + db + " >" + (dir / "out.txt").string() + " 2>&1";
    auto read = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string dealt = (dir / "dealt.pbn").string();
    ASSERT_EQ(std::system((run + " --deal " + dealt).c_str()), 0) << read(dir / "out.txt");
    EXPECT_NE(read(dir / "out.txt").find("24 boards dealt"), std::string::npos);
    const std::string file = read(dealt);
    EXPECT_EQ(server::PbnDeals::read(file, demo_event()).error, "");

    // A faulty file is refused whole with its reason; the good one replaces the deals.
    std::ofstream(dir / "short.pbn")
        << game(1, "N:J8.AK985.AJ6.AJ QT4.Q2.9874.9753 A5.JT74.KT32.KQ2 K97632.63.Q5.T64");
    EXPECT_NE(std::system((run + " --deals " + (dir / "short.pbn").string()).c_str()), 0);
    // The file also lacks the other 23 boards, but the message has to name the faulty hand.
    EXPECT_NE(read(dir / "out.txt").find("board 1: North has 12 cards"), std::string::npos);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the server reads it.
    std::ofstream(dir / "good.pbn") << demo_file();
    ASSERT_EQ(std::system((run + " --deals " + (dir / "good.pbn").string()).c_str()), 0);
    EXPECT_NE(read(dir / "out.txt").find("24 deals analysed"), std::string::npos);

    auto storage = server::Storage::open(db, nullptr);
    ASSERT_TRUE(storage);
    // The random deals went into the same database earlier, so finding the published deal here
    // shows that the import replaced them.
    EXPECT_EQ(storage->deal(1)->deal, kPublished[0].deal);
    EXPECT_EQ(storage->deal(1)->par_contract, "NS 7NT");
    std::filesystem::remove_all(dir);
}

TEST(HandRecords, TheConsoleShowsImportsDealsAndPrintsTheHandRecords) {
    HandlerFixture f;
    server::HandRecords records(f.event, *f.handler);
    server::LiveFeed feed;
    server::ConsoleView view(f.event, *f.storage, feed, f.handler->access_guard());
    std::ostringstream log_text;
    server::RequestLog log(&log_text);
    server::ConsoleSessions sessions(kTdPassword, f.handler->access_guard());
    server::ConsoleContext console{f.event, *f.handler, f.handler->access_guard(), feed, view,
                                   log,     sessions};
    server::ConsoleRoutes routes;
    server::HandRecordPages::add_routes(routes, console, records);
    // Calls the route's handler directly, without a network connection or a login. A path with no
    // route gives 404 instead of a call through null.
    auto call = [&routes](const std::string& method, const std::string& path,
                          const std::string& body = "") {
        server::ConsoleRequest req;
        req.method = method;
        req.path = path;
        req.body = body;
        const auto* route = routes.find(method, path);
        return route ? route->handler(req) : server::ConsoleResponse::refusal(404, "none");
    };

    // A faulty file is refused with its reason and stores nothing.
    Json::Value bad;
    // North's 13 cards are in order, and each dash stands for a hand that isn't given; East's is
    // the first one missed.
    bad["pbn"] = game(1, "N:AKQ.JT9.876.5432 - - -");
    auto refused = call("POST", "/api/deals/import", JsonFunc_std::to_string(&bad));
    EXPECT_EQ(refused.status, 409);
    EXPECT_NE(refused.body.find("East's hand is not given"), std::string::npos);
    EXPECT_EQ(f.storage->deal_count(), 0);

    Json::Value good;
    good["pbn"] = demo_file();
    ASSERT_EQ(call("POST", "/api/deals/import", JsonFunc_std::to_string(&good)).status, 200);
    records.wait_idle();
    play_board_1(f);

    // The traveller: the hands, the tricks (NT S H D C), the par and the
    // table against it.
    const Json::Value results = view.results();
    const Json::Value& board = results["boards"][0];
    ASSERT_EQ(board["board"].asInt(), 1);
    // Suits run from spades to clubs here, so index 1 is hearts. The tricks start with no trump
    // instead: index 1 for East is spades, 5 in kPublished.
    EXPECT_EQ(board["hand"]["hands"]["N"][1].asString(), "AK985");
    EXPECT_EQ(board["hand"]["tricks"]["N"][0].asInt(), 13);
    EXPECT_EQ(board["hand"]["tricks"]["E"][1].asInt(), 5);
    EXPECT_EQ(board["hand"]["par_contract"].asString(), "NS 7NT");
    EXPECT_EQ(board["lines"][0]["vs_par"].asInt(), 120 - 1520);

    // The print page: four boards to a printed page, suits coloured.
    const std::string print = call("GET", "/print/hands").body;
    std::size_t pages = 0;
    // Each search starts one character past the last match; from the same position find would
    // return that match for ever.
    for (std::size_t at = print.find("class=\"hr-page\""); at != std::string::npos;
         at = print.find("class=\"hr-page\"", at + 1)) {
        ++pages;
    }
    // Adding 3 before the division rounds up: (24 + 3) / 4 = 6 pages, and a 25th board would need
    // a seventh.
    EXPECT_EQ(pages, static_cast<std::size_t>((kDemoBoards + 3) / 4));
    EXPECT_NE(print.find("<span class=\"suit red\">♥</span> AK985"), std::string::npos);
    EXPECT_NE(print.find("Par: NS 7NT, NS +1520"), std::string::npos);

    // The deals file reads back; dealing is refused once a result is in.
    EXPECT_EQ(server::PbnDeals::read(call("GET", "/export/deals.pbn").body, f.event).error, "");
    // Table 1 has had a result since play_board_1, and that one result is enough to refuse new
    // cards for the whole event.
    const auto dealt = call("POST", "/api/deals/deal");
    EXPECT_EQ(dealt.status, 409);
    EXPECT_NE(dealt.body.find("Results are in"), std::string::npos);
}
