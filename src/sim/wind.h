#pragma once
// Wind and gusts: the weather process (presets, weather periods, slow noise, turbulence, gusts and
// lulls, fading in and out with the Wind option) and its effect on the helicopter. Speeds in the
// WindState are metres per second; the helicopter feels them scaled by worldScale and by height.
// Main thread only: the module's generator has no lock.
#include <cstdint>
#include <functional>

#include <glm/vec3.hpp>

struct HeliState;
struct InputState;
struct Settings;
struct FlightParams;
struct WindState;

// Wind strength factor for a height above ground (metres): log profile, 1 at 10, 0.3..1.25,
// 0.3265748 below 0.2.
float windHeightFactor(float h);

// The wind at height h (metres) above ground, scaled by `scale` (world units per metre), world units/s.
// Callers test heli->wind.running first.
glm::vec3 windVelocityAt(const HeliState* heli, float scale, float h);

// Picks the next weather: preset, target speed, hold time, direction and the next gust. `first`
// (or a negative preset) draws a fresh preset and sets the direction and speed at once.
void scheduleWind(WindState* wind, bool first);

// The weather process for one step, driven by the pilot's Wind option. A dt that is not finite or
// not above 0 changes nothing.
void stepWind(HeliState* heli, const InputState* input, float dt);

// The wind acting on the helicopter for one step (airborne factor, body turbulence, weathervane);
// returns the air velocity (velocity minus the local wind; the velocity itself while the wind is
// stopped). A dt that is not finite or not above 0 changes nothing.
glm::vec3 applyWindToHeli(HeliState* heli, const Settings* settings, const FlightParams* params, float dt);

// Thrust factor from a sudden change of horizontal air speed (1 while the wind is stopped),
// 0.9..1.1. A dt that is not finite or not above 0 gives 1 and changes nothing.
float gustLiftFactor(HeliState* heli, const FlightParams* params, const glm::vec3& airVelocity, float dt);

// Ornstein-Uhlenbeck step of x with strength sigma and time constant tau (s), one normal draw.
void ouNoiseStep(float* x, float sigma, float tau, float dt);

// Uniform [0, 1) from the wind's generator (one 32-bit draw).
float windUniform();

// Standard normal value from the wind's generator by the polar method.
float windNormal();

// Seeds the wind's generator (tests and benchmarks; otherwise it seeds itself once, on first use,
// from the platform's random device).
void seedWindRandom(uint32_t seed);

// Replaces the wind's generator by a source of 32-bit draws (tests); an empty source restores it.
void setWindDrawSource(std::function<uint32_t()> source);

// Back to the program-start state: generator unseeded, no replacement source.
void resetWindRandom();
