// Password tries, lockouts and recorder addresses, on the manual clock.
#include "server/AccessGuard.h"

#include <gtest/gtest.h>

#include <chrono>

#include "util/Clock.h"

namespace {

using server::AccessGuard;
using Verdict = AccessGuard::PasswordVerdict;

// Runs each test on the manual clock, so that waits of seconds or hours pass at once through
// advance(). The mode is set by static calls, so TearDown() resets it for later tests.
class AccessGuardClock : public ::testing::Test {
protected:
    void SetUp() override { util::Clock::set_mode(util::Clock::Mode::Manual); }
    void TearDown() override { util::Clock::reset(); }

    // Fails `n` times at `table` from `address`, each try after its wait.
    static void fail(AccessGuard& g, int table, const std::string& address, int n) {
        for (int i = 0; i < n; ++i) {
            auto a = g.try_password(table, address, false);
            // A delayed try is not judged and adds no failure, so only the repeat after the
            // returned wait counts, and n rounds leave n failures.
            if (a.verdict == Verdict::Delayed) {
                util::Clock::advance(a.wait);
                a = g.try_password(table, address, false);
            }
            ASSERT_EQ(a.verdict, Verdict::Wrong) << i;
        }
    }
};

}  // namespace

TEST_F(AccessGuardClock, WaitDoublesAfterTheFreeTriesAndEndsInALockout) {
    AccessGuard g;
    fail(g, 1, "127.0.1.5", 3);
    // Each failure beyond the free ones makes the next try wait twice as long.
    std::chrono::seconds expected(1);
    // Failures 4 to 9 bring waits of 1, 2, 4, 8, 16 and 32 seconds; the tenth, after the loop, is
    // still judged Wrong but brings the lockout.
    for (int n = 4; n < 10; ++n) {
        auto a = g.try_password(1, "127.0.1.5", false);
        ASSERT_EQ(a.verdict, Verdict::Wrong) << n;
        auto blocked = g.try_password(1, "127.0.1.5", true);
        ASSERT_EQ(blocked.verdict, Verdict::Delayed) << n;
        EXPECT_EQ(blocked.wait, expected) << n;
        // One millisecond short of the wait the try is still held; the last millisecond ends it.
        // The early tries must not lengthen the wait, or the next round's wrong password would not
        // be judged.
        util::Clock::advance(blocked.wait - std::chrono::milliseconds(1));
        EXPECT_EQ(g.try_password(1, "127.0.1.5", true).verdict, Verdict::Delayed) << n;
        util::Clock::advance(std::chrono::milliseconds(1));
        expected *= 2;
    }
    EXPECT_EQ(g.try_password(1, "127.0.1.5", false).verdict, Verdict::Wrong);
    util::Clock::advance(std::chrono::hours(24));
    // Locked out: even the right password is not judged, however long one waits.
    EXPECT_EQ(g.try_password(1, "127.0.1.5", true).verdict, Verdict::LockedOut);
    // The same ten failures count against both the table and the address, so each has its own
    // lockout, the table's first.
    const auto lockouts = g.lockouts();
    ASSERT_EQ(lockouts.size(), 2u);
    EXPECT_EQ(lockouts[0].kind, AccessGuard::LockoutKind::Table);
    EXPECT_EQ(lockouts[0].table, 1);
    EXPECT_EQ(lockouts[0].failures, 10);
    EXPECT_EQ(lockouts[1].kind, AccessGuard::LockoutKind::Address);
    EXPECT_EQ(lockouts[1].address, "127.0.1.5");
}

TEST_F(AccessGuardClock, RightPasswordWorksAtOtherTablesFromOtherAddresses) {
    AccessGuard g;
    // Locks table 1 and the address separately: a try passes only when neither its table nor its
    // address is locked.
    fail(g, 1, "127.0.1.5", 10);
    EXPECT_EQ(g.try_password(1, "127.0.1.6", true).verdict, Verdict::LockedOut);  // the table
    EXPECT_EQ(g.try_password(2, "127.0.1.5", true).verdict, Verdict::LockedOut);  // the address
    EXPECT_EQ(g.try_password(2, "127.0.1.6", true).verdict, Verdict::Accepted);
}

