#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace server {

enum class BoardMode { Tray, Contract, Tricks };

// How the results are compared: matchpoints across every table that played
// a board, or IMPs between the two tables of a teams match.
enum class Scoring { Matchpoints, Imps };

// How a board that one table did not play (the TD cancelled it) is scored
// ("unplayed_boards"): the other tables' results are scaled by Neuberg's
// formula, or both sides at that table get an average.
enum class UnplayedBoards { Neuberg, Average };

struct Team {
    std::string id;
    std::string name;
    std::vector<std::string> players;
};

struct TableInfo {
    int number = 0;
    std::string name;
};

struct BoardInfo {
    int number = 0;
    int vulnerability = 0;  // code 0..3, by the 16-board cycle
    // Tricks mode only: the declarer the server proposes (-1 none: a 0
    // would tick North on the tricks panel) and the two point texts shown
    // on the tricks panel.
    int tricks_declarer = -1;
    std::string ns_points;
    std::string ew_points;
};

// Who sits at one table in one round: the North-South side is the table's
// "home" side in every answer (line-up, board list, movement sheet). One
// side left empty is a sit-out: the other side waits and no board is played.
struct Seating {
    int table = 0;
    std::string ns_team;
    std::string ew_team;
    // The board set the table plays this round: its own when the file names
    // one, else a copy of the round's.
    std::vector<BoardInfo> boards;
    // The table shares its board set with another table of the round,
    // playing it in turns (a relay).
    bool relay = false;
    // The set is the table's own, not a copy of the round's.
    bool own_boards = false;

    bool sits_out() const { return ns_team.empty() || ew_team.empty(); }
};

struct Round {
    int number = 0;
    std::string name;
    BoardMode mode = BoardMode::Contract;
    bool screens = false;
    bool mini_bridge = false;
    // The set every table plays unless its movement entry names its own;
    // empty when every table does.
    std::vector<BoardInfo> boards;
    std::vector<Seating> movement;
};

// Pairs or teams: what the entrants in `teams` are. A team sits at two
// tables of a round (North-South at one, East-West at the other); a pair at one.
enum class EventForm { Teams, Pairs };

// The event as its file defines it. Immutable once loaded; everything that
// changes during play lives in the storage.
class EventConfig {
public:
    std::string name;
    std::string join_code;
    std::string td_password;
    bool fast_undo_allowed = false;
    int fast_undo_seconds = 0;
    EventForm form = EventForm::Teams;
    // The entrants: teams, or pairs (the file's "pairs"), with their players.
    std::vector<Team> teams;
    std::vector<TableInfo> tables;
    std::map<int, int> recorder_tables;  // recorder number -> table number
    // A recorder number asked for from another address than the one it
    // joined from is refused unless this is set ("recorder_conflicts":
    // "warn"); either way the TD sees it.
    bool recorder_conflicts_warn_only = false;
    // Wrong TD passwords ("td_password_tries"): how many in a row are free,
    // the first wait after them (doubling with each further one), and how
    // many lock out the table or the address until the TD lifts it.
    int password_free_tries = 3;
    int password_first_delay_ms = 1000;
    int password_lockout_tries = 10;
    std::vector<Round> rounds;
    Scoring scoring = Scoring::Matchpoints;
    UnplayedBoards unplayed_boards = UnplayedBoards::Neuberg;
    // IMP events: the match's victory points on the WBF 20-point scale
    // beside the IMPs ("victory_points": true).
    bool victory_points = false;
    // The console marks a table that has sent nothing for this long.
    int silent_minutes = 10;

    // Standard duplicate vulnerability of board n (1-based, repeating every 16).
    static int cycle_vulnerability(int board);

    const TableInfo* table(int number) const;
    const Team* team(const std::string& id) const;
    const Round* round(int number) const;
    // The recorder's table, 0 when the event does not know the recorder.
    int table_of_recorder(int recorder) const;
    // The round in which the table plays the board, nullptr when it does not.
    const Round* round_of(int table, int board) const;
    // A board of the event, wherever it is played; nullptr for none.
    const BoardInfo* board(int number) const;
    const Seating* seating(int round, int table) const;
    // The board set of the table in the round; empty for a sit-out or none.
    const std::vector<BoardInfo>& boards_at(int round, int table) const;
    // Every board the table plays in the event, in playing order.
    std::vector<int> boards_of_table(int table) const;
    // Every board of the event once, in the order of its first play.
    std::vector<int> all_boards() const;
    // The round a table plays now, given the boards whose result is in
    // there: the first round with one of its boards still open, or the last
    // round once all are in. A round without boards there (a sit-out) is
    // passed over.
    template <typename BoardSet>
    int round_in_play(int table, const BoardSet& done) const {
        for (const auto& r : rounds) {
            for (const auto& b : boards_at(r.number, table)) {
                if (done.count(b.number) == 0) return r.number;
            }
        }
        return round_count();
    }
    int round_count() const { return static_cast<int>(rounds.size()); }
    // As round_in_play, for the boards done given in ascending order: a
    // request of a round's board asks it, and a round of many boards made
    // that a search per board.
    int round_in_play_sorted(int table, const std::vector<int>& done) const;

    // Lets table(), team() and seating() find their answer at once instead
    // of scanning every table, team and movement entry: an event of 999
    // tables asks them several times a request. Each position found is
    // checked before it is trusted, so an event changed afterwards still
    // answers right, by the scan. The loader calls it.
    void index_lookups();

private:
    std::vector<int> table_at_;                     // table number -> position in tables
    std::unordered_map<std::string, int> team_at_;  // team id -> position in teams
    // [round - 1][table number] -> position in that round's movement.
    std::vector<std::vector<int>> seating_at_;
    // A seating's boards by number, ascending, each with its position in
    // the seating's boards; `of_size` tells a set changed since.
    struct BoardsByNumber {
        std::size_t of_size = 0;
        std::vector<std::pair<int, int>> numbers;
    };
    // [round - 1][position in that round's movement].
    std::vector<std::vector<BoardsByNumber>> boards_by_number_;
    const BoardsByNumber* boards_by_number(int round, const Seating& s) const;
};

}  // namespace server
