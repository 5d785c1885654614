#include "world/world_build.h"

#include "sim/CameraState.h"
#include "world/TerrainParams.h"
#include "world/terrain.h"
#include "world/trees.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

namespace {

class WorldBuild : public ::testing::Test {
protected:
    void SetUp() override { resetTreeWorld(); }
    void TearDown() override { resetTreeWorld(); }
};

bool sameParams(const TerrainParams& a, const TerrainParams& b) {
    return a.seed == b.seed && a.hills == b.hills && a.trees == b.trees && a.grass == b.grass && a.fog == b.fog &&
           a.water == b.water && a.waterLevel == b.waterLevel && a.beach == b.beach &&
           a.lighterTerrain == b.lighterTerrain && a.sunDir == b.sunDir;
}

float angleOf(const TerrainVertex& v, float ex, float ez) {
    float a = std::atan2(v.position.z - ez, v.position.x - ex);
    return a < 0.0f ? a + 6.2831855f : a;
}

} // namespace

TEST_F(WorldBuild, RingRadii) {
    const std::vector<float> normal = terrainRingRadii(false);
    ASSERT_EQ(normal.size(), 317u);
    EXPECT_FLOAT_EQ(normal.front(), 0.35f);
    EXPECT_EQ(normal.back(), 18000.0f);
    EXPECT_NEAR(normal[315], 17794.0f, 1.0f);
    const std::vector<float> lighter = terrainRingRadii(true);
    ASSERT_EQ(lighter.size(), 182u);
    EXPECT_FLOAT_EQ(lighter.front(), 0.5f);
    EXPECT_EQ(lighter.back(), 18000.0f);
}

TEST_F(WorldBuild, LighterTerrainMeshRingsAndTurns) {
    TerrainParams p;
    p.lighterTerrain = true;
    storeWorldTerrain(true, &p);
    std::vector<TerrainVertex> vertices;
    std::vector<uint32_t> indices;
    const float ex = 3.0f, ez = -2.0f;
    buildTerrainMesh(true, ex, ez, vertices, indices);
    ASSERT_EQ(vertices.size(), 34945u);
    ASSERT_EQ(indices.size(), 209088u);
    for (uint32_t i : indices) ASSERT_LT(i, vertices.size());
    EXPECT_EQ(vertices[0].position, glm::vec3(ex, 0.0f, ez));
    const float segment = 6.2831855f / 192.0f;
    EXPECT_NEAR(angleOf(vertices[1], ex, ez), 0.0f, 1e-4f);                  // ring 0 at angle 0
    EXPECT_NEAR(angleOf(vertices[1 + 192], ex, ez), 0.5f * segment, 1e-4f);  // ring 1 half a segment on
    EXPECT_NEAR(angleOf(vertices[1 + 193], ex, ez), 1.5f * segment, 1e-4f);
    EXPECT_NEAR(glm::length(vertices.back().position - glm::vec3(ex, vertices.back().position.y, ez)), 18000.0f, 1.0f);
    for (const TerrainVertex& v : vertices) ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-5f);
    // The field around the pilot is flat; the centre fan and the first quad of ring 1.
    EXPECT_EQ(vertices[0].normal, glm::vec3(0, 1, 0));
    EXPECT_EQ(indices[0], 0u);
    EXPECT_EQ(indices[1], 2u);
    EXPECT_EQ(indices[2], 1u);
    EXPECT_EQ(indices[576 + 0], 1u);
    EXPECT_EQ(indices[576 + 1], 2u);
    EXPECT_EQ(indices[576 + 2], 193u);
}

