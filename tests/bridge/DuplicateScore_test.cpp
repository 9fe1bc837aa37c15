/*
 * Checks duplicate bridge scoring in two layers. declarer_score works from level, strain, doubling
 * and vulnerability and gives the score from the declarer's side; north_south_score takes the wire
 * codes, finds out whether the declaring side is vulnerable and turns the sign for East or West.
 * is_possible_result sets the limit on the result. Input that describes no contract or no possible
 * result gives nullopt, which must stay apart from 0, the true score of a passed-out board.
 */
#include "bridge/DuplicateScore.h"

#include <gtest/gtest.h>

#include <string>

#include "support/WireValues.h"

using bridge::Doubling;
using bridge::DuplicateScore;
using bridge::Vulnerability;

namespace {

constexpr Vulnerability kNV = Vulnerability::NotVulnerable;
constexpr Vulnerability kV = Vulnerability::Vulnerable;
// Strain numbers run in bidding order, the same order the bid codes use.
constexpr int kC = 0, kD = 1, kH = 2, kS = 3, kNT = 4;

// Result is relative to the contract: 0 made, 1 one overtrick, -2 two down.
struct KnownScore {
    std::string name;
    int level;
    int strain;
    Doubling doubling;
    Vulnerability vulnerability;
    int result;
    int score;
};

}  // namespace

TEST(DuplicateScore, MatchesTheTableOfKnownScores) {
    // The rows sit where the rules change. 2HX= scores 60 x 2 = 120 for tricks, which reaches 100
    // and so earns the game bonus: 120 + 300 + 50 = 470. 1CXX= has only 80, a part score. 3HX-4
    // not vulnerable is 100 + 200 + 200 + 300 = 800, as the fourth undertrick costs more.
    const KnownScore cases[] = {
        {"1C= NV", 1, kC, Doubling::None, kNV, 0, 70},
        {"2S+1 NV", 2, kS, Doubling::None, kNV, 1, 140},
        {"3NT= NV", 3, kNT, Doubling::None, kNV, 0, 400},
        {"3NT+1 V", 3, kNT, Doubling::None, kV, 1, 630},
        {"4H= NV", 4, kH, Doubling::None, kNV, 0, 420},
        {"4S= V", 4, kS, Doubling::None, kV, 0, 620},
        {"5D= NV", 5, kD, Doubling::None, kNV, 0, 400},
        {"4C+1 NV", 4, kC, Doubling::None, kNV, 1, 150},
        {"6NT= V", 6, kNT, Doubling::None, kV, 0, 1440},
        {"6H= NV", 6, kH, Doubling::None, kNV, 0, 980},
        {"7NT= NV", 7, kNT, Doubling::None, kNV, 0, 1520},
        {"7C= V", 7, kC, Doubling::None, kV, 0, 2140},
        {"1NTX= NV", 1, kNT, Doubling::Doubled, kNV, 0, 180},
        {"2HX= NV (doubled into game)", 2, kH, Doubling::Doubled, kNV, 0, 470},
        {"2HX+1 V", 2, kH, Doubling::Doubled, kV, 1, 870},
        {"1CXX= NV", 1, kC, Doubling::Redoubled, kNV, 0, 230},
        {"1CXX+2 V", 1, kC, Doubling::Redoubled, kV, 2, 1030},
        {"3NTX+1 NV", 3, kNT, Doubling::Doubled, kNV, 1, 650},
        {"7NTXX= V", 7, kNT, Doubling::Redoubled, kV, 0, 2980},
        {"4S-1 NV", 4, kS, Doubling::None, kNV, -1, -50},
        {"4S-2 V", 4, kS, Doubling::None, kV, -2, -200},
        {"2CX-1 NV", 2, kC, Doubling::Doubled, kNV, -1, -100},
        {"3HX-2 NV", 3, kH, Doubling::Doubled, kNV, -2, -300},
        {"3HX-4 NV", 3, kH, Doubling::Doubled, kNV, -4, -800},
        {"4SX-3 V", 4, kS, Doubling::Doubled, kV, -3, -800},
        {"1NTX-1 V", 1, kNT, Doubling::Doubled, kV, -1, -200},
        {"2DXX-2 NV", 2, kD, Doubling::Redoubled, kNV, -2, -600},
        {"6NTXX-2 V", 6, kNT, Doubling::Redoubled, kV, -2, -1000},
        {"7NTX-13 V", 7, kNT, Doubling::Doubled, kV, -13, -3800},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DuplicateScore::declarer_score(c.level, c.strain, c.doubling, c.vulnerability,
                                                 c.result),
                  c.score)
            << c.name;
    }
}

