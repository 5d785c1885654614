// Tree placement, the world's tree state and the tree collision queries.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "world/terrain.h"
#include "world/trees.h"

namespace {

// Tests tree placement, the global tree world built from terrain parameters, and the trunk and
// crown collision queries. Placement is compared byte for byte with referencePlacement, a
// rule-by-rule reimplementation drawing from the same seeded generator in the same order, so any
// change to a rule or to the order of draws must be made in both. storeWorldTerrain must run
// before placeTrees whenever heights matter, since placement samples the stored terrain and uses
// flat ground while it is off. The fixture resets the shared tree world around each test, and
// TreeCollisionTest swaps in a small hand-built world whose trunks, crowns and cones have known
// sizes.
constexpr float kTwoPi = 6.28318530717958647692f;

class TreesTest : public ::testing::Test {
protected:
    // Tree state is global, so resetting on both sides keeps one test's trees and terrain from
    // reaching the next.
    void SetUp() override { resetTreeWorld(); }
    void TearDown() override { resetTreeWorld(); }
};

// Every other field keeps its TerrainParams default; lake adds water, and beach adds a beach on
// top of the lake.
TerrainParams valley(uint32_t seed) {
    TerrainParams p;
    p.seed = seed;
    return p;
}

TerrainParams lake(uint32_t seed) {
    TerrainParams p = valley(seed);
    p.water = true;
    return p;
}

TerrainParams beach(uint32_t seed) {
    TerrainParams p = lake(seed);
    p.beach = true;
    return p;
}

const uint32_t kSeeds[] = {1, 42, 1337, 90210};

// Placement as the rules read, with a scan over every placed tree; the library's placement must
// match it exactly.
std::vector<TreePlacement> referencePlacement(const TerrainParams& P) {
    // All placement randomness comes from this one generator. Every draw() below must happen in
    // exactly the order shown, or every later value shifts and the byte comparison fails.
    WorldRng rng(P.seed, 0x7EE5);
    auto draw = [&] { return rng.uniform(); };
    auto ground = [&](float x, float z) { return isTerrainEnabled() ? terrainHeight(x, z) : 0.0f; };
    std::vector<TreePlacement> out;
    // A candidate is refused within 165 units of the origin, on a beach where coastHeight is under
    // 210, on ground less than 0.6 above the water, inside the strip -75 < x < 15 with |z| < 280,
    // or within 8 units of any tree placed so far. Comparing squared distance with 64 avoids a
    // root.
    auto rejected = [&](float x, float z) {
        if (std::sqrt(x * x + z * z) < 165.0f) return true;
        if (P.beach && coastHeight(x, z, P) < 210.0f) return true;
        if (P.water && ground(x, z) < P.waterLevel + 0.6f) return true;
        if (-75.0f < x && x < 15.0f && std::fabs(z) < 280.0f) return true;
        for (const TreePlacement& t : out) {
            if ((t.x - x) * (t.x - x) + (t.z - z) * (t.z - z) < 64.0f) return true;
        }
        return false;
    };
    // Beach worlds force broadleaf trees. The base sits 0.6 below the ground, and u sets the scale
    // to 0.7–1.25 for conifers or 0.75–1.3 otherwise. Yaw, brightness b, warmth w and type then
    // take one draw each.
    auto complete = [&](float x, float z, float u, bool conifer) {
        if (P.beach) conifer = false;
        TreePlacement t;
        t.x = x;
        t.z = z;
        t.y = ground(x, z) - 0.6f;
        t.scale = conifer ? 0.7f + 0.55f * u : 0.75f + 0.55f * u;
        t.yaw = kTwoPi * draw();
        const float b = 0.75f + 0.4f * draw();
        const float w = 0.26f * draw() - 0.08f;
        // Green is the brightness, and warmth shifts red up and blue down: b 0.9 and w 0.1 give
        // (0.99, 0.9, 0.828).
        t.tint = glm::vec3(b * (1.0f + w), b, b * (1.0f - 0.8f * w));
        // Conifers get type 3 or 4, broadleaf trees 0 to 2.
        t.type = conifer ? 3 + int(std::floor(2.0f * draw())) : int(std::floor(3.0f * draw()));
        out.push_back(t);
    };

    // The ring walks once around the origin at radius 230 plus 40 times noise, skipping stretches
    // where the second noise is at or below -0.15.
    for (float a = 0.0f; a < kTwoPi;) {
        const float R = 230.0f + 40.0f * fbmNoise2D(3.0f * std::cos(a), 3.0f * std::sin(a), 3, int32_t(P.seed + 41), 0);
        const float g = fbmNoise2D(2.0f * std::cos(a) + 5.0f, 2.0f * std::sin(a), 3, int32_t(P.seed + 43), 0);
        // u ends as the last value drawn in this step, whichever branch ran, and that value sets
        // the arc to the next step.
        float u = draw();
        if (g > -0.15f) {
            const float u1 = u;
            const float u2 = draw();
            u = u2;
            // The tree factor is compared with the first draw, so it acts as the chance of a
            // candidate at this step.
            if (P.trees > u1) {
                // z is drawn before x; swapping them changes every later tree.
                const float z = R * std::sin(a) + 12.0f * draw() - 6.0f;
                const float x = R * std::cos(a) + 12.0f * draw() - 6.0f;
                const float us = draw();
                u = us;
                if (!rejected(x, z)) {
                    // The second draw doubles as the conifer choice: below 0.2, on a non-beach
                    // world.
                    complete(x, z, us, !P.beach && u2 < 0.2f);
                    u = draw();
                }
            }
        }
        // The arc between steps is 11 to 17 units: with R 250 and u 0.5 the angle grows by 14 /
        // 250 = 0.056 radians.
        a += (11.0f + 6.0f * u) / R;
    }

    // The cluster count is 45 times the tree factor, or 70% of that when lighter: a factor of 1
    // gives 45 or int(31.5) = 31.
    const int clusters = int(P.lighterTerrain ? 45.0f * P.trees * 0.7f : 45.0f * P.trees);
    for (int c = 0; c < clusters; ++c) {
        const float angle = kTwoPi * draw();
        // The square root spreads centres evenly by area between sqrt(90000) = 300 and
        // sqrt(2250000) = 1500 units.
        const float distance = std::sqrt(90000.0f + 2160000.0f * draw());
        const float cx = distance * std::cos(angle), cz = distance * std::sin(angle);
        const float k = draw();
        // Each cluster has 4 to 15 candidates within 25 to 70 units of its centre, again spread
        // evenly by area through the square root below.
        const int n = int(12.0f * draw() + 4.0f);
        const float radius = 25.0f + 45.0f * draw();
        for (int i = 0; i < n; ++i) {
            const float ta = kTwoPi * draw();
            const float offset = std::sqrt(draw()) * radius;
            const float w = draw();
            // A cluster with k below 0.35 is 85% conifers, any other only 10%. w is drawn even for
            // rejected candidates, but the scale draw happens only for accepted ones.
            const bool conifer = k < 0.35f ? w < 0.85f : w < 0.1f;
            const float x = cx + offset * std::cos(ta), z = cz + offset * std::sin(ta);
            if (rejected(x, z)) continue;
            complete(x, z, draw(), conifer);
        }
    }

    // Scattered attempts number 1400 times the factor, a quarter of that when lighter, at
    // distances from sqrt(1960000) = 1400 to sqrt(17640000) = 4200.
    const int attempts = int(P.lighterTerrain ? 1400.0f * P.trees * 0.25f : 1400.0f * P.trees);
    for (int i = 0; i < attempts; ++i) {
        const float angle = kTwoPi * draw();
        const float distance = std::sqrt(1960000.0f + 15680000.0f * draw());
        const float x = distance * std::cos(angle), z = distance * std::sin(angle);
        // Low noise discards an attempt before w is drawn, which thins the scatter into patches.
        if (fbmNoise2D(x / 1200.0f, z / 1200.0f, 3, int32_t(P.seed + 61), 0) < 0.05f) continue;
        const float w = draw();
        if (rejected(x, z)) continue;
        complete(x, z, draw(), !P.beach && w < 0.8f);
    }
    return out;
}

// Whole records are compared as bytes, so position, yaw, tint and type must be bit-identical, not
// merely close.
bool samePlacements(const std::vector<TreePlacement>& a, const std::vector<TreePlacement>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::memcmp(&a[i], &b[i], sizeof(TreePlacement)) != 0) return false;
    }
    return true;
}

