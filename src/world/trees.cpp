/*
 * Turns the terrain parameters into tree instances and answers collision queries against them.
 * rebuildTrees grows the full-detail mesh of each of the five kinds, takes a collision shape from
 * its foliage bounds, and then has a Placer fill three layers in order: a ring around the origin,
 * scattered clusters, and a far forest. Every layer shares one random stream and one spacing grid,
 * so later layers avoid earlier trees and the same parameters give the same placements. Everything
 * lives in g_trees, which applyTerrainParams rebuilds or clears and which testTreeCollision,
 * collectTreesNear and treeWorld read.
 */
#include "world/trees.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <glm/common.hpp>

#include "app/math_constants.h"
#include "world/TreeMeshBuilder.h"
#include "world/WorldRng.h"
#include "world/terrain.h"
#include "world/tree_mesh.h"
#include "world/world_math.h"

namespace {

// Passed with the terrain seed to the placement stream; the mesh generators pass 0 instead.
constexpr uint32_t kPlacementTag = 0x7EE5;
constexpr int kTreeKinds = 5;

// Tree kinds and instances of the current world; shared by every function below.
TreeWorld g_trees;

// A count from a scaled float factor: truncated, 0 for negative or NaN factors. The factors are
// clamped where airfield.cfg is read; the cap only keeps a direct caller from overflowing an int.
int scaledCount(float value) {
    // The negated test sends NaN as well as zero and negative values to 0.
    if (!(value > 0.0f)) return 0;
    if (value > 1.0e7f) return 10000000;
    return int(value);
}

// Trees placed so far, bucketed by position, so the spacing rule looks only at nearby trees. The
// rule (squared distance below 64) is evaluated exactly as against every tree, so the result is the
// same as a scan over all of them. Positions outside the grid share its border cells, which keeps
// the search correct for any position.
class SpacingGrid {
public:
    // head_ holds the newest tree index of each cell, with -1 for an empty cell; next_ links each
    // tree to the one added before it in the same cell.
    SpacingGrid() : head_(size_t(kCells) * kCells, -1) {}

    bool anyWithin8(float x, float z, const std::vector<TreePlacement>& trees) const {
        const int cx = cell(x);
        const int cz = cell(z);
        for (int gz = std::max(0, cz - 1); gz <= std::min(kCells - 1, cz + 1); ++gz) {
            for (int gx = std::max(0, cx - 1); gx <= std::min(kCells - 1, cx + 1); ++gx) {
                // This walk is valid only while the index passed to add equals next_.size();
                // complete keeps this by adding before each push_back.
                for (int32_t i = head_[size_t(gz) * kCells + gx]; i >= 0; i = next_[size_t(i)]) {
                    const float dx = trees[size_t(i)].x - x;
                    const float dz = trees[size_t(i)].z - z;
                    // Strictly below 64, so two trees exactly 8 apart are both allowed.
                    if (dx * dx + dz * dz < 64.0f) return true;
                }
            }
        }
        return false;
    }

    // Pushes the tree at the head of its cell's list.
    void add(float x, float z, int32_t index) {
        int32_t& h = head_[size_t(cell(z)) * kCells + cell(x)];
        next_.push_back(h);
        h = index;
    }

private:
    // Cells of 16 units cover every tree within 8 units in the 3 x 3 neighbourhood.
    static constexpr float kCellSize = 16.0f;
    // With 4224 the grid has 8448 / 16 = 528 cells per axis.
    static constexpr float kHalfExtent = 4224.0f;  // the farthest layer ends at 4200 units
    static constexpr int kCells = int(2.0f * kHalfExtent / kCellSize);

    // Example: v 0 gives (0 + 4224) / 16 = cell 264; values beyond either edge clamp to cells 0 or
    // 527.
    static int cell(float v) {
        const float c = std::floor((v + kHalfExtent) / kCellSize);
        if (!(c >= 0.0f)) return 0;  // NaN too
        if (c >= float(kCells - 1)) return kCells - 1;
        return int(c);
    }

