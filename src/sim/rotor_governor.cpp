// Rotor-speed core of the step: collective and blade pitch, the governor with droop and spool-up
// ramp, the motor with its lag, the rotor's energy balance, smoothed rotor speeds, thrust and turns.
// Power is in units of the hover induced power at rated speed; rotor speed (omega) is a fraction of
// the rated speed, rpm / ratedRpm.
#include <algorithm>
#include <cmath>

#include "app/Settings.h"
#include "app/math_constants.h"
#include "sim/FlightParams.h"
#include "sim/HeliState.h"
#include "sim/flight_math.h"
#include "sim/flight_model.h"
#include "sim/stick_input.h"

namespace {
// Tail blade pitch at full rudder, used by stepCollective.
constexpr float kTailPitchPerRudder = 0.34906587f;  // 20 degrees
// Converts rpm to rad/s for stepRotorAngles.
constexpr float kRadPerSecPerRpm = 0.10471976f;     // 2 pi / 60
}  // namespace

// Blade pitch is linear in the collective; e.g. maxCollectiveDeg 12 with collective 0.5 gives 6
// degrees, about 0.105 rad.
void stepCollective(HeliState* heli, Settings* settings, const FlightParams* params, FlightStep* step) {
    const InputState& w = step->work;
    const float collective = w.collective;
    const float maxPitch = params->maxCollectiveDeg * kPi / 180.0f;  // rad
    const float sinMaxPitch = std::sin(maxPitch);
    heli->bladePitch = maxPitch * collective;
    step->sinPitch = std::sin(heli->bladePitch);
    heli->tailBladePitch = w.rudder * kTailPitchPerRudder;

    // The previous collective is kept in Settings, so this has to run once per step; a second call
    // in the same step would see no change and report rate 0.
    heli->collectiveRate = (collective - settings->previousCollective) / step->dt;
    settings->previousCollective = collective;

    // r is the share of the maximum lift sine in use; when the maximum pitch is about zero the raw
    // |sin| is used instead of dividing by it.
    const float r = sinMaxPitch > 1e-6f ? std::fabs(step->sinPitch) / sinMaxPitch : std::fabs(step->sinPitch);
    step->collectiveFraction = r;
    step->headspeed = targetHeadspeed(settings, params, &w);
    // Droop grows with collective, capped at full; e.g. govRpmDroop 100 and r 0.5 take 50 rpm off
    // the headspeed.
    step->droop = params->govRpmDroop * std::min(r, 1.0f);
    step->droopedTarget = step->headspeed - step->droop;
    // targetRatio is the drooped target as a fraction of govRpm and scales the thrust in
    // stepThrust; a govRpm under 1 leaves the rpm value unscaled.
    step->targetRatio = params->govRpm >= 1.0f ? step->droopedTarget / params->govRpm : step->droopedTarget;
}

