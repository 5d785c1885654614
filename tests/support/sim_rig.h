#pragma once
// One helicopter for flight-model tests and benchmarks: the five simulation records and the frame
// loop's ground-contact record, at their start-up values with the swash cut-offs the program entry
// sets once the renderer runs, standing at the default start. Header-only so benchmarks can use it.
#include <cmath>

#include "app/Settings.h"
#include "sim/CameraState.h"
#include "sim/FlightParams.h"
#include "sim/GroundContact.h"
#include "sim/HeliState.h"
#include "sim/InputState.h"
#include "sim/flight_model.h"
#include "sim/heli_reset.h"

struct SimRig {
    static constexpr float kStep = 1.0f / 120.0f;   // s, one pass at 120 frames per second
    static constexpr float kSwashCutoffHz = 15.0f;  // the running program's swash filter cut-off

    HeliState heli;
    GroundContact ground;
    Settings settings;
    FlightParams params;
    InputState input;
    CameraState camera;

    SimRig() {
        heli.swashRollCutoff = kSwashCutoffHz;
        heli.swashPitchCutoff = kSwashCutoffHz;
        resetHeli(&heli, &settings);
    }

    // One simulation step of dt seconds with the current input.
    void step(float dt = kStep) { stepSimulation(&heli, &ground, &settings, &params, dt, &input, &camera); }

    // Steps of dt for about `seconds` (rounded to whole steps).
    void run(float seconds, float dt = kStep) {
        const int n = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < n; ++i) step(dt);
    }

    // Spools the rotor up on the ground with the collective at 0 (5 s, long enough to settle).
    void spoolUp() {
        input.collective = 0.0f;
        run(5.0f);
    }
};
