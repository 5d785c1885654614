#pragma once
// How one run of instances is ordered for culling to the view: first the instances within the near
// radius of the world's centre (drawn in every view), then the rest by azimuth sector around that centre.
#include <cstdint>
#include <vector>

struct InstanceSectors {
    uint32_t nearCount = 0;        // instances at the start of the run drawn in every view
    std::vector<uint32_t> starts;  // sectors + 1 offsets into the run; sector i is [starts[i], starts[i + 1])
};
