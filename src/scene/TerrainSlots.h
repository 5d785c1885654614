#pragma once
#include <cstdint>

#include "render/FrameSlots.h"

// The generated airfield's per-frame state (uniforms, reflection plans) is kept per frame slot.
inline constexpr uint32_t kTerrainSlots = uint32_t(MAX_FRAMES_IN_FLIGHT);
