/*
 * Builds the CPU-side data of a procedural airfield around a horizontal eye position. It switches
 * the world's terrain state on with the given parameters, fills a ProceduralWorld with sky light
 * and cubemap, a polar ring mesh, grass, trees, textures and water data, then puts the earlier
 * terrain state back. One vertex list serves the fine index list, the coarse list (same ring radii
 * and segment counts), the water scans and the seabed culling. The culling runs last, so the scans
 * still see every triangle. Heights come through terrainHeight, so every helper reads the
 * parameters applied when it is called.
 */
#include "world/world_build.h"

#include "app/math_constants.h"
#include "sim/CameraState.h"
#include "world/TerrainParams.h"
#include "world/WorldRng.h"
#include "world/procedural_textures.h"
#include "world/sky.h"
#include "world/terrain.h"
#include "world/instance_sectors.h"
#include "world/tree_batches.h"
#include "world/trees.h"
#include "world/world_math.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace {

// Passed with the airfield seed to the grass WorldRng; the tufts depend on both values.
constexpr uint32_t kGrassTag = 0x6A55;
constexpr float kOuterRadius = 18000.0f;  // world units: the last ring of the terrain mesh
// Tufts are placed only in half-unit cells whose centre lies within this distance of the eye; the
// same value is stored as the world's grass radius.
constexpr float kGrassDiscRadius = 75.0f;
constexpr float kWaterBoxMargin = 30.0f;  // world units: how far the waves carry the water sideways
// With the lake's 400-unit half size this gives cells 6.25 units wide; with the sea's 1100, about
// 17.2.
constexpr int kWaterBoxCells = 128;       // per side of the depth map's square

// Central-difference normal with step e (world units).
glm::vec3 terrainNormal(float x, float z, float e) {
    // Before normalising, this is 2e times (-dh/dx, 1, -dh/dz); flat ground gives (0, 2e, 0),
    // which normalises to straight up.
    const glm::vec3 n(-(terrainHeight(x + e, z) - terrainHeight(x - e, z)), 2.0f * e,
                      -(terrainHeight(x, z + e) - terrainHeight(x, z - e)));
    return glm::normalize(n);
}

// Vertices per ring; coarseTerrainIndices uses every second one of them.
int terrainSegments(bool lighter) { return lighter ? 192 : 384; }

// The depth map's square and the water's extent, by airfield kind.
void buildWaterMaps(const TerrainParams& p, ProceduralWorld& world) {
    world.hasWater = true;
    world.waterLevel = p.waterLevel;
    world.rippleTexture = generateRippleTexture(p.seed);
    int size;
    // A beach airfield has the sea: a 2200-unit square around (-650, 0), with water reaching
    // 19,000 units, past the mesh's 18,000-unit outer ring. Otherwise a lake fills an 800-unit
    // square, and its extent equals that square's half size.
    if (p.beach) {
        world.depthMapCentre = glm::vec2(-650.0f, 0.0f);
        world.depthMapHalfSize = 1100.0f;
        world.waterExtent = 19000.0f;
        size = p.lighterTerrain ? 512 : 1024;
    } else {
        world.depthMapCentre = glm::vec2(-35.0f, -80.0f);
        world.depthMapHalfSize = 400.0f;
        world.waterExtent = 400.0f;
        size = 512;
    }
    world.depthTexture = buildWaterDepthMap(p.waterLevel, world.depthMapCentre, world.depthMapHalfSize, size);
}

} // namespace

