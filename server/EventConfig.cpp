#include "server/EventConfig.h"

#include <algorithm>
#include <optional>
#include <set>

namespace server {

int EventConfig::cycle_vulnerability(int board) {
    // None, NS, EW, Both rotated one step every four boards.
    static constexpr int kCycle[16] = {0, 1, 2, 3, 1, 2, 3, 0, 2, 3, 0, 1, 3, 0, 1, 2};
    if (board < 1) return 0;
    return kCycle[(board - 1) % 16];
}

namespace {

// The position `at[key]` holds when it is one and `matches` it, else -1.
template <typename Matches>
int checked_position(const std::vector<int>& at, int key, std::size_t size, Matches matches) {
    if (key < 0 || static_cast<std::size_t>(key) >= at.size()) return -1;
    const int position = at[static_cast<std::size_t>(key)];
    return position >= 0 && static_cast<std::size_t>(position) < size && matches(position)
               ? position
               : -1;
}

void put_position(std::vector<int>& at, int key, int position) {
    if (key < 0 || key > 100000) return;
    if (static_cast<std::size_t>(key) >= at.size())
        at.resize(static_cast<std::size_t>(key) + 1, -1);
    if (at[static_cast<std::size_t>(key)] < 0) at[static_cast<std::size_t>(key)] = position;
}

}  // namespace

void EventConfig::index_lookups() {
    table_at_.clear();
    team_at_.clear();
    seating_at_.assign(rounds.size(), {});
    boards_by_number_.assign(rounds.size(), {});
    for (std::size_t i = 0; i < tables.size(); ++i)
        put_position(table_at_, tables[i].number, static_cast<int>(i));
    for (std::size_t i = 0; i < teams.size(); ++i)
        team_at_.emplace(teams[i].id, static_cast<int>(i));
    for (std::size_t r = 0; r < rounds.size(); ++r) {
        const auto& movement = rounds[r].movement;
        for (std::size_t i = 0; i < movement.size(); ++i)
            put_position(seating_at_[r], movement[i].table, static_cast<int>(i));
        for (const auto& s : movement) {
            BoardsByNumber by;
            by.of_size = s.boards.size();
            for (std::size_t i = 0; i < s.boards.size(); ++i)
                by.numbers.emplace_back(s.boards[i].number, static_cast<int>(i));
            std::sort(by.numbers.begin(), by.numbers.end());
            boards_by_number_[r].push_back(std::move(by));
        }
    }
}

const EventConfig::BoardsByNumber* EventConfig::boards_by_number(int round_number,
                                                                 const Seating& s) const {
    const auto slot = static_cast<std::size_t>(round_number - 1);
    if (round_number < 1 || slot >= boards_by_number_.size() || slot >= rounds.size())
        return nullptr;
    const auto& movement = rounds[slot].movement;
    const auto& kept = boards_by_number_[slot];
    if (kept.size() != movement.size() || &s < movement.data() ||
        &s >= movement.data() + movement.size())
        return nullptr;
    const BoardsByNumber& by = kept[static_cast<std::size_t>(&s - movement.data())];
    return by.of_size == s.boards.size() ? &by : nullptr;
}

namespace {

// Whether the seating has a board not in `done` (ascending); nullopt when
// the index no longer stands for the seating's boards (changed in place).
template <typename Entries>
std::optional<bool> has_open_board(const Entries& by_number, const Seating& s,
                                   const std::vector<int>& done) {
    // Both ascending: one walk through each instead of a search a board.
    auto d = done.begin();
    bool open = false;
    for (const auto& [number, position] : by_number) {
        if (s.boards[static_cast<std::size_t>(position)].number != number) return std::nullopt;
        while (d != done.end() && *d < number) ++d;
        if (d == done.end() || *d != number) open = true;
    }
    return open;
}

}  // namespace

int EventConfig::round_in_play_sorted(int table, const std::vector<int>& done) const {
    for (const auto& r : rounds) {
        const Seating* s = seating(r.number, table);
        if (s == nullptr) continue;
        const BoardsByNumber* by = boards_by_number(r.number, *s);
        std::optional<bool> open;
        if (by != nullptr) open = has_open_board(by->numbers, *s, done);
        if (!open) {
            open = std::any_of(s->boards.begin(), s->boards.end(), [&](const BoardInfo& b) {
                return !std::binary_search(done.begin(), done.end(), b.number);
            });
        }
        if (*open) return r.number;
    }
    return round_count();
}

const TableInfo* EventConfig::table(int number) const {
    const int at = checked_position(table_at_, number, tables.size(), [&](int i) {
        return tables[static_cast<std::size_t>(i)].number == number;
    });
    if (at >= 0) return &tables[static_cast<std::size_t>(at)];
    for (const auto& t : tables) {
        if (t.number == number) return &t;
    }
    return nullptr;
}

const Team* EventConfig::team(const std::string& id) const {
    auto found = team_at_.find(id);
    if (found != team_at_.end() && static_cast<std::size_t>(found->second) < teams.size() &&
        teams[static_cast<std::size_t>(found->second)].id == id) {
        return &teams[static_cast<std::size_t>(found->second)];
    }
    for (const auto& t : teams) {
        if (t.id == id) return &t;
    }
    return nullptr;
}

const Round* EventConfig::round(int number) const {
    if (number < 1 || number > round_count()) return nullptr;
    return &rounds[number - 1];
}

int EventConfig::table_of_recorder(int recorder) const {
    auto it = recorder_tables.find(recorder);
    return it == recorder_tables.end() ? 0 : it->second;
}

const Round* EventConfig::round_of(int table, int board) const {
    for (const auto& r : rounds) {
        for (const auto& b : boards_at(r.number, table)) {
            if (b.number == board) return &r;
        }
    }
    return nullptr;
}

const BoardInfo* EventConfig::board(int number) const {
    for (const auto& r : rounds) {
        for (const auto& b : r.boards) {
            if (b.number == number) return &b;
        }
        for (const auto& s : r.movement) {
            for (const auto& b : s.boards) {
                if (b.number == number) return &b;
            }
        }
    }
    return nullptr;
}

const std::vector<BoardInfo>& EventConfig::boards_at(int round_number, int table_number) const {
    static const std::vector<BoardInfo> kNone;
    const Seating* s = seating(round_number, table_number);
    return s == nullptr ? kNone : s->boards;
}

std::vector<int> EventConfig::boards_of_table(int table_number) const {
    std::vector<int> out;
    for (const auto& r : rounds) {
        for (const auto& b : boards_at(r.number, table_number)) out.push_back(b.number);
    }
    return out;
}

std::vector<int> EventConfig::all_boards() const {
    std::vector<int> out;
    std::set<int> seen;
    for (const auto& r : rounds) {
        for (const auto& s : r.movement) {
            for (const auto& b : s.boards) {
                if (seen.insert(b.number).second) out.push_back(b.number);
            }
        }
    }
    return out;
}

const Seating* EventConfig::seating(int round_number, int table_number) const {
    const Round* r = round(round_number);
    if (r == nullptr) return nullptr;
    const auto slot = static_cast<std::size_t>(round_number - 1);
    if (slot < seating_at_.size()) {
        const int at = checked_position(
            seating_at_[slot], table_number, r->movement.size(),
            [&](int i) { return r->movement[static_cast<std::size_t>(i)].table == table_number; });
        if (at >= 0) return &r->movement[static_cast<std::size_t>(at)];
    }
    for (const auto& s : r->movement) {
        if (s.table == table_number) return &s;
    }
    return nullptr;
}

}  // namespace server
