#pragma once
// Generator parameters of a procedural airfield, read from airfield.cfg. The world keeps its own copy
// of the last one it was given (applyTerrainParams, world/trees.h).
#include <cstdint>

#include <glm/vec3.hpp>

struct TerrainParams {
    uint32_t seed = 1337;        // seed of every generator of the landscape
    float hills = 1.0f;          // factor on hill and mountain heights
    float trees = 1.0f;          // factor on the number of trees
    float grass = 1.0f;          // factor on the grass density
    float fog = 1.0f;            // fog factor of the terrain drawing
    float exposure = 1.3f;       // exposure of the terrain drawing
    float clouds = 0.45f;        // cloud amount of the terrain sky
    float wind = 0.35f;          // sway of grass and trees, motion of the water
    bool water = false;          // lakes, or the sea in coast mode
    float waterLevel = -0.8f;    // height of the water surface, world units
    bool beach = false;          // coast mode: sea towards -x, beach, dunes
    bool lighterTerrain = false; // copied from the active graphics settings, never from the file
    glm::vec3 sunDir{0.5f, -1.0f, 0.3f};  // copy of AirfieldSettings::sunDir for the sky; not normalised
};
