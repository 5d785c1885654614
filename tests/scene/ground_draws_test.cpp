/*
 * Tests planning of terrain draws around a centre point, using a mesh built around kCentre.
 * planGroundDraws cuts the mesh into draws of bounded index count and groups them by radial band
 * and angular sector. visibleGroundDraws returns the ranges of draws a view may see and can also
 * drop draws lying wholly under a water level. splitByHeliShadow sorts visible ranges by whether
 * the helicopter's shadow map and the tree shadow flags apply, and treeShadowedDraws computes
 * those flags from tree blocks. Each check is conservative: nothing a view or a shadow can reach
 * may be left out, while culling must still remove a real share of draws.
 */
#include "scene/ground_draws.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>

#include <glm/gtc/matrix_transform.hpp>

#include "render/camera_math.h"
#include "scene/terrain_uniforms.h"
#include "world/world_build.h"

namespace {

// The per-draw cap is a multiple of 3, so a draw can hold whole triangles up to the cap.
constexpr uint32_t kMaxIndices = 3 * 1024;
// The same centre goes to the mesh builder and to the planner, so bands are measured from the
// mesh's own middle.
const glm::vec2 kCentre(40.0f, -25.0f);

struct Mesh {
    std::vector<TerrainVertex> vertices;
    std::vector<uint32_t> indices;
};

Mesh polarMesh() {
    Mesh m;
    buildTerrainMesh(true, kCentre.x, kCentre.y, m.vertices, m.indices);
    return m;
}

using Triangle = std::array<float, 9>;

// Flattening corners into nine floats lets triangles be compared by position, whatever the vertex
// renumbering. The offset is added in 64 bits so a negative vertexOffset cannot wrap the index.
Triangle corners(const std::vector<TerrainVertex>& vertices, const uint32_t* index, int32_t offset) {
    Triangle t{};
    for (size_t c = 0; c < 3; ++c) {
        const glm::vec3& p = vertices[size_t(int64_t(index[c]) + offset)].position;
        for (size_t k = 0; k < 3; ++k) t[c * 3 + k] = p[int(k)];
    }
    return t;
}

// Corner k of draw d, world units.
const glm::vec3& drawCorner(const GroundDrawPlan& plan, const TreeDrawBatch& d, uint32_t k) {
    // This repeats the draw-time lookup: the index read from the plan plus the draw's base vertex
    // offset.
    return plan.vertices[size_t(int64_t(plan.indices[d.firstIndex + k]) + d.vertexOffset)].position;
}

// Any of 15 points spread over the triangle inside the clip box (depth left free).
bool seen(const glm::mat4& viewProjection, const glm::vec3 p[3]) {
    // i and j step in quarters with i + j ≤ 4, giving 5 + 4 + 3 + 2 + 1 = 15 barycentric samples,
    // corners and edges included.
    for (int i = 0; i <= 4; ++i) {
        for (int j = 0; i + j <= 4; ++j) {
            const float a = float(i) / 4.0f;
            const float b = float(j) / 4.0f;
            const glm::vec3 q = p[0] + a * (p[1] - p[0]) + b * (p[2] - p[0]);
            const glm::vec4 c = viewProjection * glm::vec4(q, 1.0f);
            // Only points in front of the eye (w > 0) and inside the x and y clip bounds count;
            // depth is not tested.
            if (c.w > 0.0f && std::abs(c.x) <= c.w && std::abs(c.y) <= c.w) return true;
        }
    }
    return false;
}

glm::mat4 view(glm::vec3 eye, float azimuth, float pitch) {
    // Azimuth turns the look direction in the x-z plane and pitch raises it, so pitch -1.5 looks
    // almost straight down.
    const glm::vec3 forward(std::cos(pitch) * std::cos(azimuth), std::sin(pitch), std::cos(pitch) * std::sin(azimuth));
    return perspectiveMatrix(1.0f, 16.0f / 9.0f, 0.1f, 20000.0f) * glm::lookAt(eye, eye + forward, glm::vec3(0, 1, 0));
}

}  // namespace

