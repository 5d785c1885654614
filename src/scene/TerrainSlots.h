#pragma once
#include <cstdint>

inline constexpr uint32_t kTerrainSlots = 3;  // frames in flight
