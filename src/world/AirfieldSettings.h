#pragma once
// The airfield block of the Settings record, rewritten whole by loadAirfield (world/airfield_config.h).
#include <glm/vec3.hpp>

#include "world/TerrainParams.h"

struct AirfieldSettings {
    glm::vec3 sunDir{0.5f, -1.0f, 0.3f};  // direction the sunlight travels, world axes (y up); not normalised
    bool sunBloom = true;                 // sun bloom of the sky box
    bool dust = true;                     // rotor wash raises dust
    bool snow = false;                    // rotor wash raises snow
    bool proceduralTerrain = false;       // procedural 3D landscape; false: photo sky box over flat ground at 0
    TerrainParams terrainParams;          // parameters of the procedural landscape
};
