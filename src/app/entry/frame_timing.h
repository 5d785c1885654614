#pragma once
// Time step, frame-rate line and frame cap of the frame loop, on the performance counter.
#include <cstdint>

// Largest simulation step of one pass, seconds.
inline constexpr double kMaxTimeStep = 0.05;

// Seconds between two counter readings (unsigned difference, so a counter that went backwards gives
// a huge step), capped at kMaxTimeStep.
double cappedTimeStep(uint64_t counter, uint64_t previousCounter, uint64_t frequency);

// The number the "FPS: %d" line shows for a pass's step: the integer part of 1 / step (0 for a step
// that is not above 0).
int framesPerSecond(double step);

// Counter counts of one capped frame: frequency / cap, integer division (cap > 0).
uint64_t frameCapPeriod(uint64_t frequency, int cap);

// The next frame deadline: one period after the old deadline while that is at most two periods
// behind now, else one period after now (also when there was no deadline yet, deadline 0).
uint64_t nextFrameCapDeadline(uint64_t deadline, uint64_t now, uint64_t period);

// What to do while waiting for the deadline.
enum class FrameCapWait {
    Done,   // the deadline has passed
    Sleep,  // more than 2 ms remain: sleep 1 ms
    Spin,   // 2 ms or less remain: poll the counter again
};
FrameCapWait frameCapWaitAction(uint64_t deadline, uint64_t now, uint64_t frequency);

// Waits on the performance counter for the next slot of a cap of `cap` frames per second, moving
// `deadline` (counter value, 0 = none) on.
void waitForFrameSlot(uint64_t& deadline, int cap);