// Only a triangle whose three corners are all hidden is dropped; one corner that is shallower or
// outside the square keeps it. The kept triangles keep their order and corner order, and a
// trailing group of fewer than three indices is dropped.
std::vector<uint32_t> withoutHiddenSeabed(const std::vector<TerrainVertex>& vertices,
                                          const std::vector<uint32_t>& indices, float waterLevel,
                                          glm::vec2 mapCentre, float mapHalfSize, float hiddenDepth) {
    const auto hidden = [&](uint32_t i) {
        const glm::vec3& p = vertices[i].position;
        // Strict comparisons: with waterLevel 0 and hiddenDepth 3, a vertex at y = -3.5 is hidden
        // and one at y = -3 is not; a vertex on the square's edge never is.
        return waterLevel - p.y > hiddenDepth && std::fabs(p.x - mapCentre.x) < mapHalfSize &&
               std::fabs(p.z - mapCentre.y) < mapHalfSize;
    };
    std::vector<uint32_t> kept;
    kept.reserve(indices.size());
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        if (hidden(indices[t]) && hidden(indices[t + 1]) && hidden(indices[t + 2])) continue;
        kept.insert(kept.end(), indices.begin() + std::ptrdiff_t(t), indices.begin() + std::ptrdiff_t(t + 3));
    }
    return kept;
}

float nearestWaterDistance(const std::vector<TerrainVertex>& vertices, glm::vec2 centre, float waterLevel,
                           glm::vec2 mapCentre, float mapHalfSize, bool sea) {
    // Starts at the mesh's reach, so it is also the result when no vertex qualifies.
    float nearest = kOuterRadius;
    for (const TerrainVertex& v : vertices) {
        const glm::vec2 p(v.position.x, v.position.z);
        const bool inMap = std::fabs(p.x - mapCentre.x) < mapHalfSize && std::fabs(p.y - mapCentre.y) < mapHalfSize;
        // Inside the square a vertex counts when it is below waterLevel + kWaveRunUp (level 0: 1.9
        // counts, 2.0 does not). Outside the square it counts at any height for the sea, and never
        // for a lake.
        if (inMap ? v.position.y < waterLevel + kWaveRunUp : sea) nearest = std::min(nearest, glm::length(p - centre));
    }
    return nearest;
}

