/*
 * Works out the texture array size from four device limits: each limit's room beside the scene
 * samplers is taken, the smallest wins, and the result is capped at kModelTextureSlots.
 */
#include "scene/texture_slots.h"

#include <algorithm>

#include "scene/ModelTextureSet.h"

uint32_t modelTextureSlotCount(uint32_t perStageSamplers, uint32_t perStageSampledImages, uint32_t setSamplers,
                               uint32_t setSampledImages) {
    uint32_t slots = kModelTextureSlots;
    for (const uint32_t limit : {perStageSamplers, perStageSampledImages, setSamplers, setSampledImages}) {
        // A limit of 16 leaves room for 12; a limit of 4 or less leaves room for 1.
        const uint32_t room = limit > kSceneFragmentSamplers ? limit - kSceneFragmentSamplers : 1u;
        slots = std::min(slots, room);
    }
    return std::max(slots, 1u);
}
