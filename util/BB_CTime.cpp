#include "util/BB_CTime.h"

#include <ctime>

#include "util/Clock.h"

BB_CTime::BB_CTime() : BB_CTime(2000, 1, 1, 0, 0, 0) {}

BB_CTime::BB_CTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = 0;
    m_time = static_cast<std::int32_t>(std::mktime(&t));
}

BB_CTime BB_CTime::GetTime_current() {
    return BB_CTime(static_cast<std::int32_t>(util::Clock::wall_seconds()));
}

BB_TimeSpan BB_CTime::operator-(const BB_CTime& other) const {
    return BB_TimeSpan(static_cast<std::int64_t>(m_time) - static_cast<std::int64_t>(other.m_time));
}

BB_CTime BB_CTime::operator-(const BB_TimeSpan& span) const {
    // 32-bit arithmetic wraps as on the device; done unsigned to stay defined.
    std::uint32_t low = static_cast<std::uint32_t>(span.GetTotalSecond());
    return BB_CTime(static_cast<std::int32_t>(static_cast<std::uint32_t>(m_time) - low));
}
