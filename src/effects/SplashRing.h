#pragma once
// An expanding ring on the water after an impact. HeliState holds four; a default ring is idle.
struct SplashRing {
    float x = 0.0f;          // centre on the water, world units
    float z = 0.0f;
    float age = 1e9f;        // s since the impact; 1e9 marks an idle ring
    float strength = 0.0f;   // impact strength 0.35..1.6 of the impact that started it
};
