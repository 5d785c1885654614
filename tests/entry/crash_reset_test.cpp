/*
 * Tests crashResetDue, which takes a crashed HeliState, the current millisecond tick and a replay
 * flag and says whether the post-crash reset is due. The first call on a crash whose clock has not
 * started stores the tick in crashTime. Later calls compare the elapsed ticks against a wait that
 * is longer once waterEntered is latched. While replaying, the clock is neither started nor
 * counted, so nothing is ever due.
 */
#include "app/entry/crash_reset.h"

#include <gtest/gtest.h>

#include "sim/HeliState.h"

namespace {

// A fixed, nonzero crash tick, so each case's elapsed time adds to it without wrapping.
constexpr uint32_t kCrashTick = 100'000;

struct ResetCase {
    const char* name;
    bool water;          // waterEntered latch
    bool splashPending;  // splashEvent (already consumed or not)
    uint32_t elapsed;    // ms since the crash was timed
    bool replaying;
    bool expected;
};

// The wait is 3000 ms on the ground and 4000 ms after water entry, and the test is strict: exactly
// 3000 ms is not yet due, but 3001 ms is. A pending splashEvent without the waterEntered latch
// does not lengthen the wait.
TEST(CrashReset, WaitsStrictlyLongerThanThreeOrFourSeconds) {
    const ResetCase cases[] = {
        {"ground, 3000 ms", false, false, 3000, false, false},
        {"ground, 3001 ms", false, false, 3001, false, true},
        {"water, 3001 ms", true, false, 3001, false, false},
        {"water, 4000 ms", true, false, 4000, false, false},
        {"water, 4001 ms", true, false, 4001, false, true},
        {"water with the splash already consumed", true, false, 3500, false, false},
        {"pending splash without the latch counts as ground", false, true, 3001, false, true},
        {"replaying, long after", false, false, 60'000, true, false},
    };
    for (const ResetCase& c : cases) {
        HeliState heli;
        heli.crashed = true;
        heli.crashTime = kCrashTick;
        heli.waterEntered = c.water;
        heli.splashEvent = c.splashPending;
        EXPECT_EQ(crashResetDue(heli, kCrashTick + c.elapsed, c.replaying), c.expected) << c.name;
    }
}

TEST(CrashReset, FirstPassAfterTheCrashStartsTheClock) {
    HeliState heli;
    heli.crashed = true;
    EXPECT_FALSE(crashResetDue(heli, 5000, false));
    EXPECT_EQ(heli.crashTime, 5000u);
    EXPECT_FALSE(crashResetDue(heli, 8000, false));
    // 8001 - 5000 = 3001 ms, one past the ground wait.
    EXPECT_TRUE(crashResetDue(heli, 8001, false));
}

TEST(CrashReset, NothingWhileFlyingOrReplaying) {
    HeliState flying;
    EXPECT_FALSE(crashResetDue(flying, 50'000, false));
    EXPECT_EQ(flying.crashTime, 0u);

    HeliState replayed;
    replayed.crashed = true;
    EXPECT_FALSE(crashResetDue(replayed, 50'000, true));
    EXPECT_EQ(replayed.crashTime, 0u) << "the crash clock does not run during a replay";
}

TEST(CrashReset, CountsAcrossTheTickWrap) {
    HeliState heli;
    heli.crashed = true;
    heli.crashTime = UINT32_MAX - 1000;
    // The unsigned subtraction 1999 - (UINT32_MAX - 1000) wraps to 3000, so it is not yet due; at
    // 2000 it is 3001.
    EXPECT_FALSE(crashResetDue(heli, 1999, false));  // 3000 ms later
    EXPECT_TRUE(crashResetDue(heli, 2000, false));
}

}  // namespace
