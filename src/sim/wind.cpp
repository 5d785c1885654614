// Stand-in wind: the weather process never starts, so the helicopter flies in still air. The height
// profile and the wind-at-height query are the real ones; they read the (zero) outputs.
#include "sim/wind.h"

#include <algorithm>
#include <cmath>

#include "sim/HeliState.h"

float windHeightFactor(float h) {
    if (h < 0.2f) return 0.3265748f;
    return std::clamp(std::log(h / 0.03f) / 5.809143f, 0.3f, 1.25f);
}

glm::vec3 windVelocityAt(const HeliState* heli, float scale, float h) {
    const WindState& w = heli->wind;
    const float f = windHeightFactor(h) * scale;
    return glm::vec3(-std::sin(w.outDirection) * w.outSpeed * f, w.outVertical * f,
                     -std::cos(w.outDirection) * w.outSpeed * f);
}

void stepWind(HeliState*, const InputState*, float) {}

glm::vec3 applyWindToHeli(HeliState* heli, const Settings*, const FlightParams*, float) { return heli->velocity; }

float gustLiftFactor(HeliState*, const FlightParams*, const glm::vec3&, float) { return 1.0f; }
