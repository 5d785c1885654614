#pragma once
// The wind panel's animation and gust memory (module state of the heads-up display).
struct WindHudState {
    float fade = 0.0f;         // panel opacity, 0..1
    float gustPeak = 0.0f;     // highest recent wind speed, m/s
    float gustPeakAge = 0.0f;  // seconds since gustPeak was set
    float streakPhase = 0.0f;  // animation phase of the air streaks
};