std::vector<glm::vec4> waterBoxes(const std::vector<TerrainVertex>& vertices, const std::vector<uint32_t>& indices,
                                  float surfaceTop, glm::vec2 mapCentre, float mapHalfSize, bool sea, float seaReach,
                                  int cellsPerSide, float margin) {
    std::vector<glm::vec4> boxes;
    // No cells, or a half size that is not positive (or is NaN), gives no boxes at all, not even
    // the sea strips.
    if (cellsPerSide <= 0 || !(mapHalfSize > 0.0f)) return boxes;
    const glm::vec2 mapLeast = mapCentre - mapHalfSize, mapMost = mapCentre + mapHalfSize;
    const float cellSize = 2.0f * mapHalfSize / float(cellsPerSide);
    const float inf = std::numeric_limits<float>::infinity();
    // An inverted box (min above max) marks a cell with no triangles; uniting it with any box
    // leaves that box unchanged, and `x <= z` tells a filled cell from an empty one.
    const glm::vec4 empty(inf, inf, -inf, -inf);
    const auto unite = [](const glm::vec4& a, const glm::vec4& b) {
        return glm::vec4(glm::min(a.x, b.x), glm::min(a.y, b.y), glm::max(a.z, b.z), glm::max(a.w, b.w));
    };
    std::vector<glm::vec4> cells(size_t(cellsPerSide) * size_t(cellsPerSide), empty);
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        // A triangle with an index past the vertex list is skipped rather than read.
        if (indices[t] >= vertices.size() || indices[t + 1] >= vertices.size() || indices[t + 2] >= vertices.size())
            continue;
        glm::vec2 least(inf), most(-inf);
        bool wet = false;
        for (size_t k = 0; k < 3; ++k) {
            const glm::vec3& p = vertices[indices[t + k]].position;
            least = glm::min(least, glm::vec2(p.x, p.z));
            most = glm::max(most, glm::vec2(p.x, p.z));
            wet = wet || p.y < surfaceTop;
        }
        // The triangle's bounding box must overlap the square; touching an edge exactly does not
        // count.
        const bool inMap = least.x < mapMost.x && most.x > mapLeast.x && least.y < mapMost.y && most.y > mapLeast.y;
        if (!wet || !inMap) continue;
        // Each triangle lands in exactly one cell, chosen by the middle of its box and clamped
        // into the grid. Triangles that overhang the square fall into edge cells. A cell's box
        // grows to the whole triangle box, so it can reach past the cell and past the square.
        const glm::vec2 middle = (least + most) * 0.5f;
        const int cx = std::clamp(int(std::floor((middle.x - mapLeast.x) / cellSize)), 0, cellsPerSide - 1);
        const int cz = std::clamp(int(std::floor((middle.y - mapLeast.y) / cellSize)), 0, cellsPerSide - 1);
        glm::vec4& cell = cells[size_t(cz) * size_t(cellsPerSide) + size_t(cx)];
        cell = unite(cell, glm::vec4(least, most));
    }
    for (int cz = 0; cz < cellsPerSide; ++cz) {
        glm::vec4 run = empty;
        // The extra step at cx == cellsPerSide acts as an empty cell, so a run that reaches the
        // row's end is still flushed. Cells wet, wet, empty, wet give two boxes. Rows are never
        // merged with one another.
        for (int cx = 0; cx <= cellsPerSide; ++cx) {
            const glm::vec4 cell = cx < cellsPerSide ? cells[size_t(cz) * size_t(cellsPerSide) + size_t(cx)] : empty;
            if (cell.x <= cell.z) {  // wet: the run goes on
                run = unite(run, cell);
                continue;
            }
            if (run.x <= run.z) boxes.push_back(run + glm::vec4(-margin, -margin, margin, margin));
            run = empty;
        }
    }
    if (sea) {
        // near and far are the corners of a square of half size seaReach around the map centre.
        // The four strips below, together with the map square, tile it without overlap: top and
        // bottom span the full width, left and right only the square's z range.
        const glm::vec2 far = mapCentre + seaReach, near = mapCentre - seaReach;
        boxes.emplace_back(near.x, near.y, far.x, mapLeast.y);           // the four strips around the map
        boxes.emplace_back(near.x, mapMost.y, far.x, far.y);
        boxes.emplace_back(near.x, mapLeast.y, mapLeast.x, mapMost.y);
        boxes.emplace_back(mapMost.x, mapLeast.y, far.x, mapMost.y);
    }
    return boxes;
}

// A geometric series: for the lighter mesh 0.5, 0.53, 0.5618, ... (about 180 rings); for the full
// mesh 0.35 growing by 3.5% (about 320).
std::vector<float> terrainRingRadii(bool lighter) {
    const float r0 = lighter ? 0.5f : 0.35f;
    const float growth = lighter ? 1.06f : 1.035f;
    std::vector<float> radii;
    for (float r = r0; r < kOuterRadius; r *= growth) radii.push_back(r);
    // Appended exactly at 18,000, so the mesh ends there however close the last ring of the series
    // falls below it.
    radii.push_back(kOuterRadius);
    return radii;
}

