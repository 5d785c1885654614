/*
 * Builds every tree mesh of the world into one shared vertex and index list, then groups the
 * placed trees into instanced draw batches. For each of the five kinds the near and far meshes are
 * generated first. The card comes from the finished near mesh: its reach sizes the quad and, with
 * water, its painting fills the kind's atlas cell. Placements are then split per kind into near
 * and far runs around (ex, ez). Each run yields a batch, a mirrored batch drawing the same
 * instances as cards, a sector index and culling blocks; all four lists grow in step, so one
 * position addresses them together.
 */
#include "world/tree_batches.h"

#include "world/TerrainParams.h"
#include "world/instance_sectors.h"
#include "world/procedural_textures.h"
#include "world/tree_cards.h"
#include "world/tree_mesh.h"
#include "world/trees.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace {

// Kinds 0 to 2 are broadleaf and 3 and 4 conifer; each owns one cell of the card atlas.
constexpr int kTreeKinds = 5;
// The most the wind bends a vertex of sway weight 1 at scale 1, per unit of wind strength: the tree
// shaders' windSway (0.35 x weight x strength x at most 0.65 x at most 1); the live wind's strength is
// at most 1.4.
constexpr float kSwayPerStrength = 0.35f * 0.65f;
constexpr float kLiveWindStrength = 1.4f;

// A slice of the shared lists: indices [firstIndex, firstIndex + indexCount), each relative to the
// mesh's first vertex at vertexOffset.
struct MeshRange {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    int32_t vertexOffset = 0;
};

} // namespace

float treeNearLimit(bool lighter) { return lighter ? 300.0f : 750.0f; }

