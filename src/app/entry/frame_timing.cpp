/*
 * Turns performance-counter readings into the loop's capped step and frame-rate number, and paces
 * capped frames. waitForFrameSlot derives a period from the cap and moves the caller's deadline on
 * by one period, or to now plus one period when it fell behind. It then sleeps in 1 ms steps until
 * at most 2 ms remain, and polls the counter for the rest.
 */
#include "app/entry/frame_timing.h"

#include <climits>

#include <SDL.h>

double cappedTimeStep(uint64_t counter, uint64_t previousCounter, uint64_t frequency) {
    const double step = double(counter - previousCounter) / double(frequency);
    // Written so that a zero frequency (inf or NaN) also gives the cap.
    return step < kMaxTimeStep ? step : kMaxTimeStep;
}

int framesPerSecond(double step) {
    if (!(step > 0.0)) return 0;
    const double fps = 1.0 / step;
    return fps >= double(INT_MAX) ? INT_MAX : int(fps);
}

uint64_t frameCapPeriod(uint64_t frequency, int cap) {
    return cap > 0 ? frequency / uint64_t(cap) : 0;
}

uint64_t nextFrameCapDeadline(uint64_t deadline, uint64_t now, uint64_t period) {
    // With period 100 and deadline 1000, now 1150 keeps the rhythm and the next deadline is 1100;
    // now 1250 is more than two periods behind, so the next deadline is 1350.
    const bool keepRhythm = deadline != 0 && deadline + 2 * period >= now;
    return (keepRhythm ? deadline : now) + period;
}

FrameCapWait frameCapWaitAction(uint64_t deadline, uint64_t now, uint64_t frequency) {
    if (deadline <= now) return FrameCapWait::Done;
    const double remainingMs = double(deadline - now) * 1000.0 / double(frequency);
    return remainingMs > 2.0 ? FrameCapWait::Sleep : FrameCapWait::Spin;
}

void waitForFrameSlot(uint64_t& deadline, int cap) {
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    const uint64_t period = frameCapPeriod(frequency, cap);
    deadline = nextFrameCapDeadline(deadline, SDL_GetPerformanceCounter(), period);
    for (;;) {
        const FrameCapWait action = frameCapWaitAction(deadline, SDL_GetPerformanceCounter(), frequency);
        if (action == FrameCapWait::Done) return;
        if (action == FrameCapWait::Sleep) SDL_Delay(1);
    }
}
