#pragma once
// Tree mesh generators: bark tubes and foliage cards grown from a seed. The same seed, detail level
// and lighter flag always give the same mesh.
#include <cstdint>

#include <glm/vec3.hpp>

#include "world/TreeMeshBuilder.h"
#include "world/TreeVertex.h"
#include "world/WorldRng.h"

// Seed of tree kind 0..4 for an airfield seed (32-bit wrapping); shared by collision shapes and drawing.
uint32_t treeKindSeed(uint32_t seed, int kind);
// Uniform random unit vector; takes two draws.
glm::vec3 randomUnitVector(WorldRng& rng);
// Truncated cone from p0 (radius r0) to p1 (radius r1) with `sides` faces; the ambient and sway
// values belong to the p0 and p1 rings. The seam vertices are duplicated so the bark wraps.
void appendTubeSegment(TreeMeshBuilder& builder, const glm::vec3& p0, const glm::vec3& p1, float r0,
                       float r1, int sides, float ambient0, float ambient1, float sway0, float sway1);
// Conifer (kinds 3, 4): detail 0 full, 1 reduced; `lighter` is TerrainParams::lighterTerrain.
void generateConiferTree(TreeMeshBuilder& builder, uint32_t seed, int detail, bool lighter);
// Broadleaf tree (kinds 0..2): detail 0 full, 1 reduced; `lighter` is TerrainParams::lighterTerrain.
void generateBroadleafTree(TreeMeshBuilder& builder, uint32_t seed, int detail, bool lighter);
