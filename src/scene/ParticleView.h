#pragma once
// The camera the particle quads face.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

struct ParticleView {
    glm::mat4 view{1.0f};          // view matrix, column-major
    glm::vec3 eye{0.0f};           // world units
    float fovRadians = 0.785398f;  // vertical field of view of the main projection
    float heightPixels = 1.0f;     // swap-chain height
};
