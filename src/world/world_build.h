#pragma once
// The world build: turns a procedural airfield into drawable data on the CPU.
#include "world/ProceduralWorld.h"

#include <glm/vec4.hpp>

struct TerrainParams;
struct CameraState;

// Fills world for the airfield params around the pilot's eye (x, z of camera.eye): sky, terrain mesh,
// grass, trees, textures and water maps. The world's terrain state is restored before it returns.
void buildWorld(const TerrainParams& params, const CameraState& camera, ProceduralWorld& world);

// The same build around an explicit horizontal eye position (world units).
void buildWorldAt(const TerrainParams& params, float ex, float ez, ProceduralWorld& world);

// The polar terrain mesh around (ex, ez) by the world's current terrain parameters.
void buildTerrainMesh(bool lighter, float ex, float ez, std::vector<TerrainVertex>& vertices,
                      std::vector<uint32_t>& indices);

// Triangles over buildTerrainMesh's vertex list at every other ring (and the outermost) and every other
// segment: the same outline with a quarter of the triangles, for views where the ground shows small.
std::vector<uint32_t> coarseTerrainIndices(bool lighter);

// Water deeper than this hides the ground beneath it whole (metres; its drawn opacity is full from 1.65 m).
inline constexpr float kHiddenSeabedDepth = 3.0f;

// The triangles of indices left after dropping those whose three vertices lie more than hiddenDepth
// under waterLevel inside the water's depth map square (centre, half size; x, z in world units): the
// opaque water covers them, and every one would be shaded under it and in the reflection.
std::vector<uint32_t> withoutHiddenSeabed(const std::vector<TerrainVertex>& vertices,
                                          const std::vector<uint32_t>& indices, float waterLevel,
                                          glm::vec2 mapCentre, float mapHalfSize, float hiddenDepth);

// Ground this high above the water level may still be wet under the waves (metres).
inline constexpr float kWaveRunUp = 2.0f;

// Horizontal distance (world units) from centre to the nearest vertex of the ground water may cover:
// below waterLevel + kWaveRunUp inside the depth map square (centre, half size), or, for the sea
// (which goes on past the map), anywhere outside that square. The mesh's reach when none is found.
float nearestWaterDistance(const std::vector<TerrainVertex>& vertices, glm::vec2 centre, float waterLevel,
                           glm::vec2 mapCentre, float mapHalfSize, bool sea);

// Where water may show, as boxes (min x, min z, max x, max z; world units): over the ground triangles
// water may cover (a corner below surfaceTop, the highest its surface reaches) that reach into the map
// square (centre, half size), gathered by a cellsPerSide x cellsPerSide grid over the square, merged along
// its rows and widened by margin on every side; for the sea (which goes on past the map) also everything
// outside the square out to seaReach from its centre. Indices past the vertex list drop their triangle.
std::vector<glm::vec4> waterBoxes(const std::vector<TerrainVertex>& vertices, const std::vector<uint32_t>& indices,
                                  float surfaceTop, glm::vec2 mapCentre, float mapHalfSize, bool sea, float seaReach,
                                  int cellsPerSide, float margin);

// Ring radii of the terrain mesh: r0, r0 f, ... below 18,000, then 18,000 (world units).
std::vector<float> terrainRingRadii(bool lighter);

// Grass tufts of the flying field around (ex, ez) by the world's current terrain parameters.
void buildGrass(const TerrainParams& params, float ex, float ez, std::vector<GrassInstance>& grass);
