/*
 * Checks how buildTreeMeshes turns placeTrees output into draw data for a pilot position. It
 * builds five kinds of tree, each with a near mesh, a far mesh and a card. Each kind's trees are
 * split into a near and a far class by horizontal distance, and each class gets one batch whose
 * instances are ordered by group and distance. Each batch has a mirrored twin that draws the same
 * trees with the kind's card, and a list of bounded blocks. The helpers rebuild the fifteen meshes
 * independently, so index ranges can be matched against the world's buffers. resetTreeWorld runs
 * around every test and between repeated builds inside one test.
 */
#include "world/tree_batches.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "world/TerrainParams.h"
#include "world/terrain.h"
#include "world/tree_cards.h"
#include "world/tree_mesh.h"
#include "world/trees.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

class TreeBatches : public ::testing::Test {
protected:
    // Resetting both before and after keeps state left by one build from reaching the next test.
    void SetUp() override { resetTreeWorld(); }
    void TearDown() override { resetTreeWorld(); }
};

// Index of the batch's mesh among the fifteen (kind 0 near, far, card, kind 1 near, ...).
int meshOf(const TreeDrawBatch& b, const std::vector<uint32_t>& meshFirstIndex) {
    // The bound m + 1 < size leaves out the final entry, which is only the end marker, so a batch
    // can match only a real mesh start.
    for (size_t m = 0; m + 1 < meshFirstIndex.size(); ++m)
        if (meshFirstIndex[m] == b.firstIndex) return int(m);
    return -1;
}

// First index of each of the fifteen meshes, generated independently in the same order; the card
// spans the near mesh's reach.
std::vector<uint32_t> meshStarts(const TerrainParams& p, std::vector<int32_t>& vertexStarts) {
    std::vector<TreeVertex> vertices;
    std::vector<uint32_t> indices;
    TreeMeshBuilder builder{vertices, indices, 0};
    std::vector<uint32_t> starts;
    for (int kind = 0; kind < 5; ++kind)
        for (int detail = 0; detail < 3; ++detail) {
            starts.push_back(uint32_t(indices.size()));
            vertexStarts.push_back(int32_t(vertices.size()));
            // Indices are written relative to each mesh's own first vertex, which is why batches
            // carry vertexOffset and the lookups add it back.
            builder.baseVertex = uint32_t(vertices.size());
            if (detail == 2) {
                // starts has just gained the card's own start, so it has 3 * kind + 3 entries. For
                // kind 1 that is 6, giving near = 3, the near mesh of the same kind, with
                // starts[4] - starts[3] as its index count.
                const size_t near = starts.size() - 3;
                const TreeMeshReach reach = treeMeshReach(vertices, indices, starts[near],
                                                          starts[near + 1] - starts[near], vertexStarts[near], 0.0f);
                appendTreeCard(builder, reach, kind, 5);
            } else if (kind <= 2) {
                generateBroadleafTree(builder, treeKindSeed(p.seed, kind), detail, p.lighterTerrain);
            } else {
                generateConiferTree(builder, treeKindSeed(p.seed, kind), detail, p.lighterTerrain);
            }
        }
    // The closing entries let starts[m + 1] - starts[m] give the size of the last mesh too.
    starts.push_back(uint32_t(indices.size()));
    vertexStarts.push_back(int32_t(vertices.size()));
    return starts;
}

// Horizontal distance of a tree from the pilot, as the distance classes measure it.
float horizontalDistance(float x, float z, float ex, float ez) {
    // Only x and z count; height plays no part in the near or far class.
    const float dx = x - ex;
    const float dz = z - ez;
    return std::sqrt(dx * dx + dz * dz);
}

} // namespace

TEST_F(TreeBatches, KindSeeds) {
    const uint32_t expected[5] = {41452, 42429, 43406, 44383, 45360};
    // With seed 1337 the five kind seeds step up by 977 from one kind to the next.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(treeKindSeed(1337, k), expected[k]);
}

