#pragma once
// The GPU choice's outcome (app_device.cpp): the suitable GPUs offered on the Graphics page, the one
// in use and the sample count taken from it. Held by the application object as `gpuChoice`.
#include <vulkan/vulkan.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/GpuChoice.h"

struct GpuChoiceState {
    std::vector<GpuChoice> choices;  // the suitable GPUs, as listed on the Graphics page
    std::string automaticName;       // the GPU the automatic choice takes
    std::string inUse;               // name of the GPU in use
    bool restartRequested = false;   // the Graphics page asked for a restart to apply a new choice
    VkSampleCountFlagBits msaaSamples = VK_SAMPLE_COUNT_1_BIT;  // sample count of the main pass
    int32_t maxMsaaSamples = 1;  // the device's highest count for colour and depth together
    bool cpuDevice = false;      // the device in use rasterises on the processor (lavapipe)
};
