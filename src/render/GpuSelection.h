#pragma once
// The outcome of the GPU choice over the suitable devices.
#include <cstdint>
#include <string>
#include <vector>

#include "render/GpuChoice.h"

struct GpuSelection {
    int32_t selected = -1;          // index into the candidate list; -1 when nothing was selected
    bool chosenByName = false;      // the `gpu` setting named the selected device
    std::vector<GpuChoice> choices; // every candidate that is not a CPU device, in order
    std::string automaticName;      // the device the automatic choice picks; empty when none
};
