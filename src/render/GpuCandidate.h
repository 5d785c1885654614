#pragma once
// A device that passed the suitability test, as the GPU choice sees it.
#include <cstdint>
#include <string>

struct GpuCandidate {
    std::string name;        // the device name the driver reports
    int32_t deviceType = 0;  // VkPhysicalDeviceType (4 = CPU)
    uint64_t vramBytes = 0;  // largest device-local heap, bytes
};
