#include "scene/ground_draws.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "scene/terrain_uniforms.h"

namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr uint32_t kNearGroup = 0;

// The band of a triangle whose nearest corner lies `radius` from the centre; -1: the near disc.
int bandOf(float radius) {
    int band = -1;
    for (size_t b = 0; b < kGroundBandRadii.size(); ++b)
        if (radius >= kGroundBandRadii[b]) band = int(b);
    return band;
}

// Radians by which azimuth `a` lies outside sector s (0 inside it).
float pastSector(float a, uint32_t s) {
    const float step = kTwoPi / float(kGroundSectors);
    float d = std::fmod(a - (float(s) + 0.5f) * step, kTwoPi);
    if (d > 0.5f * kTwoPi) d -= kTwoPi;
    if (d < -0.5f * kTwoPi) d += kTwoPi;
    return std::max(0.0f, std::abs(d) - 0.5f * step);
}

// Appends one group: its own vertices in the order its triangles first use them, then its draws.
void appendGroup(const std::vector<TerrainVertex>& vertices, const std::vector<uint32_t>& indices,
                 const std::vector<uint32_t>& triangles, uint32_t maxIndices, GroundDrawPlan& plan) {
    if (triangles.empty()) return;
    const auto base = uint32_t(plan.vertices.size());
    std::unordered_map<uint32_t, uint32_t> local;
    std::vector<uint32_t> group;
    group.reserve(triangles.size() * 3);
    for (const uint32_t t : triangles) {
        for (size_t c = 0; c < 3; ++c) {
            const uint32_t old = indices[size_t(t) * 3 + c];
            const auto [it, added] = local.emplace(old, uint32_t(plan.vertices.size()) - base);
            if (added) plan.vertices.push_back(vertices[old]);
            group.push_back(it->second);
        }
    }
    const auto firstIndex = uint32_t(plan.indices.size());
    for (TreeDrawBatch d : splitIndexedDraw(group, maxIndices)) {
        std::array<glm::vec3, 2> box = {glm::vec3(std::numeric_limits<float>::infinity()),
                                        glm::vec3(-std::numeric_limits<float>::infinity())};
        bool finite = true;
        for (uint32_t i = 0; i < d.indexCount; ++i) {
            const glm::vec3& p = plan.vertices[size_t(base) + d.vertexOffset + group[d.firstIndex + i]].position;
            box = {glm::min(box[0], p), glm::max(box[1], p)};
            finite = finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
        }
        // A corner without a number may lie anywhere: the box is all of space, and nothing culls the draw.
        if (!finite) box = {glm::vec3(-std::numeric_limits<float>::infinity()),
                            glm::vec3(std::numeric_limits<float>::infinity())};
        d.firstIndex += firstIndex;
        d.vertexOffset += int32_t(base);
        plan.draws.push_back(d);
        plan.drawBoxes.push_back(box);
    }
    plan.indices.insert(plan.indices.end(), group.begin(), group.end());
}

// Whether two areas (least x, least y, most x, most y) share a point, growing the first by slack.
bool areasMeet(const glm::vec4& a, const glm::vec4& b, float slack) {
    return !(a.x > b.z + slack || a.z < b.x - slack || a.y > b.w + slack || a.w < b.y - slack);
}

}  // namespace

GroundDrawPlan planGroundDraws(const std::vector<TerrainVertex>& vertices, const std::vector<uint32_t>& indices,
                               glm::vec2 centre, uint32_t maxIndices) {
    GroundDrawPlan plan;
    const size_t bands = kGroundBandRadii.size();
    std::vector<std::vector<uint32_t>> groups(1 + bands * kGroundSectors);
    const size_t triangles = indices.size() / 3;
    for (size_t t = 0; t < triangles; ++t) {
        glm::vec2 corners[3];
        bool usable = true;
        for (size_t c = 0; c < 3; ++c) {
            const uint32_t i = indices[t * 3 + c];
            if (i >= vertices.size()) {
                usable = false;
                break;
            }
            corners[c] = glm::vec2(vertices[i].position.x, vertices[i].position.z) - centre;
        }
        if (!usable) continue;
        float nearest = std::numeric_limits<float>::infinity();
        for (const glm::vec2& d : corners) nearest = std::min(nearest, glm::length(d));
        const int band = bandOf(nearest);
        if (band < 0) {
            groups[kNearGroup].push_back(uint32_t(t));
            continue;
        }
        const glm::vec2 sum = corners[0] + corners[1] + corners[2];
        const uint32_t sector = azimuthSector(sum.x, sum.y, kGroundSectors);
        float& spill = plan.bandSpill[size_t(band)];
        for (const glm::vec2& d : corners) {
            const float azimuth = std::atan2(d.y, d.x);
            // A corner without a direction (a NaN, say) leaves its band uncullable.
            spill = std::isfinite(azimuth) ? std::max(spill, pastSector(azimuth, sector)) : kTwoPi;
        }
        groups[1 + size_t(band) * kGroundSectors + sector].push_back(uint32_t(t));
    }
    appendGroup(vertices, indices, groups[kNearGroup], maxIndices, plan);
    plan.nearDraws = uint32_t(plan.draws.size());
    for (size_t b = 0; b < bands; ++b) {
        std::vector<uint32_t>& starts = plan.bands[b].starts;
        starts.resize(kGroundSectors + 1);
        for (uint32_t s = 0; s < kGroundSectors; ++s) {
            starts[s] = uint32_t(plan.draws.size());
            appendGroup(vertices, indices, groups[1 + b * kGroundSectors + s], maxIndices, plan);
        }
        starts[kGroundSectors] = uint32_t(plan.draws.size());
    }
    return plan;
}

