#pragma once
// Noise, the ground height function of a procedural airfield and the world queries that the flight
// model, the reset and the crash effects use. Lengths are world units; x and z horizontal, y up.
// The queries answer flat ground (height 0, no water) while the terrain is off.
#include <cstdint>

#include <glm/vec3.hpp>

#include "world/TerrainParams.h"
#include "world/WorldRng.h"

// Value of one lattice corner in [0, 1]; any seed works without set-up.
float latticeHash(int32_t i, int32_t j, int32_t seed);
// Quintic-faded value noise in [-1, 1]; period > 0 tiles it with that period in lattice cells.
float valueNoise2D(float x, float z, int32_t seed, int32_t period);
// Sum of `octaves` (at least 1) value-noise octaves normalised to [-1, 1]; period as valueNoise2D.
float fbmNoise2D(float x, float z, int octaves, int32_t seed, int32_t period);
// Five-octave ridged noise in [0, 1].
float ridgedNoise2D(float x, float z, int32_t seed);
// Signed horizontal distance from the coast line (sea towards -x), positive on the land side; reads
// only params.seed.
float coastHeight(float x, float z, const TerrainParams& params);
// Ground height by the world's TerrainParams, whether or not the terrain is enabled; for generators.
float terrainHeight(float x, float z);

// True while a procedural 3D airfield is active.
bool isTerrainEnabled();
// Water surface height; -1e9 when the terrain is off or the airfield has no water.
float getWaterLevel();
// True only on a procedural airfield with water whose surface lies above the ground at (x, z).
bool isUnderWater(float x, float z);
// Ground height at (x, z); 0 (flat ground) when the terrain is off.
float getTerrainHeight(float x, float z);
// Unit ground normal from central differences 1 unit apart; (0, 1, 0) when the terrain is off.
glm::vec3 getTerrainNormal(float x, float z);

// The world's copy of the current TerrainParams (the defaults until an airfield sets it).
const TerrainParams& worldTerrainParams();
// Stores the enabled flag and, when given, a copy of the parameters. Only applyTerrainParams
// (world/trees.h) calls this, so the tree state always matches the terrain.
void storeWorldTerrain(bool enabled, const TerrainParams* params);
// Back to the program-start state (terrain off, default parameters); for tests.
void resetWorldTerrain();