// ---- placement ----

TEST_F(TreesTest, PlacementEqualsTheFullScanReference) {
    for (uint32_t seed : kSeeds) {
        for (TerrainParams p : {valley(seed), lake(seed), beach(seed)}) {
            for (bool lighter : {false, true}) {
                p.lighterTerrain = lighter;
                // terrainHeight samples the stored terrain, so both placements see the water,
                // beach and heights of this p.
                storeWorldTerrain(true, &p);
                const std::vector<TreePlacement> fast = placeTrees(p);
                EXPECT_TRUE(samePlacements(fast, referencePlacement(p)))
                    << "seed " << seed << " water " << p.water << " beach " << p.beach << " lighter " << lighter;
                // Requiring more than 100 trees keeps the comparison from passing on two empty
                // lists.
                EXPECT_GT(fast.size(), 100u);
            }
        }
    }
}

TEST_F(TreesTest, PlacementIsDeterministic) {
    for (uint32_t seed : kSeeds) {
        const TerrainParams p = lake(seed);
        storeWorldTerrain(true, &p);
        EXPECT_TRUE(samePlacements(placeTrees(p), placeTrees(p))) << seed;
    }
    const TerrainParams a = valley(1), b = valley(2);
    EXPECT_FALSE(samePlacements(placeTrees(a), placeTrees(b)));
}

