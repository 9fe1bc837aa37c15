/*
 * Checks calendar times and the spans between them, first with fixed dates and then against the
 * process clock. Subtracting two times gives a span in seconds, and subtracting a span from a time
 * gives an earlier time. The clock-driven tests put util::Clock in manual mode, so that time
 * passes only when they advance it. They also model two uses of these types: a button guard that
 * ignores quick repeats, and an idle timeout.
 */
#include "util/BB_CTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "util/BB_TimeSpan.h"
#include "util/Clock.h"

namespace {

struct SpanCase {
    long days;
    int hours;
    int minutes;
    int seconds;
    // Sixty-four bits wide because the largest case, 100000 days, is 8640000000 seconds, beyond
    // the range of a 32-bit integer.
    std::int64_t total;
};

class TimeSpan : public ::testing::TestWithParam<SpanCase> {};

TEST_P(TimeSpan, CountsSeconds) {
    const SpanCase& c = GetParam();
    EXPECT_EQ(BB_TimeSpan(c.days, c.hours, c.minutes, c.seconds).GetTotalSecond(), c.total);
}

// Fields may be negative and are simply summed: one day and minus one hour is 86400 - 3600 =
// 82800.
INSTANTIATE_TEST_SUITE_P(Cases, TimeSpan,
                         ::testing::Values(SpanCase{0, 0, 1, 0, 60}, SpanCase{0, 0, 0, 10, 10},
                                           SpanCase{1, 0, 0, 0, 86400}, SpanCase{0, 1, 0, 0, 3600},
                                           SpanCase{0, 0, -1, 0, -60}, SpanCase{1, -1, 0, 0, 82800},
                                           // Past 32 bits without overflow.
                                           SpanCase{100000, 0, 0, 0, 8640000000LL}));

TEST(CTime, DefaultIsStartOf2000) {
    EXPECT_EQ(BB_CTime(), BB_CTime(2000, 1, 1, 0, 0, 0));
}

TEST(CTime, LaterMinusEarlierIsPositiveAndReverseIsNegated) {
    BB_CTime early(2000, 1, 1, 0, 0, 0);
    BB_CTime late(2000, 1, 2, 0, 1, 5);
    // One day, one minute and five seconds apart: 86400 + 60 + 5.
    EXPECT_EQ((late - early).GetTotalSecond(), 86400 + 65);
    EXPECT_EQ((early - late).GetTotalSecond(), -(86400 + 65));
    EXPECT_EQ((early - early).GetTotalSecond(), 0);
}

TEST(CTime, OutOfRangeFieldsAreNormalised) {
    // A field past its range carries into the next larger one: second 60 becomes minute 1, January
    // 32 becomes February 1, and month 13 becomes January of the next year.
    EXPECT_EQ(BB_CTime(2000, 1, 1, 0, 0, 60), BB_CTime(2000, 1, 1, 0, 1, 0));
    EXPECT_EQ(BB_CTime(2000, 1, 32, 0, 0, 0), BB_CTime(2000, 2, 1, 0, 0, 0));
    EXPECT_EQ(BB_CTime(2000, 13, 1, 0, 0, 0), BB_CTime(2001, 1, 1, 0, 0, 0));
}

TEST(CTime, SubtractingSpanMovesBackByItsLow32Bits) {
    BB_CTime t(2000, 1, 1, 0, 0, 10);
    EXPECT_EQ(t - BB_TimeSpan(0, 0, 0, 10), BB_CTime());
    // Subtracting a negative span moves forward: second 10 plus 50 is one full minute.
    EXPECT_EQ(t - BB_TimeSpan(0, 0, 0, -50), BB_CTime(2000, 1, 1, 0, 1, 0));
    // 4294967296 is 2 to the power 32, so the low 32 bits of this span are just 10 and the result
    // equals that of the ten-second span above.
    EXPECT_EQ(t - BB_TimeSpan(std::int64_t{4294967296LL} + 10), BB_CTime());
}

TEST(CTime, SubtractingHugeSpanWrapsWithoutFault) {
    BB_CTime t;
    BB_CTime moved = t - BB_TimeSpan(INT64_MAX);
    // The low 32 bits of INT64_MAX are all ones. The expected value is computed in unsigned
    // arithmetic, where wrapping is well defined, and both sides are compared as 32-bit patterns.
    EXPECT_EQ(static_cast<std::uint32_t>(moved.GetTime()),
              static_cast<std::uint32_t>(t.GetTime()) - 0xFFFFFFFFu);
}

TEST(CTime, CopyAndAssignKeepTheTime) {
    BB_CTime a(2024, 12, 28, 13, 14, 15);
    BB_CTime b = a;
    BB_CTime c;
    c = a;
    EXPECT_EQ(b, a);
    EXPECT_EQ(c, a);
}

class ClockDriven : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is shared by the whole process, so time added by an earlier test is dropped
        // before the clock is frozen.
        util::Clock::reset();
        util::Clock::set_mode(util::Clock::Mode::Manual);
    }
    void TearDown() override { util::Clock::reset(); }

    static void advance_seconds(int s) { util::Clock::advance(std::chrono::seconds(s)); }
};

