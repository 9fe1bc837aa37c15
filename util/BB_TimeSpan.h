#pragma once

#include <cstdint>

// A signed difference between two points in time, in seconds.
class BB_TimeSpan {
public:
    BB_TimeSpan() = default;
    BB_TimeSpan(long days, int hours, int minutes, int seconds)
        : m_timeSpan(((static_cast<std::int64_t>(days) * 24 + hours) * 60 + minutes) * 60 +
                     seconds) {}
    explicit BB_TimeSpan(std::int64_t seconds) : m_timeSpan(seconds) {}

    std::int64_t GetTotalSecond() const { return m_timeSpan; }

private:
    std::int64_t m_timeSpan = 0;
};
