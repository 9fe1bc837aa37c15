#include "util/Clock.h"

#include <ctime>
#include <mutex>

namespace util {
namespace {

struct ClockState {
    std::mutex mutex;
    Clock::Mode mode = Clock::Mode::Real;
    Clock::Duration offset{0};
    // In manual mode the reading at the moment of the switch.
    Clock::TimePoint frozen_steady{};
    std::int64_t frozen_wall = 0;
};

ClockState& state() {
    // Never destroyed: detached threads may read the clock during exit.
    static ClockState* s = new ClockState();
    return *s;
}

}  // namespace

Clock::TimePoint Clock::now() {
    ClockState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.mode == Mode::Manual) return s.frozen_steady + s.offset;
    return std::chrono::steady_clock::now() + s.offset;
}

std::int64_t Clock::wall_seconds() {
    ClockState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::int64_t offset_s = std::chrono::duration_cast<std::chrono::seconds>(s.offset).count();
    if (s.mode == Mode::Manual) return s.frozen_wall + offset_s;
    return static_cast<std::int64_t>(std::time(nullptr)) + offset_s;
}

void Clock::advance(Duration d) {
    if (d.count() <= 0) return;
    ClockState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.offset += d;
}

void Clock::set_mode(Mode mode) {
    ClockState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (mode == s.mode) return;
    if (mode == Mode::Manual) {
        s.frozen_steady = std::chrono::steady_clock::now();
        s.frozen_wall = static_cast<std::int64_t>(std::time(nullptr));
    } else {
        // Leaving manual mode must not move time backwards: keep the reading.
        Clock::Duration gap = (s.frozen_steady + s.offset) - std::chrono::steady_clock::now();
        s.offset = gap.count() > 0 ? gap : Clock::Duration{0};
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
    s.offset = Duration{0};
}

}  // namespace util