    std::vector<int32_t> head_;
    std::vector<int32_t> next_;
};

class Placer {
public:
    // The terrain flag is read once, so every candidate sees the same ground rule.
    explicit Placer(const TerrainParams& p)
        : P(p), rng(p.seed, kPlacementTag), coast(p.beach), terrainOn(isTerrainEnabled()) {}

    std::vector<TreePlacement> run() {
        // The order is part of the result: the stream and grid carry over from one layer to the
        // next.
        ringLayer();
        clusterLayer();
        forestLayer();
        return std::move(trees);
    }

private:
    // Held by reference, so the Placer must not outlive the params passed to it.
    const TerrainParams& P;
    WorldRng rng;
    const bool coast;
    const bool terrainOn;
    std::vector<TreePlacement> trees;
    SpacingGrid grid;
    // Written by rejected and read by complete; the two must be called as a pair for the same
    // candidate.
    float groundAtCandidate = 0.0f;

    float draw() { return rng.uniform(); }
    float ground(float x, float z) const { return terrainOn ? terrainHeight(x, z) : 0.0f; }

    // The rejection rules. They have no side effects and draw nothing, so the cheap ones run first;
    // the outcome is the same in any order. Leaves the ground height of an accepted candidate.
    bool rejected(float x, float z) {
        // No trees within 165 units of the origin, nor in the strip x -75..15, |z| < 280.
        if (std::sqrt(x * x + z * z) < 165.0f) return true;
        if (-75.0f < x && x < 15.0f && std::fabs(z) < 280.0f) return true;
        if (grid.anyWithin8(x, z, trees)) return true;
        // On a coast, candidates where coastHeight is below 210 are dropped.
        if (coast && coastHeight(x, z, P) < 210.0f) return true;
        groundAtCandidate = ground(x, z);
        // Ground must stand at least 0.6 above water level when water is on.
        if (P.water && groundAtCandidate < P.waterLevel + 0.6f) return true;
        return false;
    }

    // Completes an accepted candidate with its scale draw `u` and appends it.
    void complete(float x, float z, float u, bool conifer) {
        // Coasts are broadleaf only; the caller's draws still happen, so the sequence is
        // unchanged.
        if (coast) conifer = false;
        TreePlacement t;
        t.x = x;
        // The foot is sunk 0.6, the same depth that the trunk tubes reach below y 0.
        t.y = groundAtCandidate - 0.6f;
        t.z = z;
        // Scale ranges over 0.7..1.25 for conifers and 0.75..1.3 for broadleaf trees.
        t.scale = conifer ? 0.7f + 0.55f * u : 0.75f + 0.55f * u;
        t.yaw = kTwoPi * draw();
        const float b = 0.75f + 0.4f * draw();
        const float warmth = 0.26f * draw() - 0.08f;
        // warmth -0.08..0.18 tilts red up and blue down: b 1 and warmth 0.1 give (1.1, 1, 0.92).
        t.tint = glm::vec3(b * (1.0f + warmth), b, b * (1.0f - 0.8f * warmth));
        // Conifers take kinds 3 or 4 and broadleaf trees kinds 0..2.
        t.type = conifer ? 3 + int(std::floor(2.0f * draw())) : int(std::floor(3.0f * draw()));
        grid.add(x, z, int32_t(trees.size()));
        trees.push_back(t);
    }