TEST_F(AccessGuardClock, AddressIsCountedAcrossTables) {
    AccessGuard g;
    // The address reaches 2 + 1 + 1 = 4 failures, one past the three free tries, while no table
    // has more than two.
    fail(g, 1, "127.0.1.5", 2);
    fail(g, 2, "127.0.1.5", 1);
    ASSERT_EQ(g.try_password(3, "127.0.1.5", false).verdict, Verdict::Wrong);
    // Table 3 has one failure, but the address four.
    EXPECT_EQ(g.try_password(3, "127.0.1.5", true).verdict, Verdict::Delayed);
    EXPECT_EQ(g.try_password(3, "127.0.1.6", true).verdict, Verdict::Accepted);
}

TEST_F(AccessGuardClock, RightPasswordClearsTheCounts) {
    AccessGuard g;
    fail(g, 1, "127.0.1.5", 3);
    EXPECT_EQ(g.try_password(1, "127.0.1.5", true).verdict, Verdict::Accepted);
    // Without the clearing these would be failures 4 to 6. fail() would sit out the waits
    // unnoticed, but the sixth would leave a 4-second wait and the next try would be Delayed.
    fail(g, 1, "127.0.1.5", 3);
    EXPECT_EQ(g.try_password(1, "127.0.1.5", true).verdict, Verdict::Accepted);
}

TEST_F(AccessGuardClock, TryOfNoTableCountsOnlyTheAddress) {
    AccessGuard g;
    // Table 0 stands for no table: ten failures lock the address, and no table entry joins it in
    // the list.
    fail(g, 0, "127.0.1.5", 10);
    EXPECT_EQ(g.try_password(0, "127.0.1.5", true).verdict, Verdict::LockedOut);
    EXPECT_EQ(g.try_password(1, "127.0.1.6", true).verdict, Verdict::Accepted);
    ASSERT_EQ(g.lockouts().size(), 1u);
    EXPECT_EQ(g.lockouts()[0].kind, AccessGuard::LockoutKind::Address);
}

TEST_F(AccessGuardClock, LiftedLockoutStartsAfreshAndIsReported) {
    AccessGuard g;
    std::vector<AccessGuard::Notice> notices;
    g.add_listener([&](const AccessGuard::Notice& n) { notices.push_back(n); });
    const auto before = g.version();
    fail(g, 4, "127.0.1.5", 10);
    // One notice for the table and one for the address; the failures before the tenth send none.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].kind, AccessGuard::NoticeKind::LockoutStarted);
    EXPECT_EQ(notices[0].text,
              "TD password locked out for table 4 after 10 wrong tries; the TD can lift it");
    EXPECT_GT(g.version(), before);

    // Lifting returns whether a lockout stood, hence false the second time. The address lockout
    // from the same tries is separate and holds until it is lifted too.
    EXPECT_TRUE(g.lift_table_lockout(4));
    EXPECT_FALSE(g.lift_table_lockout(4));
    EXPECT_EQ(g.try_password(4, "127.0.1.6", true).verdict, Verdict::Accepted);
    EXPECT_EQ(g.try_password(4, "127.0.1.5", true).verdict, Verdict::LockedOut);
    EXPECT_TRUE(g.lift_address_lockout("127.0.1.5"));
    EXPECT_EQ(g.try_password(4, "127.0.1.5", true).verdict, Verdict::Accepted);
    EXPECT_TRUE(g.lockouts().empty());
    EXPECT_EQ(notices.back().kind, AccessGuard::NoticeKind::LockoutLifted);
    EXPECT_EQ(notices.back().text, "TD password lockout lifted for address 127.0.1.5");
}