TEST_F(TreesTest, PlacementKeepsItsRules) {
    for (uint32_t seed : kSeeds) {
        for (const TerrainParams& p : {valley(seed), lake(seed), beach(seed)}) {
            storeWorldTerrain(true, &p);
            const std::vector<TreePlacement> trees = placeTrees(p);
            for (size_t i = 0; i < trees.size(); ++i) {
                const TreePlacement& t = trees[i];
                ASSERT_GE(std::sqrt(t.x * t.x + t.z * t.z), 165.0f);
                ASSERT_FALSE(-75.0f < t.x && t.x < 15.0f && std::fabs(t.z) < 280.0f);
                // Scattered trees reach at most 4200 units; the extra half unit allows for float
                // rounding in the distance.
                ASSERT_LE(std::sqrt(t.x * t.x + t.z * t.z), 4200.5f);
                // Exact equality: placement must use this same height minus 0.6, with no other
                // rounding on the way.
                ASSERT_EQ(t.y, terrainHeight(t.x, t.z) - 0.6f);
                if (p.water) {
                    ASSERT_GE(terrainHeight(t.x, t.z), p.waterLevel + 0.6f);
                }
                if (p.beach) {
                    ASSERT_GE(coastHeight(t.x, t.z, p), 210.0f);
                    ASSERT_LE(t.type, 2);
                }
                ASSERT_GE(t.type, 0);
                ASSERT_LE(t.type, 4);
                // Types above 2 are conifers, so the scale range follows the family.
                const float lo = t.type > 2 ? 0.7f : 0.75f;
                ASSERT_GE(t.scale, lo);
                ASSERT_LT(t.scale, lo + 0.55f);
                ASSERT_GE(t.yaw, 0.0f);
                ASSERT_LT(t.yaw, kTwoPi);
                // Green equals the brightness b, which lies in 0.75 to 1.15.
                ASSERT_GE(t.tint.g, 0.75f);
                ASSERT_LT(t.tint.g, 1.15f);
                // Checks every earlier tree, the same 8-unit spacing the reference enforces.
                for (size_t j = 0; j < i; ++j) {
                    const float dx = trees[j].x - t.x, dz = trees[j].z - t.z;
                    ASSERT_GE(dx * dx + dz * dz, 64.0f) << i << " vs " << j;
                }
            }
        }
    }
}

TEST_F(TreesTest, InlandAirfieldsHaveBothTreeFamilies) {
    const TerrainParams p = valley(1337);
    storeWorldTerrain(true, &p);
    int conifers = 0, broadleaves = 0;
    for (const TreePlacement& t : placeTrees(p)) (t.type > 2 ? conifers : broadleaves)++;
    EXPECT_GT(conifers, 0);
    EXPECT_GT(broadleaves, 0);
}

