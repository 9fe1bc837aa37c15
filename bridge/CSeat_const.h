#pragma once

#include <string>

// Seats 0 North, 1 East, 2 South, 3 West, and the texts of contract results.
class CSeat_const {
public:
    static constexpr int kNorth = 0;
    static constexpr int kEast = 1;
    static constexpr int kSouth = 2;
    static constexpr int kWest = 3;
    static constexpr int kSeats = 4;
    // A passed-out board has no declarer, and a board before 1 no dealer.
    static constexpr int kNoSeat = -1;

    static std::string GetSeatName(int seat, bool lower);
    static std::string GetText_Result_Contract(int result, bool makeWord);
    // Board n is dealt by seat (n - 1) mod 4; below 1 there is no dealer (-1).
    // Both programs derive every call's seat from this one rule.
    static int dealer_of_board(int boardNum);
    // The left-hand opponent calls after `seat` and leads against its
    // contract; the partner sits across. Seats 0..3 only.
    static constexpr int lho_of(int seat) { return (seat + 1) % 4; }
    static constexpr int partner_of(int seat) { return (seat + 2) % 4; }
};
