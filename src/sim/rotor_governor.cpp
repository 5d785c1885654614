// Rotor-speed core of the step: collective and blade pitch, the governor with droop and spool-up
// ramp, the motor with its lag, the rotor's energy balance, smoothed rotor speeds, thrust and turns.
// Power is in units of the hover induced power at rated speed; rotor speed as omega = rpm / ratedRpm.
#include <algorithm>
#include <cmath>

#include "app/Settings.h"
#include "sim/FlightParams.h"
#include "sim/HeliState.h"
#include "sim/flight_math.h"
#include "sim/flight_model.h"
#include "sim/stick_input.h"

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kTailPitchPerRudder = 0.34906587f;  // 20 degrees
constexpr float kRadPerSecPerRpm = 0.10471976f;     // 2 pi / 60
}  // namespace

void stepCollective(HeliState* heli, Settings* settings, const FlightParams* params, FlightStep* step) {
    const InputState& w = step->work;
    const float c = w.collective;
    const float thetaMax = params->maxCollectiveDeg * kPi / 180.0f;
    const float sinThetaMax = std::sin(thetaMax);
    const float theta = thetaMax * c;
    heli->bladePitch = theta;
    step->bladePitch = theta;
    step->sinPitch = std::sin(theta);
    heli->tailBladePitch = w.rudder * kTailPitchPerRudder;

    heli->collectiveRate = (c - settings->previousCollective) / step->dt;
    settings->previousCollective = c;

    const float r = sinThetaMax > 1e-6f ? std::fabs(step->sinPitch) / sinThetaMax : std::fabs(step->sinPitch);
    step->collectiveFraction = r;
    step->headspeed = targetHeadspeed(settings, params, &w);
    step->droop = params->govRpmDroop * std::min(r, 1.0f);
    step->droopedTarget = step->headspeed - step->droop;
    step->targetRatio = params->govRpm >= 1.0f ? step->droopedTarget / params->govRpm : step->droopedTarget;
}

