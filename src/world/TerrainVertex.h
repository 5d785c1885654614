#pragma once
// One vertex of the polar terrain mesh, 24 bytes.
#include <glm/vec3.hpp>

struct TerrainVertex {
    glm::vec3 position{0.0f};  // world units
    glm::vec3 normal{0.0f};    // unit length
};
static_assert(sizeof(TerrainVertex) == 24);
