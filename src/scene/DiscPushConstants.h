#pragma once
// The 28 bytes pushed before a rotor disc is drawn (vertex and fragment stages of the model
// pipeline layout, offset 0).
#include <cstddef>
#include <cstdint>

struct DiscPushConstants {
    int32_t disc = 0;          // 0 main disc, 2 tail disc
    float fade = 0.0f;         // 0..1, how much of the blurred disc shows
    float coningSlope = 0.0f;  // tan(coning angle); the blade tips rise by it per unit radius
    float tiltX = 0.0f;        // first disc-tilt slope (height change per unit x)
    float tiltZ = 0.0f;        // second disc-tilt slope (height change per unit z)
    float angle = 0.0f;        // disc rotation, radians
    float swirl = 0.0f;        // 2 pi (f - 0.375) / 0.375: how far the blur pattern is smeared
};
static_assert(sizeof(DiscPushConstants) == 28, "the rotor push-constant range is 28 bytes");
