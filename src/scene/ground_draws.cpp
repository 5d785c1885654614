#include "scene/ground_draws.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include <glm/geometric.hpp>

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
        d.firstIndex += firstIndex;
        d.vertexOffset += int32_t(base);
        plan.draws.push_back(d);
    }
    plan.indices.insert(plan.indices.end(), group.begin(), group.end());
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

std::vector<InstanceRange> visibleGroundDraws(const GroundDrawPlan& plan, const glm::mat4& viewProjection,
                                              float eyeOffset) {
    std::vector<InstanceRange> out;
    const auto add = [&out](const InstanceRange& r) {
        if (r.count == 0) return;
        if (!out.empty() && out.back().offset + out.back().count == r.offset)
            out.back().count += r.count;
        else
            out.push_back(r);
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
        if (wedge.segmentCount >= kGroundSectors) {
            add({band.starts.front(), band.starts.back() - band.starts.front()});  // the ranges would start at 0
            continue;
        }
        for (const InstanceRange& r : visibleInstanceRanges(band, wedge.firstSegment, wedge.segmentCount)) add(r);
    }
    return out;
}
