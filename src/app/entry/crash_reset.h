#pragma once
// When the frame loop puts a crashed helicopter back at its start.
#include <cstdint>

struct HeliState;

// Milliseconds after a crash before the reset; longer after a crash into water.
inline constexpr uint32_t kCrashResetMs = 3000;
inline constexpr uint32_t kWaterCrashResetMs = 4000;

// One pass of the crash-reset rule at `tick` (ms). Never while a replay plays. A crash not yet timed
// gets crashTime = tick; afterwards true once more than 3000 ms have passed, more than 4000 ms when
// the helicopter went into water (the waterEntered latch). The caller then resets the helicopter.
bool crashResetDue(HeliState& heli, uint32_t tick, bool replaying);