    void ringLayer() {
        const int32_t seedR = seedPlus(P.seed, 41);
        const int32_t seedGap = seedPlus(P.seed, 43);
        float a = 0.0f;
        while (a < kTwoPi) {
            const float ca = std::cos(a);
            const float sa = std::sin(a);
            // R is 230 plus 40 times noise around the circle; g marks gaps in the ring.
            const float R = 230.0f + 40.0f * fbmNoise2D(3.0f * ca, 3.0f * sa, 3, seedR, 0);
            const float g = fbmNoise2D(2.0f * ca + 5.0f, 2.0f * sa, 3, seedGap, 0);
            const float u1 = draw();
            float stepDraw;
            // In a gap only u1 is drawn and reused for the step.
            if (g <= -0.15f) {
                stepDraw = u1;
            } else {
                const float u2 = draw();
                // P.trees acts as the chance of planting at each step.
                if (P.trees <= u1) {
                    stepDraw = u2;
                } else {
                    // z is drawn before x, each jittered by up to 6.
                    const float z = R * sa + 12.0f * draw() - 6.0f;
                    const float x = R * ca + 12.0f * draw() - 6.0f;
                    const float us = draw();
                    if (rejected(x, z)) {
                        stepDraw = us;
                    } else {
                        // u2 below 0.2 makes about a fifth of the ring trees conifers.
                        complete(x, z, us, u2 < 0.2f);
                        stepDraw = draw();
                    }
                }
            }
            // The step is 11..17 units of arc turned into an angle: R 230 and a draw of 0.5 give
            // 14 / 230, about 0.061 rad.
            a += (11.0f + 6.0f * stepDraw) / R;
        }
    }

    void clusterLayer() {
        // In lighter terrain the count drops to 70%.
        const int clusters = scaledCount(P.lighterTerrain ? 45.0f * P.trees * 0.7f : 45.0f * P.trees);
        for (int c = 0; c < clusters; ++c) {
            const float angle = kTwoPi * draw();
            // The square root spreads centres evenly by area over radii 300..1500.
            const float distance = std::sqrt(90000.0f + 2160000.0f * draw());
            const float cx = distance * std::cos(angle);
            const float cz = distance * std::sin(angle);
            const float k = draw();
            // Trees per cluster: int(4 + 12 u).
            const int n = int(12.0f * draw() + 4.0f);
            const float radius = 25.0f + 45.0f * draw();
            for (int i = 0; i < n; ++i) {
                const float ta = kTwoPi * draw();
                // sqrt keeps the trees evenly spread over the cluster's disc.
                const float offset = std::sqrt(draw()) * radius;
                const float w = draw();
                // Clusters with k below 0.35 are 85% conifers; the rest are 10% conifers.
                const bool conifer = k < 0.35f ? w < 0.85f : w < 0.1f;
                const float x = cx + offset * std::cos(ta);
                const float z = cz + offset * std::sin(ta);
                if (rejected(x, z)) continue;
                complete(x, z, draw(), conifer);
            }
        }
    }

