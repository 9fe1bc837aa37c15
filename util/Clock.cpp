#include "util/Clock.h"

#include <mutex>

namespace util {
namespace {

using SystemClock = std::chrono::system_clock;

// Steady and calendar time keep separate offsets: the two clocks tick
// independently, so one offset derived from the other would let calendar
// time step back a second when manual mode ends.
struct ClockState {
    std::mutex mutex;
    Clock::Mode mode = Clock::Mode::Real;
    Clock::Duration steady_offset{0};
    Clock::Duration wall_offset{0};
    // In manual mode the readings at the moment of the switch.
    Clock::TimePoint frozen_steady{};
    SystemClock::time_point frozen_wall{};
};

ClockState& state() {
    // Never destroyed: detached threads may read the clock during exit.
    static ClockState* s = new ClockState();
    return *s;
}

template <typename Point>
Clock::Duration gap_to_now(Point frozen, Clock::Duration offset, Point now) {
    Clock::Duration gap = std::chrono::duration_cast<Clock::Duration>((frozen + offset) - now);
    return gap.count() > 0 ? gap : Clock::Duration{0};
}

}  // namespace

Clock::TimePoint Clock::now() {
    ClockState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.mode == Mode::Manual) return s.frozen_steady + s.steady_offset;
    return std::chrono::steady_clock::now() + s.steady_offset;
}

std::int64_t Clock::wall_seconds() {
    ClockState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    SystemClock::time_point base = s.mode == Mode::Manual ? s.frozen_wall : SystemClock::now();
    auto since_epoch = (base + s.wall_offset).time_since_epoch();
    return std::chrono::floor<std::chrono::seconds>(since_epoch).count();
}

void Clock::advance(Duration d) {
    if (d.count() <= 0) return;
    ClockState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.steady_offset += d;
    s.wall_offset += d;
}

void Clock::set_mode(Mode mode) {
    ClockState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (mode == s.mode) return;
    if (mode == Mode::Manual) {
        s.frozen_steady = std::chrono::steady_clock::now();
        s.frozen_wall = SystemClock::now();
    } else {
        // Leaving manual mode must not move time backwards: what was added
        // while frozen and has not yet been overtaken by real time stays.
        s.steady_offset =
            gap_to_now(s.frozen_steady, s.steady_offset, std::chrono::steady_clock::now());
        s.wall_offset = gap_to_now(s.frozen_wall, s.wall_offset, SystemClock::now());
    }
    s.mode = mode;
}

Clock::Mode Clock::mode() {
    ClockState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.mode;
}

void Clock::reset() {
    ClockState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.mode = Mode::Real;
    s.steady_offset = Duration{0};
    s.wall_offset = Duration{0};
}

}  // namespace util
