#pragma once
// Small numeric helpers shared by the world's generators (terrain, textures, grass, sky).
#include <cstdint>

// Smooth step over a clamped ramp: 0 below 0, 1 above 1, 3t^2 - 2t^3 between.
inline float smoothRamp(float t) {
    if (t < 0.0f) return 0.0f;
    if (t > 1.0f) return 1.0f;
    return t * t * (3.0f - 2.0f * t);
}

// The noise seed of one generator: an offset from the airfield seed; the sum wraps in 32 bits.
inline int32_t seedPlus(uint32_t seed, uint32_t offset) { return static_cast<int32_t>(seed + offset); }
