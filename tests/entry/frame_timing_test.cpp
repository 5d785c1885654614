/*
 * Tests the frame loop's timing arithmetic on raw counter values: the capped time step, the
 * frame-rate readout, the frame cap's period and next deadline, and the choice between sleeping
 * and spinning. One test runs a real short wait. With kFreq one tick is a microsecond, so each
 * number reads directly as microseconds.
 */
#include "app/entry/frame_timing.h"

#include <gtest/gtest.h>

namespace {

constexpr uint64_t kFreq = 1'000'000;  // counts per second (one count per microsecond)

struct StepCase {
    const char* name;
    uint64_t previous;
    uint64_t counter;
    uint64_t frequency;
    double expected;
};

// The difference is taken in unsigned arithmetic. The wrap case gives 500 - (2^64 - 500) = 1000
// ticks = 1 ms. A counter going backwards, or a zero frequency, yields the 50 ms cap instead of a
// huge or undefined step.
TEST(TimeStep, IsElapsedTimeCappedAtFiftyMilliseconds) {
    const StepCase cases[] = {
        {"16 ms frame", 1000, 1000 + 16'000, kFreq, 0.016},
        {"exactly the cap", 0, 50'000, kFreq, 0.05},
        {"200 ms frame", 5, 5 + 200'000, kFreq, 0.05},
        {"no time passed", 7, 7, kFreq, 0.0},
        {"counter went backwards", 10'000, 9'000, kFreq, 0.05},
        {"wrap of the counter", UINT64_MAX - 499, 500, kFreq, 0.001},
        {"zero frequency", 0, 10, 0, 0.05},
    };
    for (const StepCase& c : cases)
        EXPECT_NEAR(cappedTimeStep(c.counter, c.previous, c.frequency), c.expected, 1e-12) << c.name;
}

// The 200 ms step is capped to 0.05 s, which shows 20. 1 / 0.016 = 62.5 truncates to 62. A zero
// step shows 0, and a step so small its reciprocal overflows int is clamped to INT_MAX.
TEST(TimeStep, FrameRateLineShowsIntegerReciprocalOfTheCappedStep) {
    EXPECT_EQ(framesPerSecond(cappedTimeStep(200'000, 0, kFreq)), 20);  // a 200 ms pass shows 20
    EXPECT_EQ(framesPerSecond(0.016), 62);
    EXPECT_EQ(framesPerSecond(0.001), 1000);
    EXPECT_EQ(framesPerSecond(0.0), 0);
    EXPECT_EQ(framesPerSecond(1e-300), INT_MAX);
}

// 1000000 / 60 = 16666.67 truncates to 16666. A zero rate gives period 0 rather than dividing.
TEST(FrameCap, PeriodIsIntegerDivisionOfTheFrequency) {
    EXPECT_EQ(frameCapPeriod(kFreq, 60), 16'666u);
    EXPECT_EQ(frameCapPeriod(1'000'000'000, 1000), 1'000'000u);
    EXPECT_EQ(frameCapPeriod(kFreq, 0), 0u);
}

struct DeadlineCase {
    const char* name;
    uint64_t deadline;
    uint64_t now;
    uint64_t expected;
};

// With p = 16666, a deadline late by at most two periods advances by one period, so the later
// frames catch up. Beyond that the next deadline is counted from now, and a zero deadline counts
// as the first frame.
TEST(FrameCap, DeadlineKeepsItsRhythmUnlessMoreThanTwoPeriodsBehind) {
    const uint64_t p = frameCapPeriod(kFreq, 60);
    const uint64_t d = 10 * kFreq;
    const DeadlineCase cases[] = {
        {"first capped frame", 0, d, d + p},
        {"on time (frame ended before its deadline)", d, d - 100, d + p},
        {"exactly at the deadline", d, d, d + p},
        {"late by one period: made up by the next frame", d, d + p, d + p},
        {"late by exactly two periods", d, d + 2 * p, d + p},
        {"three periods late: counted from now", d, d + 3 * p, d + 3 * p + p},
    };
    for (const DeadlineCase& c : cases) EXPECT_EQ(nextFrameCapDeadline(c.deadline, c.now, p), c.expected) << c.name;
}

// The remaining time is deadline minus now. 2001 ticks (just over 2 ms) sleeps, 2000 or fewer
// spins, and reaching the deadline is Done.
TEST(FrameCap, WaitSleepsWhileMoreThanTwoMillisecondsRemainThenSpins) {
    const uint64_t d = 5 * kFreq;
    EXPECT_EQ(frameCapWaitAction(d, d + 1, kFreq), FrameCapWait::Done);
    EXPECT_EQ(frameCapWaitAction(d, d, kFreq), FrameCapWait::Done);
    EXPECT_EQ(frameCapWaitAction(d, d - 2'001, kFreq), FrameCapWait::Sleep);
    EXPECT_EQ(frameCapWaitAction(d, d - 2'000, kFreq), FrameCapWait::Spin);
    EXPECT_EQ(frameCapWaitAction(d, d - 1, kFreq), FrameCapWait::Spin);
}

// A zero deadline takes the first-frame path, so returning must leave a deadline set.
TEST(FrameCap, WaitReturnsOnceTheSlotHasCome) {
    uint64_t deadline = 0;
    waitForFrameSlot(deadline, 1000);  // at most about a millisecond
    EXPECT_NE(deadline, 0u);
}

}  // namespace
