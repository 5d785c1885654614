/*
 * Puts the helicopter back at its start and eases the camera's look-at point toward it. resetHeli
 * places it at the current airfield's configured start, or at a fixed default, then zeroes motion,
 * crash, wreck, particle and rotor state. stepPosition calls it when the helicopter leaves the
 * flying area, after setting the camera's followDistance to 0. followCameraTarget runs per frame
 * on the same HeliState.
 */
#include "sim/heli_reset.h"

#include <algorithm>
#include <cmath>

#include "app/Settings.h"
#include "sim/CameraState.h"
#include "sim/HeliState.h"
#include "sim/flight_model.h"
#include "sim/training.h"
#include "world/terrain.h"

namespace {
constexpr float kDefaultStartX = -10.0f;
constexpr float kNearHorizontalRate = 6.981317f;  // 400 deg/s read as rad/s
constexpr float kNearVerticalRate = 9.306095f;    // 533.2 deg/s read as rad/s
constexpr float kRadPerDeg = 0.017453292f;

// Clamps rate*dt to 0..1. For example, a rate of 6.98 with dt 0.2 gives 1.396, clamped to 1, so
// lookAt lands exactly on the position.
float followFactor(float rate, float dt) { return std::min(1.0f, std::max(0.0f, rate * dt)); }
}  // namespace

void resetHeli(HeliState* heli, const Settings* settings) {
    bool placed = false;
    // An entry holds x, z and the heading in that order.
    const auto it = settings->resetPositions.find(settings->airfield);
    if (it != settings->resetPositions.end()) {
        const float x = it->second[0], z = it->second[1], heading = it->second[2];
        // A start in water is refused, and the default start below is used instead.
        if (!isUnderWater(x, z)) {
            heli->position = glm::vec3(x, getTerrainHeight(x, z), z);
            heli->attitude[0] = 0.0f;
            heli->attitude[1] = 0.0f;
            // A rotation about the vertical axis only, by the heading, with level pitch and roll.
            heli->attitude[2] = std::sin(heading / 2.0f);
            heli->attitude[3] = std::cos(heading / 2.0f);
            heli->yaw = heading;
            placed = true;
        }
    }
    if (!placed) {
        // The default start takes no terrain height, so y is 0.
        heli->position = glm::vec3(kDefaultStartX, 0.0f, 0.0f);
        heli->attitude[0] = heli->attitude[1] = heli->attitude[2] = 0.0f;
        heli->attitude[3] = 1.0f;
        heli->yaw = 0.0f;
    }
    heli->velocity = glm::vec3(0.0f);
    heli->pitch = 0.0f;
    heli->roll = 0.0f;

    abortTrainingFailure(heli);
    heli->crashed = false;
    heli->tipOverRecovery = false;

    heli->wreckParts.fill(WreckPartState{});
    heli->canopyLost = heli->gearLost = heli->boomLost = heli->wreckActive = false;

    heli->dustParticles.clear();
    heli->dustEmission = 0.0f;
    heli->smokeParticles.clear();
    heli->smokeEmission = 0.0f;
    heli->splashEmission = 0.0f;
    heli->splashEvent = false;
    heli->waterEntered = false;
    heli->crashTime = 0;

    heli->rotorRpm = 0.0f;
    heli->rotorRpmState = 0.0f;
    heli->yawRate = heli->pitchRate = heli->rollRate = 0.0f;
    heli->thrustLagged = 0.0f;
    heli->axialForce = 0.0f;
    heli->axialAirspeed = 0.0f;
    heli->airspeed = 0.0f;
    heli->governorTarget = 0.0f;
    heli->governorIntegral = 0.0f;
    heli->motorTorque = 0.0f;
    heli->motorOutput = 0.0f;
    clearNonFiniteRunningState(heli);
}

void followCameraTarget(HeliState* heli, const CameraState* camera, float dt) {
    float horizontal, vertical;
    // The fixed near rates apply after a reset (followDistance 0) while camSpeed is under 400.
    if (camera->followDistance < 10.0f && camera->camSpeed < 400.0f) {
        horizontal = kNearHorizontalRate;
        vertical = kNearVerticalRate;
    } else {
        horizontal = camera->camSpeed * kRadPerDeg;
        // For example, a camSpeed of 90 gives a horizontal rate of 1.571 and a vertical rate of
        // 2.094.
        vertical = 1.333f * horizontal;
    }
    // Clamped so a long step or a high camera speed never overshoots the helicopter.
    const float b = followFactor(horizontal, dt);
    const float c = followFactor(vertical, dt);
    heli->lookAt.x += (heli->position.x - heli->lookAt.x) * b;
    heli->lookAt.y += (heli->position.y - heli->lookAt.y) * c;
    heli->lookAt.z += (heli->position.z - heli->lookAt.z) * b;
}