TEST_F(TreeBatches, BatchesPartitionTheInstances) {
    for (bool lighter : {false, true}) {
        TerrainParams p;
        p.lighterTerrain = lighter;
        applyTerrainParams(true, &p);
        const float ex = 40.0f, ez = -25.0f;
        ProceduralWorld world;
        // Filling the list first checks that building replaces it, since its final size must equal
        // the placement count.
        world.treeDrawInstances.resize(5);  // old contents are replaced
        buildTreeMeshes(p, ex, ez, world);
        const std::vector<TreePlacement> placements = placeTrees(p);
        ASSERT_FALSE(placements.empty());

        std::vector<int32_t> vertexStarts;
        const std::vector<uint32_t> starts = meshStarts(p, vertexStarts);
        EXPECT_EQ(world.treeIndices.size(), starts.back());
        EXPECT_EQ(world.treeVertices.size(), size_t(vertexStarts.back()));

        // The near class includes trees exactly at the limit: 300 units with lighterTerrain, 750
        // without.
        const float limit = lighter ? 300.0f : 750.0f;
        EXPECT_EQ(treeNearLimit(lighter), limit);
        uint32_t next = 0;
        int lastMesh = -1;
        for (const TreeDrawBatch& b : world.treeDrawBatches) {
            // Batches must tile the instance list with no gaps, each starting where the previous
            // one ended.
            EXPECT_EQ(b.firstInstance, next);
            ASSERT_GE(b.instanceCount, 1u);
            const int mesh = meshOf(b, starts);
            ASSERT_GE(mesh, 0);
            // A strictly rising mesh index means no mesh has two batches and the batches follow
            // kind order.
            EXPECT_GT(mesh, lastMesh);  // by kind, near before far
            lastMesh = mesh;
            EXPECT_EQ(b.indexCount, starts[mesh + 1] - starts[mesh]);
            EXPECT_EQ(b.vertexOffset, vertexStarts[mesh]);
            const bool nearMesh = mesh % 3 == 0;
            // Its mirrored twin: the same trees with the card of its kind.
            const TreeDrawBatch& twin = world.mirroredTreeBatches.at(size_t(&b - world.treeDrawBatches.data()));
            // mesh / 3 * 3 + 2 is the card of the same kind. For example, mesh 4 (kind 1, far)
            // gets mesh 5.
            EXPECT_EQ(meshOf(twin, starts), mesh / 3 * 3 + 2);
            // Six indices are the card's two triangles.
            EXPECT_EQ(twin.indexCount, 6u);
            EXPECT_EQ(twin.vertexOffset, vertexStarts[mesh / 3 * 3 + 2]);
            EXPECT_EQ(twin.firstInstance, b.firstInstance);
            EXPECT_EQ(twin.instanceCount, b.instanceCount);
            for (uint32_t i = b.firstInstance; i < b.firstInstance + b.instanceCount; ++i) {
                const TreeDrawInstance& t = world.treeDrawInstances[i];
                const float d = horizontalDistance(t.position.x, t.position.z, ex, ez);
                // Every tree in a near batch is within the limit, and every tree in a far batch is
                // beyond it.
                EXPECT_EQ(d <= limit, nearMesh);
            }
            next += b.instanceCount;
        }
        EXPECT_EQ(next, world.treeDrawInstances.size());
        EXPECT_EQ(world.treeDrawInstances.size(), placements.size());

        // Each batch holds exactly the trees of its kind and class: those within 60 units of the centre
        // first, then the others by 64 azimuth sectors, each group from the centre outwards.
        ASSERT_EQ(world.treeBatchSectors.size(), world.treeDrawBatches.size());
        // Returns -1 for the central group (within 60 units), otherwise a sector from 0 to 63 by
        // angle around the pilot. Negative angles are moved into 0..2π, so a tree directly toward
        // +x is sector 0 and one slightly toward -z lands in sector 63.
        const auto groupOf = [ex, ez](const TreePlacement& t) {
            if (horizontalDistance(t.x, t.z, ex, ez) <= 60.0f) return -1;
            double a = std::atan2(double(t.z - ez), double(t.x - ex));
            if (a < 0.0) a += 2.0 * 3.14159265358979;
            return int(a / (2.0 * 3.14159265358979 / 64.0));
        };
        for (size_t bi = 0; bi < world.treeDrawBatches.size(); ++bi) {
            const TreeDrawBatch& b = world.treeDrawBatches[bi];
            const int mesh = meshOf(b, starts);
            const int kind = mesh / 3;
            const bool nearMesh = mesh % 3 == 0;
            std::vector<TreePlacement> mine;
            for (const TreePlacement& t : placements)
                if (t.type == kind && (horizontalDistance(t.x, t.z, ex, ez) <= limit) == nearMesh) mine.push_back(t);
            const auto distance = [ex, ez](const TreePlacement& t) {
                return glm::length(glm::vec2(t.x, t.z) - glm::vec2(ex, ez));
            };
            // The stable sort keeps placement order for ties, which rebuilds exactly the order the
            // batch should have.
            std::stable_sort(mine.begin(), mine.end(), [&](const TreePlacement& l, const TreePlacement& r) {
                return groupOf(l) != groupOf(r) ? groupOf(l) < groupOf(r) : distance(l) < distance(r);
            });
            const InstanceSectors& sectors = world.treeBatchSectors[bi];
            EXPECT_EQ(sectors.nearCount,
                      uint32_t(std::count_if(mine.begin(), mine.end(), [&](auto& t) { return groupOf(t) < 0; })));
            // There are 64 sector starts plus an end marker, and the end marker is the batch's
            // instance count.
            ASSERT_EQ(sectors.starts.size(), 65u);
            EXPECT_EQ(sectors.starts.back(), b.instanceCount);
            uint32_t i = b.firstInstance;
            for (const TreePlacement& t : mine) {
                ASSERT_LT(i, b.firstInstance + b.instanceCount) << "mesh " << mesh;
                const TreeDrawInstance& d = world.treeDrawInstances[i++];
                EXPECT_EQ(d.position, glm::vec3(t.x, t.y, t.z));
                EXPECT_EQ(d.scale, t.scale);
                EXPECT_EQ(d.yaw, t.yaw);
                EXPECT_EQ(d.tint, t.tint);
            }
            EXPECT_EQ(i, b.firstInstance + b.instanceCount) << "mesh " << mesh;

            // Blocks: in order over the whole batch, at most eight trees, none across a group's edge, and
            // each box holds every vertex of its trees wherever the strongest live wind bends it, and
            // their cards turned any way.
            ASSERT_EQ(world.treeBatchBlocks.size(), world.treeDrawBatches.size());
            const std::vector<InstanceBlock>& blocks = world.treeBatchBlocks[bi];
            std::vector<uint32_t> edges{sectors.nearCount};
            edges.insert(edges.end(), sectors.starts.begin(), sectors.starts.end());
            uint32_t covered = 0;
            for (const InstanceBlock& block : blocks) {
                EXPECT_EQ(block.offset, covered);
                ASSERT_GE(block.count, 1u);
                EXPECT_LE(block.count, kTreeBlockSize);
                covered += block.count;
                for (uint32_t e : edges) EXPECT_FALSE(e > block.offset && e < block.offset + block.count);
                // Only every third tree and every seventh index are checked, as a sample of the
                // whole batch.
                for (uint32_t k = block.offset; k < block.offset + block.count; k += 3) {
                    const TreeDrawInstance& t = world.treeDrawInstances[b.firstInstance + k];
                    // The same rotation about the vertical axis by yaw used to place mesh vertices
                    // in the world.
                    const float c = std::cos(t.yaw), sn = std::sin(t.yaw);
                    for (uint32_t v = 0; v < b.indexCount; v += 7) {
                        const TreeVertex& m = world.treeVertices[size_t(
                            int64_t(world.treeIndices[b.firstIndex + v]) + b.vertexOffset)];
                        const glm::vec3 q = m.position * t.scale;
                        const glm::vec3 p(c * q.x + sn * q.z + t.position.x, q.y + t.position.y,
                                          -sn * q.x + c * q.z + t.position.z);
                        // The bend pads only x and z, growing with the vertex's sway weight and
                        // the tree's scale; y is checked unpadded.
                        const float bend = m.sway * t.scale * 0.35f * 1.4f * 0.65f;
                        ASSERT_GE(p.x - bend, block.least.x - 1e-3f);
                        ASSERT_LE(p.x + bend, block.most.x + 1e-3f);
                        ASSERT_GE(p.z - bend, block.least.z - 1e-3f);
                        ASSERT_LE(p.z + bend, block.most.z + 1e-3f);
                        ASSERT_GE(p.y, block.least.y - 1e-3f);
                        ASSERT_LE(p.y, block.most.y + 1e-3f);
                    }
                    const TreeDrawBatch& twin = world.mirroredTreeBatches[bi];
                    for (uint32_t v = 0; v < twin.indexCount; ++v) {
                        const TreeVertex& m = world.treeVertices[size_t(
                            int64_t(world.treeIndices[twin.firstIndex + v]) + twin.vertexOffset)];
                        // The card is turned about the vertical axis at four angles, using its x
                        // as the radius, so the box must hold it whichever way it faces.
                        for (float turn : {0.0f, 0.7f, 1.9f, 4.4f}) {
                            const glm::vec3 p = t.position + t.scale * glm::vec3(std::cos(turn) * m.position.x,
                                                                                 m.position.y,
                                                                                 std::sin(turn) * m.position.x);
                            ASSERT_GE(p.x, block.least.x - 1e-3f);
                            ASSERT_LE(p.x, block.most.x + 1e-3f);
                            ASSERT_GE(p.z, block.least.z - 1e-3f);
                            ASSERT_LE(p.z, block.most.z + 1e-3f);
                            ASSERT_GE(p.y, block.least.y - 1e-3f);
                            ASSERT_LE(p.y, block.most.y + 1e-3f);
                        }
                    }
                }
            }
            EXPECT_EQ(covered, b.instanceCount);
        }
        // Reset before the second pass so the lighterTerrain build starts from the same state as
        // the first.
        resetTreeWorld();
    }
}