void stepRotorPower(HeliState* heli, const FlightParams* params, FlightStep* step) {
    const InputState& w = step->work;
    const float dt = step->dt;
    const float ratedRpm = std::max(1.0f, params->ratedRpm);
    const float rotorSpeed = heli->rotorRpmState / ratedRpm;  // fraction of the rated speed

    // Rotor load from the previous step's axial force: 1 in a steady hover.
    const float load = heli->axialForce / (params->gravity * params->worldScale * params->mass);
    const float hoverInflowSpeed = std::max(0.1f, params->worldScale * params->hoverInflow);  // world units/s
    const float advanceRatio = heli->airspeed / hoverInflowSpeed;
    // Induced speed goes with the square root of |load| and falls in forward flight; with airspeed
    // equal to the hover inflow speed the advance ratio is 1 and the speed is divided by sqrt(2).
    // The sign of the load is restored next.
    float inducedSpeed = std::sqrt(std::fabs(load)) * hoverInflowSpeed / std::sqrt(advanceRatio * advanceRatio + 1.0f);
    if (load < 0.0f) inducedSpeed = -inducedSpeed;  // world units/s
    // Normalised so a steady hover (load 1, no airspeed, no axial airspeed) draws induced power 1.
    const float inducedPower = (inducedSpeed + heli->axialAirspeed) * load / hoverInflowSpeed;
    // The lift term grows as the rotor slows; the squared speed is floored at 0.05 so a stopped
    // rotor gives a finite value.
    const float liftTerm = load / std::max(0.05f, rotorSpeed * rotorSpeed);
    // Profile power goes with rotor speed cubed; cyclic stick and collective add drag on top of
    // the base term.
    const float profilePower = (0.4f * (w.elevator * w.elevator + w.aileron * w.aileron) +
                                params->liftDrag * liftTerm * liftTerm + 1.0f +
                                0.15f * w.collective * w.collective) *
                               params->rotorProfile * rotorSpeed * rotorSpeed * rotorSpeed;
    // Matches the total at rated speed in a steady hover with centred sticks and zero collective:
    // profile rotorProfile * (liftDrag + 1) plus induced 1.
    const float ratedHoverPower = params->rotorProfile * (params->liftDrag + 1.0f) + 1.0f;  // at rated speed
    // A rotorEnergyTime below 0.1 s falls back to 0.2 s; otherwise twice the setting is used.
    const float energyTime = params->rotorEnergyTime < 0.1f ? 0.2f : 2.0f * params->rotorEnergyTime;  // s

    const float headspeedRpm = step->headspeed;
    float motorPower = 0.0f;
    // Hold: motor off and integral cleared; the governor target is parked at the lower of
    // headspeed and current speed, so the ramp restarts from there on release.
    if (w.hold) {
        heli->governorTarget = std::min(headspeedRpm, heli->rotorRpmState);
        heli->governorIntegral = 0.0f;
        heli->motorOutput = 0.0f;
    } else {
        // Spool-up ramp of the governor's target towards the headspeed; a ramp time of zero (or
        // less) reaches it at once. The droop applies to whatever the ramp has reached.
        float rampedRpm = headspeedRpm;
        const float accel = params->govRpmAccel;
        // A non-finite or non-positive ramp time skips the ramp. Otherwise it moves govRpm / accel
        // rpm per second; e.g. govRpm 3000, accel 5 and dt 0.01 move 6 rpm a step, and a move that
        // would pass the headspeed lands on it.
        if (std::isfinite(accel) && accel > 0.0f) {
            const float rampRpm = usableGovRpm(params->govRpm) / accel * dt;
            const bool rising = heli->governorTarget < headspeedRpm;
            const float moved = rising ? heli->governorTarget + rampRpm : heli->governorTarget - rampRpm;
            const bool passed = rising ? moved > headspeedRpm : moved < headspeedRpm;
            if (!passed) rampedRpm = moved;
        }
        heli->governorTarget = rampedRpm;
        const float targetRpm = rampedRpm - step->droop;

        // Motor power is capped at motorPower times the rated hover power; a negative motorPower
        // allows none.
        const float maxPower = std::max(0.0f, params->motorPower) * ratedHoverPower;
        // A slower motor lowers the gain cap; e.g. motorLag 0.1 gives 300 / 2 = 150, and a
        // negative lag keeps 300.
        const float gainCap = params->motorLag < 0.0f ? 300.0f : 300.0f / (10.0f * params->motorLag + 1.0f);
        // The gain grows with energyTime and rotor speed over dt, taking 70% of that value, and is
        // capped by gainCap.
        const float kp = std::min(gainCap, energyTime * std::max(0.05f, rotorSpeed) /
                                               (std::max(0.0001f, dt) * ratedHoverPower) * 0.7f);
        // ki is 0.5 / motorLag, capped at 5; e.g. lag 0.2 gives 2.5.
        const float ki = params->motorLag >= 0.001f ? std::min(5.0f, 0.5f / params->motorLag) : 5.0f;
        const float speedError = (targetRpm - heli->rotorRpmState) / ratedRpm;
        // Clamping the integral to 0..maxPower stops wind-up and keeps the motor from ever braking
        // the rotor.
        heli->governorIntegral =
            clampf(heli->governorIntegral + ki * kp * ratedHoverPower * speedError * dt, 0.0f, maxPower);
        const float command = clampf(kp * ratedHoverPower * speedError + heli->governorIntegral, 0.0f, maxPower);
        // First-order lag of the motor towards the command; a lag of 0.001 s or less applies the
        // command at once.
        if (params->motorLag > 0.001f) {
            heli->motorOutput += (command - heli->motorOutput) * (1.0f - expD(-dt / params->motorLag));
        } else {
            heli->motorOutput = command;
        }
        motorPower = heli->motorOutput;
    }

    // Energy balance: d(omega)/dt = (motor - induced - profile) / (omega * energyTime), with omega
    // floored at 0.05 so a stopped rotor can spin up.
    const float newRotorSpeed = rotorSpeed + dt * (motorPower - inducedPower - profilePower) /
                                                 (std::max(0.05f, rotorSpeed) * energyTime);
    // Speed is kept between 0 and 1.6 times rated; both the governed state and the raw rpm get the
    // same value.
    heli->rotorRpmState = heli->rotorRpmRaw = clampf(newRotorSpeed * ratedRpm, 0.0f, 1.6f * ratedRpm);

    // Motor torque (power over speed, the speed floored for a stopped rotor) and its kick on the yaw.
    const float torqueSpeed = std::max(0.2f, rotorSpeed);
    // Torque is smoothed over 0.4 s; the kick comes from the gap between instant and smoothed
    // torque, so only changes kick, and x / (|x| + 1) keeps it below torqueKick (a gap of 1 gives
    // half).
    heli->motorTorque += (motorPower / torqueSpeed - heli->motorTorque) * (1.0f - expD(-dt / 0.4f));
    step->yawKick = 0.0f;
    if (heli->airborneTime > 0.25f) {
        const float torqueChange = (motorPower / torqueSpeed - heli->motorTorque) / ratedHoverPower;
        step->yawKick = -params->torqueKick * torqueChange / (std::fabs(torqueChange) + 1.0f);
    }
}

