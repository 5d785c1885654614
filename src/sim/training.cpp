// Hovering trainer (heading hold, levelling, height hold), the rescue switch, and random in-flight
// failures with their pass and fail rules. Everything but the failure bookkeeping writes only the
// step's working copy of the input, plus the helicopter's velocity where an aid damps or pushes it.
#include "sim/training.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include <glm/geometric.hpp>

#include "app/Settings.h"
#include "app/math_constants.h"
#include "sim/CameraState.h"
#include "sim/FlightParams.h"
#include "sim/HeliState.h"
#include "sim/InputState.h"
#include "sim/flight_math.h"
#include "sim/flight_model.h"
#include "sim/heli_reset.h"
#include "sim/stick_input.h"
#include "sim/uniform_draw.h"
#include "world/terrain.h"

namespace {

constexpr float kProbeTime = 0.001f;       // s of the probe rotation (quatProbeRotate)
constexpr float kTrainerMaxRate = kPi;     // rad/s of the trainer's levelling
constexpr float kTrainerGain = 8.0f;
constexpr float kRescueMaxRate = 10.471976f;  // rad/s, 600 degrees per second
constexpr float kRescueGain = 20.0f;
constexpr float kRescueCollective = 0.455f;
constexpr float kHoldHeight = 0.5f;        // world units above ground from which the trainer flies
constexpr float kResultShown = 3.0f;       // s a failure result stays on the display
constexpr float kLandedToPass = 1.5f;      // s on the ground that pass a failure

// The failure generator, seeded once on first use; separate from the wind's.
struct TrainingRandom {
    std::mt19937 engine;
    bool seeded = false;
};
TrainingRandom g_random;

bool usableStep(float dt) { return dt > 0.0f && std::isfinite(dt); }

// Rudder that turns the heading reference towards the pilot at up to 70 % of the full yaw rate.
void holdHeadingTowardsPilot(const HeliState* heli, InputState* work, const Settings* settings,
                             const FlightParams* params, const CameraState* camera, float heightAbove) {
    work->rudder = 0.0f;
    if (heightAbove < kHoldHeight) return;
    const float dx = camera->eye.x - heli->position.x, dz = camera->eye.z - heli->position.z;
    const float distance = std::sqrt(dx * dx + dz * dz);
    if (!(distance > 1.0f)) return;
    float hx, hz, probeTurn;
    if (!horizontalHeading(heli->attitude, settings, &hx, &hz)) return;
    const float err = signedAngle(hx, hz, dx / distance, dz / distance);
    if (!headingTurnOfYawProbe(heli->attitude, settings, hx, hz, &probeTurn)) return;
    // Heading change per radian of yaw.
    const float delta = probeTurn / kProbeTime;
    if (!(std::fabs(delta) > 0.1f)) return;
    const float maxRate = 0.7f * params->yawRateMax;
    const float rate = clampf(4.0f * err / delta, -maxRate, maxRate);
    work->rudder = clampf(rate / std::max(0.001f, params->yawRateMax), -1.0f, 1.0f);
}

// Collective that flies the helicopter to the pilot's eye height (at least 1 unit above ground).
void holdHeight(HeliState* heli, InputState* work, const Settings* settings, const FlightParams* params,
                const CameraState* camera, float ground, float dt) {
    if (work->hold) {  // the pilot's collective stays
        heli->altitudeHoldIntegral = 0.0f;
        return;
    }
    const float headspeed = targetHeadspeed(settings, params, work);
    if (heli->position.y - ground < kHoldHeight && heli->rotorRpm < 0.9f * headspeed) {
        work->collective = 0.0f;  // not spooled up on the ground
        heli->altitudeHoldIntegral = 0.0f;
        return;
    }
    const float scale = params->worldScale;
    const float gravity = params->gravity * scale;
    const float targetY = std::max(ground + 1.0f, camera->eye.y);
    const float e = targetY - heli->position.y;
    heli->altitudeHoldIntegral = clampf(heli->altitudeHoldIntegral + e * dt, -2.0f, 2.0f);
    const float climb = clampf(2.0f * e, -1.5f * scale, 1.5f * scale);
    const float accel =
        clampf(0.8f * heli->altitudeHoldIntegral + 5.0f * (climb - heli->velocity.y), -0.5f * gravity, 0.5f * gravity);

    const glm::vec3 up = bodyUpVector(heli->attitude);
    const float va = glm::dot(heli->velocity, up);
    const float authority = heli->rotorRpmRaw / usableGovRpm(params->govRpm);
    const float thrustPerSine =
        scale / 2.2f * 1.35f * params->thrustK * heli->rotorRpm * heli->rotorRpm * authority;
    float sine = 1.0f;
    if (thrustPerSine > 1e-6f) {
        const float drag = ((0.7f * params->pitchResponse + params->heaveDamp + std::fabs(va) * params->dragQuadAxial) *
                                params->mass +
                            0.4f * params->dragLin) *
                           va;
        sine = (drag + (gravity + accel) * params->mass / std::max(0.4f, up.y)) / thrustPerSine;
    }
    const float thetaMax = params->maxCollectiveDeg * kPi / 180.0f;
    const float sinThetaMax = std::sin(thetaMax);
    work->collective = std::asin(clampf(sine, -sinThetaMax, sinThetaMax)) / std::max(0.001f, thetaMax);
}

// The first pass of a failure: its parameters, and the parts that come off.
void startFailure(HeliState* heli, const InputState* work) {
    const int32_t id = std::min(7, static_cast<int32_t>(randomRange(1.0f, 8.0f)));
    heli->failureAge = 0.0f;
    heli->failureGroundTime = 0.0f;
    heli->failure = id;
    heli->failureSign = randomRange(0.0f, 1.0f) < 0.5f ? -1.0f : 1.0f;
    switch (id) {
        case FailureDrift:
            heli->driftAxis = std::min(2, static_cast<int32_t>(randomRange(0.0f, 3.0f)));
            heli->driftStrength = heli->driftAxis == 1 ? randomRange(0.12f, 0.22f) : randomRange(0.15f, 0.3f);
            break;
        case FailureCollectiveStuck:
            heli->stuckCollective = work->collective;
            break;
        case FailureLandingGearLost:
            heli->gearLost = true;
            heli->gearPose = heli->pose;
            break;
        case FailureCanopyLost:
            heli->canopyLost = true;
            heli->canopyPose = heli->pose;
            break;
        case FailureCyclicOscillation:
            heli->oscillationAxes = std::min(3, static_cast<int32_t>(randomRange(1.0f, 4.0f)));
            heli->oscillationFrequencyElevator = randomRange(2.0f, 6.0f);
            heli->oscillationFrequencyAileron = randomRange(5.0f, 15.0f);
            break;
        default:
            break;
    }
    std::printf("> Training: failure %d after %.1f s\n", id, heli->failureClock);
    std::fflush(stdout);
}

// What a failure in progress does to the working copy (and, drifting, to the velocity).
void applyFailureEffect(HeliState* heli, InputState* work, const FlightParams* params, float dt) {
    heli->failureAge += dt;
    const float ramp = std::min(1.0f, heli->failureAge);
    switch (heli->failure) {
        case FailureTailRotor:
            work->rudder = ramp * heli->failureSign;
            break;
        case FailureDrift:
            if (heli->airborneTime > 0.1f) {
                heli->velocity[heli->driftAxis] +=
                    heli->failureSign * heli->driftStrength * params->worldScale * params->gravity * ramp * dt;
            }
            break;
        case FailureCollectiveStuck:
            work->collective = heli->stuckCollective;
            break;
        case FailurePowerLoss:
            work->hold = true;
            break;
        case FailureCyclicOscillation:
            if (heli->oscillationAxes & 1) {
                work->elevator = clampf(
                    work->elevator + std::sin(kTwoPi * heli->oscillationFrequencyElevator * heli->failureAge) * ramp * 0.3f,
                    -1.0f, 1.0f);
            }
            if (heli->oscillationAxes & 2) {
                work->aileron = clampf(
                    work->aileron + 0.45f * ramp * std::sin(kTwoPi * heli->oscillationFrequencyAileron * heli->failureAge),
                    -1.0f, 1.0f);
            }
            break;
        default:  // landing gear and canopy: the part is gone, nothing more
            break;
    }
}

// Ends the failure in progress with a result shown for a while.
void recordFailureResult(HeliState* heli, int32_t result) {
    heli->failuresAttempted += 1;
    if (result > 0) heli->failuresPassed += 1;
    heli->failure = FailureNone;
    heli->failureClock = 0.0f;
    heli->lastFailureResult = result;
    heli->failureResultTime = kResultShown;
    heli->failureDue = -1.0f;
}

}  // namespace

