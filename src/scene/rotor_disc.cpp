/*
 * Pure helpers for the blurred rotor discs. Threshold tests on the rotor speed fraction decide
 * when discs replace blades. The push-constant builders derive fade, swirl, coning, tilt and spin
 * angle from that fraction and the helicopter's state. buildRotorDiscVertices makes the flat disc
 * mesh. The tail disc's constants start from the main disc's, so the main ones are built first.
 */
#include "scene/rotor_disc.h"

#include <algorithm>
#include <cmath>

#include "app/math_constants.h"
#include "world/world_math.h"

namespace {

// r is the fraction of the rim (0..1) and w the angle; uv maps the unit disc onto the texture
// square, so the centre samples (0.5, 0.5).
ModelVertex discPoint(float r, float w, float rim, float height) {
    ModelVertex v;
    v.position = {r * std::cos(w) * rim, height, r * std::sin(w) * rim};
    v.normal = {0.0f, 1.0f, 0.0f};
    v.uv = {(r * std::cos(w) + 1.0f) / 2.0f, (r * std::sin(w) + 1.0f) / 2.0f};
    v.slot = 0;
    return v;
}

}  // namespace

float safeModelScale(float modelScale) {
    return std::isfinite(modelScale) && modelScale > 0.0f ? modelScale : kDefaultModelScale;
}

bool mainDiscShows(float f, bool simpleLighting) {
    return simpleLighting ? f > kSimpleDiscThreshold : f > kMainDiscThreshold;
}

bool tailDiscShows(float f, bool simpleLighting) {
    return simpleLighting ? f > kSimpleDiscThreshold : f > kTailDiscThreshold;
}

bool discsDrawn(float f, bool simpleLighting) { return simpleLighting ? f > kSimpleDiscThreshold : f > kDiscFadeStart; }

DiscPushConstants mainDiscPushConstants(float f, float coningSlope, float tiltX, float tiltZ, float angle) {
    DiscPushConstants p;
    p.disc = 0;
    // The fade argument is 0 at f = 0.375 and 1 at f = 0.9; swirl grows by 2 pi per further 0.375,
    // reaching 2 pi at f = 0.75.
    p.fade = smoothRamp((f - kDiscFadeStart) / 0.525f);
    p.coningSlope = coningSlope;
    p.tiltX = tiltX;
    p.tiltZ = tiltZ;
    p.angle = angle;
    p.swirl = 2.0f * kPi * (f - kDiscFadeStart) / kDiscFadeStart;
    return p;
}

DiscPushConstants tailDiscPushConstants(const DiscPushConstants& mainDisc, float f) {
    DiscPushConstants p = mainDisc;
    p.disc = 2;
    // The tail disc fades over a shorter span, its argument reaching 1 at f = 0.55.
    p.fade = smoothRamp((f - kDiscFadeStart) / 0.175f);
    p.coningSlope = 0.0f;
    p.tiltX = 0.0f;
    p.tiltZ = 0.0f;
    return p;
}

float ownDiscAngle(float mainRotorAngle, const PartBounds& bladeBox) {
    const float centreX = (bladeBox[0] + bladeBox[3]) * 0.5f;
    const float centreZ = (bladeBox[2] + bladeBox[5]) * 0.5f;
    return mainRotorAngle - std::atan2(centreZ, centreX);
}

// Minus 0.035 radians per millisecond, i.e. 35 radians per second in the decreasing direction.
float remoteDiscAngle(uint32_t ticksMs) { return -static_cast<float>(ticksMs) * 0.035f; }

DiscPushConstants heliDiscPushConstants(bool own, float f, float coningAngle, float tiltX, float tiltZ,
                                        float mainRotorAngle, const PartBounds& bladeBox, uint32_t ticksMs) {
    if (!own) return mainDiscPushConstants(f, kRemoteConingSlope, 0.0f, 0.0f, remoteDiscAngle(ticksMs));
    return mainDiscPushConstants(f, std::tan(coningAngle), tiltX, tiltZ, ownDiscAngle(mainRotorAngle, bladeBox));
}

std::vector<ModelVertex> buildRotorDiscVertices(float modelScale, float mainPos) {
    // Example: scale 0.004 gives a rim of 750 model units.
    const float rim = 3.0f / safeModelScale(modelScale);
    const float height = mainPos - 3.0f;
    std::vector<ModelVertex> out;
    out.reserve(kDiscMeshVertexCount);
    for (int i = 0; i < kDiscRings; ++i) {
        const float ri = float(i) / kDiscRings;
        const float ro = float(i + 1) / kDiscRings;
        for (int k = 1; k <= kDiscSegments; ++k) {
            // k % kDiscSegments makes the last segment end exactly at angle 0, closing each ring.
            // Ring 0 is a fan of 48 triangles from the centre, and outer rings have two triangles
            // per segment: 144 + 5 x 288 = 1584 vertices.
            const float a = float(k % kDiscSegments) * 2.0f * kPi / kDiscSegments;
            const float p = float(k - 1) * 2.0f * kPi / kDiscSegments;
            if (i == 0) {
                out.push_back(discPoint(0.0f, 0.0f, rim, height));
                out.push_back(discPoint(ro, a, rim, height));
                out.push_back(discPoint(ro, p, rim, height));
            } else {
                out.push_back(discPoint(ri, p, rim, height));
                out.push_back(discPoint(ri, a, rim, height));
                out.push_back(discPoint(ro, p, rim, height));
                out.push_back(discPoint(ro, p, rim, height));
                out.push_back(discPoint(ri, a, rim, height));
                out.push_back(discPoint(ro, a, rim, height));
            }
        }
    }
    return out;
}
