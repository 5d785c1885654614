#pragma once
// Tree kinds, the seeded placement of a procedural airfield's trees, the world's terrain and tree
// state, and the tree collision queries. Main thread only.
#include <vector>

#include <glm/vec3.hpp>

#include "world/TerrainParams.h"
#include "world/TreeCollider.h"
#include "world/TreeInstance.h"
#include "world/TreePlacement.h"
#include "world/TreeType.h"

// The world's tree state; replaced only inside applyTerrainParams.
struct TreeWorld {
    std::vector<TreeType> treeTypes;          // the five kinds, in kind order
    std::vector<TreeInstance> treeInstances;  // trees of the current airfield; empty while the terrain is off
    float maxCrownReach = 0.0f;  // largest horizontal crown reach from a trunk axis, per unit of scale
};

// Stores the terrain flag and parameters (none: keep the copy) and rebuilds the trees when the
// terrain was just switched on or a parameter that moves trees changed; empties them when it is off.
void applyTerrainParams(bool enabled, const TerrainParams* params);
// Deterministic placement for `params`; reads ground through terrainHeight, so the terrain must be
// enabled with these parameters for its heights to apply.
std::vector<TreePlacement> placeTrees(const TerrainParams& params);
// 0 no contact, 1 inside a crown, 2 trunk hit; `push` (horizontal, world units) moves the point out
// of the trunk and is zero unless the result is 2.
int testTreeCollision(const glm::vec3& point, float radius, glm::vec3& push);
// Replaces `out` with the trees whose base lies within the horizontal radius of `centre`, in
// instance order; empty while the terrain is off.
void collectTreesNear(const glm::vec3& centre, float radius, std::vector<TreeCollider>& out);
// Read access to the world's tree state.
const TreeWorld& treeWorld();
// Back to the program-start state (terrain off, default parameters, no trees); for tests.
void resetTreeWorld();
// Replaces the tree state with hand-made kinds and instances, leaving the terrain state alone; for tests.
void setTreeWorldForTests(TreeWorld world);