TEST_F(TreesTest, NoTreesAtFactorZero) {
    for (const TerrainParams& base : {valley(5), beach(5)}) {
        TerrainParams p = base;
        // With a factor of 0 the ring gate never passes, and both the cluster and scatter counts
        // truncate to 0.
        p.trees = 0.0f;
        storeWorldTerrain(true, &p);
        EXPECT_TRUE(placeTrees(p).empty());
    }
}

TEST_F(TreesTest, LighterTerrainKeepsTheRingAndThinsTheRest) {
    TerrainParams p = valley(1337);
    storeWorldTerrain(true, &p);
    const std::vector<TreePlacement> full = placeTrees(p);
    p.lighterTerrain = true;
    const std::vector<TreePlacement> lighter = placeTrees(p);
    // Lighter cuts clusters to 70% and scattered attempts to 25%, so it must yield fewer trees.
    ASSERT_LT(lighter.size(), full.size());
    // The ring comes first and draws the same numbers; its trees lie within 276 units of the origin.
    size_t ring = 0;
    while (ring < full.size() && std::hypot(full[ring].x, full[ring].z) < 277.0f) ++ring;
    // The loop above counts the leading trees nearer than 277 units; more than 10 of them must
    // exist and match byte for byte.
    ASSERT_GT(ring, 10u);
    for (size_t i = 0; i < ring; ++i) EXPECT_EQ(std::memcmp(&full[i], &lighter[i], sizeof(TreePlacement)), 0);
}

TEST_F(TreesTest, PlacementWithTheTerrainOffUsesFlatGround) {
    const TerrainParams p = valley(1337);
    // The fixture left the terrain off and nothing stored it, so the ground is 0 and every base
    // sits at -0.6.
    for (const TreePlacement& t : placeTrees(p)) ASSERT_EQ(t.y, -0.6f);
}

// ---- world state ----

TEST_F(TreesTest, ApplyTerrainParamsBuildsKindsAndInstances) {
    const TerrainParams p = valley(1337);
    // applyTerrainParams stores the terrain and builds both the five kinds and one instance per
    // placed tree.
    applyTerrainParams(true, &p);
    const TreeWorld& w = treeWorld();
    ASSERT_EQ(w.treeTypes.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        const TreeType& t = w.treeTypes[size_t(k)];
        // Kinds 0 to 2 are broadleaf with trunk radius 2.1; kinds 3 and 4 are conifers with 1.25.
        EXPECT_EQ(t.conifer, k > 2);
        EXPECT_EQ(t.trunkRadius, k > 2 ? 1.25f : 2.1f);
        EXPECT_LT(t.crownBottom, t.crownTop);
        EXPECT_NEAR(t.crownTop - t.crownBottom, 2.0f * t.crownHalfHeight, 1e-4f);
        EXPECT_GT(t.crownRadius, 0.0f);
        // maxCrownReach must cover each crown's horizontal offset plus its radius, so it bounds
        // how far any crown reaches from its trunk.
        EXPECT_LE(t.crownRadius + std::hypot(t.crownCenter.x, t.crownCenter.z), w.maxCrownReach + 1e-5f);
    }
    EXPECT_GT(w.treeTypes[3].crownTop, 60.0f);  // conifers are tall
    // placeTrees sees the terrain that applyTerrainParams stored, so the instances must repeat its
    // output field for field and in the same order.
    const std::vector<TreePlacement> placed = placeTrees(p);
    ASSERT_EQ(w.treeInstances.size(), placed.size());
    for (size_t i = 0; i < placed.size(); ++i) {
        const TreeInstance& t = w.treeInstances[i];
        EXPECT_EQ(t.x, placed[i].x);
        EXPECT_EQ(t.y, placed[i].y);
        EXPECT_EQ(t.z, placed[i].z);
        EXPECT_EQ(t.scale, placed[i].scale);
        EXPECT_EQ(t.yaw, placed[i].yaw);
        EXPECT_EQ(t.type, placed[i].type);
    }
}