void stepRotorPower(HeliState* heli, const FlightParams* params, FlightStep* step) {
    const InputState& w = step->work;
    const float dt = step->dt;
    const float R = std::max(1.0f, params->ratedRpm);
    const float omega = heli->rotorRpmState / R;

    // Rotor load from the previous step's axial force: 1 in a steady hover.
    const float L = heli->axialForce / (params->gravity * params->worldScale * params->mass);
    const float vh = std::max(0.1f, params->worldScale * params->hoverInflow);
    const float mu = heli->airspeed / vh;
    float vi = std::sqrt(std::fabs(L)) * vh / std::sqrt(mu * mu + 1.0f);
    if (L < 0.0f) vi = -vi;
    const float inducedPower = (vi + heli->axialAirspeed) * L / vh;
    const float liftTerm = L / std::max(0.05f, omega * omega);
    const float profilePower = (0.4f * (w.elevator * w.elevator + w.aileron * w.aileron) +
                                params->liftDrag * liftTerm * liftTerm + 1.0f +
                                0.15f * w.collective * w.collective) *
                               params->rotorProfile * omega * omega * omega;
    const float M = params->rotorProfile * (params->liftDrag + 1.0f) + 1.0f;
    const float kE = params->rotorEnergyTime < 0.1f ? 0.2f : 2.0f * params->rotorEnergyTime;

    const float g = step->headspeed;
    float P = 0.0f;
    if (w.hold) {
        heli->governorTarget = std::min(g, heli->rotorRpmState);
        heli->governorIntegral = 0.0f;
        heli->motorOutput = 0.0f;
    } else {
        // Spool-up ramp towards g. A ramp time of zero (or less) reaches g at once.
        float effectiveTarget = step->droopedTarget;
        const float accel = params->govRpmAccel;
        if (std::isfinite(accel) && accel > 0.0f) {
            const float s = usableGovRpm(params->govRpm) / accel * dt;
            const bool rising = heli->governorTarget < g;
            const float moved = rising ? heli->governorTarget + s : heli->governorTarget - s;
            const bool passed = rising ? moved > g : moved < g;
            if (!passed) {
                heli->governorTarget = moved;
                effectiveTarget = moved - step->droop;
            } else {
                heli->governorTarget = g;
            }
        } else {
            heli->governorTarget = g;
        }

        const float pMax = std::max(0.0f, params->motorPower) * M;
        const float cap = params->motorLag < 0.0f ? 300.0f : 300.0f / (10.0f * params->motorLag + 1.0f);
        const float kp = std::min(cap, kE * std::max(0.05f, omega) / (std::max(0.0001f, dt) * M) * 0.7f);
        const float ki = params->motorLag >= 0.001f ? std::min(5.0f, 0.5f / params->motorLag) : 5.0f;
        const float e = (effectiveTarget - heli->rotorRpmState) / R;
        heli->governorIntegral = clampf(heli->governorIntegral + ki * kp * M * e * dt, 0.0f, pMax);
        const float command = clampf(kp * M * e + heli->governorIntegral, 0.0f, pMax);
        if (params->motorLag > 0.001f) {
            heli->motorOutput += (command - heli->motorOutput) * (1.0f - expD(-dt / params->motorLag));
        } else {
            heli->motorOutput = command;
        }
        P = heli->motorOutput;
    }

    const float omegaNew = omega + dt * (P - inducedPower - profilePower) / (std::max(0.05f, omega) * kE);
    heli->rotorRpmState = heli->rotorRpmRaw = clampf(omegaNew * R, 0.0f, 1.6f * R);

    const float omegaE = std::max(0.2f, omega);
    heli->motorTorque += (P / omegaE - heli->motorTorque) * (1.0f - expD(-dt / 0.4f));
    step->yawKick = 0.0f;
    if (heli->airborneTime > 0.25f) {
        const float x = (P / omegaE - heli->motorTorque) / M;
        step->yawKick = -params->torqueKick * x / (std::fabs(x) + 1.0f);
    }
}

void stepRotorSpeeds(HeliState* heli, const FlightParams* params, float dt) {
    if (heli->crashed) {
        heli->rotorRpmRaw = 0.0f;
        heli->rotorRpm = 0.0f;
    } else {
        heli->rotorRpm += (heli->rotorRpmRaw - heli->rotorRpm) * clampf(18.0f * dt, 0.0f, 1.0f);
    }
    heli->rotorLoad = std::min(1.0f, heli->rotorRpm / 1600.0f);
    heli->tailRpmTarget = heli->rotorRpm * params->tailRpmRatio;
    heli->tailRpm += (heli->tailRpmTarget - heli->tailRpm) * clampf(22.0f * dt, 0.0f, 1.0f);
}

void stepThrust(HeliState* heli, const FlightParams* params, FlightStep* step) {
    const float t0 = step->sinPitch * params->thrustK * heli->rotorRpm * heli->rotorRpm;
    const float pump = clampf(params->pitchResponse / 3.0f * params->pumpGain, 0.0f, 0.8f);
    const float d = t0 - heli->thrustLagged;
    heli->thrustPumped = t0 + pump * d;
    heli->thrustLagged += (1.0f - expD(-step->dt / std::max(0.02f, params->inflowTau))) * d;
    step->thrust = params->worldScale / 2.2f * 1.35f * heli->thrustPumped * step->targetRatio;
}

void stepRotorTurns(HeliState* heli, float dt) {
    heli->mainRotorTurns -= heli->rotorRpm / 60.0f * dt;
    heli->tailRotorTurns -= heli->tailRpm / 60.0f * dt;
}

void stepRotorAngles(HeliState* heli, float dt) {
    heli->mainRotorAngle += heli->rotorRpm * kRadPerSecPerRpm * dt;
    heli->tailRotorAngle += heli->tailRpm * kRadPerSecPerRpm * dt;
}
