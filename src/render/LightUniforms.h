#pragma once
// The frame's light block (std140, 224 bytes), binding 1 of the scene descriptor set.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

struct LightUniforms {
    glm::mat4 skyViewProjection{1.0f};         // projection x the view without its translation
    glm::mat4 lightViewProjection{1.0f};       // the sun's orthographic projection x the sun's view
    glm::vec3 sunDirection{0.0f, -1.0f, 0.0f}; // unit vector, the direction the light travels
    float padding0 = 0.0f;
    glm::vec3 cameraPosition{0.0f};            // the pilot's eye, world units
    float padding1 = 0.0f;
    glm::mat4 reflectionViewProjection{1.0f};  // projection x view x water reflection, else identity
};
static_assert(sizeof(LightUniforms) == 224, "LightUniforms is the 224-byte std140 block");