bool levellingCommand(const HeliState* heli, float maxRate, float gain, float* rollRate, float* pitchRate,
                      float* upComponent) {
    *rollRate = 0.0f;
    *pitchRate = 0.0f;
    const glm::vec3 up = bodyUpVector(heli->attitude);
    float probe[4];
    quatProbeRotate(heli->attitude, 1.0f, 0.0f, 0.0f, probe);
    const glm::vec3 upRoll = bodyUpVector(probe);
    quatProbeRotate(heli->attitude, 0.0f, 1.0f, 0.0f, probe);
    const glm::vec3 upPitch = bodyUpVector(probe);

    const float t = clampf(up.y, -1.0f, 1.0f);
    *upComponent = t;
    const float tilt = std::acos(t);

    // How the up axis moves per radian of roll and of pitch, and where it should go.
    const glm::vec3 j1 = (upRoll - up) / kProbeTime;
    const glm::vec3 j2 = (upPitch - up) / kProbeTime;
    glm::vec3 wanted = glm::vec3(0.0f, 1.0f, 0.0f) - up * t;
    // Upside down the way up is (nearly) undefined: roll out. Nearly upright the small wanted vector
    // still points the way back; replacing it there would roll the helicopter away from level
    // until the tilt reached the threshold. Only a vanishing one falls back (its rate is ~0 anyway).
    const float wantedLen = glm::length(wanted);
    if (wantedLen < 0.05f && (t < 0.0f || wantedLen < 1e-6f)) wanted = j1;

    const float e = glm::dot(j1, j1), g = glm::dot(j2, j2), h = glm::dot(j1, j2);
    const float det = g * e - h * h;
    if (std::fabs(det) < 1e-8f) return false;
    const glm::vec3 unit = wanted / glm::length(wanted);
    const float a = glm::dot(j1, unit), b = glm::dot(j2, unit);
    const float p = (g * a - b * h) / det;  // least-squares roll and pitch rates
    const float q = (e * b - a * h) / det;
    const float len = std::sqrt(p * p + q * q);
    if (len < 1e-6f) return false;
    const float k = std::min(tilt * gain, maxRate) / len;
    *rollRate = p * k;
    *pitchRate = q * k;
    return true;
}