TEST(GroundDrawPlanTest, PlanKeepsEveryTriangleOnceInCompactDraws) {
    const Mesh m = polarMesh();
    const GroundDrawPlan plan = planGroundDraws(m.vertices, m.indices, kCentre, kMaxIndices);
    std::multiset<Triangle> before;
    // `t + 2 < size` ignores a trailing incomplete triangle.
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) before.insert(corners(m.vertices, &m.indices[t], 0));
    std::multiset<Triangle> after;
    for (const TreeDrawBatch& d : plan.draws) {
        EXPECT_LE(d.indexCount, kMaxIndices);
        EXPECT_EQ(d.indexCount % 3, 0u);
        for (uint32_t i = 0; i < d.indexCount; i += 3)
            after.insert(corners(plan.vertices, &plan.indices[d.firstIndex + i], d.vertexOffset));
    }
    EXPECT_EQ(after, before);
    EXPECT_GT(plan.nearDraws, 0u);
    for (size_t b = 0; b < kGroundBandRadii.size(); ++b) {
        // Each band has kGroundSectors + 1 starts, the bounds of its sector ranges.
        ASSERT_EQ(plan.bands[b].starts.size(), kGroundSectors + 1) << b;
        EXPECT_LT(plan.bandSpill[b], 0.1f) << "the polar mesh's triangles are narrow: every band can be culled";
    }
    // The last band's last start equals the draw count, so the bands together reach the end of the
    // draw list.
    EXPECT_EQ(plan.bands.back().starts.back(), plan.draws.size());
}

TEST(GroundDrawPlanTest, EveryTriangleAViewSeesIsDrawnAndMostBehindItAreNot) {
    const Mesh m = polarMesh();
    const GroundDrawPlan plan = planGroundDraws(m.vertices, m.indices, kCentre, kMaxIndices);
    struct Case {
        glm::vec2 offset;  // eye from the centre, world units
        float height, azimuth, pitch;
    };
    const Case cases[] = {{{0.0f, 0.0f}, 1.7f, 0.3f, 0.0f},   {{0.0f, 0.0f}, 1.7f, 2.2f, -0.35f},
                          {{0.5f, -0.4f}, 1.7f, -2.0f, 0.2f}, {{3.0f, 2.0f}, 5.0f, 4.0f, -0.6f},
                          {{25.0f, 0.0f}, 12.0f, 1.0f, -0.2f}, {{0.0f, 0.0f}, 1.7f, 0.0f, -1.5f},
                          {{20.0f, 5.0f}, 6.0f, 0.5f, -1.55f}};
    for (const Case& c : cases) {
        const glm::vec3 eye(kCentre.x + c.offset.x, c.height, kCentre.y + c.offset.y);
        const glm::mat4 vp = view(eye, c.azimuth, c.pitch);
        std::vector<bool> drawn(plan.draws.size(), false);
        size_t drawnCount = 0;
        // The eye's distance from the centre is passed with the matrix.
        for (const InstanceRange& r : visibleGroundDraws(plan, vp, glm::length(c.offset))) {
            for (uint32_t i = r.offset; i < r.offset + r.count; ++i) {
                ASSERT_LT(i, drawn.size());
                // A draw appearing in two ranges would be drawn twice.
                EXPECT_FALSE(drawn[i]) << "each draw once";
                drawn[i] = true;
                ++drawnCount;
            }
        }
        // For every draw left out, no sampled point of any of its triangles may lie in the clip
        // box. This is the check that culling never drops ground the view sees.
        for (size_t i = 0; i < plan.draws.size(); ++i) {
            if (drawn[i]) continue;
            const TreeDrawBatch& d = plan.draws[i];
            for (uint32_t k = 0; k < d.indexCount; k += 3) {
                glm::vec3 p[3];
                for (uint32_t n = 0; n < 3; ++n) p[n] = drawCorner(plan, d, k + n);
                ASSERT_FALSE(seen(vp, p)) << "draw " << i << " left out, case azimuth " << c.azimuth;
            }
        }
        // A level view near the centre leaves out more than half of the ground's draws; one looking down
        // holds the whole circle of directions, yet only the draws under it are in its clip volume.
        if (glm::length(c.offset) < 1.0f && c.pitch > -0.4f) {
            // An eye within 1 unit of the centre that is not looking steeply down must draw fewer
            // than half of the draws.
            EXPECT_LT(drawnCount * 2, plan.draws.size()) << c.azimuth;
        }
        if (glm::length(c.offset) > 1.0f && c.pitch < -1.5f) {
            // An eye farther out looking nearly straight down must draw fewer than a tenth of
            // them.
            EXPECT_LT(drawnCount * 10, plan.draws.size()) << c.azimuth;
        }
    }
}