TEST_F(TreesTest, TerrainOffEmptiesInstancesButKeepsKinds) {
    const TerrainParams p = valley(7);
    applyTerrainParams(true, &p);
    const size_t count = treeWorld().treeInstances.size();
    ASSERT_GT(count, 0u);
    // Turning off without parameters clears the instances but keeps the kinds and the stored
    // parameters.
    applyTerrainParams(false, nullptr);
    EXPECT_FALSE(isTerrainEnabled());
    EXPECT_TRUE(treeWorld().treeInstances.empty());
    EXPECT_EQ(treeWorld().treeTypes.size(), 5u);
    EXPECT_EQ(worldTerrainParams().seed, 7u);  // the copy stays
    // On again without parameters: the stored copy grows the same trees.
    applyTerrainParams(true, nullptr);
    EXPECT_EQ(treeWorld().treeInstances.size(), count);
    // Off with parameters stores them.
    const TerrainParams q = valley(8);
    applyTerrainParams(false, &q);
    EXPECT_TRUE(treeWorld().treeInstances.empty());
    EXPECT_EQ(worldTerrainParams().seed, 8u);
}

TEST_F(TreesTest, RebuildFollowsTheParametersThatMoveTrees) {
    TerrainParams p = valley(11);
    applyTerrainParams(true, &p);
    const std::vector<TreeInstance> before = treeWorld().treeInstances;

    TerrainParams look = p;  // parameters of the drawing only
    look.grass = 2.0f;
    look.fog = 0.3f;
    look.sunDir = glm::vec3(0.0f, -1.0f, 0.0f);
    // Changing only drawing parameters stores them, as the fog read-back shows, but leaves the
    // instances byte for byte as they were.
    applyTerrainParams(true, &look);
    EXPECT_EQ(worldTerrainParams().fog, 0.3f);
    ASSERT_EQ(treeWorld().treeInstances.size(), before.size());
    EXPECT_EQ(std::memcmp(treeWorld().treeInstances.data(), before.data(), before.size() * sizeof(TreeInstance)), 0);

    TerrainParams moved = p;
    moved.seed = 12;
    // A new seed moves trees, so the instances are rebuilt. Their count is checked against a fresh
    // placement on the same stored terrain.
    applyTerrainParams(true, &moved);
    const TerrainParams seed12 = moved;
    storeWorldTerrain(true, &seed12);
    EXPECT_EQ(treeWorld().treeInstances.size(), placeTrees(seed12).size());

    TerrainParams fewer = moved;
    fewer.trees = 0.0f;
    // A tree factor of 0 rebuilds to an empty forest.
    applyTerrainParams(true, &fewer);
    EXPECT_TRUE(treeWorld().treeInstances.empty());
}

// ---- collision ----

// Two hand-made kinds: a broadleaf tree whose crown sits 4 units off its trunk, and a conifer.
TreeWorld handMadeWorld() {
    TreeWorld w;
    TreeType broad;
    broad.conifer = false;
    broad.trunkRadius = 2.1f;
    broad.crownBottom = 10.0f;
    broad.crownTop = 30.0f;
    broad.crownCenter = glm::vec3(4.0f, 20.0f, 0.0f);
    broad.crownRadius = 8.0f;
    // The table's crown cases fit an ellipsoid of horizontal radius 8 and half height 10 around
    // (4, 20, 0): (4, 29.9, 0) gives (9.9 / 10)^2 = 0.98, inside, while (-4, 20, 0) lies exactly
    // on the edge and counts as outside.
    broad.crownHalfHeight = 10.0f;
    TreeType conifer;
    conifer.conifer = true;
    conifer.trunkRadius = 1.25f;
    conifer.crownBottom = 5.0f;
    conifer.crownTop = 45.0f;
    conifer.crownCenter = glm::vec3(0.0f, 25.0f, 0.0f);
    conifer.crownRadius = 10.0f;
    conifer.crownHalfHeight = 20.0f;
    // Types 0 to 2 share the broadleaf kind and 3 and 4 the conifer kind, matching the type > 2
    // rule of generated worlds.
    w.treeTypes = {broad, broad, broad, conifer, conifer};
    // 12 is the broadleaf crown's 4-unit offset plus its radius of 8.
    w.maxCrownReach = 12.0f;
    // Fields run x, y, z, scale, yaw, type.
    w.treeInstances = {
        TreeInstance{0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0},                // broadleaf at the origin
        TreeInstance{100.0f, 2.0f, 0.0f, 2.0f, 0.7f, 3},              // conifer, scale 2, base at y 2
        TreeInstance{0.0f, 0.0f, 200.0f, 1.0f, kTwoPi / 4.0f, 1},     // broadleaf turned a quarter
        TreeInstance{-300.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0},             // crown over the next trunk
        TreeInstance{-294.0f, 0.0f, 0.0f, 1.0f, 0.0f, 2},
    };
    return w;
}

