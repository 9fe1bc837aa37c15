#pragma once

#include <optional>
#include <string>
#include <vector>

#include "server/EventConfig.h"
#include "server/Storage.h"

namespace server {

// The event's results as the director reads them: each board's traveller
// with its comparison, and the standings, by the scoring the event uses.
// Built from the event and the stored results alone, so that it is the
// same wherever it is shown or exported.
class ResultsReport {
public:
    struct Line {
        StoredResult result;
        std::string ns_team;  // team ids of the seating at that table and round
        std::string ew_team;
        // A board the TD cancelled takes no part in the comparison.
        bool scored = false;
        // Matchpoint events: the North-South and East-West percentages.
        double ns_percent = 0;
        double ew_percent = 0;
    };
    struct Board {
        int board = 0;
        int round = 0;
        std::vector<Line> lines;  // by table
        int played = 0;           // lines that are scored
        // IMP events, once both tables have a score: the first team's
        // score difference and IMPs (negative when it lost the board).
        std::optional<int> difference;
        std::optional<int> imps;
        // IMP events: both teams' totals after this board.
        int first_total = 0;
        int second_total = 0;
    };
    struct Standing {
        std::string team;  // team id
        int place = 0;     // equal scores share a place
        int boards = 0;
        double score = 0;  // average percentage, or IMPs
    };

    static ResultsReport build(const EventConfig& event, const std::vector<StoredResult>& results);

    Scoring scoring = Scoring::Matchpoints;
    // Boards with at least one stored result, in playing order.
    std::vector<Board> boards;
    // The most times any board was played: boards played fewer times are
    // scaled to it (Neuberg).
    int most_played = 0;
    std::vector<Standing> standings;
    // IMP events: the team whose IMPs are counted positive (North-South at
    // the first table in the first round) and its opponents.
    std::string first_team;
    std::string second_team;

private:
    void compare_matchpoints();
    void compare_imps(const EventConfig& event);
};

}  // namespace server
