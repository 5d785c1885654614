#pragma once
// The blurred rotor discs: when they replace the blades, their push constants, and the disc mesh
// (pure functions; the Vulkan side is in the application object).
#include <cstdint>
#include <vector>

#include "scene/DiscPushConstants.h"
#include "scene/ModelVertex.h"
#include "sim/HeliState.h"

// Rings and segments of the disc mesh; 6 x 48 x 6 - 48 x 3 = 1584 vertices.
inline constexpr int kDiscRings = 6;
inline constexpr int kDiscSegments = 48;
inline constexpr uint32_t kDiscMeshVertexCount = 1584;
// Rotor speed fractions (rotor rpm / 1600) above which the blurred discs show.
inline constexpr float kDiscFadeStart = 0.375f;       // discs start fading in (detailed lighting)
inline constexpr float kMainDiscThreshold = 0.48487502f;  // main blades give way to the disc
inline constexpr float kTailDiscThreshold = 0.45f;    // tail blades give way to the disc
inline constexpr float kSimpleDiscThreshold = 0.9f;   // both, with simple lighting
// Coning slope of other pilots' discs: tan(0.3 degrees).
inline constexpr float kRemoteConingSlope = 0.005236036f;
// Model scale used where a model.cfg gives none that can be divided by.
inline constexpr float kDefaultModelScale = 0.004f;

// The model scale when it is finite and above 0, else kDefaultModelScale (so a model.cfg scale of 0
// or less never divides by zero).
float safeModelScale(float modelScale);
// Whether the main disc replaces the main blades (strictly above the threshold).
bool mainDiscShows(float fraction, bool simpleLighting);
// Whether the tail disc replaces the tail blades.
bool tailDiscShows(float fraction, bool simpleLighting);
// Whether the disc pass of the main view draws anything.
bool discsDrawn(float fraction, bool simpleLighting);
// Main disc constants: disc 0, fade s((f - 0.375) / 0.525), the given slopes, angle and swirl.
DiscPushConstants mainDiscPushConstants(float fraction, float coningSlope, float tiltX, float tiltZ, float angle);
// Tail disc constants: disc 2, fade s((f - 0.375) / 0.175), slopes 0, the main disc's angle and swirl.
DiscPushConstants tailDiscPushConstants(const DiscPushConstants& mainDisc, float fraction);
// Disc angle of the own helicopter: the main rotor angle (radians) minus the blade's own angle
// atan2(centre z, centre x) of the blade box.
float ownDiscAngle(float mainRotorAngle, const PartBounds& bladeBox);
// Disc angle of another pilot's helicopter: a fixed 35 radians per second of the tick counter.
float remoteDiscAngle(uint32_t ticksMs);
// Main disc constants of one helicopter: the own (base slot 0) with tan(its coning angle), its two
// disc-tilt slopes and its rotor angle; another pilot's with tan(0.3 degrees), no tilt and the fixed
// 35 radians per second.
DiscPushConstants heliDiscPushConstants(bool own, float fraction, float coningAngle, float tiltX, float tiltZ,
                                        float mainRotorAngle, const PartBounds& bladeBox, uint32_t ticksMs);
// The disc mesh in model units: rim at 3 / modelScale (3 world units) around (0, mainPos - 3, 0).
std::vector<ModelVertex> buildRotorDiscVertices(float modelScale, float mainPos);
