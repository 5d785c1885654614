#pragma once
// One GPU the user may pick on the Graphics page.
#include <cstdint>
#include <string>

struct GpuChoice {
    std::string name;        // the device name the driver reports
    int32_t deviceType = 0;  // VkPhysicalDeviceType: 1 integrated, 2 discrete, 3 virtual, 0 other
};
