#pragma once
// Particle effects held in HeliState's lists: rotor-wash dust or snow, exhaust smoke, water spray.
// Lengths are world units, times seconds. Main thread only.
#include <array>
#include <cstddef>

struct HeliState;
struct Settings;
struct FlightParams;

// The particle vertex buffer holds 25,200 vertices, six per particle quad; the three lists share
// it, so their caps must add up to exactly what it holds.
inline constexpr size_t kParticleBufferVertices = 25200;
inline constexpr size_t kVerticesPerParticle = 6;
inline constexpr size_t kMaxDustParticles = 2000;
inline constexpr size_t kMaxSmokeParticles = 400;
inline constexpr size_t kMaxSplashParticles = 1800;
static_assert((kMaxDustParticles + kMaxSmokeParticles + kMaxSplashParticles) * kVerticesPerParticle ==
                  kParticleBufferVertices,
              "particle caps and the particle vertex buffer must stay in step");

// Ages, moves and emits the rotor-wash particles (dt in seconds).
void updateRotorWash(HeliState& heli, const Settings& settings, const FlightParams& params, float dt);
// Ages, moves and emits the exhaust smoke particles (dt in seconds).
void updateExhaustSmoke(HeliState& heli, const Settings& settings, const FlightParams& params, float dt);
// Updates the water splash, rings and spray; consumes the pending splash (dt in seconds).
void updateWaterSplash(HeliState& heli, const Settings& settings, const FlightParams& params, float dt);
// Reach of a box's longest axis (min x, y, z, max x, y, z) times scale; 0 for an empty box.
float largestHalfExtent(const std::array<float, 6>& box, float scale);
