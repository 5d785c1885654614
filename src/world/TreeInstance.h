#pragma once
// One tree as the collision queries hold it (a TreePlacement without the tint).
#include <cstdint>

struct TreeInstance {
    float x = 0.0f;  // base point, world units
    float y = 0.0f;
    float z = 0.0f;
    float scale = 1.0f;
    float yaw = 0.0f;  // radians about y
    int32_t type = 0;  // tree kind 0..4
};
