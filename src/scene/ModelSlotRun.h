#pragma once
// A run of consecutive triangles of a model part that sample one texture slot.
#include <cstdint>

struct ModelSlotRun {
    uint32_t slot = 0;        // the texture slot of the run's provoking vertices
    uint32_t firstIndex = 0;  // into the part's index list, a multiple of three
    uint32_t indexCount = 0;  // three per triangle
};
