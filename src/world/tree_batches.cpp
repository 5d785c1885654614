#include "world/tree_batches.h"

#include "world/TerrainParams.h"
#include "world/instance_sectors.h"
#include "world/tree_mesh.h"
#include "world/trees.h"

#include <cmath>

namespace {

constexpr int kTreeKinds = 5;

struct MeshRange {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    int32_t vertexOffset = 0;
};

} // namespace

float treeNearLimit(bool lighter) { return lighter ? 300.0f : 750.0f; }

void buildTreeMeshes(const TerrainParams& params, float ex, float ez, ProceduralWorld& world) {
    world.treeVertices.clear();
    world.treeIndices.clear();
    world.treeDrawInstances.clear();
    world.treeDrawBatches.clear();
    world.treeBatchSectors.clear();

    // Ten meshes: kind 0 near, kind 0 far, kind 1 near, ...
    MeshRange ranges[kTreeKinds][2];
    TreeMeshBuilder builder{world.treeVertices, world.treeIndices, 0};
    for (int kind = 0; kind < kTreeKinds; ++kind) {
        const uint32_t kindSeed = treeKindSeed(params.seed, kind);
        for (int detail = 0; detail < 2; ++detail) {
            const size_t indicesBefore = world.treeIndices.size();
            const size_t verticesBefore = world.treeVertices.size();
            builder.baseVertex = static_cast<uint32_t>(verticesBefore);
            if (kind <= 2)
                generateBroadleafTree(builder, kindSeed, detail, params.lighterTerrain);
            else
                generateConiferTree(builder, kindSeed, detail, params.lighterTerrain);
            MeshRange& r = ranges[kind][detail];
            r.firstIndex = static_cast<uint32_t>(indicesBefore);
            r.indexCount = static_cast<uint32_t>(world.treeIndices.size() - indicesBefore);
            r.vertexOffset = static_cast<int32_t>(verticesBefore);
        }
    }

    const std::vector<TreePlacement> placements = placeTrees(params);
    const float limit = treeNearLimit(params.lighterTerrain);
    world.treeDrawInstances.reserve(placements.size());
    for (int kind = 0; kind < kTreeKinds; ++kind) {
        for (int detail = 0; detail < 2; ++detail) {
            const size_t first = world.treeDrawInstances.size();
            for (const TreePlacement& t : placements) {
                if (t.type != kind) continue;
                const float dx = t.x - ex;
                const float dz = t.z - ez;
                const bool isNear = std::sqrt(dx * dx + dz * dz) <= limit;
                if (isNear != (detail == 0)) continue;
                TreeDrawInstance inst;
                inst.position = glm::vec3(t.x, t.y, t.z);
                inst.scale = t.scale;
                inst.yaw = t.yaw;
                inst.tint = t.tint;
                world.treeDrawInstances.push_back(inst);
            }
            const size_t count = world.treeDrawInstances.size() - first;
            if (count == 0) continue;
            const MeshRange& r = ranges[kind][detail];
            TreeDrawBatch batch;
            batch.firstIndex = r.firstIndex;
            batch.indexCount = r.indexCount;
            batch.vertexOffset = r.vertexOffset;
            batch.firstInstance = static_cast<uint32_t>(first);
            batch.instanceCount = static_cast<uint32_t>(count);
            world.treeDrawBatches.push_back(batch);
            world.treeBatchSectors.push_back(
                sortRunBySector(world.treeDrawInstances, first, count, glm::vec2(ex, ez), kTreeAlwaysRadius));
        }
    }
}
