#pragma once
// The terrain shaders' uniform block, 560 bytes, copied whole into a frame slot's buffer; the byte
// layout is the contract with shaders/terrain_common.glsl (std140). Matrices column-major.
#include <cstddef>
#include <glm/mat4x4.hpp>

struct TerrainUniforms {
    glm::mat4 viewProj{0.0f};             // projection x view
    glm::mat4 skyRayMatrix{0.0f};         // inverse(projection x view without translation)
    glm::mat4 shadowMatrix{0.0f};         // the model shadow map's light view-projection
    glm::mat4 terrainShadowMatrix{0.0f};  // the terrain (tree) shadow map's light view-projection
    float eyePosition[3] = {};            // world units
    float time = 0.0f;                    // seconds
    float sunDirection[3] = {};           // unit, the direction sunlight travels
    float exposure = 0.0f;
    float sunColour[3] = {};
    float fogDensity = 0.0f;              // per world unit
    float skyColour[3] = {};
    float grassRadius = 0.0f;             // world units
    float groundBounceColour[3] = {};
    float cloudAmount = 0.0f;             // 0..1
    float rotorHub[3] = {};               // world units
    float downwash = 0.0f;                // 0..1
    float windDirection[2] = {};          // (x, z), unit
    float windStrength = 0.0f;
    float washRadius = 0.0f;              // world units
    float waterLevel = 0.0f;              // world units
    float waterFlag = 0.0f;               // 1 with water
    float reflectionFlag = 0.0f;          // 1 in the mirrored view's block
    float coastFlag = 0.0f;               // 1 on coast airfields
    float waterMapCentre[2] = {};         // (x, z), world units
    float waterMapHalfSize = 0.0f;        // world units
    float waterReach = 0.0f;              // world units
    float viewportSize[2] = {};           // pixels
    float oceanFlag = 0.0f;               // 1 while the FFT ocean runs
    float zero = 0.0f;
    float splashRings[4][4] = {};         // (x, z, age s, strength)
    float windOffset[2] = {};             // world units, each in [0, 4096)
    float windSpeed = 0.0f;               // metres per second
    float gustFactor = 0.0f;
    // World to the clip space of the view the water's reflection image was drawn for: viewProj, or
    // the frame before's where that frame's image is sampled again.
    glm::mat4 reflectionLookup{0.0f};
};
static_assert(sizeof(TerrainUniforms) == 560, "terrain uniform block is 560 bytes");
static_assert(offsetof(TerrainUniforms, eyePosition) == 256 && offsetof(TerrainUniforms, rotorHub) == 336 &&
                  offsetof(TerrainUniforms, windDirection) == 352 && offsetof(TerrainUniforms, waterLevel) == 368 &&
                  offsetof(TerrainUniforms, waterMapCentre) == 384 && offsetof(TerrainUniforms, viewportSize) == 400 &&
                  offsetof(TerrainUniforms, splashRings) == 416 && offsetof(TerrainUniforms, windOffset) == 480 &&
                  offsetof(TerrainUniforms, reflectionLookup) == 496,
              "terrain uniform layout");
