#pragma once
// Wind and gusts: the weather process and its effect on the helicopter.
// Stand-in until the wind model lands: the wind never starts, so the helicopter flies in still air.
#include <glm/vec3.hpp>

struct HeliState;
struct InputState;
struct Settings;
struct FlightParams;

// Wind strength factor for a height above ground (height units): log profile, 1 at 10, 0.3..1.25.
float windHeightFactor(float h);

// The wind at height h above ground, scaled by `scale` (world units per metre), world units/s.
glm::vec3 windVelocityAt(const HeliState* heli, float scale, float h);

// The weather process for one step, driven by the pilot's Wind option.
void stepWind(HeliState* heli, const InputState* input, float dt);

// The wind acting on the helicopter for one step; returns the air velocity (velocity minus wind).
glm::vec3 applyWindToHeli(HeliState* heli, const Settings* settings, const FlightParams* params, float dt);

// Thrust factor from a sudden change of air speed (1 without wind).
float gustLiftFactor(HeliState* heli, const FlightParams* params, const glm::vec3& airVelocity, float dt);
