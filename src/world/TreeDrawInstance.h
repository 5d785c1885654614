#pragma once
// One tree to draw, 32 bytes: the values of its placement.
#include <glm/vec3.hpp>

struct TreeDrawInstance {
    glm::vec3 position{0.0f};  // base point, world units
    float scale = 1.0f;
    float yaw = 0.0f;          // radians about y
    glm::vec3 tint{1.0f};      // red, green, blue factors
};
static_assert(sizeof(TreeDrawInstance) == 32);
