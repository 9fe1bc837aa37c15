#pragma once

#include <string>
#include <vector>

#include "server/EventConfig.h"
#include "server/ResultsReport.h"

namespace server {

// A teams round robin: each round's matches of two tables, the IMPs of
// each match and its victory points, and the teams ranked by them.
class RoundRobinRanking {
public:
    struct Match {
        int round = 0;
        std::string first_team;  // North-South at the match's first table
        std::string second_team;
        // Boards scored at both tables, or given an artificial score.
        int boards = 0;
        // IMPs won and lost by each team. They mirror each other unless an
        // artificial score does not balance (40/40 is -3 for both teams):
        // each team's victory points follow its own margin, so the two
        // need not add up to 20.
        int first_imps = 0;
        int first_lost = 0;
        int second_imps = 0;
        int second_lost = 0;
        // Hundredths of a victory point.
        int first_vps = 1000;
        int second_vps = 1000;
    };

    // Whether the event is scored as a round robin: teams, IMPs, more than
    // one match.
    static bool applies(const EventConfig& event);

    static std::vector<Match> matches(const EventConfig& event, const ResultsReport& report);
    // One standing per team with its victory points (hundredths, and as
    // the score) and its IMPs won and lost.
    static std::vector<ResultsReport::Standing> standings(const EventConfig& event,
                                                          const std::vector<Match>& matches);
};

}  // namespace server
