#pragma once
// One placed tree as the placement produces it; both the drawn and the colliding trees come from it.
#include <cstdint>

#include <glm/vec3.hpp>

struct TreePlacement {
    float x = 0.0f;      // base point: ground height minus 0.6 so the trunk foot is sunk in
    float y = 0.0f;
    float z = 0.0f;
    float scale = 1.0f;
    float yaw = 0.0f;    // radians about y
    glm::vec3 tint{1.0f};  // red, green, blue colour factors
    int32_t type = 0;    // tree kind 0..4
};
