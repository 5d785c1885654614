#pragma once
// The stick-gimbal mesh split into its three moving groups, in display axes (y up).
#include <vector>

#include <glm/vec3.hpp>

#include "render/GimbalVertex.h"

struct GimbalModel {
    std::vector<GimbalVertex> base;    // never moves
    std::vector<GimbalVertex> cradle;  // tilts with the vertical stick axis only
    std::vector<GimbalVertex> stick;   // tilts with both axes
    glm::vec3 centre{0.0f};            // centre of the bounding box of all vertices, model units
    glm::vec3 pivot{0.0f};             // (centre x, lowest y, centre z) of that box
    float scale = 1.0f;                // 1.4 / the largest box extent
};