TEST(GroundDrawPlanTest, MirroredViewLeavesOutOnlyDrawsWhollyUnderTheWater) {
    Mesh m = polarMesh();
    // Ground rising by 1 unit every 10 along x, so part of it lies under any level near the middle.
    for (TerrainVertex& v : m.vertices) v.position.y = (v.position.x - kCentre.x) * 0.1f;
    const GroundDrawPlan plan = planGroundDraws(m.vertices, m.indices, kCentre, kMaxIndices);
    const glm::mat4 vp = view(glm::vec3(kCentre.x, 30.0f, kCentre.y), 0.5f, -0.8f);
    const auto drawnOf = [&plan](const std::vector<InstanceRange>& runs) {
        std::vector<bool> drawn(plan.draws.size(), false);
        for (const InstanceRange& r : runs)
            for (uint32_t i = r.offset; i < r.offset + r.count && i < drawn.size(); ++i) drawn[i] = true;
        return drawn;
    };
    // This is the baseline without a level; the level argument may only remove draws from it.
    const std::vector<bool> all = drawnOf(visibleGroundDraws(plan, vp, 0.0f));
    for (const float level : {-5.0f, 0.0f, 12.0f}) {
        const std::vector<bool> cut = drawnOf(visibleGroundDraws(plan, vp, 0.0f, level));
        size_t left = 0;
        for (size_t i = 0; i < plan.draws.size(); ++i) {
            ASSERT_FALSE(cut[i] && !all[i]);
            // The only draws checked are those the level removed, and every corner of such a draw
            // must be below the level.
            if (!all[i] || cut[i]) continue;
            ++left;
            for (uint32_t k = 0; k < plan.draws[i].indexCount; ++k)
                ASSERT_LT(drawCorner(plan, plan.draws[i], k).y, level) << "draw " << i << " reaches the level";
        }
        // Each of the three levels must remove at least one draw.
        EXPECT_GT(left, 0u) << level;
    }
}

TEST(GroundDrawPlanTest, BrokenIndicesAndPositionsAreSurvived) {
    // Empty vertices and indices give no draws.
    EXPECT_TRUE(planGroundDraws({}, {}, kCentre, kMaxIndices).draws.empty());
    std::vector<TerrainVertex> vertices(3);
    vertices[0].position = {50.0f, 0.0f, 0.0f};
    vertices[1].position = {51.0f, 0.0f, 1.0f};
    vertices[2].position = {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f};
    // A triangle past the vertex list is dropped; one with a NaN corner is kept but stops its band's culling.
    const GroundDrawPlan plan = planGroundDraws(vertices, {0, 1, 7, 0, 1, 2, 0, 1}, glm::vec2(0.0f), kMaxIndices);
    ASSERT_EQ(plan.draws.size(), 1u);
    EXPECT_EQ(plan.draws[0].indexCount, 3u);
    // The first band whose last start is above 0 is the one holding the single draw.
    const auto band = size_t(std::find_if(plan.bands.begin(), plan.bands.end(),
                                          [](const InstanceSectors& s) { return s.starts.back() > 0; }) -
                             plan.bands.begin());
    ASSERT_LT(band, kGroundBandRadii.size());
    // Its spill is at least 0.1, whereas every band of the polar mesh stays below 0.1.
    EXPECT_GE(plan.bandSpill[band], 0.1f);
    // Azimuth 3 faces away from both finite corners, yet the NaN triangle is still returned
    // because its band cannot be culled.
    const std::vector<InstanceRange> all = visibleGroundDraws(plan, view(glm::vec3(0, 2, 0), 3.0f, 0.0f), 0.0f);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].count, 1u);
}

