#pragma once
// How often the water's reflection image is drawn. A CPU device's live water draws it every other
// frame (the reflection's render pass is a large, fixed part of that device's frame): the frame between
// samples the image the frame before drew, looked up through the view it was drawn for. Everywhere else
// each frame draws its own.
#include <array>
#include <cstdint>

#include <glm/mat4x4.hpp>

#include "scene/TerrainSlots.h"

struct ReflectionCadence {
    bool everyOtherFrame = false;  // a CPU device's live water: one image then serves every slot
    uint64_t planned = 0;          // frames planned so far
    uint64_t heldFrame = 0;        // the planned number of the frame whose live reflection the image holds; 0: none
    glm::mat4 heldViewProj{1.0f};  // the main view-projection that reflection was drawn for
    // Per slot, from its last plan: its planned number, whether it was live, whether it samples the
    // held image instead of drawing, and its main view-projection.
    std::array<uint64_t, kTerrainSlots> frame{};
    std::array<bool, kTerrainSlots> live{};
    std::array<bool, kTerrainSlots> reuses{};
    std::array<glm::mat4, kTerrainSlots> viewProj{};
};
