#pragma once
// One instanced indexed draw of tree meshes, 20 bytes.
#include <cstdint>

struct TreeDrawBatch {
    uint32_t firstIndex = 0;     // first index of the mesh in treeIndices
    uint32_t indexCount = 0;     // indices of the mesh
    int32_t vertexOffset = 0;    // first vertex of the mesh in treeVertices, added to every index
    uint32_t firstInstance = 0;  // first tree of the batch in treeDrawInstances
    uint32_t instanceCount = 0;  // trees in the batch, at least 1
};
static_assert(sizeof(TreeDrawBatch) == 20);