    void forestLayer() {
        // In lighter terrain only 25% of the attempts are made.
        const int attempts = scaledCount(P.lighterTerrain ? 1400.0f * P.trees * 0.25f : 1400.0f * P.trees);
        const int32_t seedForest = seedPlus(P.seed, 61);
        for (int i = 0; i < attempts; ++i) {
            const float angle = kTwoPi * draw();
            // Even by area over radii 1400..4200; 4200 matches the grid's kHalfExtent.
            const float distance = std::sqrt(1960000.0f + 15680000.0f * draw());
            const float x = distance * std::cos(angle);
            const float z = distance * std::sin(angle);
            // Forest only where the noise reaches 0.05; a failing attempt skips its remaining
            // draws.
            if (fbmNoise2D(x / 1200.0f, z / 1200.0f, 3, seedForest, 0) < 0.05f) continue;
            const float w = draw();
            if (rejected(x, z)) continue;
            complete(x, z, draw(), w < 0.8f);
        }
    }
};

// The kind's collision shape from the foliage bounds of its full-detail mesh.
TreeType treeTypeFromMesh(const std::vector<TreeVertex>& vertices, int kind) {
    // Only foliage vertices count, so the trunk's below-ground start does not lower the crown.
    glm::vec3 lo(std::numeric_limits<float>::max());
    glm::vec3 hi(std::numeric_limits<float>::lowest());
    for (const TreeVertex& v : vertices) {
        if (v.leaf > 0.5f) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
    }
    const glm::vec3 c = 0.5f * (lo + hi);
    const glm::vec3 half = 0.5f * (hi - lo);
    TreeType t;
    t.conifer = kind > 2;
    // These match the base radii of the conifer and broadleaf trunk tubes.
    t.trunkRadius = t.conifer ? 1.25f : 2.1f;
    // The crown is 80% of the foliage box: half-height, bottom, top and mean horizontal radius
    // alike.
    t.crownHalfHeight = 0.8f * half.y;
    t.crownBottom = c.y - 0.8f * half.y;
    t.crownTop = c.y + 0.8f * half.y;
    t.crownCenter = c;
    t.crownRadius = 0.8f * (half.x + half.z) / 2.0f;
    return t;
}

void rebuildTrees() {
    const TerrainParams& P = worldTerrainParams();
    g_trees.treeTypes.clear();
    g_trees.treeInstances.clear();
    g_trees.maxCrownReach = 0.0f;

    std::vector<TreeVertex> vertices;
    std::vector<uint32_t> indices;
    for (int kind = 0; kind < kTreeKinds; ++kind) {
        vertices.clear();
        indices.clear();
        // Each kind starts at base vertex 0 in freshly cleared lists.
        TreeMeshBuilder builder{vertices, indices, 0};
        const uint32_t kindSeed = treeKindSeed(P.seed, kind);
        if (kind > 2) {
            // Detail 0, so the collision shapes follow the full meshes.
            generateConiferTree(builder, kindSeed, 0, P.lighterTerrain);
        } else {
            generateBroadleafTree(builder, kindSeed, 0, P.lighterTerrain);
        }
        const TreeType t = treeTypeFromMesh(vertices, kind);
        g_trees.treeTypes.push_back(t);
        // Crown radius plus the crown centre's horizontal offset bounds the crown's reach from the
        // foot at any yaw.
        const float reach = t.crownRadius + std::sqrt(t.crownCenter.x * t.crownCenter.x +
                                                      t.crownCenter.z * t.crownCenter.z);
        g_trees.maxCrownReach = std::max(g_trees.maxCrownReach, reach);
    }

    const std::vector<TreePlacement> placements = placeTrees(P);
    g_trees.treeInstances.reserve(placements.size());
    for (const TreePlacement& p : placements) {
        // Tint is not carried into the instances.
        g_trees.treeInstances.push_back(TreeInstance{p.x, p.y, p.z, p.scale, p.yaw, p.type});
    }
}

// Any difference counts, a NaN included.
inline bool differs(float a, float b) { return !(a == b); }

}  // namespace

void applyTerrainParams(bool enabled, const TerrainParams* params) {
    // Switching terrain on or off stores the params and then rebuilds or clears.
    if (enabled != isTerrainEnabled()) {
        storeWorldTerrain(enabled, params);
        if (enabled) {
            rebuildTrees();
        } else {
            g_trees.treeInstances.clear();
        }
        return;
    }
    // Without params the stored ones stay; trees are rebuilt only when none exist.
    if (!params) {
        if (!enabled) {
            g_trees.treeInstances.clear();
        } else if (g_trees.treeInstances.empty()) {
            rebuildTrees();
        }
        return;
    }
    // Compared before storing; differs counts NaN as a change, so a NaN field rebuilds on every
    // call.
    const TerrainParams& old = worldTerrainParams();
    const bool changed = old.seed != params->seed || differs(old.trees, params->trees) ||
                         differs(old.hills, params->hills) || old.water != params->water ||
                         differs(old.waterLevel, params->waterLevel) || old.beach != params->beach ||
                         old.lighterTerrain != params->lighterTerrain;
    // Stored first because rebuildTrees reads worldTerrainParams.
    storeWorldTerrain(enabled, params);
    if (!enabled) {
        g_trees.treeInstances.clear();
        return;
    }
    if (changed || g_trees.treeInstances.empty()) rebuildTrees();
}

std::vector<TreePlacement> placeTrees(const TerrainParams& params) { return Placer(params).run(); }