TEST(GroundDrawPlanTest, OnlyDrawsTheHelicoptersShadowMayReachTakeIt) {
    const Mesh m = polarMesh();
    const GroundDrawPlan plan = planGroundDraws(m.vertices, m.indices, kCentre, kMaxIndices);
    const std::vector<InstanceRange> all = {{0, uint32_t(plan.draws.size())}};
    const glm::vec2 eye = kCentre;
    // The sun's map around a helicopter 15 units from the eye: 6 units across, 40 deep along the light.
    const glm::vec3 heli(kCentre.x + 15.0f, 3.0f, kCentre.y);
    const glm::vec3 sun = glm::normalize(glm::vec3(0.4f, -0.8f, 0.3f));
    // The map is 6 units across and 40 deep, with its eye 20 units back along the sun from the
    // helicopter, so the helicopter lies mid-depth.
    const glm::mat4 map = glm::orthoRH_ZO(-3.0f, 3.0f, -3.0f, 3.0f, 0.0f, 40.0f) *
                          glm::lookAt(heli - sun * 20.0f, heli, glm::vec3(0.0f, 0.0f, 1.0f));
    const GroundRanges split = splitByHeliShadow(plan, all, map, kWholeShadowMap, eye);
    std::vector<int> seen(plan.draws.size(), 0);
    size_t shadowed = 0;
    for (const InstanceRange& r : split.shadowed)
        for (uint32_t i = r.offset; i < r.offset + r.count; ++i) ++seen[i], ++shadowed;
    for (const InstanceRange& r : split.plain) {
        for (uint32_t i = r.offset; i < r.offset + r.count; ++i) {
            ++seen[i];
            // Every point the shader shades in a plain draw lies outside the map or beyond its reach.
            const TreeDrawBatch& d = plan.draws[i];
            for (uint32_t k = 0; k < d.indexCount; ++k) {
                const glm::vec3& p = drawCorner(plan, d, k);
                const glm::vec4 c = map * glm::vec4(p, 1.0f);
                const bool inMap = std::abs(c.x) <= c.w && std::abs(c.y) <= c.w && c.z > 0.0f && c.z < c.w;
                // Only corners are tested: a plain draw may not have a corner that is inside the
                // map and within kHeliShadowGroundReach of the eye in x-z.
                ASSERT_FALSE(inMap && glm::length(glm::vec2(p.x, p.z) - eye) < kHeliShadowGroundReach) << i;
            }
        }
    }
    // Together the two lists name each draw exactly once.
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int n) { return n == 1; }));
    EXPECT_GT(shadowed, 0u);
    EXPECT_LT(shadowed * 10, plan.draws.size()) << "the map covers a few draws";

    // With the casters over a small part of the map, fewer draws take it, those under that part still
    // do, and a draw that no longer takes it lies, seen from the sun, wholly beside that part.
    const glm::vec4 small(-0.05f, -0.05f, 0.05f, 0.05f);
    const GroundRanges tight = splitByHeliShadow(plan, all, map, small, eye);
    std::vector<int> tightShadowed(plan.draws.size(), 0);
    for (const InstanceRange& r : tight.shadowed)
        for (uint32_t i = r.offset; i < r.offset + r.count; ++i) tightShadowed[i] = 1;
    const size_t tightCount = size_t(std::count(tightShadowed.begin(), tightShadowed.end(), 1));
    EXPECT_GT(tightCount, 0u);
    EXPECT_LT(tightCount, shadowed);
    std::vector<int> wasShadowed(plan.draws.size(), 0);
    for (const InstanceRange& r : split.shadowed)
        for (uint32_t i = r.offset; i < r.offset + r.count; ++i) wasShadowed[i] = 1;
    for (size_t i = 0; i < plan.draws.size(); ++i) {
        if (!wasShadowed[i] || tightShadowed[i]) continue;
        glm::vec2 least(1e9f), most(-1e9f);
        const TreeDrawBatch& d = plan.draws[i];
        for (uint32_t k = 0; k < d.indexCount; ++k) {
            const glm::vec4 c = map * glm::vec4(drawCorner(plan, d, k), 1.0f);
            least = glm::min(least, glm::vec2(c) / c.w);
            most = glm::max(most, glm::vec2(c) / c.w);
        }
        // A draw dropped by the tighter rectangle must have its whole projected box beside it in x
        // or y.
        EXPECT_TRUE(least.x > small.z || most.x < small.x || least.y > small.w || most.y < small.y) << i;
    }

    // A view that sees no ground is split too, into nothing; until split, nothing is known.
    const GroundRanges none = splitByHeliShadow(plan, {}, map, kWholeShadowMap, eye);
    // An empty range list still yields a split result, which distinguishes "no ground" from the
    // default, unsplit value.
    EXPECT_TRUE(none.split);
    EXPECT_TRUE(none.shadowed.empty() && none.plain.empty() && none.heliOnly.empty() && none.bare.empty());
    EXPECT_FALSE(GroundRanges{}.split);

    // A map without an inverse (the bake's marker) leaves every draw with the shadow.
    glm::mat4 marker(0.0f);
    marker[3] = glm::vec4(0.0f, 0.0f, 10.0f, 1.0f);
    const GroundRanges baked = splitByHeliShadow(plan, all, marker, kWholeShadowMap, eye);
    EXPECT_TRUE(baked.plain.empty());
    ASSERT_EQ(baked.shadowed.size(), 1u);
    EXPECT_EQ(baked.shadowed[0].count, plan.draws.size());
}

