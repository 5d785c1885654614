#pragma once
// One grass tuft of the flying field, 32 bytes.
#include <glm/vec3.hpp>

struct GrassInstance {
    glm::vec3 position{0.0f};  // on the ground, world units
    float height = 0.0f;       // world units
    float width = 0.0f;        // world units
    float yaw = 0.0f;          // radians
    float tint = 0.0f;         // in [0.15, 0.55)
    float random = 0.0f;       // in [0, 1)
};
static_assert(sizeof(GrassInstance) == 32);