// Returns 2 with push set for a trunk hit, which ends the scan, 1 for overlap with any crown, and
// 0 otherwise.
int testTreeCollision(const glm::vec3& point, float radius, glm::vec3& push) {
    push = glm::vec3(0.0f);
    if (!isTerrainEnabled() || g_trees.treeInstances.empty()) return 0;
    int result = 0;
    for (const TreeInstance& T : g_trees.treeInstances) {
        const TreeType& K = g_trees.treeTypes[size_t(T.type)];
        const float s = T.scale;
        const float dy = point.y - T.y;
        const float top = K.crownTop * s;
        if (dy < -radius || dy > top + radius) continue;
        const float dx = point.x - T.x;
        const float dz = point.z - T.z;
        const float d2 = dx * dx + dz * dz;
        // One radius for every kind, maxCrownReach plus 3, serves as a cheap horizontal cull.
        const float reach = (g_trees.maxCrownReach + 3.0f) * s + radius;
        if (reach < 0.0f || d2 > reach * reach) continue;
        const float d = std::sqrt(d2);

        const float trunk = K.trunkRadius * s + radius;
        // The trunk is a cylinder up to the crown top; push moves the point outwards by the
        // penetration: d 1 and trunk 3 push by 2.
        if (dy < top && d < trunk) {
            glm::vec3 n(1.0f, 0.0f, 0.0f);
            // Exactly at the centre the push falls back to +x.
            if (d > 0.001f) n = glm::vec3(dx / d, 0.0f, dz / d);
            push = n * (trunk - d);
            return 2;
        }

        if (K.conifer) {
            const float base = K.crownBottom * s;
            if (dy > base && dy < top + 0.5f * radius) {
                // f runs from 0 at the crown bottom to 1 at its top, narrowing the cone linearly
                // to a 0.7 radius margin.
                const float f = (dy - base) / std::max(0.001f, (K.crownTop - K.crownBottom) * s);
                const float coneRadius = K.crownRadius * s * (f > 1.0f ? 0.0f : 1.0f - f) + 0.7f * radius;
                if (d < coneRadius) result = 1;
            }
        } else {
            const float cy = std::cos(T.yaw);
            const float sy = std::sin(T.yaw);
            const glm::vec3& c = K.crownCenter;
            // The crown centre is turned by the tree's yaw and scaled before the ellipsoid test.
            const float ccx = T.x + s * (c.x * cy + c.z * sy);
            const float ccy = T.y + s * c.y;
            const float ccz = T.z + s * (c.z * cy - c.x * sy);
            const float rh = K.crownRadius * s + 0.7f * radius;
            const float rv = K.crownHalfHeight * s + 0.7f * radius;
            const float hx = point.x - ccx;
            const float hz = point.z - ccz;
            const float vy = point.y - ccy;
            if ((hx * hx + hz * hz) / (rh * rh) + (vy * vy) / (rv * rv) < 1.0f) result = 1;
        }
    }
    return result;
}

void collectTreesNear(const glm::vec3& centre, float radius, std::vector<TreeCollider>& out) {
    out.clear();
    if (!isTerrainEnabled()) return;
    // The test is horizontal only and includes the edge; out is cleared even when terrain is off.
    const float r2 = radius * radius;
    for (const TreeInstance& T : g_trees.treeInstances) {
        const float dx = T.x - centre.x;
        const float dz = T.z - centre.z;
        if (dx * dx + dz * dz > r2) continue;
        const TreeType& K = g_trees.treeTypes[size_t(T.type)];
        out.push_back(TreeCollider{T.x, T.y, T.z, K.trunkRadius * T.scale, K.crownTop * T.scale});
    }
}

const TreeWorld& treeWorld() { return g_trees; }

void resetTreeWorld() {
    // Trees are cleared before the terrain state is reset.
    g_trees = TreeWorld{};
    resetWorldTerrain();
}

// Replaces the whole world, kinds and instances, with no consistency check.
void setTreeWorldForTests(TreeWorld world) { g_trees = std::move(world); }
