#pragma once

#include <vector>

namespace server {

// The comparisons of duplicate bridge, as pure functions of the scores.
class ResultsScoring {
public:
    // IMPs for a difference of North-South scores on the standard scale
    // (0 for 0-10, 1 for 20-40, ... 24 from 4000); negative for a loss.
    static int imps(int difference);

    // The matchpoints of each score against every other score of the same
    // board: two for each score beaten and one for each tie. The top is
    // 2 * (n - 1) for a board played n times.
    static std::vector<int> matchpoints(const std::vector<int>& scores);

    // Neuberg's formula: matchpoints `mp` on a board played `played` times,
    // scaled to a board played `most_played` times, as (mp + 1) * N / n - 1.
    // The scaled top is 2 * (N - 1) and the two sides still add up to it.
    static double neuberg(double mp, int played, int most_played);

    // Matchpoints as a percentage of the top of a board played
    // `most_played` times; a board with nothing to compare is 50 %.
    static double percentage(double mp, int most_played);

    // Every score of a board as a North-South percentage, Neuberg-scaled
    // when the board was played fewer than `most_played` times.
    static std::vector<double> percentages(const std::vector<int>& scores, int most_played);
};

}  // namespace server