void stepRotorSpeeds(HeliState* heli, const FlightParams* params, float dt) {
    // A crash stops both rpm values at once; otherwise rotorRpm follows the raw value at 18 per
    // second, and the clamp makes a dt of 1/18 s or more jump straight to it.
    if (heli->crashed) {
        heli->rotorRpmRaw = 0.0f;
        heli->rotorRpm = 0.0f;
    } else {
        heli->rotorRpm += (heli->rotorRpmRaw - heli->rotorRpm) * clampf(18.0f * dt, 0.0f, 1.0f);
    }
    // Load is rotor rpm over a fixed 1600, capped at 1; the tail follows the main rotor through
    // tailRpmRatio with its own, faster smoothing.
    heli->rotorLoad = std::min(1.0f, heli->rotorRpm / 1600.0f);
    heli->tailRpmTarget = heli->rotorRpm * params->tailRpmRatio;
    heli->tailRpm += (heli->tailRpmTarget - heli->tailRpm) * clampf(22.0f * dt, 0.0f, 1.0f);
}

void stepThrust(HeliState* heli, const FlightParams* params, FlightStep* step) {
    // Thrust goes with the sine of blade pitch times rpm squared; pumping adds up to 80% of the
    // gap to the lagged thrust, so quick collective changes overshoot.
    const float t0 = step->sinPitch * params->thrustK * heli->rotorRpm * heli->rotorRpm;
    const float pump = clampf(params->pitchResponse / 3.0f * params->pumpGain, 0.0f, 0.8f);
    const float d = t0 - heli->thrustLagged;
    heli->thrustPumped = t0 + pump * d;
    heli->thrustLagged += (1.0f - expD(-step->dt / std::max(0.02f, params->inflowTau))) * d;
    // The thrust scales with targetRatio from stepCollective, so droop and the headspeed choice
    // also change lift.
    step->thrust = params->worldScale / 2.2f * 1.35f * heli->thrustPumped * step->targetRatio;
}

void stepRotorTurns(HeliState* heli, float dt) {
    // Turns are counted down at rpm / 60 revolutions per second; the angles below count up in
    // radians.
    heli->mainRotorTurns -= heli->rotorRpm / 60.0f * dt;
    heli->tailRotorTurns -= heli->tailRpm / 60.0f * dt;
}

void stepRotorAngles(HeliState* heli, float dt) {
    heli->mainRotorAngle += heli->rotorRpm * kRadPerSecPerRpm * dt;
    heli->tailRotorAngle += heli->tailRpm * kRadPerSecPerRpm * dt;
}
