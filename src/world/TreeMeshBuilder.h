#pragma once
// Output target of the tree generators: they append to lists owned by the caller, so several meshes
// can share one vertex list and one index list.
#include <cstdint>
#include <vector>

#include "world/TreeVertex.h"

struct TreeMeshBuilder {
    std::vector<TreeVertex>& vertices;  // growing vertex list
    std::vector<uint32_t>& indices;     // growing triangle list, three indices per triangle
    // Vertices of earlier meshes in `vertices` when this mesh began; every index written is a vertex
    // position minus this, so each mesh's indices start at 0.
    uint32_t baseVertex = 0;
};
