// The event's travellers and standings, by IMPs and by matchpoints.
#include <gtest/gtest.h>

#include "ServerTest_support.h"
#include "server/ResultsReport.h"

using namespace servertest;
using server::ResultStatus;
using server::ResultsReport;
using server::StoredResult;

namespace {

StoredResult played(int table, int board, int ns_score) {
    StoredResult r;
    r.table = table;
    r.board = board;
    r.round = 1;
    r.contract = 46;  // 3NT
    r.declarer = 0;
    r.result = 0;
    r.ns_score = ns_score;
    return r;
}

StoredResult cancelled(int table, int board) {
    StoredResult r = played(table, board, 0);
    r.contract = 71;
    r.status = ResultStatus::Cancelled;
    return r;
}

const ResultsReport::Board* board_of(const ResultsReport& report, int number) {
    for (const auto& b : report.boards) {
        if (b.board == number) return &b;
    }
    return nullptr;
}

}  // namespace

// The demo match: "home" sits North-South at table 1 and East-West at
// table 2 in round 1, so its IMPs are table 1's NS score minus table 2's.
TEST(ResultsReport, TeamsMatchByImpsWithRunningTotals) {
    const auto event = demo_event();
    ASSERT_EQ(event.scoring, server::Scoring::Imps);
    const std::vector<StoredResult> results = {
        played(1, 1, 420),  played(2, 1, -50),   // +470: 10 to home
        played(1, 2, -100), played(2, 2, 620),   // -720: 12 to away
        played(1, 3, 140),  played(2, 3, 140),   // flat
        played(1, 4, 600),                       // the other table is still playing
        played(1, 5, 300),  cancelled(2, 5),     // cancelled: no comparison
    };
    const ResultsReport report = ResultsReport::build(event, results);
    EXPECT_EQ(report.first_team, "home");
    EXPECT_EQ(report.second_team, "away");
    struct Expect {
        int board;
        std::optional<int> imps;
        int home_total;
        int away_total;
    };
    for (const Expect& e : {Expect{1, 10, 10, 0}, Expect{2, -12, 10, 12}, Expect{3, 0, 10, 12},
                            Expect{4, std::nullopt, 10, 12}, Expect{5, std::nullopt, 10, 12}}) {
        const auto* b = board_of(report, e.board);
        ASSERT_NE(b, nullptr) << e.board;
        EXPECT_EQ(b->imps, e.imps) << e.board;
        EXPECT_EQ(b->first_total, e.home_total) << e.board;
        EXPECT_EQ(b->second_total, e.away_total) << e.board;
    }
    const auto* five = board_of(report, 5);
    ASSERT_EQ(five->lines.size(), 2u);
    EXPECT_FALSE(five->lines[1].scored);
    EXPECT_EQ(five->played, 1);
    ASSERT_EQ(report.standings.size(), 2u);
    EXPECT_EQ(report.standings[0].team, "away");
    EXPECT_EQ(report.standings[0].score, 12);
    EXPECT_EQ(report.standings[0].place, 1);
    EXPECT_EQ(report.standings[1].team, "home");
    EXPECT_EQ(report.standings[1].score, 10);
    EXPECT_EQ(report.standings[1].boards, 3);
}

TEST(ResultsReport, MatchpointsCreditBothLinesAndScaleShortBoards) {
    auto event = demo_event();
    event.scoring = server::Scoring::Matchpoints;
    const std::vector<StoredResult> results = {
        played(1, 1, 420), played(2, 1, -50),  // home wins as NS at table 1 and EW at table 2
        played(1, 2, 110), played(2, 2, 110),  // a tie
        played(1, 3, 620),                     // played once: Neuberg gives an average
    };
    const ResultsReport report = ResultsReport::build(event, results);
    EXPECT_EQ(report.most_played, 2);
    const auto* one = board_of(report, 1);
    EXPECT_DOUBLE_EQ(one->lines[0].ns_percent, 100);
    EXPECT_DOUBLE_EQ(one->lines[1].ns_percent, 0);
    EXPECT_DOUBLE_EQ(one->lines[1].ew_percent, 100);
    EXPECT_DOUBLE_EQ(board_of(report, 2)->lines[0].ns_percent, 50);
    EXPECT_DOUBLE_EQ(board_of(report, 3)->lines[0].ns_percent, 50);
    ASSERT_EQ(report.standings.size(), 2u);
    // home: 100, 100 (board 1), 50, 50 (board 2), 50 (board 3) over five lines.
    EXPECT_EQ(report.standings[0].team, "home");
    EXPECT_DOUBLE_EQ(report.standings[0].score, 70);
    EXPECT_EQ(report.standings[0].boards, 5);
    EXPECT_EQ(report.standings[1].team, "away");
    EXPECT_DOUBLE_EQ(report.standings[1].score, 30);
}

TEST(ResultsReport, EqualScoresSharePlace) {
    const ResultsReport report = ResultsReport::build(demo_event(), {});
    ASSERT_EQ(report.standings.size(), 2u);
    EXPECT_EQ(report.standings[0].place, 1);
    EXPECT_EQ(report.standings[1].place, 1);
    EXPECT_TRUE(report.boards.empty());
}
