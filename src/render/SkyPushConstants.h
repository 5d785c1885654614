#pragma once
// The 28 bytes pushed before the sky box is drawn (vertex and fragment stages of its pipeline layout,
// offset 0), laid out as the sky box shaders' push block: the vector starts on 16 bytes.
#include <cstddef>
#include <cstdint>

struct SkyPushConstants {
    int32_t highRange = 0;  // 1: the cube holds linear radiance above 1 (a generated sky), tone mapped
    int32_t unused[3] = {};  // the shaders' vec3 alignment
    float towardSun[3] = {0.0f, 1.0f, 0.0f};  // unit, from the eye towards the sun (the bloom's centre)
};
static_assert(offsetof(SkyPushConstants, towardSun) == 16, "the shaders read the sun at offset 16");
static_assert(sizeof(SkyPushConstants) == 28, "the sky box's push-constant range is 28 bytes");
