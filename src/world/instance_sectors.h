#pragma once
// Ordering of static instances (trees, grass tufts) by azimuth around the world's centre, so that the
// instances a view can see are a few contiguous runs and need no per-frame upload.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "world/InstanceSectors.h"

// One contiguous run of instances to draw: offset from the run's first instance and count.
struct InstanceRange {
    uint32_t offset = 0;
    uint32_t count = 0;
};

// The sector (0 .. sectors - 1) of the horizontal direction (dx, dz): sector i covers azimuths
// [i, i + 1) x 2 pi / sectors, measured from +x towards +z, as the water grid's segments.
uint32_t azimuthSector(float dx, float dz, uint32_t sectors);

// The order to store positions in (a permutation of their indices): those within nearRadius of centre
// first, then the others by sector, each group keeping its original order. Fills index to match.
std::vector<uint32_t> sectorOrder(const std::vector<glm::vec2>& positions, glm::vec2 centre, float nearRadius,
                                  uint32_t sectors, InstanceSectors& index);

// Appends the instances [from, to) to runs, merged into the last run when they follow it; an empty range
// adds nothing.
void appendRun(std::vector<InstanceRange>& runs, uint32_t from, uint32_t to);

// The runs to draw for the sectors [firstSector, firstSector + sectorCount) (wrapping past the last),
// with the near instances; neighbouring runs merged, empty runs left out. A count of at least the
// number of sectors gives the near instances and every sector; an index without sectors, the near ones.
std::vector<InstanceRange> visibleInstanceRanges(const InstanceSectors& index, uint32_t firstSector,
                                                 uint32_t sectorCount);

inline constexpr uint32_t kInstanceSectors = 64;    // azimuth sectors of trees and grass
inline constexpr float kTreeAlwaysRadius = 60.0f;   // world units: trees this near the centre are always drawn
inline constexpr float kTreeReach = 15.0f;          // world units: widest crown half-width a tree may have
inline constexpr float kGrassAlwaysRadius = 20.0f;  // world units: grass this near the centre is always drawn
inline constexpr float kGrassReach = 1.0f;          // world units: widest tuft half-width

// Applies sectorOrder to items[first, first + count) by their horizontal (x, z) positions.
template <class Item>
InstanceSectors sortRunBySector(std::vector<Item>& items, size_t first, size_t count, glm::vec2 centre,
                                float nearRadius) {
    std::vector<glm::vec2> positions(count);
    for (size_t i = 0; i < count; ++i) positions[i] = {items[first + i].position.x, items[first + i].position.z};
    InstanceSectors index;
    const std::vector<uint32_t> order = sectorOrder(positions, centre, nearRadius, kInstanceSectors, index);
    std::vector<Item> sorted(count);
    for (size_t i = 0; i < count; ++i) sorted[i] = items[first + order[i]];
    std::copy(sorted.begin(), sorted.end(), items.begin() + std::ptrdiff_t(first));
    return index;
}