TEST_F(ClockDriven, CurrentTimeFollowsTheProcessClock) {
    BB_CTime before = BB_CTime::GetTime_current();
    EXPECT_EQ(before.GetTime(), static_cast<std::int32_t>(util::Clock::wall_seconds()));
    advance_seconds(90);
    EXPECT_EQ((BB_CTime::GetTime_current() - before).GetTotalSecond(), 90);
}

// The guard the refresh and send buttons put in front of their work: a press
// within two seconds of the last accepted one is ignored, measured as an
// absolute difference so that a clock set back does not lock the button.
class PressGuard {
public:
    explicit PressGuard(BB_TimeSpan initial) : initial_(initial) {}

    bool press() {
        // The first press has nothing to compare with, so it is measured against a time initial_
        // before now. It passes only if initial_ is at least two seconds long, as both spans used
        // below are.
        if (!last_) last_ = BB_CTime::GetTime_current() - initial_;
        BB_TimeSpan span = BB_CTime::GetTime_current() - *last_;
        if (std::llabs(span.GetTotalSecond()) < 2) return false;
        // Only an accepted press moves last_. Ignored presses do not extend the wait, so steady
        // clicking still gets through once two seconds have passed.
        last_ = BB_CTime::GetTime_current();
        return true;
    }

private:
    BB_TimeSpan initial_;
    std::optional<BB_CTime> last_;
};

TEST_F(ClockDriven, PressGuardIgnoresPressesWithinTwoSeconds) {
    for (BB_TimeSpan initial : {BB_TimeSpan(0, 0, 0, 10), BB_TimeSpan(0, 0, 1, 0)}) {
        PressGuard guard(initial);
        EXPECT_TRUE(guard.press()) << "the first press always passes";
        EXPECT_FALSE(guard.press());
        advance_seconds(1);
        EXPECT_FALSE(guard.press());
        // Two seconds after the accepted press, not one after the ignored one: the difference is
        // now exactly 2, which is no longer below the limit.
        advance_seconds(1);
        EXPECT_TRUE(guard.press());
        EXPECT_FALSE(guard.press());
        advance_seconds(5);
    }
}

TEST_F(ClockDriven, PressGuardAcceptsPressAfterClockIsSetBack) {
    PressGuard guard(BB_TimeSpan(0, 0, 0, 10));
    advance_seconds(3600);
    EXPECT_TRUE(guard.press());
    EXPECT_FALSE(guard.press());
    // reset() drops the hour just added: the clock jumps back.
    util::Clock::reset();
    util::Clock::set_mode(util::Clock::Mode::Manual);
    // The last accepted press now lies about an hour in the future. The signed difference is near
    // -3600, and its absolute value passes the two-second check.
    EXPECT_TRUE(guard.press());
    EXPECT_FALSE(guard.press());
}

TEST_F(ClockDriven, IdleClearWaitsForSixtySeconds) {
    BB_CTime lastActivity = BB_CTime::GetTime_current();
    // Reads the clock anew on each call, so the same lambda gives a different answer after each
    // advance.
    auto due = [&] {
        return std::llabs((BB_CTime::GetTime_current() - lastActivity).GetTotalSecond()) >= 60;
    };
    advance_seconds(59);
    EXPECT_FALSE(due());
    advance_seconds(1);
    EXPECT_TRUE(due());
}

}  // namespace
