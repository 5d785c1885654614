#pragma once
// Culling the ground to the view on the CPU: the polar ground mesh regrouped by distance band and
// azimuth sector around its centre, and per view the draws whose triangles may be seen (pure).
#include <cstdint>
#include <limits>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "scene/GroundDrawPlan.h"
#include "world/InstanceBlock.h"
#include "world/instance_sectors.h"

// Regroups the ground triangles around centre (x, z): a triangle goes to the band of its nearest corner
// and the sector of its centroid's azimuth; groups keep the triangles' order and are split into draws
// of at most maxIndices indices (whole triangles). Indices past the vertex list drop their triangle.
GroundDrawPlan planGroundDraws(const std::vector<TerrainVertex>& vertices, const std::vector<uint32_t>& indices,
                               glm::vec2 centre, uint32_t maxIndices);

// Splits the visible draws by the shadows that may fall on them. The helicopter's cannot when the draw's
// box lies outside its shadow map's reach (shadowMatrix: world to the map's clip space, depth 0 to 1),
// seen from the sun lies wholly beside casterArea (the part of the map's clip square, least x, least y,
// most x, most y, its casters may cover, with the filter's reach), or lies wholly kHeliShadowGroundReach
// or more from the eye (x, z), unless the matrix has no finite inverse; a tree's cannot when
// plan.drawTreeShadow says so. All lists keep the runs' order.
GroundRanges splitByHeliShadow(const GroundDrawPlan& plan, const std::vector<InstanceRange>& visible,
                               const glm::mat4& shadowMatrix, const glm::vec4& casterArea, glm::vec2 eye);

// Per draw of plan: 0 when no tree's shadow can fall on it, else 1. Seen from the sun (treeShadowMatrix:
// world to the tree shadow map's clip space, an orthographic view), the draw's box and every tree block's
// box (blocks: per batch) lie more than two texels of a mapSize-texel map apart; a box without numbers
// reaches everything.
std::vector<uint8_t> treeShadowedDraws(const GroundDrawPlan& plan,
                                       const std::vector<std::vector<InstanceBlock>>& blocks,
                                       const glm::mat4& treeShadowMatrix, uint32_t mapSize);

// The draws of `plan` to record for a view: those of the sectors in its cone whose box may be inside its
// clip volume and reaches cutBelow (world units; the mirrored view cuts away what lies under the water),
// as runs of consecutive draw indices (merged, ascending within each band). eyeOffset: the eye's
// horizontal distance from the centre, world units.
std::vector<InstanceRange> visibleGroundDraws(const GroundDrawPlan& plan, const glm::mat4& viewProjection,
                                              float eyeOffset,
                                              float cutBelow = -std::numeric_limits<float>::infinity());
