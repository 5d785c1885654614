#pragma once
// Pitches and gain factors of the engine and idle loops for one smoothed sound rpm.

struct EngineMix {
    float enginePitch = 1.0f;
    float engineGain = 0.0f;   // factor 0..1, multiplied with the distance gain
    float idlePitch = 1.0f;
    float idleGain = 1.0f;     // factor 0..1
};