GroundRanges splitByHeliShadow(const GroundDrawPlan& plan, const std::vector<InstanceRange>& visible,
                               const glm::mat4& shadowMatrix, const glm::vec4& casterArea, glm::vec2 eye) {
    GroundRanges out;
    out.split = true;
    // A map whose clip volume is not a finite box (the bake's marker) may reach anything.
    const glm::mat4 inverse = glm::inverse(shadowMatrix);
    bool bounded = true;
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k)
            bounded = bounded && std::isfinite(inverse[c][k]) && std::isfinite(shadowMatrix[c][k]);
    for (const InstanceRange& r : visible) {
        for (uint32_t i = r.offset; i < r.offset + r.count && i < plan.draws.size(); ++i) {
            bool plain = false;
            if (bounded && i < plan.drawBoxes.size()) {
                const std::array<glm::vec3, 2>& box = plan.drawBoxes[i];
                const glm::vec2 nearest =
                    glm::clamp(eye, glm::vec2(box[0].x, box[0].z), glm::vec2(box[1].x, box[1].z));
                // Outside the map: the box cannot be in its clip volume, as a view's culling tests it.
                plain = glm::length(nearest - eye) >= kHeliShadowGroundReach ||
                        !boxMayBeSeen(shadowMatrix, box[0], box[1]) ||
                        !areasMeet(mapFootprint(shadowMatrix, box[0], box[1]), casterArea, 0.0f);
            }
            const bool treeShade = i >= plan.drawTreeShadow.size() || plan.drawTreeShadow[i] != 0;
            std::vector<InstanceRange>& list =
                plain ? (treeShade ? out.plain : out.bare) : (treeShade ? out.shadowed : out.heliOnly);
            appendRun(list, i, i + 1);
        }
    }
    return out;
}

std::vector<uint8_t> treeShadowedDraws(const GroundDrawPlan& plan,
                                       const std::vector<std::vector<InstanceBlock>>& blocks,
                                       const glm::mat4& treeShadowMatrix, uint32_t mapSize) {
    // The map's filtering reads a texel beyond each sample: two texels of slack.
    const float slack = 2.0f * 2.0f / float(std::max(mapSize, 1u));
    std::vector<glm::vec4> trees;
    for (const std::vector<InstanceBlock>& batch : blocks)
        for (const InstanceBlock& b : batch) trees.push_back(mapFootprint(treeShadowMatrix, b.least, b.most));
    std::vector<uint8_t> shaded(plan.draws.size(), 1);
    for (size_t i = 0; i < plan.draws.size() && i < plan.drawBoxes.size(); ++i) {
        const glm::vec4 d = mapFootprint(treeShadowMatrix, plan.drawBoxes[i][0], plan.drawBoxes[i][1]);
        shaded[i] = std::any_of(trees.begin(), trees.end(), [&](const glm::vec4& t) { return areasMeet(t, d, slack); });
    }
    return shaded;
}

std::vector<InstanceRange> visibleGroundDraws(const GroundDrawPlan& plan, const glm::mat4& viewProjection,
                                              float eyeOffset, float cutBelow) {
    std::vector<InstanceRange> out;
    // Within the cone, a draw whose box lies wholly beyond one side of the clip volume is left out too.
    const auto add = [&out, &plan, &viewProjection, cutBelow](const InstanceRange& r) {
        for (uint32_t i = r.offset; i < r.offset + r.count; ++i) {
            if (i < plan.drawBoxes.size() &&
                (plan.drawBoxes[i][1].y < cutBelow ||
                 !boxMayBeSeen(viewProjection, plan.drawBoxes[i][0], plan.drawBoxes[i][1])))
                continue;
            appendRun(out, i, i + 1);
        }
    };
    add({0, plan.nearDraws});
    for (size_t b = 0; b < kGroundBandRadii.size(); ++b) {
        const InstanceSectors& band = plan.bands[b];
        if (band.starts.empty()) continue;
        // Seen from the eye, a point r from the centre lies at most asin(eyeOffset / r) to the side of its
        // azimuth around the centre. A triangle's points lie at least 0.95 x the band's radius away (its
        // corners span less than 0.4 radians) and within bandSpill of its sector.
        const float side = eyeOffset / (0.95f * kGroundBandRadii[b]);
        WaterWedge wedge{0, kGroundSectors};
        if (side < 0.9f && plan.bandSpill[b] < 0.1f)
            wedge = visibleWaterWedge(viewProjection, kGroundSectors, plan.bandSpill[b] + std::asin(side));
        for (const InstanceRange& r : visibleInstanceRanges(band, wedge.firstSegment, wedge.segmentCount)) add(r);
    }
    return out;
}
