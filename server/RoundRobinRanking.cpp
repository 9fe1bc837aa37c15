#include "server/RoundRobinRanking.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

#include "server/ResultsScoring.h"

namespace server {

bool RoundRobinRanking::applies(const EventConfig& event) {
    return event.scoring == Scoring::Imps && event.form == EventForm::Teams &&
           event.teams.size() > 2;
}

std::vector<RoundRobinRanking::Match> RoundRobinRanking::matches(const EventConfig& event,
                                                                 const ResultsReport& report) {
    std::vector<Match> out;
    // (round, table) -> the match it belongs to.
    std::map<std::pair<int, int>, std::size_t> match_of;
    for (const auto& round : event.rounds) {
        for (const auto& s : round.movement) {
            if (s.sits_out() || match_of.count({round.number, s.table}) != 0) continue;
            for (const auto& other : round.movement) {
                if (other.ns_team != s.ew_team || other.ew_team != s.ns_team) continue;
                Match m;
                m.round = round.number;
                m.first_team = s.ns_team;
                m.second_team = s.ew_team;
                match_of[{round.number, s.table}] = out.size();
                match_of[{round.number, other.table}] = out.size();
                out.push_back(m);
                break;
            }
        }
    }
    for (const auto& board : report.boards) {
        // Per match, the North-South score of each of its two teams, and
        // the IMPs each team got from an artificial score at either table.
        struct Comparison {
            std::optional<int> first_ns;
            std::optional<int> second_ns;
            bool artificial = false;
            int first_own = 0;
            int second_own = 0;
        };
        std::map<std::size_t, Comparison> by_match;
        for (const auto& line : board.lines) {
            auto it = match_of.find({line.result.round, line.result.table});
            if (it == match_of.end()) continue;
            const Match& m = out[it->second];
            Comparison& c = by_match[it->second];
            if (line.kind == ResultsReport::LineKind::Artificial) {
                // Law 86A: the board is not compared; each side gets its own
                // +3, 0 or -3 IMPs whatever the other table did.
                c.artificial = true;
                for (const auto& [team, percent] :
                     {std::pair{line.ns_team, line.adjustment->ns_percent},
                      std::pair{line.ew_team, line.adjustment->ew_percent}}) {
                    const int imps = ResultsScoring::artificial_imps(percent);
                    if (team == m.first_team) c.first_own += imps;
                    if (team == m.second_team) c.second_own += imps;
                }
                continue;
            }
            // An assigned score counts as played.
            if (line.kind != ResultsReport::LineKind::Played &&
                line.kind != ResultsReport::LineKind::Assigned) {
                continue;
            }
            (line.ns_team == m.first_team ? c.first_ns : c.second_ns) = line.ns_score;
        }
        for (auto& [index, c] : by_match) {
            if (!c.artificial) {
                if (!c.first_ns || !c.second_ns) continue;
                c.first_own = ResultsScoring::imps(*c.first_ns - *c.second_ns);
                c.second_own = -c.first_own;
            }
            Match& m = out[index];
            m.first_imps += std::max(c.first_own, 0);
            m.first_lost += std::max(-c.first_own, 0);
            m.second_imps += std::max(c.second_own, 0);
            m.second_lost += std::max(-c.second_own, 0);
            ++m.boards;
        }
    }
    for (auto& m : out) {
        m.first_vps = ResultsScoring::wbf_victory_points(m.first_imps - m.first_lost, m.boards);
        m.second_vps = ResultsScoring::wbf_victory_points(m.second_imps - m.second_lost, m.boards);
    }
    return out;
}

std::vector<ResultsReport::Standing> RoundRobinRanking::standings(
    const EventConfig& event, const std::vector<Match>& matches) {
    std::map<std::string, ResultsReport::Standing> by_team;
    for (const auto& t : event.teams) by_team[t.id].team = t.id;
    for (const auto& m : matches) {
        if (m.boards == 0) continue;
        for (const auto& [team, vps, won, lost] :
             {std::tuple{m.first_team, m.first_vps, m.first_imps, m.first_lost},
              std::tuple{m.second_team, m.second_vps, m.second_imps, m.second_lost}}) {
            ResultsReport::Standing& s = by_team[team];
            s.victory_points = s.victory_points.value_or(0) + vps;
            s.imps_for += won;
            s.imps_against += lost;
            s.boards += m.boards;
        }
    }
    std::vector<ResultsReport::Standing> out;
    for (auto& [id, s] : by_team) {
        s.score = s.victory_points.value_or(0) / 100.0;
        out.push_back(s);
    }
    // Hundredths compare exactly: equal totals share a place.
    auto vps = [](const ResultsReport::Standing& s) { return s.victory_points.value_or(0); };
    std::stable_sort(out.begin(), out.end(),
                     [&](const auto& a, const auto& b) { return vps(a) > vps(b); });
    for (std::size_t i = 0; i < out.size(); ++i) {
        const bool tie = i > 0 && vps(out[i]) == vps(out[i - 1]);
        out[i].place = tie ? out[i - 1].place : static_cast<int>(i) + 1;
        if (tie) out[i].tied = out[i - 1].tied = true;
    }
    return out;
}

}  // namespace server
