#pragma once
// The stick-gimbal display without the GPU: the mesh from misc/gimbal.obj, the slots and their
// layout, the stick deflections and each part's transform. No state.
#include <array>
#include <string>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <tiny_obj_loader.h>

#include "scene/GimbalLayout.h"
#include "scene/GimbalModel.h"
#include "scene/GimbalScreen.h"

struct InputState;

// The 96-byte push block of the gimbal pipeline.
struct GimbalPush {
    glm::mat4 viewProjectionModel{1.0f};
    glm::vec4 lightDirection{0.0f};  // model space, w = 0
    glm::vec4 eye{0.0f};             // model space, w = 0
};
static_assert(sizeof(GimbalPush) == 96, "the gimbal pipeline's push block is 96 bytes");

// Eye of the gimbal scene, and its light direction (normalised (-0.45, -0.7, 0.55)).
inline constexpr glm::vec3 kGimbalEye{0.0f, 2.2f, 0.0f};
inline constexpr glm::vec3 kGimbalLight{-0.451129f, -0.701757f, 0.551380f};

// Sorts a parsed OBJ into the gimbal's groups, converted to display axes, with colours from the
// materials, and fills centre, pivot and scale. Out-of-range indices are skipped.
void gimbalModelFromObj(const tinyobj::attrib_t& attrib, const std::vector<tinyobj::shape_t>& shapes,
                        const std::vector<tinyobj::material_t>& materials, GimbalModel& model);
// Loads ./misc/gimbal.obj (data pack first); false, with the reason on stderr, when it cannot be
// read or holds no geometry.
bool loadGimbalObjModel(GimbalModel& model);
// The stick modes shown, in order 1..4: the current one (outside 1..4 counts as 2) when showCurrent,
// any other mode j whose bit j is set in otherModes.
std::vector<int32_t> gimbalSlotModes(int32_t currentMode, bool showCurrent, int32_t otherModes);
// The row's rectangle and scene spread for the given slots.
GimbalLayout gimbalLayout(const std::vector<int32_t>& modes, const GimbalScreen& screen);
// (horizontal, vertical) deflection of the left [0] and right [1] gimbal for a stick mode.
std::array<glm::vec2, 2> gimbalDeflections(int32_t mode, const InputState& input);
// View-projection of the gimbal scene for n slots of sceneWidth each (Y flipped, depth 0..1).
glm::mat4 gimbalViewProjection(int n, float sceneWidth);
// The cradle's (Rx) and the stick's (Rx Rz) rotations for a deflection; 30 degrees per full throw.
std::array<glm::mat3, 2> gimbalRotations(float horizontal, float vertical);
// The push block of one part placed at position and turned by R about the model's pivot.
GimbalPush gimbalPartPush(const GimbalModel& model, const glm::vec3& position, const glm::mat3& R,
                          const glm::mat4& viewProjection);