void buildTerrainMesh(bool lighter, float ex, float ez, std::vector<TerrainVertex>& vertices,
                      std::vector<uint32_t>& indices) {
    const std::vector<float> radii = terrainRingRadii(lighter);
    const int rings = static_cast<int>(radii.size());
    const int segments = terrainSegments(lighter);
    vertices.clear();
    indices.clear();
    // Vertex 0 is the centre, and ring q holds vertices 1 + q * segments to 1 + (q + 1) * segments
    // - 1. coarseTerrainIndices rebuilds this layout from the radii and segment count alone.
    vertices.reserve(static_cast<size_t>(rings) * segments + 1);
    indices.reserve(static_cast<size_t>(segments) * 3 + static_cast<size_t>(rings - 1) * segments * 6);

    TerrainVertex centre;
    centre.position = glm::vec3(ex, terrainHeight(ex, ez), ez);
    centre.normal = terrainNormal(ex, ez, 0.25f);
    vertices.push_back(centre);

    for (int q = 0; q < rings; ++q) {
        const float r = radii[q];
        // The normal's step grows with the radius, at 0.4% of r clamped to 0.25 to 40: r = 1000
        // gives 4, and r = 18,000 gives 72, clamped to 40.
        const float e = std::clamp(0.004f * r, 0.25f, 40.0f);
        // Odd rings are turned by half a segment, so the triangles between neighbouring rings
        // alternate instead of lining up.
        const float turn = 0.5f * static_cast<float>(q % 2);
        for (int k = 0; k < segments; ++k) {
            const float angle = (static_cast<float>(k) + turn) * kTwoPi / static_cast<float>(segments);
            const float x = ex + r * std::cos(angle);
            const float z = ez + r * std::sin(angle);
            TerrainVertex v;
            v.position = glm::vec3(x, terrainHeight(x, z), z);
            v.normal = terrainNormal(x, z, e);
            vertices.push_back(v);
        }
    }

    const uint32_t segs = static_cast<uint32_t>(segments);
    // A fan around the centre vertex; the (k + 1) % segs wrap closes the first ring.
    for (uint32_t k = 0; k < segs; ++k) {
        indices.push_back(0);
        indices.push_back(1 + (k + 1) % segs);
        indices.push_back(1 + k);
    }
    for (uint32_t q = 1; q < static_cast<uint32_t>(rings); ++q) {
        const uint32_t a = 1 + (q - 1) * segs;
        const uint32_t b = 1 + q * segs;
        for (uint32_t k = 0; k < segs; ++k) {
            // Each quad between rings q - 1 and q splits into two triangles that share the edge a
            // + k1 to b + k. The wrap makes the last quad close the strip.
            const uint32_t k1 = (k + 1) % segs;
            indices.push_back(a + k);
            indices.push_back(a + k1);
            indices.push_back(b + k);
            indices.push_back(a + k1);
            indices.push_back(b + k1);
            indices.push_back(b + k);
        }
    }
}

std::vector<uint32_t> coarseTerrainIndices(bool lighter) {
    const uint32_t rings = static_cast<uint32_t>(terrainRingRadii(lighter).size());
    const uint32_t segs = static_cast<uint32_t>(terrainSegments(lighter));
    const uint32_t half = segs / 2;
    std::vector<uint32_t> kept;
    // Rings 0, 2, 4, ... are kept; when the last ring index is odd it is added too, so the coarse
    // outline still reaches 18,000.
    for (uint32_t q = 0; q < rings; q += 2) kept.push_back(q);
    if (kept.back() != rings - 1) kept.push_back(rings - 1);
    // Even segments only: odd rings are turned by half a fine segment, so the outermost ring, when odd,
    // sits a quarter of a coarse segment round from the rest; the strip to it stays closed all the same.
    const auto at = [&](uint32_t q, uint32_t k) { return 1 + q * segs + 2 * (k % half); };
    std::vector<uint32_t> indices;
    indices.reserve(size_t(half) * 3 + (kept.size() - 1) * size_t(half) * 6);
    for (uint32_t k = 0; k < half; ++k) {
        indices.push_back(0);
        indices.push_back(at(0, k + 1));
        indices.push_back(at(0, k));
    }
    for (size_t i = 1; i < kept.size(); ++i) {
        for (uint32_t k = 0; k < half; ++k) {
            const uint32_t a = at(kept[i - 1], k), a1 = at(kept[i - 1], k + 1);
            const uint32_t b = at(kept[i], k), b1 = at(kept[i], k + 1);
            indices.insert(indices.end(), {a, a1, b, a1, b1, b});
        }
    }
    return indices;
}

