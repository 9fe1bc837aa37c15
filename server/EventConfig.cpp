#include "server/EventConfig.h"

namespace server {

int EventConfig::cycle_vulnerability(int board) {
    // None, NS, EW, Both rotated one step every four boards.
    static constexpr int kCycle[16] = {0, 1, 2, 3, 1, 2, 3, 0, 2, 3, 0, 1, 3, 0, 1, 2};
    if (board < 1) return 0;
    return kCycle[(board - 1) % 16];
}

const TableInfo* EventConfig::table(int number) const {
    for (const auto& t : tables) {
        if (t.number == number) return &t;
    }
    return nullptr;
}

const Team* EventConfig::team(const std::string& id) const {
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

const Round* EventConfig::round_of_board(int board) const {
    for (const auto& r : rounds) {
        for (const auto& b : r.boards) {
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
    }
    return nullptr;
}

const Seating* EventConfig::seating(int round_number, int table_number) const {
    const Round* r = round(round_number);
    if (r == nullptr) return nullptr;
    for (const auto& s : r->movement) {
        if (s.table == table_number) return &s;
    }
    return nullptr;
}

}  // namespace server
