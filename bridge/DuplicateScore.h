#pragma once

#include <optional>

namespace bridge {

enum class Doubling { None, Doubled, Redoubled };
enum class Vulnerability { NotVulnerable, Vulnerable };

// Standard duplicate scoring of one board. Scores are from the declaring
// side's point of view unless a function says North-South.
class DuplicateScore {
public:
    // Whether `result` (tricks over (+) or under (-) the contract) can happen
    // at all for a contract of `level`: the declarer takes 0 to 13 tricks.
    static bool is_possible_result(int level, int result);

    // The declaring side's score; nullopt for a level outside 1..7, a strain
    // outside 0..4 or an impossible result.
    static std::optional<int> declarer_score(int level, int strain, Doubling doubling,
                                             Vulnerability vulnerability, int result);

    // The North-South score from the codes the terminal sends: bid code
    // 32..66 or 67 (passed out, 0), double code 0/68/69, declarer seat 0..3,
    // vulnerability code 0..3. nullopt when the codes do not make a contract.
    static std::optional<int> north_south_score(char bid, char doubleCode, int declarer,
                                                int vulnerabilityCode, int result);

    static Doubling doubling_of(char doubleCode);
};

}  // namespace bridge
