#pragma once
// The ground mesh as the renderer stores and draws it (planGroundDraws): a near disc drawn in every
// view, then rings of distance bands, each band in azimuth sectors around the world's centre. Every
// group has vertices of its own, so each draw's indices stay in a compact range.
#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "world/InstanceSectors.h"
#include "world/instance_sectors.h"
#include "world/TerrainVertex.h"
#include "world/TreeDrawBatch.h"

inline constexpr uint32_t kGroundSectors = 32;  // azimuth sectors of each band
// Inner radii of the bands, world units; the disc inside the first is drawn in every view. The bands
// are narrow where the helicopter flies: only the draws its shadow may reach take the shadow map, and a
// CPU device pays that lookup for every pixel of such a draw.
inline constexpr std::array<float, 12> kGroundBandRadii = {2.0f,  5.0f,  8.0f,  11.0f, 14.0f,  18.0f,
                                                           23.0f, 30.0f, 40.0f, 60.0f, 120.0f, 500.0f};
// World units from the eye within which the ground shader takes the helicopter's shadow.
inline constexpr float kHeliShadowGroundReach = 60.0f;

struct GroundDrawPlan {
    std::vector<TerrainVertex> vertices;  // group by group
    std::vector<uint32_t> indices;        // relative to their draw's vertexOffset
    std::vector<TreeDrawBatch> draws;     // the near disc's first, then band by band, sector by sector
    // Per draw: the least and the most of its vertices, world units (all of space for a corner without a number).
    std::vector<std::array<glm::vec3, 2>> drawBoxes;
    // Per draw: 0 when no tree's shadow reaches it (treeShadowedDraws); empty, as before the tree shadow
    // map is made, counts as reached everywhere.
    std::vector<uint8_t> drawTreeShadow;
    uint32_t nearDraws = 0;               // draws of the near disc
    // Per band: which draws each sector holds (starts are indices into draws; nearCount 0).
    std::array<InstanceSectors, kGroundBandRadii.size()> bands{};
    // Per band, radians: how far past its sector's edges a corner of the band's triangles lies.
    std::array<float, kGroundBandRadii.size()> bandSpill{};
};

// A view's ground draws (runs of GroundDrawPlan::draws) by the shadows that may fall on them: the
// helicopter's and a tree's (shadowed), a tree's only (plain), the helicopter's only (heliOnly), neither
// (bare). Each kind is drawn by a pipeline that samples only its shadow maps.
struct GroundRanges {
    bool split = false;  // false until a view's draws were split: then every draw takes both shadows
    std::vector<InstanceRange> shadowed;
    std::vector<InstanceRange> plain;
    std::vector<InstanceRange> heliOnly;
    std::vector<InstanceRange> bare;
};
