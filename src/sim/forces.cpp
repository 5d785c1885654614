// Moving the helicopter: drag, velocity, landing-gear height, ground (or carrying water) contact with
// the crash rules and the No Crashes uprighting, trees, water and the flying-area reset.
#include <algorithm>
#include <cmath>

#include "app/Settings.h"
#include "sim/CameraState.h"
#include "sim/FlightParams.h"
#include "sim/HeliState.h"
#include "sim/flight_math.h"
#include "sim/flight_model.h"
#include "sim/heli_reset.h"
#include "world/terrain.h"
#include "world/trees.h"

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr double kQuarterPi = 0.7853981633974483;
constexpr float kQuarterPiF = 0.78539816f;
constexpr float kCrashTilt = 0.45f;    // rad of pitch or roll that breaks the helicopter on contact
constexpr float kLevelTilt = 0.2f;     // rad: below this on both axes the attitude counts as level
constexpr float kUprightDone = 0.03f;  // rad: the No Crashes uprighting stops below this tilt
constexpr float kTreeRadiusPerScale = 650.0f;
const glm::vec3 kAreaCentre(0.0f, 5.0f, 0.0f);

void breakOffGear(HeliState* heli) {
    heli->gearLost = true;
    heli->gearLossPitch = heli->pitch;
    heli->gearLossRoll = heli->roll;
    heli->gearPose = heli->pose;
}

// A drag coefficient (force per unit velocity) fit for one explicit step of dt on mass. Taken as it is
// while the step removes at most half of the velocity it damps; beyond that the removed fraction f
// becomes 1 - 1/(4f), which has the same value and slope at one half and approaches but never reaches
// the whole. So the cubic overspeed drag of a small maximum speed never reverses or grows the velocity,
// and the drag at ordinary speeds is exactly the explicit one.
float stableDrag(float drag, float mass, float dt) {
    const float removed = drag * dt / mass;
    if (!(removed > 0.5f)) return drag;
    return (1.0f - 0.25f / removed) * mass / dt;
}

// Turns the helicopter upright around its own heading at the rate exp(-4 dt).
void uprightStep(HeliState* heli, float dt) {
    float u[4] = {0.0f, 0.0f, std::sin(heli->yaw / 2.0f), std::cos(heli->yaw / 2.0f)};
    float* q = heli->attitude;
    if (u[2] * q[2] + u[3] * q[3] < 0.0f) {
        for (float& c : u) c = -c;
    }
    const float k = expD(-4.0f * dt);
    for (int i = 0; i < 4; ++i) q[i] += (u[i] - q[i]) * (1.0f - k);
    normaliseAttitude(heli);
    heli->rollRate *= k;
    heli->pitchRate *= k;
}

}  // namespace