TEST_F(TreeBatches, NoTreesGivesMeshesButNoBatches) {
    TerrainParams p;
    // With no trees, meshes are still generated but instances and batches stay empty.
    p.trees = 0.0f;
    applyTerrainParams(true, &p);
    ProceduralWorld world;
    buildTreeMeshes(p, 0.0f, 0.0f, world);
    EXPECT_FALSE(world.treeVertices.empty());
    EXPECT_FALSE(world.treeIndices.empty());
    EXPECT_TRUE(world.treeDrawInstances.empty());
    EXPECT_TRUE(world.treeDrawBatches.empty());
}

TEST_F(TreeBatches, TwoBuildsAreIdentical) {
    TerrainParams p;
    p.seed = 77;
    p.water = true;  // so the card atlases are painted too
    applyTerrainParams(true, &p);
    ProceduralWorld a, b;
    buildTreeMeshes(p, 0.0f, 0.0f, a);
    buildTreeMeshes(p, 0.0f, 0.0f, b);
    ASSERT_EQ(a.treeVertices.size(), b.treeVertices.size());
    ASSERT_EQ(a.treeDrawInstances.size(), b.treeDrawInstances.size());
    ASSERT_EQ(a.treeDrawBatches.size(), b.treeDrawBatches.size());
    // Raw byte comparison requires the two builds to match exactly, not just within a tolerance.
    EXPECT_EQ(0, std::memcmp(a.treeVertices.data(), b.treeVertices.data(), a.treeVertices.size() * sizeof(TreeVertex)));
    EXPECT_EQ(a.treeIndices, b.treeIndices);
    EXPECT_EQ(0, std::memcmp(a.treeDrawInstances.data(), b.treeDrawInstances.data(),
                             a.treeDrawInstances.size() * sizeof(TreeDrawInstance)));
    EXPECT_EQ(0, std::memcmp(a.treeDrawBatches.data(), b.treeDrawBatches.data(),
                             a.treeDrawBatches.size() * sizeof(TreeDrawBatch)));
    EXPECT_FALSE(a.treeCardAtlas.levels.empty());
    EXPECT_EQ(a.treeCardAtlas.levels, b.treeCardAtlas.levels);
    EXPECT_EQ(a.treeCardShapes.levels, b.treeCardShapes.levels);
    // Near and far classes both occur around the field: trees stand from 165 to 4200 units out.
    EXPECT_GT(a.treeDrawBatches.size(), 5u);
    // Five kinds with two classes each allow at most ten batches. More than five means at least
    // one kind has batches in both classes.
    EXPECT_LE(a.treeDrawBatches.size(), 10u);
}

