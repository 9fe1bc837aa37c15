#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "util/BB_CTime.h"
#include "util/Clock.h"

namespace {

using namespace std::chrono_literals;
using util::Clock;

// Receive threads read the clock while the UI thread (or a test) moves it:
// every reader must see a clock that only goes forward, and no step is lost.
TEST(ClockThreads, ConcurrentAdvanceAndReadStayMonotonicAndAddUp) {
    Clock::reset();
    Clock::set_mode(Clock::Mode::Manual);
    const Clock::TimePoint start = Clock::now();
    const std::int64_t wall_start = Clock::wall_seconds();
    std::atomic<bool> backwards{false};
    std::atomic<bool> done{false};

    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            Clock::TimePoint last = Clock::now();
            std::int64_t last_wall = Clock::wall_seconds();
            while (!done.load()) {
                Clock::TimePoint t = Clock::now();
                std::int64_t w = BB_CTime::GetTime_current().GetTime();
                if (t < last || w < last_wall) backwards = true;
                last = t;
                last_wall = w;
            }
        });
    }
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w) {
        writers.emplace_back([] {
            for (int i = 0; i < 1000; ++i) Clock::advance(1s);
        });
    }
    for (std::thread& t : writers) t.join();
    done = true;
    for (std::thread& t : readers) t.join();

    EXPECT_FALSE(backwards.load());
    EXPECT_EQ(Clock::now() - start, 2000s);
    EXPECT_EQ(Clock::wall_seconds() - wall_start, 2000);
    Clock::reset();
}

}  // namespace
