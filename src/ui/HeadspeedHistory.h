#pragma once
// The headspeed panel's ring of main-rotor speeds: one sample every 1/30 s, the last 8 s.
#include <array>

inline constexpr int kHeadspeedSamples = 240;
inline constexpr float kHeadspeedSamplePeriod = 1.0f / 30.0f;  // seconds

struct HeadspeedHistory {
    std::array<float, kHeadspeedSamples> samples{};  // rpm
    int writeIndex = 0;    // where the next sample goes
    int count = 0;         // valid samples, 0..240; 0 = not started
    float accumulator = 0.0f;  // seconds not yet sampled
};