// Tricks taken are 6 + level + result and must lie between 0 and 13. At level 1 a result of 6
// gives 13 and 7 gives 14; at level 7 a result of -13 gives 0.
TEST(DuplicateScore, ResultsOutsideThirteenTricksAreImpossible) {
    EXPECT_TRUE(DuplicateScore::is_possible_result(1, 6));
    EXPECT_FALSE(DuplicateScore::is_possible_result(1, 7));
    EXPECT_TRUE(DuplicateScore::is_possible_result(7, -13));
    EXPECT_FALSE(DuplicateScore::is_possible_result(7, -14));
    EXPECT_FALSE(DuplicateScore::is_possible_result(7, 1));
    EXPECT_FALSE(DuplicateScore::is_possible_result(0, 0));
    EXPECT_FALSE(DuplicateScore::is_possible_result(8, 0));
    // Adding the level to the largest int would overflow, so the limits must hold for extreme
    // values too. The smallest int is written as a subtraction because its digits alone do not fit
    // an int.
    EXPECT_FALSE(DuplicateScore::is_possible_result(3, 2147483647));
    EXPECT_FALSE(DuplicateScore::is_possible_result(3, -2147483647 - 1));
    EXPECT_EQ(DuplicateScore::declarer_score(4, kH, Doubling::None, kNV, 4), std::nullopt);
    EXPECT_EQ(DuplicateScore::declarer_score(4, 5, Doubling::None, kNV, 0), std::nullopt);
}

TEST(DuplicateScore, NorthSouthScoreTakesTheDeclarersSideAndVulnerability) {
    constexpr char k4H = test_support::call(4, 2), k3NT = test_support::call(3, 4);
    // Vulnerability code 1 is North-South: East declaring is not vulnerable.
    EXPECT_EQ(DuplicateScore::north_south_score(k4H, 0, 0, 1, 0), 620);
    // East made 420 without being vulnerable, so North-South get the negative.
    EXPECT_EQ(DuplicateScore::north_south_score(k4H, 0, 1, 1, 0), -420);
    // West is vulnerable under code 2; one down doubled costs 200, which counts as a plus for
    // North-South.
    EXPECT_EQ(DuplicateScore::north_south_score(k3NT, CBid_static::kDouble, 3, 2, -1), 200);
    // A pass is answered before the declarer and result are looked at, so their unset values -1
    // and 7 do no harm.
    EXPECT_EQ(DuplicateScore::north_south_score(CBid_static::kPass, 0, -1, 3, 7), 0);
}

TEST(DuplicateScore, NorthSouthScoreRefusesCodesThatAreNoContract) {
    constexpr char k4H = test_support::call(4, 2);
    EXPECT_EQ(DuplicateScore::north_south_score(0, 0, 0, 0, 0), std::nullopt);
    EXPECT_EQ(DuplicateScore::north_south_score(70, 0, 0, 0, 0), std::nullopt);
    EXPECT_EQ(DuplicateScore::north_south_score(k4H, 0, -1, 0, 0), std::nullopt);
    EXPECT_EQ(DuplicateScore::north_south_score(k4H, 0, 4, 0, 0), std::nullopt);
    // 67 is the code for pass, which is no kind of double.
    EXPECT_EQ(DuplicateScore::north_south_score(k4H, 67, 0, 0, 0), std::nullopt);
    // Result 7 on a four-level contract would need 17 tricks.
    EXPECT_EQ(DuplicateScore::north_south_score(k4H, 0, 0, 0, 7), std::nullopt);
}
