#include "bridge/DuplicateScore.h"

#include "bridge/CBid_static.h"
#include "bridge/Vul_bridge.h"

namespace bridge {

namespace {

constexpr int kNoTrump = 4;

int multiplier(Doubling doubling) {
    switch (doubling) {
        case Doubling::Doubled:
            return 2;
        case Doubling::Redoubled:
            return 4;
        case Doubling::None:
            break;
    }
    return 1;
}

// Points for the tricks bid and made, before doubling.
int trick_points(int level, int strain) {
    if (strain == kNoTrump) return 40 + 30 * (level - 1);
    const int per_trick = strain <= 1 ? 20 : 30;
    return per_trick * level;
}

int overtrick_points(int overtricks, int strain, Doubling doubling, bool vulnerable) {
    if (doubling == Doubling::None) return overtricks * (strain <= 1 ? 20 : 30);
    const int per_trick = vulnerable ? 200 : 100;
    return overtricks * per_trick * (doubling == Doubling::Redoubled ? 2 : 1);
}

int undertrick_penalty(int down, Doubling doubling, bool vulnerable) {
    if (doubling == Doubling::None) return down * (vulnerable ? 100 : 50);
    int penalty = 0;
    for (int i = 1; i <= down; ++i) {
        if (i == 1) {
            penalty += vulnerable ? 200 : 100;
        } else if (i <= 3 && !vulnerable) {
            penalty += 200;
        } else {
            penalty += 300;
        }
    }
    return doubling == Doubling::Redoubled ? penalty * 2 : penalty;
}

}  // namespace

bool DuplicateScore::is_possible_result(int level, int result) {
    // The range test comes first: a peer can send any int as the result.
    if (level < 1 || level > 7 || result < -13 || result > 13) return false;
    const int tricks = level + 6 + result;
    return tricks >= 0 && tricks <= 13;
}

std::optional<int> DuplicateScore::declarer_score(int level, int strain, Doubling doubling,
                                                  Vulnerability vulnerability, int result) {
    if (strain < 0 || strain > kNoTrump || !is_possible_result(level, result)) return std::nullopt;
    const bool vulnerable = vulnerability == Vulnerability::Vulnerable;
    if (result < 0) return -undertrick_penalty(-result, doubling, vulnerable);

    const int contract_points = trick_points(level, strain) * multiplier(doubling);
    int score = contract_points;
    if (contract_points >= 100) {
        score += vulnerable ? 500 : 300;
    } else {
        score += 50;
    }
    if (level == 6) score += vulnerable ? 750 : 500;
    if (level == 7) score += vulnerable ? 1500 : 1000;
    if (doubling == Doubling::Doubled) score += 50;
    if (doubling == Doubling::Redoubled) score += 100;
    score += overtrick_points(result, strain, doubling, vulnerable);
    return score;
}

Doubling DuplicateScore::doubling_of(char doubleCode) {
    if (doubleCode == CBid_static::kRedouble) return Doubling::Redoubled;
    if (doubleCode == CBid_static::kDouble) return Doubling::Doubled;
    return Doubling::None;
}

std::optional<int> DuplicateScore::north_south_score(char bid, char doubleCode, int declarer,
                                                     int vulnerabilityCode, int result) {
    if (bid == CBid_static::kPass) return 0;
    if (!CBid_static::IsBid_LevelSuit(bid) || declarer < 0 || declarer > 3) return std::nullopt;
    if (doubleCode != 0 && doubleCode != CBid_static::kDouble &&
        doubleCode != CBid_static::kRedouble) {
        return std::nullopt;
    }
    const Vulnerability vulnerability = Vul_bridge::IsHaveVul(declarer, vulnerabilityCode)
                                            ? Vulnerability::Vulnerable
                                            : Vulnerability::NotVulnerable;
    const auto score =
        declarer_score(CBid_static::GetLevel_fromBid(bid), CBid_static::GetSuitID_fromBid(bid),
                       doubling_of(doubleCode), vulnerability, result);
    if (!score) return std::nullopt;
    const bool north_south = (declarer | 2) == 2;
    return north_south ? *score : -*score;
}

}  // namespace bridge