// The coarse mesh closes over the fine one's outline: every edge is shared by two triangles facing the
// same way, save those on the outermost ring, and it covers the same area at a quarter of the triangles
// (the outermost ring is odd on the lighter mesh, even on the full one).
TEST_F(WorldBuild, CoarseTerrainIndicesCloseOverTheSameOutline) {
    for (const bool lighter : {true, false}) {
        SCOPED_TRACE(lighter ? "lighter" : "full");
        TerrainParams p;
        p.lighterTerrain = lighter;
        storeWorldTerrain(true, &p);
        std::vector<TerrainVertex> vertices;
        std::vector<uint32_t> fine;
        buildTerrainMesh(lighter, 0.0f, 0.0f, vertices, fine);
        const std::vector<uint32_t> coarse = coarseTerrainIndices(lighter);
        ASSERT_EQ(coarse.size() % 3, 0u);
        const size_t rings = terrainRingRadii(lighter).size();
        const size_t segments = (vertices.size() - 1) / rings;
        EXPECT_EQ(coarse.size() / 3, segments / 2 * (1 + 2 * ((rings - 1) / 2 + (rings - 1) % 2)));
        const uint32_t outerFirst = uint32_t(1 + (rings - 1) * segments);
        // Twice the area of a triangle in x, z; positive for the fine mesh's winding.
        const auto area2 = [&](const std::vector<uint32_t>& ix, size_t t) {
            const glm::vec3 a = vertices[ix[t]].position, b = vertices[ix[t + 1]].position;
            const glm::vec3 c = vertices[ix[t + 2]].position;
            return (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
        };
        double fineArea = 0.0, coarseArea = 0.0;
        for (size_t t = 0; t < fine.size(); t += 3) fineArea += area2(fine, t);
        std::map<std::pair<uint32_t, uint32_t>, int> edges;  // directed edge -> uses
        for (size_t t = 0; t < coarse.size(); t += 3) {
            for (size_t k = 0; k < 3; ++k) ASSERT_LT(coarse[t + k], vertices.size());
            ASSERT_GT(area2(coarse, t), 0.0f) << "triangle " << t / 3;
            coarseArea += area2(coarse, t);
            for (size_t k = 0; k < 3; ++k) ++edges[{coarse[t + k], coarse[t + (k + 1) % 3]}];
        }
        EXPECT_NEAR(coarseArea / fineArea, 1.0, 2e-3);
        for (const auto& [edge, uses] : edges) {
            ASSERT_EQ(uses, 1);
            const bool outer = edge.first >= outerFirst && edge.second >= outerFirst;
            EXPECT_EQ(edges.count({edge.second, edge.first}), outer ? 0u : 1u) << edge.first << "-" << edge.second;
        }
    }
}

TEST_F(WorldBuild, GrassDensityAndRunway) {
    TerrainParams p;
    storeWorldTerrain(true, &p);
    std::vector<GrassInstance> grass;
    buildGrass(p, 0.0f, 0.0f, grass);
    ASSERT_GT(grass.size(), 100000u);
    for (const GrassInstance& g : grass) {
        ASSERT_LE(std::hypot(g.position.x, g.position.z), 75.0f + 0.75f);
        ASSERT_GE(g.tint, 0.15f);
        ASSERT_LT(g.tint, 0.55f);
        ASSERT_GE(g.random, 0.0f);
        ASSERT_LT(g.random, 1.0f);
        ASSERT_GT(g.height, 0.0f);
        ASSERT_LE(g.width, 0.22f * 1.2f);
    }
    // Well inside the runway strip (-42 < x < -2, |z| < 200) the grass is mown to 0.8 of its height;
    // well outside it grows in full.
    double inside = 0.0, outside = 0.0;
    int insideCount = 0, outsideCount = 0;
    for (const GrassInstance& g : grass) {
        const float sd = std::max({std::fabs(g.position.z) - 200.0f, g.position.x + 2.0f, -42.0f - g.position.x});
        if (sd < -12.0f) {
            inside += g.height;
            ++insideCount;
            ASSERT_LE(g.height, (0.75f + 0.6f) * (0.24f + 0.22f) * 0.8f * 1.7f + 1e-5f);
        } else if (sd > 12.0f) {
            outside += g.height;
            ++outsideCount;
        }
    }
    ASSERT_GT(insideCount, 1000);
    ASSERT_GT(outsideCount, 1000);
    EXPECT_NEAR((inside / insideCount) / (outside / outsideCount), 0.8, 0.05);
    std::vector<GrassInstance> again;
    buildGrass(p, 0.0f, 0.0f, again);
    ASSERT_EQ(again.size(), grass.size());
    EXPECT_EQ(0, std::memcmp(again.data(), grass.data(), grass.size() * sizeof(GrassInstance)));

    p.grass = 0.0f;
    buildGrass(p, 0.0f, 0.0f, grass);
    EXPECT_TRUE(grass.empty());
}

TEST_F(WorldBuild, HiddenSeabedDropsOnlyTrianglesWhollyUnderDeepWaterInsideTheMap) {
    // Water at 2 m, depth map square of half size 100 around (50, 0), hidden below 3 m of water (y < -1).
    struct Case {
        const char* name;
        float y[3];
        float x3;  // x of the third vertex
        bool kept;
    };
    const Case cases[] = {
        {"all three deep", {-5.0f, -2.0f, -1.5f}, 60.0f, false},
        {"one vertex shallow", {-5.0f, -2.0f, -0.5f}, 60.0f, true},
        {"one vertex exactly at the depth", {-5.0f, -2.0f, -1.0f}, 60.0f, true},
        {"dry land", {4.0f, 5.0f, 6.0f}, 60.0f, true},
        {"deep but one vertex past the map", {-5.0f, -5.0f, -5.0f}, 151.0f, true},
    };
    for (const Case& c : cases) {
        std::vector<TerrainVertex> v(4);
        v[0].position = {40.0f, 9.0f, 0.0f};  // a dry neighbour keeps the first triangle
        v[1].position = {50.0f, c.y[0], 0.0f};
        v[2].position = {55.0f, c.y[1], 5.0f};
        v[3].position = {c.x3, c.y[2], -5.0f};
        const std::vector<uint32_t> indices = {0, 1, 2, 1, 2, 3};
        const std::vector<uint32_t> kept = withoutHiddenSeabed(v, indices, 2.0f, {50.0f, 0.0f}, 100.0f, 3.0f);
        const std::vector<uint32_t> expected =
            c.kept ? indices : std::vector<uint32_t>{0, 1, 2};
        EXPECT_EQ(kept, expected) << c.name;
    }
}

TEST_F(WorldBuild, NearestWaterIsTheNearestWetVertexOrForTheSeaTheMapsEdge) {
    // Water at 1 m (wet below 3 m), map square of half size 50 around (100, 0), distances from (0, 0).
    std::vector<TerrainVertex> v(4);
    v[0].position = {0.0f, 10.0f, 0.0f};    // dry, at the centre
    v[1].position = {60.0f, 2.5f, 0.0f};    // wet under the waves (in the map)
    v[2].position = {0.0f, -4.0f, 30.0f};   // under water but outside the map
    v[3].position = {90.0f, -3.0f, 0.0f};   // under water in the map
    EXPECT_FLOAT_EQ(nearestWaterDistance(v, {0.0f, 0.0f}, 1.0f, {100.0f, 0.0f}, 50.0f, false), 60.0f);
    // The sea goes on past the map: any vertex outside it may be under water.
    EXPECT_FLOAT_EQ(nearestWaterDistance(v, {0.0f, 0.0f}, 1.0f, {100.0f, 0.0f}, 50.0f, true), 0.0f);
    v[1].position.y = 3.5f;  // now dry
    EXPECT_FLOAT_EQ(nearestWaterDistance(v, {0.0f, 0.0f}, 1.0f, {100.0f, 0.0f}, 50.0f, false), 90.0f);
    v[3].position.y = 5.0f;  // no water at all: the mesh's reach
    EXPECT_FLOAT_EQ(nearestWaterDistance(v, {0.0f, 0.0f}, 1.0f, {100.0f, 0.0f}, 50.0f, false), 18000.0f);
}

TEST_F(WorldBuild, WaterBoxesCoverTheGroundWaterMayCover) {
    // A strip of triangles along x at z 1 .. 3 in a map square of half size 10 around (0, 0), gridded 4 x 4
    // (cells of 5): corners at x 0, 4, 8 (and 30, outside the map) with heights picked per case.
    const auto strip = [](std::vector<float> heights, std::vector<float> xs) {
        std::vector<TerrainVertex> v;
        for (size_t k = 0; k < xs.size(); ++k) {
            TerrainVertex a, b;
            a.position = {xs[k], heights[k], 1.0f};
            b.position = {xs[k], heights[k], 3.0f};
            v.push_back(a);
            v.push_back(b);
        }
        return v;
    };
    const std::vector<uint32_t> quads = {0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4};  // x 0..4, then 4..8
    const auto boxes = [&](const std::vector<TerrainVertex>& v, const std::vector<uint32_t>& i, bool sea) {
        return waterBoxes(v, i, 0.0f, glm::vec2(0.0f), 10.0f, sea, 100.0f, 4, 1.0f);
    };
    // Dry everywhere: none. One low corner wets the triangles that hold it, in one cell, widened by 1.
    EXPECT_TRUE(boxes(strip({1, 1, 1}, {0, 4, 8}), quads, false).empty());
    std::vector<glm::vec4> b = boxes(strip({1, -1, 1}, {0, 4, 8}), quads, false);
    ASSERT_EQ(b.size(), 1u);  // the triangles' cells (0..5 and 5..10 along x) merge along the row
    EXPECT_EQ(b[0], glm::vec4(-1.0f, 0.0f, 9.0f, 4.0f));
    // Beyond the map a lake has no water; the sea adds the four strips around the map out to its reach.
    EXPECT_TRUE(boxes(strip({1, 1, -1}, {0, 20, 30}), {2, 3, 4, 3, 5, 4}, false).empty());
    b = boxes(strip({1, 1, 1}, {0, 4, 8}), quads, true);
    ASSERT_EQ(b.size(), 4u);
    const auto covered = [&b](float x, float z) {
        return std::any_of(b.begin(), b.end(),
                           [&](const glm::vec4& q) { return x >= q.x && x <= q.z && z >= q.y && z <= q.w; });
    };
    EXPECT_TRUE(covered(50.0f, 0.0f));
    EXPECT_TRUE(covered(0.0f, -90.0f));
    EXPECT_TRUE(covered(-99.0f, 99.0f));
    EXPECT_FALSE(covered(0.0f, 0.0f));
    // Indices past the vertex list drop their triangle; no grid gives nothing.
    EXPECT_TRUE(boxes(strip({-1, -1, -1}, {0, 4, 8}), {0, 1, 9}, false).empty());
    EXPECT_TRUE(waterBoxes(strip({-1, -1, -1}, {0, 4, 8}), quads, 0.0f, glm::vec2(0.0f), 10.0f, false, 100.0f, 0, 1.0f)
                    .empty());
}

TEST_F(WorldBuild, DefaultAirfieldFullBuild) {
    // Inland with grass, starting from a photo airfield: the terrain is off before and after.
    const TerrainParams before = worldTerrainParams();
    TerrainParams p;
    p.seed = 1337;
    CameraState camera;
    ProceduralWorld world;
    buildWorld(p, camera, world);

    EXPECT_FALSE(isTerrainEnabled());
    EXPECT_TRUE(sameParams(worldTerrainParams(), before));
    EXPECT_TRUE(treeWorld().treeInstances.empty());

    EXPECT_EQ(world.terrainVertices.size(), 121729u);
    EXPECT_EQ(world.terrainIndices.size(), 729216u);
    EXPECT_GT(world.grassInstances.size(), 100000u);
    EXPECT_EQ(world.grassRadius, 75.0f);
    EXPECT_EQ(world.skySize, 128);
    EXPECT_EQ(world.skyTexels.size(), 393216u);
    EXPECT_EQ(world.treeDrawBatches.empty(), world.treeDrawInstances.empty());
    EXPECT_FALSE(world.treeVertices.empty());
    EXPECT_EQ(world.groundTexture.width, 1024);
    EXPECT_TRUE(world.groundTexture.srgb);
    EXPECT_EQ(world.noiseTexture.width, 256);
    EXPECT_EQ(world.treeAtlas.width, 512);
    EXPECT_EQ(world.barkTexture.width, 256);
    EXPECT_FALSE(world.hasWater);
    EXPECT_TRUE(world.rippleTexture.levels.empty());
    EXPECT_TRUE(world.depthTexture.levels.empty());
    EXPECT_GT(world.sunColour.r, world.sunColour.b);
    EXPECT_GT(world.skyAmbient.b, 0.0f);
    EXPECT_EQ(world.shadowExtent, 1600.0f);
}

TEST_F(WorldBuild, LighterCoastAndLakeBuilds) {
    // A procedural airfield with other parameters is active: the build leaves it as it was.
    TerrainParams active;
    active.seed = 9;
    active.hills = 0.5f;
    applyTerrainParams(true, &active);
    const size_t treesBefore = treeWorld().treeInstances.size();

    TerrainParams coast;
    coast.beach = true;
    coast.water = true;
    coast.lighterTerrain = true;
    CameraState camera;
    camera.eye = glm::vec3(10.0f, 5.0f, -4.0f);
    ProceduralWorld world;
    world.grassInstances.resize(3);
    buildWorld(coast, camera, world);

    EXPECT_TRUE(isTerrainEnabled());
    EXPECT_TRUE(sameParams(worldTerrainParams(), active));
    EXPECT_EQ(treeWorld().treeInstances.size(), treesBefore);

    EXPECT_EQ(world.terrainVertices.size(), 34945u);
    // The sea floor under opaque water is left out of the mesh.
    EXPECT_LT(world.terrainIndices.size(), 209088u);
    EXPECT_EQ(world.terrainIndices.size() % 3, 0u);
    for (uint32_t i : world.terrainIndices) ASSERT_LT(i, world.terrainVertices.size());
    // So is the reflection's coarse mesh.
    EXPECT_GT(world.mirroredTerrainIndices.size(), 0u);
    EXPECT_LT(world.mirroredTerrainIndices.size(), coarseTerrainIndices(true).size());
    for (uint32_t i : world.mirroredTerrainIndices) ASSERT_LT(i, world.terrainVertices.size());
    EXPECT_EQ(world.terrainVertices[0].position.x, 10.0f);
    EXPECT_EQ(world.terrainVertices[0].position.z, -4.0f);
    EXPECT_TRUE(world.grassInstances.empty());
    EXPECT_EQ(world.grassRadius, 0.0f);
    EXPECT_EQ(world.skySize, 64);
    EXPECT_EQ(world.skyTexels.size(), 98304u);
    EXPECT_EQ(world.groundTexture.width, 512);
    EXPECT_TRUE(world.hasWater);
    EXPECT_EQ(world.waterLevel, coast.waterLevel);
    EXPECT_EQ(world.depthMapCentre, glm::vec2(-650.0f, 0.0f));
    EXPECT_EQ(world.depthMapHalfSize, 1100.0f);
    EXPECT_EQ(world.waterExtent, 19000.0f);
    EXPECT_EQ(world.depthTexture.width, 512);
    EXPECT_EQ(world.depthTexture.levels.size(), 1u);
    // The sea may show anywhere past its map, out to where its water ends.
    EXPECT_TRUE(std::any_of(world.waterBoxes.begin(), world.waterBoxes.end(), [](const glm::vec4& b) {
        return b.x <= -10000.0f && b.z >= -1750.0f && b.y <= 0.0f && b.w >= 0.0f;
    }));
    EXPECT_EQ(world.rippleTexture.width, 256);
    for (const TreeDrawBatch& b : world.treeDrawBatches) EXPECT_GE(b.instanceCount, 1u);

    // A lighter lake airfield: no grass either, and a 512 x 512 depth map over the lakes.
    TerrainParams lake;
    lake.water = true;
    lake.lighterTerrain = true;
    ProceduralWorld lakeWorld;
    buildWorld(lake, CameraState{}, lakeWorld);
    EXPECT_TRUE(lakeWorld.grassInstances.empty());
    EXPECT_EQ(lakeWorld.depthMapCentre, glm::vec2(-35.0f, -80.0f));
    EXPECT_FALSE(lakeWorld.waterBoxes.empty());  // where the lakes are
    EXPECT_EQ(lakeWorld.depthMapHalfSize, 400.0f);
    EXPECT_EQ(lakeWorld.waterExtent, 400.0f);
    EXPECT_EQ(lakeWorld.depthTexture.width, 512);
    EXPECT_EQ(lakeWorld.groundTexture.width, 512);
    EXPECT_TRUE(sameParams(worldTerrainParams(), active));
}
