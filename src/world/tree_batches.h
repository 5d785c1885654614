#pragma once
// Tree meshes and their instanced draw batches for the world build.
#include "world/ProceduralWorld.h"

struct TerrainParams;

// The ten tree meshes (five kinds, near and far detail) into world's tree lists, and the placed trees
// sorted by kind and distance class from (ex, ez) into instances and batches.
void buildTreeMeshes(const TerrainParams& params, float ex, float ez, ProceduralWorld& world);

// Distance in world units up to which a tree uses its near mesh (750, 300 with lighterTerrain).
float treeNearLimit(bool lighter);
