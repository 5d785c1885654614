#include "scene/reflection_cadence.h"

glm::mat4 planReflection(ReflectionCadence& c, uint32_t slot, bool live, const glm::mat4& viewProj) {
    if (slot >= kTerrainSlots) return viewProj;
    ++c.planned;
    // Only the frame right before may have drawn what this one samples: a gap (water out of view, a
    // bake, an update without a frame) leaves the image older than one frame, so this frame draws.
    const bool reuse = c.everyOtherFrame && live && c.heldFrame != 0 && c.heldFrame + 1 == c.planned;
    c.frame[slot] = c.planned;
    c.live[slot] = live;
    c.reuses[slot] = reuse;
    c.viewProj[slot] = viewProj;
    return reuse ? c.heldViewProj : viewProj;
}

bool reusesReflection(const ReflectionCadence& c, uint32_t slot) { return slot < kTerrainSlots && c.reuses[slot]; }

void noteReflectionDrawn(ReflectionCadence& c, uint32_t slot) {
    if (slot >= kTerrainSlots || c.reuses[slot]) return;
    // A bake's mirrored face is never what a live frame samples.
    if (!c.live[slot]) {
        c.heldFrame = 0;
        return;
    }
    c.heldFrame = c.frame[slot];
    c.heldViewProj = c.viewProj[slot];
}

uint32_t reflectionTargetOf(const ReflectionCadence& c, uint32_t slot) {
    return c.everyOtherFrame || slot >= kTerrainSlots ? 0 : slot;
}

uint32_t reflectionTargetCount(const ReflectionCadence& c) { return c.everyOtherFrame ? 1 : kTerrainSlots; }