void buildGrass(const TerrainParams& params, float ex, float ez, std::vector<GrassInstance>& grass) {
    grass.clear();
    WorldRng rng(params.seed, kGrassTag);
    const int32_t patchSeed = seedPlus(params.seed, 91);
    const int32_t mowSeed = seedPlus(params.seed, 97);
    // A 300 by 300 grid of half-unit cells spans 75 units each way from the eye; the disc test
    // below then drops the corners.
    for (int gz = -150; gz < 150; ++gz) {
        for (int gx = -150; gx < 150; ++gx) {
            const float cx = ex + 0.5f * static_cast<float>(gx);
            const float cz = ez + 0.5f * static_cast<float>(gz);
            const float ddx = cx + 0.25f - ex;
            const float ddz = cz + 0.25f - ez;
            const float d = std::sqrt(ddx * ddx + ddz * ddz);
            if (d > kGrassDiscRadius) continue;
            const float dn = d / 9.0f;
            // Density per cell, scaled by params.grass. With grass 1 it is 18.5 tufts at the eye,
            // 9.75 at 9 units, and about 1.25 at 75 units.
            const float n = (70.0f / (dn * dn + 1.0f) + 4.0f) * 0.25f * params.grass;
            const float whole = std::floor(n);
            // The fraction becomes one more tuft with that probability, so 18.5 gives 18 or 19
            // tufts with equal chance.
            const int count = static_cast<int>(whole) + (n - whole > rng.uniform() ? 1 : 0);
            for (int t = 0; t < count; ++t) {
                // All tufts come from one rng sequence in this fixed call order. A skipped tuft
                // stops drawing after its position, so adding, removing or reordering any
                // uniform() call changes every later tuft.
                const float x = cx + 0.5f * rng.uniform();
                const float z = cz + 0.5f * rng.uniform();
                if (params.water && terrainHeight(x, z) < params.waterLevel + 0.12f) continue;
                const float px = x - ex;
                const float pz = z - ez;
                const float dp = std::sqrt(px * px + pz * pz);
                const float patch = 0.5f + 0.5f * fbmNoise2D(0.35f * x, 0.35f * z, 2, patchSeed, 0);
                // A box distance in world coordinates, not relative to the eye: negative inside
                // the strip -42 < x < -2, |z| < 200. With noise 0, m = (sd + 6) / 12, so sd <= -6
                // gives height factor 0.8, sd >= 6 gives 1.0, and the band between ramps smoothly.
                const float sd = std::max({std::fabs(z) - 200.0f, x + 2.0f, -42.0f - x});
                const float m = (6.0f * fbmNoise2D(0.11f * x, 0.11f * z, 2, mowSeed, 0) + sd + 6.0f) / 12.0f;
                const float mow = m < 0.0f ? 0.8f : (m > 1.0f ? 1.0f : 1.0f - 0.2f * (1.0f - smoothRamp(m)));
                GrassInstance g;
                g.height = (0.75f + 0.6f * patch) * (0.24f + 0.22f * rng.uniform()) * mow;
                if (rng.uniform() < 0.04f) g.height *= 1.7f;
                // Blades widen with distance from the eye: 0.032 at the eye, capped at 0.22 from
                // about 70.5 units, then scaled by 0.8 to 1.2.
                g.width = std::min(0.032f * (1.0f + dp / 12.0f), 0.22f) * (0.8f + 0.4f * rng.uniform());
                g.position = glm::vec3(x, terrainHeight(x, z), z);
                g.random = rng.uniform();
                g.tint = 0.15f + 0.4f * rng.uniform();
                g.yaw = kTwoPi * rng.uniform();
                grass.push_back(g);
            }
        }
    }
}

