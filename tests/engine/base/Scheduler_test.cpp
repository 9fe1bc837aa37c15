/*
 * Checks timers and per-tick updates against a manually driven clock, so no test has to sleep.
 * Moving the clock runs nothing by itself; a tick then runs whatever is due at the new time.
 * Timers are identified by a target address together with a key, updates by the target alone.
 * Intervals and delays are in seconds, and handlers receive the elapsed seconds as a float.
 */
#include "engine/base/Scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/Clock.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

// The clock is shared static state, so each test switches it to manual mode and resets it
// afterwards to leave later tests unaffected.
class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override { util::Clock::set_mode(util::Clock::Mode::Manual); }
    void TearDown() override { util::Clock::reset(); }
    // Ticks exactly once after moving the clock, so a large step tests how one pass handles
    // several deadlines.
    void advance(util::Clock::Duration d) {
        util::Clock::advance(d);
        scheduler_.tick();
    }
    Scheduler scheduler_;
    std::vector<std::string> log_;
    int target_ = 0;
};

// The deadline is inclusive: nothing happens at 9 s, and the timer fires when the clock reaches
// exactly 10 s.
TEST_F(SchedulerTest, RepeatingTimerFiresOncePerIntervalAndNotBefore) {
    int fired = 0;
    scheduler_.schedule(
        &target_, "t", [&](float) { ++fired; }, 10);
    advance(9s);
    EXPECT_EQ(fired, 0);
    advance(1s);
    EXPECT_EQ(fired, 1);
    advance(10s);
    EXPECT_EQ(fired, 2);
}

// After 35 s the deadlines at 10, 20 and 30 are due, so one tick runs three times, each with 10
// and not 35. The deadlines stay on the original grid, so 5 more seconds reach the one at 40.
TEST_F(SchedulerTest, AdvancingPastSeveralIntervalsRunsEachOneThatFellDue) {
    std::vector<float> elapsed;
    scheduler_.schedule(
        &target_, "t", [&](float dt) { elapsed.push_back(dt); }, 10);
    advance(35s);
    ASSERT_EQ(elapsed.size(), 3u);
    for (float dt : elapsed) EXPECT_FLOAT_EQ(dt, 10);
    advance(5s);
    EXPECT_EQ(elapsed.size(), 4u);
}

// The 2 s delay has passed by the second step. The timer then removes itself, so it fires once, is
// no longer scheduled and leaves no deadline to wait for.
TEST_F(SchedulerTest, OneShotTimerFiresOnceAfterItsDelay) {
    int fired = 0;
    scheduler_.schedule_once(
        &target_, "once", [&](float) { ++fired; }, 2);
    advance(1s);
    EXPECT_EQ(fired, 0);
    advance(5s);
    advance(5s);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(scheduler_.is_scheduled(&target_, "once"));
    EXPECT_EQ(scheduler_.time_until_next(), std::nullopt);
}

// Both timers are due in the same tick, and the later one is registered first, so registration
// order would give the wrong result.
TEST_F(SchedulerTest, DueTimersRunInDeadlineOrder) {
    int a = 0, b = 0;
    scheduler_.schedule_once(
        &a, "x", [&](float) { log_.push_back("late"); }, 3);
    scheduler_.schedule_once(
        &b, "x", [&](float) { log_.push_back("early"); }, 1);
    advance(5s);
    EXPECT_EQ(log_, (std::vector<std::string>{"early", "late"}));
}

// The inner timer has zero delay and is due at once, yet it waits for the next tick. Otherwise a
// handler that kept adding such timers could keep a pass from ending.
TEST_F(SchedulerTest, TimerAddedByAHandlerDoesNotFireInTheSamePass) {
    int inner = 0;
    scheduler_.schedule_once(
        &target_, "outer",
        [&](float) {
            scheduler_.schedule_once(
                &target_, "inner", [&](float) { ++inner; }, 0);
        },
        1);
    advance(2s);
    EXPECT_EQ(inner, 0);
    scheduler_.tick();
    EXPECT_EQ(inner, 1);
}

// The timer at 0.5 s runs before the one at 1 s and removes both. In one 3 s pass they would
// otherwise run six and three times, so removal must also cancel runs that are already due.
TEST_F(SchedulerTest, HandlerMayUnscheduleItselfAndOthers) {
    int self = 0, other = 0;
    int other_target = 0;
    scheduler_.schedule(
        &other_target, "o", [&](float) { ++other; }, 1);
    scheduler_.schedule(
        &target_, "s",
        [&](float) {
            ++self;
            scheduler_.unschedule_all(&target_);
            scheduler_.unschedule(&other_target, "o");
        },
        0.5f);
    advance(3s);
    EXPECT_EQ(self, 1);
    EXPECT_EQ(other, 0);
}

TEST_F(SchedulerTest, SchedulingTheSameKeyAgainReplacesTheTimer) {
    scheduler_.schedule(
        &target_, "k", [&](float) { log_.push_back("old"); }, 1);
    scheduler_.schedule(
        &target_, "k", [&](float) { log_.push_back("new"); }, 1);
    advance(1s);
    EXPECT_EQ(log_, (std::vector<std::string>{"new"}));
}

// An update has no interval: it runs on each tick, and its dt is 0 when the clock has not moved
// since its last run.
TEST_F(SchedulerTest, UpdateRunsEveryTickWithTimeSinceItsOwnLastRun) {
    std::vector<float> dts;
    advance(100s);  // time before the update existed is not its dt
    scheduler_.schedule_update(&target_, [&](float dt) { dts.push_back(dt); });
    advance(250ms);
    scheduler_.tick();
    ASSERT_EQ(dts.size(), 2u);
    EXPECT_FLOAT_EQ(dts[0], 0.25f);
    EXPECT_FLOAT_EQ(dts[1], 0);
    EXPECT_TRUE(scheduler_.has_updates());
    scheduler_.unschedule_update(&target_);
    EXPECT_FALSE(scheduler_.has_updates());
}

TEST_F(SchedulerTest, TimeUntilNextIsTheNearestDeadline) {
    int a = 0;
    scheduler_.schedule(
        &a, "far", [](float) {}, 10);
    scheduler_.schedule(
        &a, "near", [](float) {}, 3);
    EXPECT_EQ(scheduler_.time_until_next(), std::chrono::duration_cast<util::Clock::Duration>(3s));
}

// With a zero interval there is no number of missed runs to make up, so the 10 s step counts as
// one tick and the total is 3. Such a timer is reported as an update and not as a deadline, since
// it needs a tick each time round.
TEST_F(SchedulerTest, ZeroIntervalRepeatingTimerRunsOncePerTick) {
    int fired = 0;
    scheduler_.schedule(
        &target_, "z", [&](float) { ++fired; }, 0);
    scheduler_.tick();
    scheduler_.tick();
    advance(10s);
    EXPECT_EQ(fired, 3);
    EXPECT_TRUE(scheduler_.has_updates());
    EXPECT_EQ(scheduler_.time_until_next(), std::nullopt);
}

}  // namespace
}  // namespace engine
