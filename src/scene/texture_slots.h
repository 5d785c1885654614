#pragma once
// How many texture slots a model's descriptor set gets on this device (pure function).
#include <cstdint>

// Combined image samplers the scene set (set 0) gives the fragment stage: sky box, sun shadow map,
// rotor disc, disc shadow map.
inline constexpr uint32_t kSceneFragmentSamplers = 4;

// The texture array size: the design's 32 slots, fewer when the device's per-stage or per-set
// sampler and sampled-image limits cannot hold them beside the scene set's samplers; at least 1.
uint32_t modelTextureSlotCount(uint32_t perStageSamplers, uint32_t perStageSampledImages, uint32_t setSamplers,
                               uint32_t setSampledImages);