void countDownFailureResult(HeliState* heli, float dt) {
    if (heli->failureResultTime > 0.0f) heli->failureResultTime = std::max(0.0f, heli->failureResultTime - dt);
}

void applyHoverTrainer(HeliState* heli, InputState* work, const Settings* settings, const FlightParams* params,
                       const CameraState* camera, float dt) {
    const int32_t mode = heli->crashed ? HoverTrainerOff : work->trainerMode;
    heli->trainerInEffect = mode;
    if (mode == HoverTrainerOff) {
        heli->altitudeHoldIntegral = 0.0f;
        return;
    }
    const float ground = getTerrainHeight(heli->position.x, heli->position.z);
    const float heightAbove = heli->position.y - ground;

    if (mode == HoverTrainerCyclic || mode == HoverTrainerCollective) {
        holdHeadingTowardsPilot(heli, work, settings, params, camera, heightAbove);
    }
    if (mode == HoverTrainerCollective || mode == HoverTrainerRudder) {
        work->elevator = 0.0f;
        work->aileron = 0.0f;
        float roll, pitch, up;
        if (levellingCommand(heli, kTrainerMaxRate, kTrainerGain, &roll, &pitch, &up)) {
            work->rollRateOverride = roll;
            work->pitchRateOverride = pitch;
        } else {
            work->rollRateOverride = 0.0f;
            work->pitchRateOverride = 0.0f;
        }
        work->rateOverride = true;
        if (heightAbove >= kHoldHeight && usableStep(dt)) {
            const float damping = expD(-dt / 0.6f);
            heli->velocity.x *= damping;
            heli->velocity.z *= damping;
        }
    }
    if (mode == HoverTrainerCyclic || mode == HoverTrainerRudder) {
        holdHeight(heli, work, settings, params, camera, ground, usableStep(dt) ? dt : 0.0f);
    }
}