class TreeCollisionTest : public TreesTest {
protected:
    void SetUp() override {
        TreesTest::SetUp();
        const TerrainParams p;
        // A default TerrainParams stored with the terrain on enables the queries, and the
        // hand-made world then replaces any generated trees.
        storeWorldTerrain(true, &p);
        setTreeWorldForTests(handMadeWorld());
    }
};

TEST_F(TreeCollisionTest, Table) {
    struct Case {
        const char* what;
        glm::vec3 point;
        float radius;
        int result;
        glm::vec3 push;
    };
    // Result 0 is a miss, 1 a crown and 2 a trunk, the only case with a push: trunk radius times
    // scale plus the query radius minus the horizontal distance, directed away from the axis.
    // Beside the trunk that is 2.1 + 0.5 - 1 = 1.6 along +x, and a point on the axis goes along
    // +x. A query radius grows the crown by 0.7 of itself: 8 + 0.35 takes in the edge point.
    const Case cases[] = {
        {"on the trunk axis: along +x", {0.0f, 5.0f, 0.0f}, 0.5f, 2, {2.6f, 0.0f, 0.0f}},
        {"beside the trunk", {1.0f, 5.0f, 0.0f}, 0.5f, 2, {1.6f, 0.0f, 0.0f}},
        {"beside the trunk along -z", {0.0f, 5.0f, -1.0f}, 0.0f, 2, {0.0f, 0.0f, -1.1f}},
        {"just outside the trunk", {2.2f, 5.0f, 0.0f}, 0.0f, 0, {0.0f, 0.0f, 0.0f}},
        {"trunk beats its own crown", {0.0f, 29.0f, 0.0f}, 0.5f, 2, {2.6f, 0.0f, 0.0f}},
        {"above crown top plus radius", {0.0f, 30.6f, 0.0f}, 0.5f, 0, {0.0f, 0.0f, 0.0f}},
        {"more than radius below the base", {0.0f, -0.6f, 0.0f}, 0.5f, 0, {0.0f, 0.0f, 0.0f}},
        {"within radius below the base", {0.0f, -0.4f, 0.0f}, 0.5f, 2, {2.6f, 0.0f, 0.0f}},
        {"inside the offset crown", {10.0f, 20.0f, 0.0f}, 0.0f, 1, {0.0f, 0.0f, 0.0f}},
        {"crown edge is outside", {-4.0f, 20.0f, 0.0f}, 0.0f, 0, {0.0f, 0.0f, 0.0f}},
        {"crown grows by 0.7 radius", {-4.0f, 20.0f, 0.0f}, 0.5f, 1, {0.0f, 0.0f, 0.0f}},
        {"crown top", {4.0f, 29.9f, 0.0f}, 0.0f, 1, {0.0f, 0.0f, 0.0f}},
        {"yawed crown moves to -z", {0.0f, 20.0f, 200.0f - 9.0f}, 0.0f, 1, {0.0f, 0.0f, 0.0f}},
        {"yawed crown left +x", {10.0f, 20.0f, 200.0f}, 0.0f, 0, {0.0f, 0.0f, 0.0f}},
        {"cone at mid height", {109.9f, 52.0f, 0.0f}, 0.0f, 1, {0.0f, 0.0f, 0.0f}},
        {"outside the cone", {110.1f, 52.0f, 0.0f}, 0.0f, 0, {0.0f, 0.0f, 0.0f}},
        {"cone near its base", {118.0f, 14.0f, 0.0f}, 0.0f, 1, {0.0f, 0.0f, 0.0f}},
        {"below the cone", {104.0f, 11.0f, 0.0f}, 0.0f, 0, {0.0f, 0.0f, 0.0f}},
        {"cone tip grows by 0.7 radius", {100.5f, 92.2f, 0.0f}, 1.0f, 1, {0.0f, 0.0f, 0.0f}},
        {"conifer trunk scales", {102.0f, 20.0f, 0.0f}, 0.0f, 2, {0.5f, 0.0f, 0.0f}},
        {"crown hit, then a later trunk", {-294.0f, 20.0f, 0.0f}, 0.0f, 2, {2.1f, 0.0f, 0.0f}},
        {"far from every tree", {50.0f, 10.0f, 50.0f}, 1.0f, 0, {0.0f, 0.0f, 0.0f}},
    };
    // The conifer instance has scale 2 and base y 2, so its cone runs from 2 + 5 * 2 = 12 to 2 +
    // 45 * 2 = 92 with base radius 20. At y 52 the radius is 10, so 109.9 hits and 110.1 misses;
    // at y 14 it is 19.5, so 118 hits.
    for (const Case& c : cases) {
        // push starts at 9 so the check shows it is always written: zero for misses and crown
        // hits.
        glm::vec3 push(9.0f);
        // A crown hit does not end the search: the point at -294 lies in the crown of the tree at
        // -300, centred at -296, yet the later trunk at -294 gives result 2 with a push of 2.1.
        EXPECT_EQ(testTreeCollision(c.point, c.radius, push), c.result) << c.what;
        EXPECT_NEAR(push.x, c.push.x, 1e-5f) << c.what;
        EXPECT_EQ(push.y, 0.0f) << c.what;
        EXPECT_NEAR(push.z, c.push.z, 1e-5f) << c.what;
    }
}

