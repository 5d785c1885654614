#pragma once
// Everything the world build hands the renderer for one procedural airfield: meshes, instances,
// textures, water maps and the sky. Owned by the renderer, rebuilt on every airfield load; moved,
// never copied.
#include "world/GrassInstance.h"
#include "world/InstanceBlock.h"
#include "world/InstanceSectors.h"
#include "world/MipTexture.h"
#include "world/TerrainVertex.h"
#include "world/TreeDrawBatch.h"
#include "world/TreeDrawInstance.h"
#include "world/TreeVertex.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

struct ProceduralWorld {
    std::vector<TerrainVertex> terrainVertices;      // polar terrain mesh around the pilot
    std::vector<uint32_t> terrainIndices;            // triangle list, absolute vertex indices
    // With water: the same mesh at a quarter of the triangles (coarseTerrainIndices), which a CPU
    // device's water reflection draws.
    std::vector<uint32_t> mirroredTerrainIndices;
    glm::vec2 centre{0.0f};                          // (x, z) the world was built around, world units
    std::vector<GrassInstance> grassInstances;       // empty on coast and lighter airfields
    InstanceSectors grassSectors;                    // grassInstances ordered for culling to the view
    float grassRadius = 75.0f;                       // world units: 75 with grass, 0 without
    std::vector<TreeVertex> treeVertices;            // the fifteen tree meshes one after the other
    std::vector<uint32_t> treeIndices;               // per mesh, counted from the mesh's first vertex
    std::vector<TreeDrawInstance> treeDrawInstances; // grouped by batch
    std::vector<TreeDrawBatch> treeDrawBatches;      // one per tree kind and distance class
    // Per batch: the same trees as cards, which a CPU device's water reflection draws.
    std::vector<TreeDrawBatch> mirroredTreeBatches;
    std::vector<InstanceSectors> treeBatchSectors;   // per batch: its instances ordered for culling
    std::vector<std::vector<InstanceBlock>> treeBatchBlocks;  // per batch: its instances in boxed blocks
    MipTexture groundTexture;                        // grass, or sand on coast airfields
    MipTexture noiseTexture;                         // four-channel noise data
    MipTexture treeAtlas;                            // foliage atlas, 512 x 256
    MipTexture barkTexture;                          // 256 x 256
    MipTexture treeCardAtlas;                        // the five kinds' cards side by side, 640 x 128
    MipTexture treeCardShapes;                       // their normals and ambient (see paintTreeCard)
    bool hasWater = false;
    float waterLevel = 0.0f;                         // world units
    glm::vec2 depthMapCentre{0.0f};                  // (x, z) of the square the depth map covers
    float depthMapHalfSize = 0.0f;                   // world units
    float waterExtent = 0.0f;                        // 400 for lakes, 19,000 for the sea
    float nearestWater = 0.0f;                       // world units from centre to the nearest wet ground
    std::vector<glm::vec4> waterBoxes;               // (min x, min z, max x, max z) where water may show
    MipTexture rippleTexture;                        // with water only
    MipTexture depthTexture;                         // with water only, one level
    int32_t skySize = 0;                             // texels per cube face edge
    std::vector<uint16_t> skyTexels;                 // six faces, 4 half floats a texel
    glm::vec3 sunColour{0.0f};
    glm::vec3 skyAmbient{0.0f};
    glm::vec3 groundColour{0.0f};
    float shadowExtent = 1600.0f;                    // half-width of the sun's shadow map, world units
};