TEST_F(TreeBatches, TreeAtTheLimitIsNear) {
    struct Case {
        bool lighter;
        float distance;  // from the pilot along x, world units
        bool nearClass;
    };
    const Case cases[] = {
        {false, 750.0f, true},
        {false, std::nextafter(750.0f, 1e9f), false},
        {true, 300.0f, true},
        {true, std::nextafter(300.0f, 1e9f), false},
    };
    for (const Case& c : cases) {
        TerrainParams p;
        p.lighterTerrain = c.lighter;
        applyTerrainParams(true, &p);
        const std::vector<TreePlacement> placements = placeTrees(p);
        // A tree for which the pilot can stand exactly that far away along x.
        const TreePlacement* tree = nullptr;
        float ex = 0.0f;
        for (const TreePlacement& t : placements) {
            // Subtracting and then re-subtracting in float need not give back c.distance exactly,
            // so the loop keeps the first tree for which it does.
            ex = t.x - c.distance;
            if (t.x - ex == c.distance) {
                tree = &t;
                break;
            }
        }
        ASSERT_NE(tree, nullptr);
        ProceduralWorld world;
        // Placing the pilot at the tree's own z makes the horizontal distance exactly the x
        // difference.
        buildTreeMeshes(p, ex, tree->z, world);
        std::vector<int32_t> vertexStarts;
        const std::vector<uint32_t> starts = meshStarts(p, vertexStarts);
        int found = 0;
        for (const TreeDrawBatch& b : world.treeDrawBatches)
            for (uint32_t i = b.firstInstance; i < b.firstInstance + b.instanceCount; ++i)
                if (world.treeDrawInstances[i].position == glm::vec3(tree->x, tree->y, tree->z)) {
                    ++found;
                    // Meshes go three per kind, so 3 * type is the near mesh and 3 * type + 1 the
                    // far one.
                    EXPECT_EQ(meshOf(b, starts), 3 * tree->type + (c.nearClass ? 0 : 1)) << c.distance;
                }
        // The tree must appear in exactly one batch.
        EXPECT_EQ(found, 1) << c.distance;
        resetTreeWorld();
    }
}