void buildWorldAt(const TerrainParams& params, float ex, float ez, ProceduralWorld& world) {
    const TerrainParams p = params;  // the caller may hand in the world's own copy
    const bool wasEnabled = isTerrainEnabled();
    const TerrainParams saved = worldTerrainParams();
    // Every height and tree read below goes through the world's terrain state, so it is switched
    // on with p for the build. Per its contract, applyTerrainParams also rebuilds the trees when p
    // moves them.
    applyTerrainParams(true, &p);

    const AtmosphereParams atmosphere = makeAtmosphere(p.beach);
    const glm::vec3 light = sunLightDirection(p.sunDir);
    const SkyLight sky = computeSkyLight(atmosphere, light, p);
    world.sunColour = sky.sunColour;
    world.skyAmbient = sky.skyAmbient;
    world.groundColour = sky.groundColour;
    SkyCubemap cube = fillSkyCubemap(atmosphere, light, p, sky.groundColour);
    world.skySize = cube.size;
    world.skyTexels = std::move(cube.texels);

    world.centre = glm::vec2(ex, ez);
    buildTerrainMesh(p.lighterTerrain, ex, ez, world.terrainVertices, world.terrainIndices);

    // Only the full, non-beach terrain gets grass; the other branch clears it, so a reused world
    // keeps no earlier tufts.
    if (!p.lighterTerrain && !p.beach) {
        buildGrass(p, ex, ez, world.grassInstances);
        // The tufts are reordered by sector around the eye, and the returned sectors are kept
        // beside them.
        world.grassSectors = sortRunBySector(world.grassInstances, 0, world.grassInstances.size(), glm::vec2(ex, ez),
                                             kGrassAlwaysRadius);
        world.grassRadius = kGrassDiscRadius;
    } else {
        world.grassInstances.clear();
        world.grassSectors = {};
        world.grassRadius = 0.0f;
    }

    world.treeAtlas = generateTreeTextureAtlas(p.seed);
    world.barkTexture = generateBarkTexture(p.seed);
    buildTreeMeshes(p, ex, ez, world);
    world.groundTexture = p.beach ? generateSandTexture(p.seed, p.lighterTerrain)
                                  : generateGroundTexture(p.seed, p.lighterTerrain);
    world.noiseTexture = generateNoiseTexture(p.seed);
    if (p.water) {
        buildWaterMaps(p, world);
        // These scans use the full index list, so triangles that are later culled as hidden seabed
        // still count as wet ground.
        world.nearestWater = nearestWaterDistance(world.terrainVertices, world.centre, world.waterLevel,
                                                  world.depthMapCentre, world.depthMapHalfSize, p.beach);
        // Only the sea has waves that lift its surface; a lake lies flat.
        const float surfaceTop = world.waterLevel + (p.beach ? kWaveRunUp : 0.0f);
        world.waterBoxes = waterBoxes(world.terrainVertices, world.terrainIndices, surfaceTop,
                                      world.depthMapCentre, world.depthMapHalfSize, p.beach, world.waterExtent,
                                      kWaterBoxCells, kWaterBoxMargin);
        // Culled only after waterBoxes and nearestWaterDistance have read the uncut triangles.
        world.terrainIndices = withoutHiddenSeabed(world.terrainVertices, world.terrainIndices, world.waterLevel,
                                                   world.depthMapCentre, world.depthMapHalfSize, kHiddenSeabedDepth);
        // The reflection draws the coarse triangles, culled by the same depth rule.
        world.mirroredTerrainIndices =
            withoutHiddenSeabed(world.terrainVertices, coarseTerrainIndices(p.lighterTerrain), world.waterLevel,
                                world.depthMapCentre, world.depthMapHalfSize, kHiddenSeabedDepth);
    }

    // Puts back the flag and parameters held before the build; if they differ from p,
    // applyTerrainParams rebuilds or empties the trees again.
    applyTerrainParams(wasEnabled, &saved);
}

void buildWorld(const TerrainParams& params, const CameraState& camera, ProceduralWorld& world) {
    // Only the eye's x and z are used; its height plays no part in the build.
    buildWorldAt(params, camera.eye.x, camera.eye.z, world);
}