TEST_F(TreeCollisionTest, NothingWhileTheTerrainIsOff) {
    // Storing the terrain off disables both queries even though the hand-made world is still set.
    storeWorldTerrain(false, nullptr);
    glm::vec3 push(1.0f);
    EXPECT_EQ(testTreeCollision(glm::vec3(0.0f, 5.0f, 0.0f), 0.5f, push), 0);
    EXPECT_EQ(push, glm::vec3(0.0f));
    std::vector<TreeCollider> out(3);
    collectTreesNear(glm::vec3(0.0f), 1000.0f, out);
    // out is cleared even though it arrived holding three entries.
    EXPECT_TRUE(out.empty());
}

TEST_F(TreeCollisionTest, CollectTreesNearTakesTheCircleInOrder) {
    std::vector<TreeCollider> out(7);
    // Only horizontal distance counts: the origin tree is exactly 150 away in x and z despite
    // lying 50 lower, while the trees at (0, 0, 200) and (100, 2, 0) are 250 away.
    collectTreesNear(glm::vec3(-150.0f, 50.0f, 0.0f), 150.0f, out);  // the origin tree lies exactly on the edge
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].x, 0.0f);
    // Results follow instance order, and out is refilled from empty despite its seven starting
    // entries.
    EXPECT_EQ(out[1].x, -300.0f);
    EXPECT_EQ(out[2].x, -294.0f);
    EXPECT_EQ(out[0].radius, 2.1f);
    // A collider's radius and height are the kind's trunk radius and crown top times the scale:
    // 2.1 and 30 here, and 1.25 * 2 = 2.5 and 45 * 2 = 90 for the conifer below.
    EXPECT_EQ(out[0].height, 30.0f);
    collectTreesNear(glm::vec3(100.0f, 0.0f, 0.0f), 1.0f, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].y, 2.0f);
    EXPECT_EQ(out[0].radius, 2.5f);
    EXPECT_EQ(out[0].height, 90.0f);
}

TEST_F(TreesTest, CollisionFindsRealTrunks) {
    const TerrainParams p = lake(1337);
    applyTerrainParams(true, &p);
    const TreeWorld& w = treeWorld();
    ASSERT_FALSE(w.treeInstances.empty());
    // Every 97th instance is sampled. A point 1 unit above the base on the trunk axis must hit the
    // trunk and be pushed along +x by the scaled trunk radius plus 0.3.
    for (size_t i = 0; i < w.treeInstances.size(); i += 97) {
        const TreeInstance& t = w.treeInstances[i];
        glm::vec3 push;
        ASSERT_EQ(testTreeCollision(glm::vec3(t.x, t.y + 1.0f, t.z), 0.3f, push), 2);
        EXPECT_NEAR(push.x, w.treeTypes[size_t(t.type)].trunkRadius * t.scale + 0.3f, 1e-4f);
    }
    glm::vec3 push;
    // No tree stands within 165 units of the origin, so a unit sphere there touches nothing.
    EXPECT_EQ(testTreeCollision(glm::vec3(0.0f, 5.0f, 0.0f), 1.0f, push), 0);  // the field is clear
}

}  // namespace
