#pragma once

#include <chrono>
#include <cstdint>

namespace util {

// The one process clock. Timers and calendar time both read it, so that a
// test or the automation harness can move time forward for everything at once.
//
// Real mode: the system clocks plus an offset that only grows by advance().
// Manual mode: time stands still except for advance(), which makes timer
// tests independent of how fast the machine is.
class Clock {
public:
    using Duration = std::chrono::nanoseconds;
    using TimePoint = std::chrono::steady_clock::time_point;

    enum class Mode { Real, Manual };

    // Monotonic time for timers and frame pacing.
    static TimePoint now();
    // Seconds since the Unix epoch (UTC), for calendar time.
    static std::int64_t wall_seconds();

    static void advance(Duration d);
    static void set_mode(Mode mode);
    static Mode mode();
    // Back to real mode without offset; for test fixtures.
    static void reset();
};

}  // namespace util
