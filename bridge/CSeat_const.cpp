/*
 * Gives seat names, result texts and the dealer of a board. Numbers outside the valid range yield
 * an error text or kNoSeat.
 */
#include "bridge/CSeat_const.h"

#include "util/Convert_bb.h"
#include "util/StringFunc_bb.h"

std::string CSeat_const::GetSeatName(int seat, bool lower) {
    static const char* const kNames[] = {"N", "E", "S", "W"};
    std::string name = (seat >= 0 && seat <= 3) ? kNames[seat] : "seat err";
    return lower ? StringFunc_bb::StrToLower(name) : name;
}

std::string CSeat_const::GetText_Result_Contract(int result, bool makeWord) {
    if (result == 0) return makeWord ? "make" : "=";
    // Only overtricks need a sign added here.
    if (result > 0) return "+" + Convert_bb::int_2_string(result, true);
    return Convert_bb::int_2_string(result, true);
}

int CSeat_const::dealer_of_board(int boardNum) {
    // Board 1 gives 0, North, and board 5 comes round to North again.
    return boardNum >= 1 ? (boardNum - 1) % kSeats : kNoSeat;
}