void applyRescue(HeliState* heli, InputState* work, const FlightParams* params) {
    if (!work->rescue || heli->crashed) {
        heli->rescueActive = false;
        return;
    }
    heli->rescueActive = true;
    float roll, pitch, up;
    if (!levellingCommand(heli, kRescueMaxRate, kRescueGain, &roll, &pitch, &up)) return;
    work->rateOverride = true;
    work->rollRateOverride = roll;
    work->pitchRateOverride = pitch;
    work->aileron = clampf(roll / std::max(0.001f, params->rollRateMax), -1.0f, 1.0f);
    work->elevator = clampf(-pitch / std::max(0.001f, params->pitchRateMax), -1.0f, 1.0f);
    work->collective = kRescueCollective * up;  // away from the ground, upright or inverted
}

void applyTrainingFailures(HeliState* heli, InputState* work, const FlightParams* params, float dt) {
    if (!usableStep(dt)) return;
    if (!work->randomFailures) {
        // Switched off: a failure in progress ends without a result.
        if (heli->failure != FailureNone || heli->failureDue >= 0.0f) {
            heli->failure = FailureNone;
            heli->failureClock = 0.0f;
            heli->failureDue = -1.0f;
        }
        return;
    }
    if (heli->failure == FailureNone) {
        if (heli->crashed || heli->rotorRpm <= 0.5f * params->govRpm) {
            heli->failureClock = 0.0f;
            heli->failureDue = -1.0f;
            return;
        }
        if (heli->failureDue < 0.0f) heli->failureDue = randomRange(25.0f, 50.0f);
        heli->failureClock += dt;
        if (heli->failureClock < heli->failureDue || heli->airborneTime < 1.0f) return;
        startFailure(heli, work);
    }
    applyFailureEffect(heli, work, params, dt);
}

void checkTrainingFailureResult(HeliState* heli, Settings* settings, const InputState* work, float dt) {
    if (!usableStep(dt) || !work->randomFailures || heli->failure == FailureNone) return;
    if (heli->crashed) {
        recordFailureResult(heli, -1);  // the frame loop's crash reset follows
        return;
    }
    if (heli->airborneTime >= 0.25f) {
        heli->failureGroundTime = 0.0f;
        return;
    }
    heli->failureGroundTime += dt;
    if (heli->failureGroundTime >= kLandedToPass) {
        recordFailureResult(heli, 1);  // before the reset, which would count it as aborted
        resetHeli(heli, settings);
    }
}

void abortTrainingFailure(HeliState* heli) {
    if (heli->failure != FailureNone) {
        heli->failuresAttempted += 1;
        heli->failure = FailureNone;
        heli->lastFailureResult = -1;
        heli->failureResultTime = kResultShown;
    }
    heli->failureClock = 0.0f;
    heli->failureDue = -1.0f;
}

const char* trainingFailureName(int32_t failure) {
    static const char* const kNames[] = {
        "",
        "FAILURE: TAIL ROTOR",
        "FAILURE: DRIFT",
        "FAILURE: COLLECTIVE STUCK",
        "FAILURE: LANDING GEAR LOST",
        "FAILURE: CANOPY LOST",
        "FAILURE: POWER LOSS",
        "FAILURE: CYCLIC OSCILLATION",
    };
    return (failure >= 0 && failure <= FailureCyclicOscillation) ? kNames[failure] : "";
}

float randomRange(float a, float b) {
    if (!g_random.seeded) {
        std::random_device device;
        g_random.engine.seed(device());
        g_random.seeded = true;
    }
    return a + (b - a) * uniformFromDraw(static_cast<uint32_t>(g_random.engine()));
}

void seedTrainingRandom(uint32_t seed) {
    g_random.engine.seed(seed);
    g_random.seeded = true;
}

void resetTrainingRandom() { g_random = TrainingRandom{}; }