void buildTreeMeshes(const TerrainParams& params, float ex, float ez, ProceduralWorld& world) {
    // Everything is cleared first, so a rebuild replaces the previous world's trees instead of
    // appending to them.
    world.treeVertices.clear();
    world.treeIndices.clear();
    world.treeDrawInstances.clear();
    world.treeDrawBatches.clear();
    world.mirroredTreeBatches.clear();
    world.treeBatchSectors.clear();
    world.treeBatchBlocks.clear();

    // Fifteen meshes: kind 0 near, far and card, kind 1 near, ... The card shows the near mesh as
    // painted into the kind's cell of the card atlas; only water mirrors trees, so without it nothing is
    // painted (the painting is most of this function's time).
    MeshRange ranges[kTreeKinds][3];
    TreeMeshBuilder builder{world.treeVertices, world.treeIndices, 0};
    FloatImage cards = makeFloatImage(kTreeKinds * kTreeCardCellWidth, kTreeCardCellHeight, glm::vec4(0.0f));
    FloatImage shapes = cards;
    for (int kind = 0; kind < kTreeKinds; ++kind) {
        const uint32_t kindSeed = treeKindSeed(params.seed, kind);
        for (int detail = 0; detail < 3; ++detail) {
            const size_t indicesBefore = world.treeIndices.size();
            const size_t verticesBefore = world.treeVertices.size();
            // The builder writes indices relative to baseVertex, the mesh's first vertex, which
            // the range then keeps as vertexOffset.
            builder.baseVertex = static_cast<uint32_t>(verticesBefore);
            // detail 2 runs last for each kind, after its near mesh (detail 0) is recorded in
            // ranges; the reach is taken with sway 0 so the card fits the still tree.
            if (detail == 2) {
                const MeshRange& near = ranges[kind][0];
                const TreeMeshReach reach = treeMeshReach(world.treeVertices, world.treeIndices, near.firstIndex,
                                                          near.indexCount, near.vertexOffset, 0.0f);
                if (params.water)
                    paintTreeCard(cards, shapes, kind, world.treeVertices, world.treeIndices, near.firstIndex,
                                  near.indexCount, near.vertexOffset, reach, world.treeAtlas, world.barkTexture);
                appendTreeCard(builder, reach, kind, kTreeKinds);
            } else if (kind <= 2) {
                generateBroadleafTree(builder, kindSeed, detail, params.lighterTerrain);
            } else {
                generateConiferTree(builder, kindSeed, detail, params.lighterTerrain);
            }
            MeshRange& r = ranges[kind][detail];
            r.firstIndex = static_cast<uint32_t>(indicesBefore);
            r.indexCount = static_cast<uint32_t>(world.treeIndices.size() - indicesBefore);
            r.vertexOffset = static_cast<int32_t>(verticesBefore);
        }
    }
    // Without water both atlases stay empty MipTextures, though the card quads are still built.
    world.treeCardAtlas = params.water ? buildMipChain(cards, true, true) : MipTexture{};
    world.treeCardShapes = params.water ? buildMipChain(shapes, false, false) : MipTexture{};

    const std::vector<TreePlacement> placements = placeTrees(params);
    const float limit = treeNearLimit(params.lighterTerrain);
    // Each placement whose type is 0 to 4 lands in exactly one run, so this reserve covers them
    // all.
    world.treeDrawInstances.reserve(placements.size());
    for (int kind = 0; kind < kTreeKinds; ++kind) {
        for (int detail = 0; detail < 2; ++detail) {
            const size_t first = world.treeDrawInstances.size();
            for (const TreePlacement& t : placements) {
                if (t.type != kind) continue;
                const float dx = t.x - ex;
                const float dz = t.z - ez;
                // Near means within treeNearLimit of (ex, ez), boundary included; detail 0
                // collects those trees and detail 1 the rest.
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
            // Empty runs get no batch, so a batch's position in the lists does not fix its kind.
            if (count == 0) continue;
            const auto batchOf = [&](const MeshRange& r) {
                TreeDrawBatch batch;
                batch.firstIndex = r.firstIndex;
                batch.indexCount = r.indexCount;
                batch.vertexOffset = r.vertexOffset;
                batch.firstInstance = static_cast<uint32_t>(first);
                batch.instanceCount = static_cast<uint32_t>(count);
                return batch;
            };
            world.treeDrawBatches.push_back(batchOf(ranges[kind][detail]));
            // The mirrored twin reuses this batch's instance range with the kind's card mesh.
            world.mirroredTreeBatches.push_back(batchOf(ranges[kind][2]));
            world.treeBatchSectors.push_back(
                sortRunBySector(world.treeDrawInstances, first, count, glm::vec2(ex, ez), kTreeAlwaysRadius));
            // The blocks' boxes hold the mesh and the card alike.
            const float swayFactor = kSwayPerStrength * std::max(kLiveWindStrength, std::fabs(params.wind));
            const auto reachOf = [&](const MeshRange& r) {
                return treeMeshReach(world.treeVertices, world.treeIndices, r.firstIndex, r.indexCount,
                                     r.vertexOffset, swayFactor);
            };
            TreeMeshReach reach = reachOf(ranges[kind][detail]);
            const TreeMeshReach card = reachOf(ranges[kind][2]);
            // The union is needed because the batch and its mirrored twin share this single block
            // list.
            reach.across = std::max(reach.across, card.across);
            reach.low = std::min(reach.low, card.low);
            reach.high = std::max(reach.high, card.high);
            // treeBlocks reorders the run's instances by distance within each group, so it must
            // run after the sector index is built.
            world.treeBatchBlocks.push_back(treeBlocks(world.treeDrawInstances, first, count,
                                                       world.treeBatchSectors.back(), glm::vec2(ex, ez), reach));
        }
    }
}

TreeMeshReach treeMeshReach(const std::vector<TreeVertex>& vertices, const std::vector<uint32_t>& indices,
                            uint32_t firstIndex, uint32_t indexCount, int32_t vertexOffset, float swayFactor) {
    TreeMeshReach reach;
    bool any = false;
    // Bounded by both the range and the list, counted in size_t so firstIndex + indexCount cannot
    // wrap.
    for (size_t i = firstIndex; i < size_t(firstIndex) + indexCount && i < indices.size(); ++i) {
        // Index plus signed offset in 64 bits; results outside the vertex list are skipped.
        const int64_t v = int64_t(indices[i]) + vertexOffset;
        if (v < 0 || v >= int64_t(vertices.size())) continue;
        const TreeVertex& t = vertices[size_t(v)];
        // Horizontal radius from the trunk axis plus this vertex's largest sway bend.
        const float across = std::sqrt(t.position.x * t.position.x + t.position.z * t.position.z) +
                             swayFactor * std::fabs(t.sway);
        // The first valid vertex seeds all three values; with none valid, the default-constructed
        // reach is returned.
        reach.across = any ? std::max(reach.across, across) : across;
        reach.low = any ? std::min(reach.low, t.position.y) : t.position.y;
        reach.high = any ? std::max(reach.high, t.position.y) : t.position.y;
        any = true;
    }
    return reach;
}

std::vector<InstanceBlock> treeBlocks(std::vector<TreeDrawInstance>& instances, size_t first, size_t count,
                                      const InstanceSectors& index, glm::vec2 centre, const TreeMeshReach& reach) {
    std::vector<InstanceBlock> blocks;
    // Written as count > size - first so that first + count cannot overflow.
    if (first > instances.size() || count > instances.size() - first) return blocks;
    // The groups: the near instances, then each sector (bounds kept ascending and within the run).
    std::vector<uint32_t> bounds{0, std::min(index.nearCount, uint32_t(count))};
    for (size_t s = 1; s < index.starts.size(); ++s)
        bounds.push_back(std::max(bounds.back(), std::min(index.starts[s], uint32_t(count))));
    bounds.push_back(uint32_t(count));
    // A tree without a number for its place goes last, and its block may be anywhere.
    const auto distance = [centre](const TreeDrawInstance& t) {
        const float d = glm::length(glm::vec2(t.position.x, t.position.z) - centre);
        // Mapping NaN to infinity keeps the comparison a strict weak ordering, which stable_sort
        // requires.
        return std::isnan(d) ? std::numeric_limits<float>::infinity() : d;
    };
    const auto begin = instances.begin() + std::ptrdiff_t(first);
    for (size_t g = 0; g + 1 < bounds.size(); ++g) {
        const uint32_t from = bounds[g], to = bounds[g + 1];
        // Trees at similar distances from centre thus share a block; being stable, equal distances
        // keep their earlier order.
        std::stable_sort(begin + from, begin + to, [&distance](const TreeDrawInstance& a, const TreeDrawInstance& b) {
            return distance(a) < distance(b);
        });
        // Offsets are relative to the run's first instance; a group of 19 gives blocks of 8, 8 and
        // 3.
        for (uint32_t b = from; b < to; b += kTreeBlockSize) {
            InstanceBlock block;
            block.offset = b;
            block.count = std::min(kTreeBlockSize, to - b);
            block.least = glm::vec3(std::numeric_limits<float>::infinity());
            block.most = glm::vec3(-std::numeric_limits<float>::infinity());
            for (uint32_t i = b; i < b + block.count; ++i) {
                const TreeDrawInstance& t = *(begin + i);
                const float across = reach.across * std::fabs(t.scale);
                // Both scaled ends are compared because a negative scale flips the mesh upside
                // down.
                const float down = std::min(reach.low * t.scale, reach.high * t.scale);
                const float up = std::max(reach.low * t.scale, reach.high * t.scale);
                const glm::vec3 lo = t.position + glm::vec3(-across, down, -across);
                const glm::vec3 hi = t.position + glm::vec3(across, up, across);
                block.least = glm::min(block.least, lo);
                block.most = glm::max(block.most, hi);
                // A non-finite corner makes the box all of space and ends the scan, so culling
                // never drops this block.
                if (!std::isfinite(lo.x + lo.y + lo.z + hi.x + hi.y + hi.z)) {
                    block.least = glm::vec3(-std::numeric_limits<float>::infinity());
                    block.most = glm::vec3(std::numeric_limits<float>::infinity());
                    break;
                }
            }
            blocks.push_back(block);
        }
    }
    return blocks;
}
