#pragma once

#include <cstdint>

#include "util/BB_TimeSpan.h"

// A point in time with one-second resolution: seconds since the Unix epoch,
// held in 32 bits as on the tablets the terminal was made for.
class BB_CTime {
public:
    BB_CTime();
    BB_CTime(int year, int month, int day, int hour, int minute, int second);

    // The current time from the process clock (util::Clock), so that tests
    // and the harness can move it forward.
    static BB_CTime GetTime_current();

    BB_CTime& operator=(const BB_CTime& other) = default;
    BB_CTime(const BB_CTime& other) = default;

    BB_TimeSpan operator-(const BB_CTime& other) const;
    BB_CTime operator-(const BB_TimeSpan& span) const;
    bool operator==(const BB_CTime& other) const { return m_time == other.m_time; }

    std::int32_t GetTime() const { return m_time; }

private:
    explicit BB_CTime(std::int32_t t) : m_time(t) {}
    std::int32_t m_time = 0;
};
