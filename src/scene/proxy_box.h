#pragma once
// The proxy box's geometry: the stand-in drawn for a remote pilot's model until (or instead of) the
// full model.
#include <cstdint>

#include <glm/vec3.hpp>

#include "scene/ModelPart.h"

// Appends one textured quad to a part: corners a, b, c, d with uv (0,0), (1,0), (1,1), (0,1), the
// given normal and texture slot, no de-duplication; triangles a c b and a d c.
void appendQuad(ModelPart& part, uint8_t slot, const glm::vec3& normal, const glm::vec3& a, const glm::vec3& b,
                const glm::vec3& c, const glm::vec3& d);
// The proxy box: one Body part of six quads (x -130..130, y -200..280, z -620..100 model units),
// every face showing the whole picture of the given slot.
ModelPart proxyBoxPart(uint8_t slot);
