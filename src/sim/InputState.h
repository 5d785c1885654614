#pragma once
// The pilot's sticks, switches and training options. Written by the stick reader every pass, by the
// settings loader, the frame loop and the training menu. The simulation step works on a copy so that
// trainers, rescue and failures never change what the pilot sent; the override fields exist for
// that copy only.
#include <cstdint>

#include "sim/HoverTrainerMode.h"

struct InputState {
    float elevator = 0.0f;            // after deadband and expo, -1..1
    float aileron = 0.0f;             // after deadband and expo, -1..1
    float rudder = 0.0f;              // after deadband and expo, -1..1
    float collective = 0.0f;          // linear, -1..1
    uint8_t spare = 0;                // cleared by every read
    bool hold = false;                // throttle-hold switch is on
    bool rescue = false;              // rescue switch is on
    bool rateOverride = false;        // working copy only: the two rates below replace roll and pitch commands
    float rollRateOverride = 0.0f;    // working copy only, rad/s
    float pitchRateOverride = 0.0f;   // working copy only, rad/s
    int32_t holdChannel = 0;          // button of the throttle-hold switch, negative = none (hold_switch)
    int32_t rescueChannel = 7;        // button of the rescue switch, negative = none (rescue_switch)
    uint8_t reservedByteA = 0;        // not read by the simulation
    uint8_t reservedByteB = 0;        // not read by the simulation
    int32_t stickMode = 2;            // 1..4 (stick_mode)
    int32_t cyclicExpo = 30;          // percent (cyclic_expo)
    int32_t rudderExpo = 30;          // percent (rudder_expo)
    int32_t reservedValue = 80;       // not read by the simulation; cleared by every read
    bool inputActive = false;         // a radio delivers sticks this pass (joystick open or network radio connected)
    int32_t headspeedChannelA = -1;   // button of the first headspeed switch, negative = none
    int32_t headspeedChannelB = -1;   // button of the second headspeed switch, negative = none
    int32_t headspeedPosition = 1;    // headspeed switch position 0, 1 or 2
    int32_t trainerMode = HoverTrainerOff;  // HoverTrainerMode
    bool noCrashes = false;           // "No Crashes" training option
    bool randomFailures = false;      // "Random Failure" training option
    bool wind = false;                // "Wind" option
    bool firstStart = false;          // the first-start welcome is shown; the step then treats hold as on
};