TEST_F(TreeBatches, MeshReachAndBrokenBlocksAreSafe) {
    // A two-vertex mesh: a tip 3 across and 5 up with sway weight 2, a foot 1 below the base.
    std::vector<TreeVertex> v(2);
    v[0].position = {3.0f, 5.0f, 4.0f};  // 5 across
    v[0].sway = 2.0f;
    v[1].position = {0.0f, -1.0f, 0.0f};
    // Index 9 points past the two vertices and is skipped. The across reach is the horizontal
    // radius 5 plus the sway weight 2 times 0.5, which is 6.
    const TreeMeshReach reach = treeMeshReach(v, {0, 1, 9}, 0, 3, 0, 0.5f);  // index 9 is past the list
    EXPECT_FLOAT_EQ(reach.across, 6.0f);
    EXPECT_FLOAT_EQ(reach.low, -1.0f);
    EXPECT_FLOAT_EQ(reach.high, 5.0f);

    // A tree without a number for its place sorts last and makes its block reach everywhere; a run
    // outside the list gives no blocks.
    std::vector<TreeDrawInstance> trees(3);
    trees[0].position = {10.0f, 0.0f, 0.0f};
    trees[1].position = {std::nanf(""), 0.0f, 0.0f};
    trees[2].position = {5.0f, 0.0f, 0.0f};
    // A nearCount of 3 and one sector start of 3 put all three trees in the central group.
    const InstanceSectors all{3, {3}};
    // treeBlocks reorders the trees in place by distance from the centre: 5, then 10, then the NaN
    // one last.
    const std::vector<InstanceBlock> blocks = treeBlocks(trees, 0, 3, all, glm::vec2(0.0f), reach);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(trees[0].position.x, 5.0f);
    EXPECT_EQ(trees[1].position.x, 10.0f);
    EXPECT_TRUE(std::isnan(trees[2].position.x));
    EXPECT_TRUE(std::isinf(blocks[0].least.x) && blocks[0].least.x < 0.0f);
    // Starting at 2 with a count of 5 runs past the three trees, so no blocks are made.
    EXPECT_TRUE(treeBlocks(trees, 2, 5, all, glm::vec2(0.0f), reach).empty());
}
