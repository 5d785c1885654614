#pragma once
// The part of the water surface's polar grid that a view can see: a run of whole segments (wedges
// around the eye), starting at firstSegment and wrapping past the last segment to the first.
#include <cstdint>

struct WaterWedge {
    uint32_t firstSegment = 0;  // 0 .. segments - 1
    uint32_t segmentCount = 0;  // 1 .. segments; segments means the whole circle
};
