/*
 * Checks the process-wide clock, which has a steady reading, now(), and a calendar reading,
 * wall_seconds(), that BB_CTime also draws on. In manual mode both stand still until advance()
 * moves them; in real mode they keep running and advance() adds to them. The tests also switch
 * modes both ways, where neither reading may fall back. Mode and added time are static state, so
 * the fixture resets them around each test.
 */
#include "util/Clock.h"

#include <gtest/gtest.h>

#include <chrono>

#include "util/BB_CTime.h"

namespace {

using namespace std::chrono_literals;
using util::Clock;

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::reset(); }
    void TearDown() override { Clock::reset(); }
};

TEST_F(ClockTest, ManualModeStandsStill) {
    Clock::set_mode(Clock::Mode::Manual);
    EXPECT_EQ(Clock::mode(), Clock::Mode::Manual);
    Clock::TimePoint t = Clock::now();
    std::int64_t w = Clock::wall_seconds();
    BB_CTime c = BB_CTime::GetTime_current();
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(Clock::now(), t);
        ASSERT_EQ(Clock::wall_seconds(), w);
    }
    EXPECT_EQ(BB_CTime::GetTime_current(), c);
}

TEST_F(ClockTest, AdvanceMovesBothClocksExactlyInManualMode) {
    Clock::set_mode(Clock::Mode::Manual);
    Clock::TimePoint t = Clock::now();
    BB_CTime c = BB_CTime::GetTime_current();
    Clock::advance(2500ms);
    // The fractions must add up: steps of 2.5 and 0.5 seconds make 3 calendar seconds, whereas
    // cutting each step to whole seconds would give only 2.
    EXPECT_EQ(Clock::now() - t, 2500ms);
    Clock::advance(500ms);
    EXPECT_EQ(Clock::now() - t, 3s);
    EXPECT_EQ((BB_CTime::GetTime_current() - c).GetTotalSecond(), 3);
}

TEST_F(ClockTest, AdvanceMovesBothClocksAtLeastByTheStepInRealMode) {
    Clock::TimePoint t = Clock::now();
    BB_CTime c = BB_CTime::GetTime_current();
    Clock::advance(1h);
    // Real time goes on between the two readings, so only a lower bound can be checked.
    EXPECT_GE(Clock::now() - t, 1h);
    EXPECT_GE((BB_CTime::GetTime_current() - c).GetTotalSecond(), 3600);
}

TEST_F(ClockTest, AdvanceNeverMovesBackwards) {
    Clock::set_mode(Clock::Mode::Manual);
    Clock::TimePoint t = Clock::now();
    // Negative and zero steps are ignored rather than applied or reported.
    Clock::advance(-5s);
    Clock::advance(0s);
    EXPECT_EQ(Clock::now(), t);
}

TEST_F(ClockTest, EnteringManualModeKeepsTheReading) {
    // Moves the clock ahead of real time first, so that a switch which forgot the added time would
    // show up as a ten-second fall.
    Clock::advance(10s);
    Clock::TimePoint before = Clock::now();
    std::int64_t wall_before = Clock::wall_seconds();
    Clock::set_mode(Clock::Mode::Manual);
    EXPECT_GE(Clock::now(), before);
    EXPECT_GE(Clock::wall_seconds(), wall_before);
}

// A whole-second step is the hard case: an offset re-derived from the steady
// clock falls just short of it and would cost calendar time a second.
TEST_F(ClockTest, LeavingManualModeNeverMovesTimeBackwards) {
    for (auto step :
         {Clock::Duration(0), Clock::Duration(1s), Clock::Duration(1500ms), Clock::Duration(1h)}) {
        // Time is not reset between passes, so each step is tried on top of those before it.
        Clock::set_mode(Clock::Mode::Manual);
        Clock::advance(step);
        Clock::TimePoint steady = Clock::now();
        std::int64_t wall = Clock::wall_seconds();
        Clock::set_mode(Clock::Mode::Real);
        EXPECT_EQ(Clock::mode(), Clock::Mode::Real);
        EXPECT_GE(Clock::now(), steady) << "step " << step.count();
        EXPECT_GE(Clock::wall_seconds(), wall) << "step " << step.count();
    }
}

TEST_F(ClockTest, SettingTheSameModeAgainChangesNothing) {
    Clock::set_mode(Clock::Mode::Manual);
    Clock::advance(7s);
    Clock::TimePoint t = Clock::now();
    // A second switch to manual must keep the seven seconds rather than take a fresh reading of
    // the real clock.
    Clock::set_mode(Clock::Mode::Manual);
    EXPECT_EQ(Clock::now(), t);
}

}  // namespace
