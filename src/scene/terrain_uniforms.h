#pragma once
// The generated airfield's view maths, free of any device: the terrain uniform block for the main,
// mirrored and cube-face views, the terrain shadow matrix, the cubemap bake's cameras and the ocean
// upload's byte packing.
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "scene/TerrainUniforms.h"
#include "scene/TerrainViewInputs.h"
#include "scene/WaterWedge.h"
#include "scene/WindDrift.h"
#include "sim/HeliState.h"
#include "world/InstanceBlock.h"
#include "world/TreeDrawBatch.h"
#include "world/instance_sectors.h"

// Advances the drift to nowSeconds (step at most 0.1 s; the first call only starts the clock) by the
// wind travelling along direction at speed metres per second.
void advanceWindDrift(WindDrift& drift, glm::vec2 direction, float speed, double nowSeconds);

// The wind's gust factor of a wind preset: <= 0 gives 0.45, 1 gives 0.55, 2 gives 1.0, >= 3 gives 0.75.
float gustFactorOfPreset(int preset);

// The helicopter's part of the inputs: rotor hub (mainPos in model units), crash, the pumped main
// rotor thrust, spool-up, the wind's faded output (outSpeed, outDirection) and the splash rings.
void takeHeliInputs(TerrainViewInputs& in, const HeliState& heli, float mainPos);

// The main view's block; a live view keeps the drift's clock and moves it while the wind blows.
TerrainUniforms terrainUniformBlock(const TerrainViewInputs& in, WindDrift& drift, double nowSeconds);

// The mirrored view's block from the finished main block: the camera reflected about y = waterLevel.
TerrainUniforms reflectionUniformBlock(const TerrainUniforms& main, const TerrainViewInputs& in,
                                       float reflectionWidth, float reflectionHeight);

// The tree shadow map's light view-projection: an orthographic box of half-size halfExtent around
// the origin, looking along sunDir from 4000 units away, depth 10..8000 mapped to 0..1, no y flip.
glm::mat4 terrainShadowMatrix(const glm::vec3& sunDir, float halfExtent);

// The bake's 90-degree projection (aspect 1, near 0.25, far 26000, depth 0..1, no y flip).
glm::mat4 bakeProjection();

// The view of cube face 0..5 (+X, -X, +Y, -Y, +Z, -Z) seen from eye.
glm::mat4 bakeFaceView(int face, const glm::vec3& eye);

// Bytes of one frame slot's ocean staging buffer: both 128 x 128 RGBA half images one after the other.
inline constexpr size_t kOceanStagingBytes = 262144;

// Bytes of an ocean staging buffer: kOceanStagingBytes, or with the mip chain every level's two images.
size_t oceanStagingBytes(bool mipChain);

// How far the water shader shifts its reflection lookup by the waves' slope, as a share of the screen
// (terrain_water.frag's n.xz x 0.03).
inline constexpr float kReflectionSampleShift = 0.03f;

// Copies the ocean's half-float heights into a staging buffer of stagingBytes (zeros where the list
// is short); false when the list does not fill it exactly.
bool packOceanStaging(const std::vector<uint16_t>& halves, void* staging, size_t stagingBytes);

// Splits a triangle list into draws of at most maxIndices indices (whole triangles), rebasing each
// draw's indices on its smallest vertex (the draw's vertexOffset). The CPU Vulkan device shades a
// draw's whole vertex range for every batch of indices, so compact ranges keep the polar ground cheap.
// The index list is rewritten in place; the draws cover it in order (instanceCount 1).
std::vector<TreeDrawBatch> splitIndexedDraw(std::vector<uint32_t>& indices, uint32_t maxIndices);

// The segments of the water grid (segments wedges around the eye, segment i starting at azimuth
// i x 2 pi / segments, measured from +x towards +z) that the view projection x view can see, widened
// by marginRadians on each side for the waves' sideways motion; the whole circle when the view holds
// the vertical (looking down or up) or no narrower run covers it.
WaterWedge visibleWaterWedge(const glm::mat4& viewProjection, uint32_t segments, float marginRadians);

// The water grid's index list: quad (segment s, ring r) at 6 (s x rings + r), its corners (in terrain_water.vert's
// order) as points of a (segments + 1) x (rings + 1) lattice, column-major; column `segments` is the
// circle's closing edge. Shared corners are one index, so a device shades each point once per draw.
std::vector<uint32_t> waterGridIndices(uint32_t segments, uint32_t rings);

// The first ring (0 .. rings) of the water grid (rings growing geometrically from 0.25 out to
// outerRadius, as terrain_water.vert lays them) whose quads reach past clearRadius from the eye (world
// units): the rings inside lie under dry ground, hidden by it, and need not be drawn.
uint32_t firstWaterRing(float outerRadius, float clearRadius, uint32_t rings);

// Corner k (0..7) of the box from least to most: bit 0 picks most's x, bit 1 its y, bit 2 its z.
glm::vec3 boxCorner(const glm::vec3& least, const glm::vec3& most, int k);

// Whether the box (least and most corner, world units) may be inside the view projection x view's clip
// volume: false only when all eight corners lie beyond one of its planes (true for a box not finite).
bool boxMayBeSeen(const glm::mat4& viewProjection, const glm::vec3& least, const glm::vec3& most);

// A box's footprint in a shadow map's clip square (least x, least y, most x, most y): the bounds of its
// eight corners, exact for an orthographic view; a box or matrix without numbers covers everything.
glm::vec4 mapFootprint(const glm::mat4& map, const glm::vec3& least, const glm::vec3& most);

// Where on the screen any of the boxes (min x, min z, max x, max z; world units) between heights yLow and
// yHigh may show in the view projection x view, as an area of the clip square (min x, min y, max x, max y,
// -1 to 1): the bounds of their parts in front of the near plane, projected. The whole square when the
// list is empty (nothing known); none when no box is in view.
std::optional<glm::vec4> boxesScreenArea(const glm::mat4& viewProjection, const std::vector<glm::vec4>& boxes,
                                         float yLow, float yHigh);

// The clip-space transform that stretches an area of the clip square (min x, min y, max x, max y) over the
// whole square: applied after a view projection, its clip volume holds only what shows in the area.
glm::mat4 cropToArea(const glm::vec4& area);

// The pixels (x, y, width, height) of a width x height image under an area of the clip square (min x,
// min y, max x, max y; y down, as the viewport maps it) widened by margin (clip units) on every side and
// by one pixel for filtering, clamped to the image.
glm::uvec4 areaPixels(const glm::vec4& area, float margin, uint32_t width, uint32_t height);

// The area of the clip square (min x, min y, max x, max y) that pixels (x, y, width, height) of a width x
// height image cover.
glm::vec4 pixelsArea(const glm::uvec4& pixels, uint32_t width, uint32_t height);

// The sectors of trees and grass (kInstanceSectors around the world's centre) that the view projection
// x view can see from an eye eyeOffset world units (horizontally) from that centre: the view's run
// widened by how far a crown or tuft reaches sideways and by the eye's offset from the sectors' apex;
// all sectors when the eye is too far off for a run to be safe.
WaterWedge visibleInstanceWedge(const glm::mat4& viewProjection, float eyeOffset);

// The instances of `runs` (ascending offsets into their batch) the view projection x view may see: those
// of a block (ascending, not overlapping) whose box lies wholly beyond one side of its clip volume are
// left out; instances in no block are kept. Neighbouring runs are merged.
std::vector<InstanceRange> seenInstanceRuns(const std::vector<InstanceBlock>& blocks,
                                            const std::vector<InstanceRange>& runs, const glm::mat4& viewProjection);