TEST(GroundDrawPlanTest, OnlyDrawsATreesShadowMayReachTakeTheTreeShadowMap) {
    const Mesh m = polarMesh();
    GroundDrawPlan plan = planGroundDraws(m.vertices, m.indices, kCentre, kMaxIndices);
    // A sun from above one side; one block of trees 10 units tall 100 units east of the centre.
    const glm::mat4 sunView = terrainShadowMatrix(glm::vec3(0.5f, -1.0f, 0.3f), 1600.0f);
    const uint32_t mapSize = 2048;
    const glm::vec3 base(kCentre.x + 100.0f, 0.0f, kCentre.y);
    std::vector<std::vector<InstanceBlock>> blocks = {{{0, 8, base - glm::vec3(3, 0, 3), base + glm::vec3(3, 10, 3)}}};
    const std::vector<uint8_t> shaded = treeShadowedDraws(plan, blocks, sunView, mapSize);
    ASSERT_EQ(shaded.size(), plan.draws.size());
    // Every draw left without the map keeps each of its corners more than two texels from the block's
    // footprint as the sun sees it.
    const auto seenFromSun = [&sunView](const glm::vec3& p) { return glm::vec2(sunView * glm::vec4(p, 1.0f)); };
    glm::vec2 least(1e9f), most(-1e9f);
    // Bits 0, 1 and 2 of k choose the x, y and z side of the box, giving its eight corners, whose
    // x-y bounds form the footprint as the sun sees it.
    for (int k = 0; k < 8; ++k) {
        const glm::vec3 c((k & 1) ? base.x + 3 : base.x - 3, (k & 2) ? 10.0f : 0.0f, (k & 4) ? base.z + 3 : base.z - 3);
        least = glm::min(least, seenFromSun(c));
        most = glm::max(most, seenFromSun(c));
    }
    // Clip space spans 2 units over mapSize texels, so two texels are 2 · 2 / 2048 ≈ 0.002.
    const float slack = 2.0f * 2.0f / float(mapSize);
    size_t taking = 0;
    for (size_t i = 0; i < plan.draws.size(); ++i) {
        taking += shaded[i];
        const TreeDrawBatch& d = plan.draws[i];
        // `!shaded[i]` skips the corner check for draws already flagged.
        for (uint32_t k = 0; k < d.indexCount && !shaded[i]; ++k) {
            const glm::vec2 p = seenFromSun(drawCorner(plan, d, k));
            const bool close = p.x > least.x - slack && p.x < most.x + slack && p.y > least.y - slack &&
                               p.y < most.y + slack;
            ASSERT_FALSE(close) << "draw " << i;
        }
    }
    EXPECT_GT(taking, 0u);
    // One block must flag fewer than a quarter of the draws.
    EXPECT_LT(taking * 4, plan.draws.size()) << "one block shades the draws around it";

    // The split: near the eye (the helicopter's reach) the shadowed and helicopter-only kinds, beyond it
    // the plain and bare ones, by the trees' reach.
    plan.drawTreeShadow = shaded;
    const std::vector<InstanceRange> all = {{0, uint32_t(plan.draws.size())}};
    const glm::vec3 above(kCentre.x, 200.0f, kCentre.y), below(kCentre.x, 0.0f, kCentre.y);
    // A 200 × 200 map looking straight down on the centre, wide enough that draws within the
    // helicopter's reach fall in it.
    const glm::mat4 heliMap = glm::orthoRH_ZO(-100.0f, 100.0f, -100.0f, 100.0f, 0.0f, 400.0f) *
                              glm::lookAt(above, below, glm::vec3(0.0f, 0.0f, 1.0f));
    const GroundRanges split = splitByHeliShadow(plan, all, heliMap, kWholeShadowMap, kCentre);
    std::vector<int> kind(plan.draws.size(), -1);
    // Kind numbers 0 to 3 follow this list order: shadowed, plain, heliOnly, bare.
    const std::vector<InstanceRange>* lists[4] = {&split.shadowed, &split.plain, &split.heliOnly, &split.bare};
    for (int k = 0; k < 4; ++k)
        for (const InstanceRange& r : *lists[k])
            for (uint32_t i = r.offset; i < r.offset + r.count; ++i) {
                ASSERT_EQ(kind[i], -1) << "each draw once";
                kind[i] = k;
            }
    for (size_t i = 0; i < plan.draws.size(); ++i) {
        ASSERT_NE(kind[i], -1);
        // Kinds 0 and 1 are exactly the draws with a tree flag.
        const bool tree = kind[i] == 0 || kind[i] == 1;
        EXPECT_EQ(tree, shaded[i] != 0) << i;
    }
    EXPECT_FALSE(split.heliOnly.empty());
    EXPECT_FALSE(split.bare.empty());

    // A block without numbers may shade anything; without blocks nothing is shaded.
    blocks[0][0].least.x = std::numeric_limits<float>::quiet_NaN();
    const std::vector<uint8_t> unknown = treeShadowedDraws(plan, blocks, sunView, mapSize);
    EXPECT_TRUE(std::all_of(unknown.begin(), unknown.end(), [](uint8_t s) { return s == 1; }));
    // With no blocks, every flag is 0.
    EXPECT_TRUE(treeShadowedDraws(plan, {}, sunView, mapSize) == std::vector<uint8_t>(plan.draws.size(), 0));
}