void stepDrag(HeliState* heli, const FlightParams* params, FlightStep* step) {
    const glm::vec3 n = step->thrustDir;
    const glm::vec3 v = step->airVelocity;
    const float va = n.x * v.x + n.y * v.y + n.z * v.z;
    const glm::vec3 vp = v - n * va;
    const float q = std::fabs(va);
    const float p = std::sqrt(vp.x * vp.x + vp.y * vp.y + vp.z * vp.z);
    const float mass = params->mass;

    const float rotorFactor = clampf(heli->rotorRpm / std::max(1.0f, step->droopedTarget), 0.0f, 1.6f);
    float overAxial;
    if (params->maxSpeedAxial >= 1.0f) {
        const float s = q / params->maxSpeedAxial;
        overAxial = params->overspeedDrag * (s * s * s) * mass / params->maxSpeedAxial;
    } else {
        overAxial = params->overspeedDrag * (q * q * q) * mass;
    }
    const float axialDrag = stableDrag(
        ((params->dragQuadAxial * q + params->pitchResponse * 0.7f + params->heaveDamp) * mass + params->dragLin * 0.4f) *
                rotorFactor +
            overAxial,
        mass, step->dt);
    float overPlane;
    if (params->maxSpeedPlane >= 1.0f) {
        const float s = p / params->maxSpeedPlane;
        overPlane = params->overspeedDrag * (s * s * s) / params->maxSpeedPlane;
    } else {
        overPlane = params->overspeedDrag * (p * p * p);
    }
    step->planeDrag = stableDrag((params->dragQuadPlane * p + overPlane) * mass + params->dragLin * 0.4f, mass, step->dt);
    step->planeAirVelocity = vp;
    heli->axialForce = step->thrust - axialDrag * va;
    heli->axialAirspeed = va;
    heli->airspeed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

void stepGearHeight(HeliState* heli, FlightStep* step) {
    const glm::vec3 pos = heli->position;
    float gear = pos.y - 0.5f * heli->modelHeight;
    const PartBounds& box = heli->partBoxes[PartBoxLandingGear];
    // A model without a landing-gear part leaves its box empty (minimum above maximum); its corners
    // would put the gear a billion units low, so the height without parts stands then.
    const bool gearBox = box[0] <= box[3] && box[1] <= box[4] && box[2] <= box[5];
    if (heli->partsLoaded && gearBox) {
        const glm::mat4& m = heli->pose;
        gear = 1e9f;
        for (int corner = 0; corner < 8; ++corner) {
            const float cx = box[(corner & 1) ? 3 : 0];
            const float cy = box[(corner & 2) ? 4 : 1];
            const float cz = box[(corner & 4) ? 5 : 2];
            gear = std::min(gear, pos.y + m[0][1] * cx + m[1][1] * cy + m[2][1] * cz);
        }
    }
    step->gearHeight = gear;
    float contact = getTerrainHeight(pos.x, pos.z);
    if (step->noCrashes && isUnderWater(pos.x, pos.z)) contact = std::max(contact, getWaterLevel());
    step->contactHeight = contact;
}

void stepVelocity(HeliState* heli, const FlightParams* params, FlightStep* step) {
    const glm::vec3 force = step->thrustDir * heli->axialForce - step->planeAirVelocity * step->planeDrag -
                            glm::vec3(0.0f, params->mass * params->gravity * params->worldScale, 0.0f);
    heli->velocity += force / params->mass * step->dt;
}

void stepGroundContact(HeliState* heli, GroundContact* contact, const FlightParams* params, FlightStep* step) {
    const float dt = step->dt;
    if (!(step->contactHeight > step->gearHeight)) {
        if (heli->airborneTime > 0.25f) heli->tipOverRecovery = false;
        heli->airborneTime += dt;
        contact->onGround = false;
        contact->groundTime = 0.0f;
        return;
    }
    contact->onGround = true;
    contact->groundTime += dt;

    const bool level = std::fabs(heli->pitch) < kLevelTilt && std::fabs(heli->roll) < kLevelTilt;
    if (!step->noCrashes) {
        const float crashSpeed = -(params->worldScale / 2.2f * params->crashVel);
        const float vy = heli->velocity.y;
        if (vy <= crashSpeed || std::fabs(heli->pitch) > kCrashTilt || std::fabs(heli->roll) > kCrashTilt) {
            heli->crashed = true;
            if (!heli->gearLost && level) breakOffGear(heli);
        } else if (vy <= 0.7f * crashSpeed && !heli->gearLost && level) {
            breakOffGear(heli);
        }
    } else {
        const float tilt = std::max(std::fabs(heli->pitch), std::fabs(heli->roll));
        if (tilt > kCrashTilt) {
            heli->tipOverRecovery = true;
        } else if (tilt < kUprightDone) {
            heli->tipOverRecovery = false;
        }
        if (heli->tipOverRecovery) uprightStep(heli, dt);
    }

    // The ground carries the helicopter, crashed or not.
    const float r = step->collectiveFraction;
    const float sink = heli->bladePitch < 0.0f ? r / 20.0f : 0.0f;
    heli->position.y = heli->position.y + (step->contactHeight - step->gearHeight) - sink * heli->rotorLoad;
    heli->velocity.y = 0.0f;

    const float stiffness = heli->crashed ? 600.0f : 1000.0f * r;
    const float yawFactor = heli->crashed ? 0.6f : r;
    const float roll = heli->roll;
    const double rollD = roll;
    float rho;
    if (rollD > -kQuarterPi && rollD < kQuarterPi) {
        rho = 0.5f * roll;
    } else if (rollD > kQuarterPi) {
        rho = 0.5f * roll - kQuarterPiF;  // leaning past 45 degrees: pushed onto its side
    } else if (rollD < -kQuarterPi) {
        rho = 0.5f * roll + kQuarterPiF;
    } else {
        rho = roll;
    }
    const float upsideDown = std::fabs(roll) > kHalfPi ? -1.0f : 1.0f;
    heli->rollRate -= std::sin(rho) * stiffness * dt;
    heli->pitchRate -= stiffness * std::sin(heli->pitch) * upsideDown * dt * std::fabs(std::cos(roll));
    heli->yawRate -= yawFactor * heli->yawRate * 0.5f;

    const float friction = heli->bladePitch < 0.0f ? 0.99f - 0.1f * yawFactor : 0.99f;
    heli->velocity.x *= friction;
    heli->velocity.z *= friction;
    heli->airborneTime = 0.0f;
}

void stepPosition(HeliState* heli, Settings* settings, const FlightParams* params, CameraState* camera,
                  FlightStep* step) {
    const float dt = step->dt;
    heli->position += heli->velocity * dt;

    glm::vec3 push(0.0f);
    const int hit = testTreeCollision(heli->position, settings->modelScale * kTreeRadiusPerScale, push);
    if (hit != 0 && !step->noCrashes) heli->crashed = true;
    if (hit == 2) {
        heli->position.x += push.x;
        heli->position.z += push.z;
        const float px = push.x + 1e-6f;
        const float len = std::sqrt(px * px + push.y * push.y + push.z * push.z);
        const float nx = px / len, nz = push.z / len;
        const float into = heli->velocity.x * nx + heli->velocity.z * nz;
        if (into < 0.0f) {
            heli->velocity.x -= into * nx;
            heli->velocity.z -= into * nz;
        }
        heli->velocity.x *= 0.3f;
        heli->velocity.z *= 0.3f;
    } else if (hit == 1) {
        heli->velocity *= expD(-4.0f * dt);
    }

    if (!step->noCrashes && isUnderWater(heli->position.x, heli->position.z) &&
        heli->velocity.y * dt + step->gearHeight < getWaterLevel()) {
        if (!heli->waterEntered) {  // counted once until the reset
            heli->waterEntries += 1;
            heli->splashEvent = true;
            heli->waterEntered = true;
            heli->waterImpactSpeed = std::sqrt(heli->velocity.x * heli->velocity.x +
                                               heli->velocity.y * heli->velocity.y +
                                               heli->velocity.z * heli->velocity.z);
        }
        heli->crashed = true;
        heli->velocity *= expD(-2.5f * dt);
        heli->velocity.y = std::max(heli->velocity.y, -3.0f);
    }

    // A position that is not finite counts as outside, and so do body rates that are not finite (a
    // NaN attitude falls back to level, so the position alone would never show it): the helicopter
    // is reset instead of staying lost for good.
    const glm::vec3 d = heli->position - kAreaCentre;
    const bool ratesFinite = std::isfinite(heli->rollRate) && std::isfinite(heli->pitchRate) && std::isfinite(heli->yawRate);
    if (!(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) <= params->areaRadius) || !ratesFinite) {
        camera->followDistance = 0.0f;
        resetHeli(heli, settings);
    }
}
