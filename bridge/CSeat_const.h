#pragma once

#include <string>

// Seats 0 North, 1 East, 2 South, 3 West, and the texts of contract results.
class CSeat_const {
public:
    static std::string GetSeatName(int seat, bool lower);
    static std::string GetText_Result_Contract(int result, bool makeWord);
};
