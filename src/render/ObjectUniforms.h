#pragma once
// One object's uniform block (std140, 192 bytes): what the vertex shaders of the helicopter and its
// rotor discs read through the dynamic offset of binding 0 of the scene descriptor set.
#include <glm/mat4x4.hpp>

struct ObjectUniforms {
    glm::mat4 model{1.0f};         // model units to world units
    glm::mat4 mvp{1.0f};           // projection x view x model
    glm::mat4 normalMatrix{1.0f};  // transpose of the inverse of model
};
static_assert(sizeof(ObjectUniforms) == 192, "ObjectUniforms is the 192-byte std140 block");
