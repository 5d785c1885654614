#pragma once
// The wind process inside HeliState, written only by the wind stage. A default-constructed record
// holds the restart values (the wind switched on the first time, or a finished fade-out), with the
// process not running. Directions are radians in the x-z plane from +z towards +x, pointing where
// the wind comes from; speeds in metres per second.
#include <cstdint>

#include "sim/WindPreset.h"

struct WindState {
    bool running = false;             // the wind process is running
    int32_t preset = WindBreeze;      // WindPreset
    float holdTime = 0.0f;            // s until the next weather change
    float direction = 0.0f;           // current direction, rad
    float targetDirection = 0.0f;     // direction the current one slews to, rad
    float speed = 0.0f;               // mean speed
    float targetSpeed = 0.0f;         // speed the mean approaches
    float fade = 0.0f;                // 0..1 fade-in and fade-out factor
    float noiseDirection = 0.0f;      // slow random direction offset, rad
    float noiseSpeed = 0.0f;          // slow random speed factor
    float turbulenceAlong = 0.0f;     // along-wind turbulence
    float turbulenceCross = 0.0f;     // cross-wind turbulence
    float turbulenceVertical = 0.0f;  // vertical turbulence
    float gustAmplitude = 0.0f;       // strength of the current gust, negative for a lull
    float gustRise = 1.0f;            // s
    float gustHold = 1.0f;            // s
    float gustFall = 2.0f;            // s
    float gustClock = -1.0f;          // s into the current gust, -1 = no gust
    float nextGust = 5.0f;            // s until the next gust starts
    float gustDirection = 0.0f;       // direction offset of the current gust, rad
    float outSpeed = 0.0f;            // resulting horizontal speed
    float outDirection = 0.0f;        // resulting direction, rad
    float outVertical = 0.0f;         // resulting vertical wind
    float outGust = 0.0f;             // current gust value, faded
    float bodyTurbulenceRoll = 0.0f;  // random roll-rate disturbance, rad/s
    float bodyTurbulencePitch = 0.0f; // random pitch-rate disturbance, rad/s
    float smoothedAirspeed = 0.0f;    // slowly following horizontal airspeed (gust lift term)
    float airborneFactor = 0.0f;      // 0..1, follows 1 while airborne
};
