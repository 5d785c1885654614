#pragma once
// Tree meshes and their instanced draw batches for the world build.
#include <cstddef>
#include <vector>

#include <glm/vec2.hpp>

#include "world/InstanceBlock.h"
#include "world/InstanceSectors.h"
#include "world/ProceduralWorld.h"
#include "world/TreeDrawInstance.h"
#include "world/TreeMeshReach.h"

struct TerrainParams;

// The fifteen tree meshes (five kinds: near and far detail and the card) into world's tree lists with
// the card atlases (left empty without water), and the placed trees sorted by kind and distance class
// from (ex, ez) into instances and batches, each batch with its mirrored twin (the same trees as
// cards). Reads world's foliage atlas and bark texture.
void buildTreeMeshes(const TerrainParams& params, float ex, float ez, ProceduralWorld& world);

// Distance in world units up to which a tree uses its near mesh (750, 300 with lighterTerrain).
float treeNearLimit(bool lighter);

// Trees per block (kept small: a block is drawn whole when any of it may be seen).
inline constexpr uint32_t kTreeBlockSize = 8;

// The reach of the mesh drawn by indices [firstIndex, firstIndex + indexCount) at vertexOffset, its
// sway bending it by up to swayFactor x its vertices' weight (indices past the list are skipped).
TreeMeshReach treeMeshReach(const std::vector<TreeVertex>& vertices, const std::vector<uint32_t>& indices,
                            uint32_t firstIndex, uint32_t indexCount, int32_t vertexOffset, float swayFactor);

// Orders each group of a run sorted by sector (instances[first, first + count), index) by distance from
// centre, and cuts every group into blocks of at most kTreeBlockSize, boxed by reach.
std::vector<InstanceBlock> treeBlocks(std::vector<TreeDrawInstance>& instances, size_t first, size_t count,
                                      const InstanceSectors& index, glm::vec2 centre, const TreeMeshReach& reach);
