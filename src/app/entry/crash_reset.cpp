/*
 * Times a crash from the first pass that sees it, crashTime 0 meaning untimed, then reports once
 * the wait is exceeded.
 */
#include "app/entry/crash_reset.h"

#include "sim/HeliState.h"

bool crashResetDue(HeliState& heli, uint32_t tick, bool replaying) {
    if (!heli.crashed || replaying) return false;
    if (heli.crashTime == 0) {
        heli.crashTime = tick;
        return false;
    }
    const uint32_t wait = heli.waterEntered ? kWaterCrashResetMs : kCrashResetMs;
    return tick - heli.crashTime > wait;
}