TEST(AccessGuard, RecorderIsBoundToItsFirstAddressUntilReleased) {
    AccessGuard g;
    std::vector<AccessGuard::Notice> notices;
    g.add_listener([&](const AccessGuard::Notice& n) { notices.push_back(n); });
    EXPECT_EQ(g.check_recorder(3, 3, "127.0.1.5"), AccessGuard::RecorderAccess::Allowed);
    EXPECT_EQ(g.check_recorder(3, 3, "127.0.1.5"), AccessGuard::RecorderAccess::Allowed);
    // One address may serve several recorders (two terminals on one laptop).
    EXPECT_EQ(g.check_recorder(4, 4, "127.0.1.5"), AccessGuard::RecorderAccess::Allowed);
    // Repeats from the same other address raise the conflict's request count to 3 but make no
    // second entry.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g.check_recorder(3, 3, "127.0.1.9"), AccessGuard::RecorderAccess::Refused);
    }
    const auto conflicts = g.recorder_conflicts();
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0].recorder, 3);
    EXPECT_EQ(conflicts[0].bound_address, "127.0.1.5");
    EXPECT_EQ(conflicts[0].other_address, "127.0.1.9");
    EXPECT_EQ(conflicts[0].requests, 3);
    EXPECT_TRUE(conflicts[0].refused);
    // Reported once, not once a request.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text,
              "recorder 3 (table 3) asked for from address 127.0.1.9 but bound to address "
              "127.0.1.5: refused; the TD can release the recorder");

    // The tablet was replaced: the TD releases, the new one binds.
    EXPECT_TRUE(g.release_recorder(3));
    EXPECT_FALSE(g.release_recorder(3));
    // Releasing drops the conflict along with the binding, leaving the recorder to whichever
    // address asks next.
    EXPECT_TRUE(g.recorder_conflicts().empty());
    EXPECT_EQ(g.check_recorder(3, 3, "127.0.1.9"), AccessGuard::RecorderAccess::Allowed);
    EXPECT_EQ(g.check_recorder(3, 3, "127.0.1.5"), AccessGuard::RecorderAccess::Refused);
    // Recorder 4 kept its binding while 3 was released, and it is listed second although 3 was
    // bound last.
    const auto bindings = g.recorder_bindings();
    ASSERT_EQ(bindings.size(), 2u);
    EXPECT_EQ(bindings[0].recorder, 3);
    EXPECT_EQ(bindings[0].address, "127.0.1.9");
    EXPECT_EQ(bindings[1].recorder, 4);
}

TEST(AccessGuard, WarnOnlyServesTheConflictButStillShowsIt) {
    AccessGuard::Options o;
    o.recorder_conflicts_warn_only = true;
    AccessGuard g(o);
    // This first request makes the binding; without it the next address would simply be bound and
    // no conflict would arise.
    g.check_recorder(1, 1, "127.0.1.5");
    EXPECT_EQ(g.check_recorder(1, 1, "127.0.1.9"), AccessGuard::RecorderAccess::Warned);
    ASSERT_EQ(g.recorder_conflicts().size(), 1u);
    EXPECT_FALSE(g.recorder_conflicts()[0].refused);
}

TEST(AccessGuard, AConflictNamesOnlyTheLatestFewAddressesNewestFirst) {
    AccessGuard g;
    int notices = 0;
    g.add_listener([&](const AccessGuard::Notice&) { ++notices; });
    g.check_recorder(1, 1, "127.0.160.1");
    // Address .1 holds the binding, so .2 to .8 are seven conflicting askers, of which the five
    // latest, .8 to .4, stay listed.
    for (int i = 2; i <= 8; ++i) g.check_recorder(1, 1, "127.0.160." + std::to_string(i));
    // One already listed asks again: it moves to the front, keeping its count.
    g.check_recorder(1, 1, "127.0.160.6");
    const auto conflicts = g.recorder_conflicts();
    ASSERT_EQ(conflicts.size(), 1u);
    // All eight conflicting requests count, including those of .2 and .3, which dropped out of the
    // list: the five listed add up to 6.
    EXPECT_EQ(conflicts[0].requests, 8);
    EXPECT_EQ(conflicts[0].other_address, "127.0.160.6");
    std::vector<std::pair<std::string, int>> askers;
    for (const auto& a : conflicts[0].askers) askers.emplace_back(a.address, a.requests);
    EXPECT_EQ(askers, (std::vector<std::pair<std::string, int>>{{"127.0.160.6", 2},
                                                                {"127.0.160.8", 1},
                                                                {"127.0.160.7", 1},
                                                                {"127.0.160.5", 1},
                                                                {"127.0.160.4", 1}}));
    // One notice for each new asking address, .2 to .8; the repeat from .6 adds none.
    EXPECT_EQ(notices, 7);
}
