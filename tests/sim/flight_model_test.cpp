// The flight model: governor and motor, rate controller and attitude, forces, ground contact and
// crash rules, and whole flights flown by a scripted radio.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include <glm/geometric.hpp>

#include "app/Settings.h"
#include "sim/CameraState.h"
#include "sim/FlightParams.h"
#include "sim/HeliState.h"
#include "sim/InputState.h"
#include "sim/flight_model.h"
#include "sim/heli_reset.h"
#include "support/sim_rig.h"
#include "world/TerrainParams.h"
#include "world/terrain.h"
#include "world/trees.h"

namespace {

// Fixed step of 1/120 s, used for stage calls and for expected values. The throttle-hold test
// expects one sim.step() without an argument to move the governor target by exactly 2100 / 2 ×
// kDt, so it matches that default step.
constexpr float kDt = 1.0f / 120.0f;

// Euclidean norm of the four attitude components. A unit quaternion has length 1, so drift away
// from 1 shows the attitude is no longer normalised.
float quatLength(const HeliState& heli) {
    const float* q = heli.attitude;
    return std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
}

// Terrain, trees and the flight model's own filter and noise state are process-wide. Resetting
// them before and after every test keeps, for example, the coast built by seaPoint from reaching
// the next test. Seeding rand makes any random draws repeatable.
class FlightModel : public testing::Test {
protected:
    // Order matters only in that all three world resets run before the seed, so no reset can
    // consume the seeded sequence ahead of the test.
    void SetUp() override {
        resetWorldTerrain();
        resetTreeWorld();
        resetFlightModelState();
        std::srand(1);
    }
    void TearDown() override {
        resetWorldTerrain();
        resetTreeWorld();
    }
};

// A step of the stages alone, with the working copy taken from `sim.input`.
FlightStep stageStep(const SimRig& sim, float dt) {
    // Builds the per-step scratch record that the individual stage functions take, so one stage
    // can be run in isolation without sim.step. The No Crashes flag is dropped once the helicopter
    // has crashed, so a wreck never gets No Crashes handling.
    FlightStep step;
    step.dt = dt;
    step.work = sim.input;
    step.noCrashes = sim.input.noCrashes && !sim.heli.crashed;
    return step;
}

// Returns false as soon as any listed field is NaN or infinite. The list covers position,
// velocity, attitude, body rates, rotor and governor state, motor and force terms, and the camera
// target.
bool allFinite(const HeliState& h) {
    const float values[] = {h.position.x, h.position.y, h.position.z, h.velocity.x, h.velocity.y, h.velocity.z,
                            h.attitude[0], h.attitude[1], h.attitude[2], h.attitude[3], h.rollRate, h.pitchRate,
                            h.yawRate, h.rotorRpm, h.rotorRpmRaw, h.rotorRpmState, h.tailRpm, h.governorTarget,
                            h.governorIntegral, h.motorOutput, h.motorTorque, h.thrustLagged, h.axialForce,
                            h.collectiveRate, h.lookAt.x, h.lookAt.y, h.lookAt.z};
    for (float v : values) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

// --- governor and motor ---

TEST_F(FlightModel, GovernorTargetRisesAtRampRate) {
    // Each 0.01 s step raises the target by 2100 / 2 × 0.01 = 10.5 rpm, so after step i it should
    // read 10.5 i.
    SimRig sim;  // reset: stopped rotor, governor target 0
    const float dt = 0.01f;
    for (int i = 1; i <= 50; ++i) {
        sim.step(dt);
        ASSERT_NEAR(sim.heli.governorTarget, 2100.0f / 2.0f * dt * i, 0.01f) << "step " << i;
    }
    // Fifty steps of 0.01 s plus another 0.5 s make 1 s of ramp, hence 1050.
    sim.run(0.5f, dt);
    EXPECT_NEAR(sim.heli.governorTarget, 1050.0f, 0.05f);  // 1050 rpm per second
    // Two more seconds would take an unclamped ramp to 3150. The exact equality shows the target
    // is clamped at 2100, not merely close.
    sim.run(2.0f, dt);
    EXPECT_FLOAT_EQ(sim.heli.governorTarget, 2100.0f);  // stops at the selected headspeed
}

TEST_F(FlightModel, FullCollectiveDroopsTheTarget) {
    SimRig sim;
    sim.input.collective = 1.0f;
    // Full stick gives collectiveFraction 1 and droops the 2100 target to 2000, so targetRatio is
    // 2000 / 2100 ≈ 0.952.
    FlightStep step = stageStep(sim, kDt);
    stepCollective(&sim.heli, &sim.settings, &sim.params, &step);
    EXPECT_FLOAT_EQ(step.collectiveFraction, 1.0f);
    EXPECT_FLOAT_EQ(step.droopedTarget, 2000.0f);
    EXPECT_FLOAT_EQ(step.targetRatio, 2000.0f / 2100.0f);

    // The first call stored 1.0 as previousCollective. Moving to −0.5 in one kDt therefore gives a
    // collective rate of (−0.5 − 1.0) × 120 = −180 per second.
    sim.input.collective = -0.5f;
    step = stageStep(sim, kDt);
    stepCollective(&sim.heli, &sim.settings, &sim.params, &step);
    EXPECT_NEAR(step.collectiveFraction, 0.5f, 0.01f);  // |sin| of a negative pitch
    EXPECT_LT(sim.heli.bladePitch, 0.0f);
    EXPECT_FLOAT_EQ(sim.settings.previousCollective, -0.5f);
    EXPECT_FLOAT_EQ(sim.heli.collectiveRate, (-0.5f - 1.0f) / kDt);
}

TEST_F(FlightModel, ThrottleHoldCutsThePowerAndRecoveryRampsFromWhatRemains) {
    SimRig sim;
    // spoolUp brings the rotor to about 2100 rpm with the motor driving it, which is the state
    // throttle hold must cut.
    sim.spoolUp();
    ASSERT_NEAR(sim.heli.rotorRpmState, 2100.0f, 5.0f);
    ASSERT_GT(sim.heli.motorOutput, 0.0f);

    sim.input.hold = true;
    // The first held step must already zero both the motor output and the governor integral.
    // Otherwise an integral wound up under hold would kick in on release.
    sim.step();
    EXPECT_EQ(sim.heli.motorOutput, 0.0f);
    EXPECT_EQ(sim.heli.governorIntegral, 0.0f);
    float previous = sim.heli.rotorRpmState;
    // 240 steps are 2 s of autorotation. On every step the rotor must lose speed, and the governor
    // target must not rise above the speed that was left.
    for (int i = 0; i < 240; ++i) {
        sim.step();
        ASSERT_LT(sim.heli.rotorRpmState, previous) << "the rotor decays by its energy balance";
        ASSERT_LE(sim.heli.governorTarget, previous) << "the target follows the speed that remains";
        previous = sim.heli.rotorRpmState;
    }
    ASSERT_LT(sim.heli.rotorRpmState, 1900.0f);

    sim.input.hold = false;
    // On release the ramp starts from what the target held, not from 0 or from 2100: remaining +
    // 1050 × kDt, about 8.75 rpm more.
    const float remaining = sim.heli.governorTarget;
    sim.step();
    EXPECT_NEAR(sim.heli.governorTarget, remaining + 2100.0f / 2.0f * kDt, 0.01f);
    EXPECT_GT(sim.heli.motorOutput, 0.0f);
}

TEST_F(FlightModel, FirstStartCountsAsThrottleHold) {
    SimRig sim;
    // firstStart must behave like throttle hold for a full second. The stored input's hold flag
    // stays false, so the hold is applied to the step's working copy only.
    sim.input.firstStart = true;
    sim.run(1.0f);
    EXPECT_EQ(sim.heli.motorOutput, 0.0f);
    EXPECT_LT(sim.heli.rotorRpmState, 1.0f);
    EXPECT_FALSE(sim.input.hold) << "the pilot's record is untouched";
}

TEST_F(FlightModel, MotorLagFiltersTheCommand) {
    // Same state, lag 0 and lag 0.02: the lagged output is the command times 1 - exp(-dt / lag).
    SimRig instant;
    instant.params.motorLag = 0.0f;
    // The copy gives both rigs identical state, so the only difference is the lag constant.
    SimRig lagged = instant;
    lagged.params.motorLag = 0.02f;
    const float dt = 0.01f;
    instant.step(dt);
    lagged.step(dt);
    ASSERT_GT(instant.heli.motorOutput, 0.0f);
    // dt / lag = 0.01 / 0.02 = 0.5, so the lagged rig reaches 1 − e^−0.5 ≈ 0.393 of the instant
    // command.
    EXPECT_NEAR(lagged.heli.motorOutput, instant.heli.motorOutput * (1.0f - std::exp(-0.5f)), 1e-5f);
}

TEST_F(FlightModel, RotorSpeedStaysWithinBounds) {
    SimRig fast;
    fast.spoolUp();
    // Far above headspeed and with huge motor power, the raw speed must still come out at or below
    // 1.6 × 2100 = 3360 rpm. The state must take that clamped value.
    fast.heli.rotorRpmState = 9000.0f;
    fast.params.motorPower = 1000.0f;
    fast.step();
    EXPECT_LE(fast.heli.rotorRpmRaw, 1.6f * 2100.0f);
    EXPECT_EQ(fast.heli.rotorRpmState, fast.heli.rotorRpmRaw);

    SimRig stalled;
    stalled.input.hold = true;
    stalled.heli.axialForce = 5000.0f;  // large induced power with no rotor speed left
    // Held throttle plus a large axial force would drive the speed negative. It must clamp at 0,
    // and the smoothed speed must not go below 0.
    stalled.step();
    EXPECT_EQ(stalled.heli.rotorRpmState, 0.0f);
    EXPECT_GE(stalled.heli.rotorRpm, 0.0f);
}

TEST_F(FlightModel, SmoothedSpeedsAtTheLongestStep) {
    HeliState heli;
    FlightParams params;
    heli.rotorRpm = 1000.0f;
    heli.rotorRpmRaw = 2000.0f;
    heli.tailRpm = 0.0f;
    // At a 0.05 s step the main rotor closes 90 % of the gap, 1000 + 0.9 × 1000 = 1900. The tail
    // target is 3.5 × 1900 = 6650, and the tail closes the whole gap in one step.
    stepRotorSpeeds(&heli, &params, 0.05f);
    EXPECT_NEAR(heli.rotorRpm, 1900.0f, 1e-3f);  // 90 % of the gap
    EXPECT_FLOAT_EQ(heli.tailRpmTarget, heli.rotorRpm * 3.5f);
    EXPECT_FLOAT_EQ(heli.tailRpm, heli.tailRpmTarget);  // the whole gap
    EXPECT_FLOAT_EQ(heli.rotorLoad, 1.0f);

    heli.crashed = true;
    heli.rotorRpmState = 1900.0f;
    // Once crashed, both shown speeds are forced to 0 while rotorRpmState keeps its 1900.
    stepRotorSpeeds(&heli, &params, 0.05f);
    EXPECT_EQ(heli.rotorRpm, 0.0f);
    EXPECT_EQ(heli.rotorRpmRaw, 0.0f);
    EXPECT_EQ(heli.rotorRpmState, 1900.0f);
}

TEST_F(FlightModel, GuardedDivisionsStayFinite) {
    struct Case {
        const char* name;
        float govRpm;
        float govRpmAccel;
    };
    // Each case feeds a value that would divide by zero or carry a NaN through the governor: zero
    // or NaN headspeed, and a zero or negative ramp rate. Three seconds of flight with some
    // collective and aileron must stay finite.
    const Case cases[] = {{"zero governor rpm", 0.0f, 2.0f},
                          {"governor rpm not a number", std::numeric_limits<float>::quiet_NaN(), 2.0f},
                          {"zero ramp", 2100.0f, 0.0f},
                          {"negative ramp", 2100.0f, -1.0f}};
    for (const Case& c : cases) {
        SimRig sim;
        sim.params.govRpm = c.govRpm;
        sim.params.govRpmAccel = c.govRpmAccel;
        sim.input.collective = 0.3f;
        sim.input.aileron = 0.2f;
        sim.run(3.0f);
        EXPECT_TRUE(allFinite(sim.heli)) << c.name;
    }
    SimRig instant;
    instant.params.govRpmAccel = 0.0f;
    instant.step();
    // With a zero ramp the target is set straight to the 2100 headspeed on the first step instead
    // of rising gradually.
    EXPECT_FLOAT_EQ(instant.heli.governorTarget, 2100.0f) << "a zero ramp reaches the headspeed at once";
}

// A NaN that one bad step put into the controller stays there for good unless something clears it:
// a lost position counts as outside the flying area, and the reset clears what is not finite.
TEST_F(FlightModel, NonFiniteStateIsClearedByTheNextReset) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    SimRig sim;
    sim.spoolUp();
    sim.heli.position.y = 40.0f;
    // The step carries a NaN rate into the gyro filter, the integrals and the attitude (which falls
    // back to level, so only the rates show it).
    sim.heli.rollRate = nan;
    // An infinite previous error would make every later derivative term non-finite unless the
    // reset clears it.
    sim.heli.yawPid.previousError = std::numeric_limits<float>::infinity();
    sim.heli.tailRpm = nan;
    sim.heli.swashPitchLag = nan;
    sim.step();  // lost: put back at its start, the broken values cleared
    // (−10, 0, 0) is where these tests see the reset put the helicopter.
    EXPECT_EQ(sim.heli.position, glm::vec3(-10.0f, 0.0f, 0.0f));
    for (const PidController* pid : {&sim.heli.rollPid, &sim.heli.pitchPid, &sim.heli.yawPid}) {
        EXPECT_TRUE(std::isfinite(pid->integral));
        EXPECT_TRUE(std::isfinite(pid->previousError));
    }
    // The global gyro filter and noise values must also come back finite, not only the PID fields
    // held in HeliState.
    const FlightModelState& m = flightModelState();
    for (float v : {m.gyroRoll, m.gyroPitch, m.gyroYaw, m.noiseRoll, m.noisePitch, m.noiseYaw}) EXPECT_TRUE(std::isfinite(v));
    EXPECT_TRUE(allFinite(sim.heli));

    // Spool up and climb again to show the cleared state supports normal flight, not just finite
    // numbers.
    sim.spoolUp();
    sim.input.collective = 0.3f;
    sim.run(2.0f);
    EXPECT_TRUE(allFinite(sim.heli));
    EXPECT_GT(sim.heli.position.y, 1.0f) << "the helicopter flies again";

    // A position that is not finite is outside the flying area.
    sim.heli.position.x = nan;
    // A NaN x coordinate alone must trigger the same out-of-area reset.
    sim.step();
    EXPECT_EQ(sim.heli.position, glm::vec3(-10.0f, 0.0f, 0.0f));
    EXPECT_TRUE(allFinite(sim.heli));
}

// Finite controller state is left alone by the reset, as the rate controller expects.
TEST_F(FlightModel, ResetKeepsFiniteControllerState) {
    SimRig sim;
    // Finite PID values, including the hasPrevious flag, must pass through resetHeli unchanged.
    sim.heli.rollPid.integral = 0.25f;
    sim.heli.rollPid.previousError = -1.5f;
    sim.heli.rollPid.hasPrevious = true;
    resetHeli(&sim.heli, &sim.settings);
    EXPECT_EQ(sim.heli.rollPid.integral, 0.25f);
    EXPECT_EQ(sim.heli.rollPid.previousError, -1.5f);
    EXPECT_TRUE(sim.heli.rollPid.hasPrevious);
}

TEST_F(FlightModel, ZeroOrBrokenTimeStepChangesNothing) {
    SimRig sim;
    sim.spoolUp();
    sim.input.collective = 0.4f;
    sim.input.aileron = 0.5f;
    // Zero, negative, NaN and infinite steps must each leave the state as it was. memcmp compares
    // bytes, so even a NaN that == could not compare, or a sign flip of zero, would be caught.
    for (float dt : {0.0f, -0.01f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        const HeliState before = sim.heli;
        // previousCollective lives in Settings, not HeliState, so it is checked separately.
        const float previousCollective = sim.settings.previousCollective;
        sim.step(dt);
        EXPECT_EQ(std::memcmp(&before.position, &sim.heli.position, sizeof(glm::vec3)), 0) << dt;
        EXPECT_EQ(std::memcmp(before.attitude, sim.heli.attitude, sizeof(before.attitude)), 0) << dt;
        EXPECT_EQ(before.rotorRpmState, sim.heli.rotorRpmState) << dt;
        EXPECT_EQ(before.collectiveRate, sim.heli.collectiveRate) << dt;
        EXPECT_EQ(previousCollective, sim.settings.previousCollective) << dt;
        EXPECT_TRUE(allFinite(sim.heli)) << dt;
    }
}

// --- rate controller and attitude ---

TEST_F(FlightModel, WithoutRotorAuthorityCyclicDoesNothing) {
    SimRig sim;  // reset: rotorRpmRaw is kept, so stop it by hand
    // With the rotor stopped cyclic has no authority. Only the 0.8 per second damping acts, so a
    // roll rate of 1 becomes 1 − 0.8 × kDt ≈ 0.99333, and pitch mirrors it.
    sim.heli.rotorRpmRaw = 0.0f;
    sim.heli.rollRate = 1.0f;
    sim.heli.pitchRate = -1.0f;
    sim.input.aileron = 1.0f;
    sim.input.elevator = 1.0f;
    FlightStep step = stageStep(sim, kDt);
    stepRateControl(&sim.heli, &sim.params, &step);
    EXPECT_FLOAT_EQ(sim.heli.rollRate, 1.0f - 0.8f * 1.0f * kDt);  // only the damping acts
    EXPECT_FLOAT_EQ(sim.heli.pitchRate, -1.0f + 0.8f * 1.0f * kDt);
}

TEST_F(FlightModel, FeedForwardScalesTheProportionalTerms) {
    // P only, no previous error: the first step's rate change is kp e ff / 6 A / I dt.
    auto rollChange = [](float cyclicFF, float rudderFF, float* yawChange) {
        resetFlightModelState();
        SimRig sim;
        sim.heli.rotorRpmRaw = 2100.0f;
        sim.heli.tailRpmTarget = 2100.0f;
        sim.params.cyclicFF = cyclicFF;
        sim.params.rudderFF = rudderFF;
        sim.heli.yawPid.kd = 0.0f;
        sim.input.aileron = 0.5f;
        sim.input.rudder = 0.5f;
        FlightStep step = stageStep(sim, kDt);
        stepRateControl(&sim.heli, &sim.params, &step);
        *yawChange = sim.heli.yawRate;
        return sim.heli.rollRate;
    };
    float yaw6, yaw12, yaw5;
    const float at6 = rollChange(6.0f, 6.0f, &yaw6);
    const float at12 = rollChange(12.0f, 5.0f, &yaw5);
    rollChange(12.0f, 12.0f, &yaw12);
    // Doubling cyclicFF from 6 to 12 must double the first roll-rate change. Yaw at rudderFF 5
    // must be 5/6 of the value at 6.
    EXPECT_NEAR(at12, 2.0f * at6, 1e-6f);
    EXPECT_NEAR(yaw5, yaw6 * 5.0f / 6.0f, 1e-6f);
    // Worked value: 0.5 × 5.23598814 ≈ 2.618 rate error; × 6 / 0.35 ≈ 44.88; × kDt ≈ 0.374 rad/s.
    EXPECT_NEAR(at6, 6.0f * (0.5f * 5.23598814f) / 0.35f * kDt, 1e-5f);
}

TEST_F(FlightModel, DerivativeIsZeroUntilAPreviousErrorExists) {
    SimRig sim;
    sim.heli.rotorRpmRaw = 2100.0f;
    // kd only. With no stored previous error the derivative term is zero, so the roll rate must
    // stay exactly 0, while the step still records a previous error.
    sim.heli.rollPid = PidController{.kp = 0.0f, .ki = 0.0f, .kd = 1.0f};
    sim.input.aileron = 1.0f;
    FlightStep step = stageStep(sim, kDt);
    stepRateControl(&sim.heli, &sim.params, &step);
    EXPECT_EQ(sim.heli.rollRate, 0.0f);
    EXPECT_TRUE(sim.heli.rollPid.hasPrevious);

    // A rate override clears the integral and the flag.
    sim.heli.rollPid.integral = 3.0f;
    // The override bypasses the PIDs and clears the roll integral and both roll and pitch
    // hasPrevious flags. The rate approaches the override through a 0.02 s lag: 1 − e^(−kDt /
    // 0.02) ≈ 0.341.
    sim.input.rateOverride = true;
    sim.input.rollRateOverride = 1.0f;
    step = stageStep(sim, kDt);
    stepRateControl(&sim.heli, &sim.params, &step);
    EXPECT_EQ(sim.heli.rollPid.integral, 0.0f);
    EXPECT_FALSE(sim.heli.rollPid.hasPrevious);
    EXPECT_FALSE(sim.heli.pitchPid.hasPrevious);
    EXPECT_NEAR(sim.heli.rollRate, 1.0f - std::exp(-kDt / 0.02f), 1e-5f);
}

TEST_F(FlightModel, ControlNoiseDriftsSlowly) {
    // 1.2 s alone does not exceed the noise interval. The next 0.01 s crosses it, draws new values
    // and resets the timer to 0.
    stepControlNoise(1.2f);
    EXPECT_EQ(flightModelState().noiseRoll, 0.0f) << "no draw until more than 1.2 s";
    stepControlNoise(0.01f);
    const FlightModelState& s = flightModelState();
    EXPECT_EQ(s.noiseTimer, 0.0f);
    // Each draw stays tiny: at most 0.0004 on roll and pitch, and 0.00035 on yaw.
    EXPECT_LE(std::fabs(s.noiseRoll), 0.0004f);
    EXPECT_LE(std::fabs(s.noisePitch), 0.0004f);
    EXPECT_LE(std::fabs(s.noiseYaw), 0.00035f);
}

TEST_F(FlightModel, AttitudeHelpers) {
    const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    Settings settings;
    // For the identity attitude, body up is +y and the heading points along −z, given the default
    // Settings.
    const glm::vec3 up = bodyUpVector(identity);
    const glm::vec3 heading = headingVector(identity, &settings);
    EXPECT_NEAR(up.x, 0.0f, 1e-7f);
    EXPECT_NEAR(up.y, 1.0f, 1e-7f);
    EXPECT_NEAR(up.z, 0.0f, 1e-7f);
    EXPECT_NEAR(heading.x, 0.0f, 1e-7f);
    EXPECT_NEAR(heading.y, 0.0f, 1e-7f);
    EXPECT_NEAR(heading.z, -1.0f, 1e-7f);

    // Pitch sine just above 1 gives exactly the single-precision half pi.
    const float q[4] = {0.0f, 0.70710683f, 0.0f, 0.70710683f};
    ASSERT_GE(2.0f * (q[1] * q[3]), 1.0f);
    float roll, pitch, yaw;
    eulerFromQuat(q, &roll, &pitch, &yaw);
    EXPECT_EQ(pitch, 1.5707964f);

    // A yaw probe turns the quaternion about its z axis by 0.001 rad.
    float probed[4];
    quatProbeRotate(identity, 0.0f, 0.0f, 1.0f, probed);
    eulerFromQuat(probed, &roll, &pitch, &yaw);
    EXPECT_NEAR(yaw, 0.001f, 1e-6f);
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // An all-zero quaternion has no rotation to probe. The result must come back with w = 1 rather
    // than a division by zero length.
    quatProbeRotate(zero, 1.0f, 0.0f, 0.0f, probed);
    EXPECT_EQ(probed[3], 1.0f);
}

// The heading probe that the trainer's heading hold and the weathervane share.
TEST_F(FlightModel, HorizontalHeadingAndItsYawProbe) {
    // signedAngle is positive from (1, 0) to (0, 1) and negative the other way, ±π/2 in both
    // cases.
    EXPECT_NEAR(signedAngle(1.0f, 0.0f, 0.0f, 1.0f), 1.5707964f, 1e-6f);
    EXPECT_NEAR(signedAngle(0.0f, 1.0f, 1.0f, 0.0f), -1.5707964f, 1e-6f);

    Settings settings;
    const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float hx = 0.0f, hz = 0.0f, turn = 0.0f;
    ASSERT_TRUE(horizontalHeading(identity, &settings, &hx, &hz));
    EXPECT_NEAR(hx, 0.0f, 1e-7f);
    EXPECT_NEAR(hz, -1.0f, 1e-7f);
    // Only the size of the turn is checked: 1 rad/s of probe yaw over 0.001 s gives 0.001 rad,
    // whatever its sign.
    ASSERT_TRUE(headingTurnOfYawProbe(identity, &settings, hx, hz, &turn));
    EXPECT_NEAR(std::fabs(turn), 0.001f, 1e-5f) << "1 rad/s of yaw for 0.001 s";

    // Nose straight down: no horizontal heading to hold.
    const float noseDown[4] = {0.0f, 0.70710677f, 0.0f, 0.70710677f};
    // With the nose straight down the horizontal heading has zero length, and horizontalHeading
    // must return false rather than normalise it.
    EXPECT_FALSE(horizontalHeading(noseDown, &settings, &hx, &hz));
}

TEST_F(FlightModel, AttitudeStaysUnitLengthThroughA3DManoeuvre) {
    SimRig sim;
    sim.spoolUp();
    sim.input.collective = 0.6f;
    // One second of climb first puts the helicopter in the air, so the following 20 s of mixed
    // sinusoidal sticks are not cut short by the ground.
    sim.run(1.0f);
    for (int i = 0; i < 2400; ++i) {
        const float t = i * kDt;
        sim.input.aileron = std::sin(t * 3.0f);
        sim.input.elevator = std::cos(t * 2.0f);
        sim.input.rudder = 0.5f * std::sin(t * 5.0f);
        sim.input.collective = std::sin(t * 1.3f);
        sim.step();
        // The norm must stay within 1e-5 of 1 on every one of the 2400 steps, not just at the end.
        ASSERT_NEAR(quatLength(sim.heli), 1.0f, 1e-5f) << "step " << i;
        ASSERT_TRUE(allFinite(sim.heli)) << "step " << i;
    }
}

TEST_F(FlightModel, SwashTiltsTheThrustWithTheCyclic) {
    SimRig sim;
    sim.input.aileron = 1.0f;
    // A 1 s step lets the swash filter settle within three calls.
    FlightStep step = stageStep(sim, 1.0f);  // long steps settle the swash filter
    for (int i = 0; i < 3; ++i) stepSwash(&sim.heli, &step);
    EXPECT_NEAR(sim.heli.swashRoll, 0.13962634f, 1e-3f);
    // The thrust direction's angle from vertical must equal the settled swash roll. Its x
    // component is negative for positive aileron, and the vector stays unit length.
    EXPECT_NEAR(std::acos(step.thrustDir.y), 0.13962634f, 1e-3f);
    EXPECT_LT(step.thrustDir.x, 0.0f);
    EXPECT_NEAR(glm::length(step.thrustDir), 1.0f, 1e-6f);
}

// --- forces, ground contact and crash ---

// The landing gear's height: the lowest corner of the gear's box once the parts are loaded, the
// height without parts (half the model height below the position) before, and also when the model
// has no landing-gear part, whose box then stays empty.
TEST_F(FlightModel, GearHeightFromTheBoxOrWithoutParts) {
    struct Case {
        const char* name;
        bool partsLoaded;
        PartBounds box;
        // Worked values: without a usable box, 2 − 0.8 / 2 = 1.6. With the box, the lowest corner
        // y is −0.5, giving 2 − 0.5 = 1.5.
        float gear;  // expected, with the helicopter at y = 2, model height 0.8 and an upright pose
    };
    const Case cases[] = {
        {"no parts", false, kEmptyPartBounds, 1.6f},
        {"gear box", true, {-0.3f, -0.5f, -0.2f, 0.3f, -0.1f, 0.2f}, 1.5f},
        {"no gear part", true, kEmptyPartBounds, 1.6f},
        {"gear box before the parts are loaded", false, {-0.3f, -0.5f, -0.2f, 0.3f, -0.1f, 0.2f}, 1.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimRig sim;
        sim.heli.position = glm::vec3(0.0f, 2.0f, 0.0f);
        sim.heli.modelHeight = 0.8f;
        sim.heli.partsLoaded = c.partsLoaded;
        sim.heli.partBoxes[PartBoxLandingGear] = c.box;
        FlightStep step = stageStep(sim, kDt);
        stepGearHeight(&sim.heli, &step);
        EXPECT_NEAR(step.gearHeight, c.gear, 1e-6f);
    }
    // Standing on the ground without a gear part: the helicopter stays where it stands.
    SimRig sim;
    // With parts loaded but an empty gear box, spooling up on flat ground must neither sink the
    // helicopter nor register a crash.
    sim.heli.partsLoaded = true;
    sim.spoolUp();
    EXPECT_NEAR(sim.heli.position.y, 0.0f, 1e-3f);
    EXPECT_FALSE(sim.heli.crashed);
}

// The drag of one step on its own (no thrust, no gravity): with small maximum speeds the cubic
// overspeed drag is huge, yet no step may reverse or grow the air velocity component it damps.
TEST_F(FlightModel, OverspeedDragNeverReversesOrGrowsTheVelocity) {
    // Speeds range from just above the 10 m/s limits (11, 10.5) to far above them, on single and
    // mixed axes. For each of three step lengths no axis may flip sign or grow.
    const glm::vec3 velocities[] = {{0.0f, 20.0f, 0.0f},  {0.0f, -50.0f, 0.0f}, {0.0f, 400.0f, 0.0f},
                                    {30.0f, 0.0f, 0.0f},  {0.0f, 0.0f, -80.0f}, {250.0f, -120.0f, 60.0f},
                                    {11.0f, 0.0f, 0.0f},  {0.0f, 10.5f, 0.0f}};
    for (float dt : {1.0f / 120.0f, 1.0f / 60.0f, 0.05f}) {
        for (const glm::vec3& v : velocities) {
            SCOPED_TRACE(testing::Message() << "dt " << dt << " v (" << v.x << ", " << v.y << ", " << v.z << ")");
            SimRig sim;
            sim.params.maxSpeedAxial = 10.0f;
            sim.params.maxSpeedPlane = 10.0f;
            // Gravity is zeroed, so drag is the only force changing the velocity.
            sim.params.gravity = 0.0f;
            sim.heli.rotorRpm = 2100.0f;
            sim.heli.velocity = v;
            FlightStep step = stageStep(sim, dt);
            // stepCollective is not run here, so the drooped target is set by hand. The air
            // velocity equals the ground velocity.
            step.droopedTarget = 2100.0f;
            step.airVelocity = v;
            stepDrag(&sim.heli, &sim.params, &step);
            stepVelocity(&sim.heli, &sim.params, &step);
            for (int axis = 0; axis < 3; ++axis) {
                const float before = v[axis], after = sim.heli.velocity[axis];
                EXPECT_LE(std::fabs(after), std::fabs(before)) << "axis " << axis;
                // A product below zero would mean the component changed sign, which is how a
                // reversal is detected.
                EXPECT_GE(after * before, 0.0f) << "axis " << axis;
            }
        }
    }
}

// With small maximum speeds a whole flight at the longest step climbs steadily instead of oscillating
// into ever larger speeds.
TEST_F(FlightModel, SmallMaximumSpeedsLimitTheFlight) {
    SimRig sim;
    sim.params.maxSpeedAxial = 10.0f;
    sim.params.maxSpeedPlane = 10.0f;
    sim.spoolUp();
    sim.input.collective = 1.0f;
    float previousY = sim.heli.position.y;
    // 160 steps of 0.05 s are 8 s at full collective. Speed must stay under 20 m/s and height must
    // rise on every step.
    for (int i = 0; i < 8 * 20; ++i) {
        sim.step(0.05f);
        ASSERT_TRUE(allFinite(sim.heli)) << "step " << i;
        ASSERT_LT(glm::length(sim.heli.velocity), 20.0f) << "step " << i;
        ASSERT_GT(sim.heli.position.y, previousY) << "step " << i;
        previousY = sim.heli.position.y;
    }
}

// At the default maximum speeds the drag is what it always was: fast flights from the same start give
// the positions and velocities recorded before the overspeed drag was made stable.
TEST_F(FlightModel, DefaultOverspeedDragKeepsItsResults) {
    struct Case {
        const char* name;
        glm::vec3 velocity;
        float collective, elevator;
        glm::vec3 position1s, velocity1s;  // after 1 s of 1/120 s steps
    };
    const Case cases[] = {
        {"fast climb", {0, 90, 0}, 0.5f, 0.0f, {0.00179728831f, 367.931824f, 0.0016598847f},
         {0.00639492087f, 61.6207581f, 0.00565128494f}},
        {"fast dive", {0, -120, 0}, -0.3f, 0.0f, {0.000270096352f, 222.875854f, 0.0134598166f},
         {0.00250666123f, -69.8130798f, 0.0147965113f}},
        {"fast forward", {0, 0, -150}, 0.15f, 0.3f, {0.00369922165f, 288.63681f, -85.2159958f},
         {0.0193905402f, -29.8108425f, -52.7589188f}},
        {"fast diagonal", {110, -40, 60}, 0.2f, -0.2f, {66.1161423f, 282.483856f, 45.4743156f},
         {45.0619621f, -13.1498175f, 45.8030128f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The global state is reset and rand reseeded for each case, so the noise sequence is the
        // same in every run and the recorded numbers can be reproduced.
        resetFlightModelState();
        std::srand(7);
        SimRig sim;
        sim.spoolUp();
        sim.heli.position = glm::vec3(0.0f, 300.0f, 0.0f);
        sim.heli.velocity = c.velocity;
        sim.input.collective = c.collective;
        sim.input.elevator = c.elevator;
        sim.run(1.0f);
        for (int axis = 0; axis < 3; ++axis) {
            // The tolerance is relative, 1e-4 of the magnitude, but never below 1e-4 absolute for
            // small components.
            EXPECT_NEAR(sim.heli.position[axis], c.position1s[axis], 1e-4f * std::max(1.0f, std::fabs(c.position1s[axis])));
            EXPECT_NEAR(sim.heli.velocity[axis], c.velocity1s[axis], 1e-4f * std::max(1.0f, std::fabs(c.velocity1s[axis])));
        }
    }
}

// Touching the flat ground with the given sink speed and attitude; returns the helicopter after the
// contact stage.
HeliState touchDown(float vy, float roll, float pitch, bool noCrashes = false, bool gearLost = false) {
    SimRig sim;
    // Just below the ground so the contact stage sees contact. The ContactRecord test shows that
    // standing exactly at ground level is not yet contact.
    sim.heli.position.y = -0.01f;
    sim.heli.velocity.y = vy;
    sim.heli.roll = roll;
    sim.heli.pitch = pitch;
    sim.heli.gearLost = gearLost;
    sim.input.noCrashes = noCrashes;
    FlightStep step = stageStep(sim, kDt);
    // Only the gear-height and ground-contact stages run, so the crash and gear rules are judged
    // on the given speed and attitude alone.
    stepGearHeight(&sim.heli, &step);
    stepGroundContact(&sim.heli, &sim.ground, &sim.params, &step);
    EXPECT_TRUE(sim.ground.onGround);
    return sim.heli;
}

TEST_F(FlightModel, CrashTable) {
    // worldScale 4, crashVel 15: crash at vy <= -27.27, gear loss at vy <= -19.09 (level only).
    struct Row {
        const char* name;
        float vy, roll, pitch;
        bool crashed, gearLost;
    };
    // Rows sit 0.01 m/s or 0.01 rad either side of each threshold. Leaning at crash speed still
    // crashes but loses no gear. Tilts past 0.45 rad in either sign, on roll or pitch, crash.
    const Row rows[] = {
        {"soft landing", -2.0f, 0.0f, 0.0f, false, false},
        {"just above gear-loss speed", -19.08f, 0.0f, 0.0f, false, false},
        {"gear-loss speed", -19.10f, 0.0f, 0.0f, false, true},
        {"just above crash speed", -27.26f, 0.0f, 0.0f, false, true},
        {"crash speed, level", -27.28f, 0.0f, 0.0f, true, true},
        {"crash speed, leaning", -27.28f, 0.3f, 0.0f, true, false},
        {"gear-loss speed, leaning", -20.0f, 0.25f, 0.0f, false, false},
        {"roll 0.45", 0.0f, 0.45f, 0.0f, false, false},
        {"roll 0.46", 0.0f, 0.46f, 0.0f, true, false},
        {"roll -0.46", 0.0f, -0.46f, 0.0f, true, false},
        {"pitch 0.46", 0.0f, 0.0f, 0.46f, true, false},
        {"pitch -0.45", 0.0f, 0.0f, -0.45f, false, false},
    };
    for (const Row& r : rows) {
        const HeliState h = touchDown(r.vy, r.roll, r.pitch);
        EXPECT_EQ(h.crashed, r.crashed) << r.name;
        EXPECT_EQ(h.gearLost, r.gearLost) << r.name;
        // Every contact, crash or not, zeroes the vertical speed and the airborne time.
        EXPECT_EQ(h.velocity.y, 0.0f) << r.name;
        EXPECT_EQ(h.airborneTime, 0.0f) << r.name;
        if (r.gearLost) {
            EXPECT_EQ(h.gearLossRoll, r.roll) << r.name;
        }
    }
    // A gear already gone does not break off again.
    const HeliState again = touchDown(-20.0f, 0.0f, 0.1f, false, true);
    EXPECT_EQ(again.gearLossPitch, 0.0f);
    // No Crashes: nothing breaks; a helicopter on its side starts uprighting.
    const HeliState safe = touchDown(-40.0f, 1.2f, 0.0f, true);
    EXPECT_FALSE(safe.crashed);
    EXPECT_FALSE(safe.gearLost);
    EXPECT_TRUE(safe.tipOverRecovery);
    EXPECT_LT(safe.roll, 1.2f);
}

TEST_F(FlightModel, NoCrashesUprightsAroundTheHeading) {
    SimRig sim;
    sim.input.noCrashes = true;
    sim.spoolUp();
    // Lay it on its side, nose at a heading of 1 rad.
    const float heading = 1.0f, roll = 1.4f;
    // The product of a heading turn of 1 rad and a roll of 1.4 rad, written out from half-angle
    // sines and cosines. The ASSERT confirms normaliseAttitude reads the heading back as 1 rad.
    const float cy = std::cos(heading / 2), sy = std::sin(heading / 2), cr = std::cos(roll / 2), sr = std::sin(roll / 2);
    sim.heli.attitude[0] = sr * cy;
    sim.heli.attitude[1] = sr * sy;
    sim.heli.attitude[2] = cr * sy;
    sim.heli.attitude[3] = cr * cy;
    normaliseAttitude(&sim.heli);
    ASSERT_NEAR(sim.heli.yaw, heading, 1e-4f);
    // Three seconds must bring roll and pitch within 0.05 rad of level while keeping the heading
    // within 0.05 rad.
    sim.run(3.0f);
    EXPECT_FALSE(sim.heli.crashed);
    EXPECT_LT(std::fabs(sim.heli.roll), 0.05f);
    EXPECT_LT(std::fabs(sim.heli.pitch), 0.05f);
    EXPECT_NEAR(sim.heli.yaw, heading, 0.05f);
}

TEST_F(FlightModel, GroundActsByCollective) {
    // r = 0: no levelling stiffness, no yaw damping, friction 0.99.
    SimRig sim;
    sim.heli.position.y = -0.01f;
    sim.heli.velocity = glm::vec3(2.0f, 0.0f, -1.0f);
    sim.heli.yawRate = 1.0f;
    sim.heli.roll = 0.1f;
    FlightStep step = stageStep(sim, kDt);
    stepGearHeight(&sim.heli, &step);
    stepGroundContact(&sim.heli, &sim.ground, &sim.params, &step);
    // Friction 0.99 per contact step: 2 becomes 1.98 and −1 becomes −0.99. The yaw rate is
    // untouched, the roll rate is zeroed and the height is snapped to 0.
    EXPECT_FLOAT_EQ(sim.heli.velocity.x, 2.0f * 0.99f);
    EXPECT_FLOAT_EQ(sim.heli.velocity.z, -0.99f);
    EXPECT_EQ(sim.heli.yawRate, 1.0f);
    EXPECT_EQ(sim.heli.rollRate, 0.0f);
    EXPECT_FLOAT_EQ(sim.heli.position.y, 0.0f);

    // Negative blade pitch: sits lower by r / 20 x rotorLoad and slides less.
    SimRig neg;
    neg.heli.position.y = -0.01f;
    neg.heli.velocity = glm::vec3(2.0f, 0.0f, 0.0f);
    neg.heli.rotorLoad = 1.0f;
    FlightStep s2 = stageStep(neg, kDt);
    // Blade pitch and collectiveFraction are set by hand because stepCollective is not run.
    neg.heli.bladePitch = -0.1f;
    s2.collectiveFraction = 0.5f;
    stepGearHeight(&neg.heli, &s2);
    stepGroundContact(&neg.heli, &neg.ground, &neg.params, &s2);
    // Worked value: fraction 0.5 and load 1 sit 0.5 / 20 = 0.025 below ground. Friction becomes
    // 0.99 − 0.1 × 0.5 = 0.94, so 2 slides down to 1.88.
    EXPECT_FLOAT_EQ(neg.heli.position.y, -0.5f / 20.0f);
    EXPECT_FLOAT_EQ(neg.heli.velocity.x, 2.0f * (0.99f - 0.1f * 0.5f));
}

TEST_F(FlightModel, ContactRecordFollowsTheGround) {
    SimRig sim;
    sim.spoolUp();
    sim.step();
    // One extra step is allowed because contact may register only once the helicopter is below
    // ground level.
    if (!sim.ground.onGround) sim.step();  // standing exactly on the ground is not yet contact
    EXPECT_TRUE(sim.ground.onGround);
    EXPECT_GT(sim.ground.groundTime, 0.0f);
    EXPECT_FALSE(sim.ground.touched);
    // Once lifted clear, the record must drop contact and zero the time on the ground.
    sim.heli.position.y = 30.0f;
    sim.step();
    EXPECT_FALSE(sim.ground.onGround);
    EXPECT_EQ(sim.ground.groundTime, 0.0f);
}

TEST_F(FlightModel, LeavingTheFlyingAreaResets) {
    struct Row {
        float z;
        bool reset;
    };
    // The boundary lies between z = 1040 and 1040.1. A reset shows as both the start position and
    // a zeroed camera follow distance.
    for (const Row& r : {Row{1040.0f, false}, Row{1040.1f, true}}) {
        SimRig sim;
        sim.camera.followDistance = 900.0f;
        sim.heli.position = glm::vec3(0.0f, 5.0f, r.z);
        sim.heli.velocity = glm::vec3(0.0f);
        FlightStep step = stageStep(sim, kDt);
        stepPosition(&sim.heli, &sim.settings, &sim.params, &sim.camera, &step);
        EXPECT_EQ(sim.heli.position == glm::vec3(-10.0f, 0.0f, 0.0f), r.reset) << r.z;
        EXPECT_EQ(sim.camera.followDistance == 0.0f, r.reset) << r.z;
    }
}

// A procedural coast with the sea towards -x and no trees; returns a point over deep water.
glm::vec3 seaPoint() {
    TerrainParams params;
    params.water = true;
    params.beach = true;
    params.trees = 0.0f;
    // Builds a coast with water and beach and no trees, so the scan below hits only terrain and
    // sea.
    applyTerrainParams(true, &params);
    // Steps 10 m at a time towards −x, up to 990 m, for water more than 2 m deep. It returns NaN
    // when none is found, which callers assert on.
    for (float x = 0.0f; x > -1000.0f; x -= 10.0f) {
        if (isUnderWater(x, 0.0f) && getWaterLevel() - getTerrainHeight(x, 0.0f) > 2.0f) return {x, 0.0f, 0.0f};
    }
    return glm::vec3(std::numeric_limits<float>::quiet_NaN());
}

TEST_F(FlightModel, WaterEntryIsCountedOnce) {
    SimRig sim;
    sim.spoolUp();  // on flat ground, before the coast exists
    const glm::vec3 sea = seaPoint();
    ASSERT_TRUE(std::isfinite(sea.x)) << "the coast has no sea within the area";
    // Three metres above the sea, sinking at 10 m/s with throttle held, so water entry happens
    // within the 240-step cap of 2 s.
    sim.heli.position = glm::vec3(sea.x, getWaterLevel() + 3.0f, sea.z);
    sim.heli.velocity = glm::vec3(0.0f, -10.0f, 0.0f);
    sim.input.hold = true;
    int steps = 0;
    while (!sim.heli.waterEntered && steps++ < 240) sim.step();
    ASSERT_TRUE(sim.heli.waterEntered);
    EXPECT_TRUE(sim.heli.splashEvent);
    EXPECT_TRUE(sim.heli.crashed);
    EXPECT_EQ(sim.heli.waterEntries, 1);
    EXPECT_GT(sim.heli.waterImpactSpeed, 5.0f);
    // Clearing the flag by hand lets the next 120 steps show that no second splash is raised.
    // Sinking must stay at 3 m/s or slower, and the entry count must stay at 1.
    sim.heli.splashEvent = false;  // consumed by the water effects
    for (int i = 0; i < 120; ++i) {
        sim.step();
        ASSERT_GE(sim.heli.velocity.y, -3.0f);
    }
    EXPECT_EQ(sim.heli.waterEntries, 1);
    EXPECT_FALSE(sim.heli.splashEvent);

    // A reset must clear the entered flag so a later flight can count a new entry.
    resetHeli(&sim.heli, &sim.settings);
    EXPECT_FALSE(sim.heli.waterEntered);
}

TEST_F(FlightModel, NoCrashesWaterCarriesTheHelicopter) {
    SimRig sim;
    sim.input.noCrashes = true;
    sim.spoolUp();
    const glm::vec3 sea = seaPoint();
    ASSERT_TRUE(std::isfinite(sea.x));
    // Starting at rest 2 m above the sea with No Crashes, the helicopter must settle within 0.2 m
    // of the water level without crashing or counting as entered.
    sim.heli.position = glm::vec3(sea.x, getWaterLevel() + 2.0f, sea.z);
    sim.heli.velocity = glm::vec3(0.0f);
    sim.run(3.0f);
    EXPECT_FALSE(sim.heli.crashed);
    EXPECT_FALSE(sim.heli.waterEntered);
    EXPECT_NEAR(sim.heli.position.y, getWaterLevel(), 0.2f);
}

// --- whole flights ---

// Vertical speed after 2 s at collective c, starting at rest high above the ground, spooled up.
float climbAfter(const SimRig& spooled, float c) {
    // Copies the spooled rig so every probe starts from the same state, 80 m up and at rest.
    SimRig sim = spooled;
    sim.heli.position.y = 80.0f;
    sim.heli.velocity = glm::vec3(0.0f);
    sim.input.collective = c;
    sim.run(2.0f);
    return sim.heli.velocity.y;
}

float findHoverCollective(const SimRig& spooled) {
    // Bisection over collective 0 to 0.5. A climb after 2 s moves the upper bound down, otherwise
    // the lower bound moves up. Thirty halvings shrink the bracket to 0.5 / 2^30.
    float lo = 0.0f, hi = 0.5f;
    for (int i = 0; i < 30; ++i) {
        const float mid = 0.5f * (lo + hi);
        (climbAfter(spooled, mid) > 0.0f ? hi : lo) = mid;
    }
    return 0.5f * (lo + hi);
}

TEST_F(FlightModel, HoverFoundByBisectionHoldsForAMinute) {
    SimRig sim;
    sim.spoolUp();
    // The hover collective must land between 0.05 and 0.25.
    const float hover = findHoverCollective(sim);
    EXPECT_GT(hover, 0.05f);
    EXPECT_LT(hover, 0.25f);

    sim.heli.position = glm::vec3(0.0f, 80.0f, 0.0f);
    sim.heli.velocity = glm::vec3(0.0f);
    sim.input.collective = hover;
    const glm::vec3 start = sim.heli.position;
    // 7200 steps are 60 s. Every step must stay uncrashed, within 0.2 rad of level, within 10 m of
    // the start height and under 2 m/s vertically.
    for (int i = 0; i < 60 * 120; ++i) {
        sim.step();
        ASSERT_FALSE(sim.heli.crashed) << "step " << i;
        ASSERT_LT(std::fabs(sim.heli.roll), 0.2f) << "step " << i;
        ASSERT_LT(std::fabs(sim.heli.pitch), 0.2f) << "step " << i;
        ASSERT_LT(std::fabs(sim.heli.position.y - start.y), 10.0f) << "step " << i;
        ASSERT_LT(std::fabs(sim.heli.velocity.y), 2.0f) << "step " << i;
    }
    EXPECT_NEAR(sim.heli.rotorRpm, 2100.0f, 30.0f);
    EXPECT_LT(glm::length(sim.heli.position - start), 200.0f);
}

TEST_F(FlightModel, ScriptedFlightLiftsHoversTurnsLandsAndCrashes) {
    SimRig sim;
    sim.spoolUp();
    ASSERT_NEAR(sim.heli.rotorRpm, 2100.0f, 10.0f);
    ASSERT_NEAR(sim.heli.position.y, 0.0f, 0.01f) << "spooling up on the ground";
    // The hover collective found here is the baseline for each later stick setting in the script.
    const float hover = findHoverCollective(sim);

    sim.input.collective = hover + 0.15f;  // lift off
    sim.run(1.5f);
    EXPECT_GT(sim.heli.position.y, 2.0f);
    EXPECT_GT(sim.heli.velocity.y, 1.0f);
    EXPECT_FALSE(sim.ground.onGround);

    sim.input.collective = hover;  // hover: climb rate decays
    sim.run(4.0f);
    EXPECT_LT(std::fabs(sim.heli.velocity.y), 2.0f);
    const float hoverHeight = sim.heli.position.y;

    const float yawBefore = sim.heli.yaw;
    sim.input.rudder = 0.1f;  // turn at about 0.96 rad/s
    sim.run(1.0f);
    sim.input.rudder = 0.0f;
    sim.run(0.5f);
    // remainder wraps the heading change into ±π before comparing it with the expected turn.
    EXPECT_NEAR(std::remainder(sim.heli.yaw - yawBefore, 6.2831853f), 0.96f, 0.25f);
    EXPECT_NEAR(sim.heli.position.y, hoverHeight, 3.0f);

    sim.input.collective = hover - 0.03f;  // descend and land softly
    int steps = 0;
    while (!sim.ground.onGround && steps++ < 120 * 30) sim.step();
    ASSERT_TRUE(sim.ground.onGround);
    sim.input.collective = 0.0f;
    sim.run(1.0f);
    EXPECT_FALSE(sim.heli.crashed);
    EXPECT_FALSE(sim.heli.gearLost);
    EXPECT_LT(std::fabs(sim.heli.roll), 0.1f);

    sim.input.collective = hover + 0.2f;  // up again, then roll over
    sim.run(2.0f);
    sim.input.collective = hover;
    sim.input.aileron = 1.0f;
    // Full aileron for 0.4 s, then collective cut, rolls the helicopter over. The loop runs until
    // the crash, with the same 30 s cap.
    sim.run(0.4f);
    sim.input.aileron = 0.0f;
    sim.input.collective = 0.0f;
    steps = 0;
    while (!sim.heli.crashed && steps++ < 120 * 30) sim.step();
    ASSERT_TRUE(sim.heli.crashed);
    // One step after the crash both rotor speeds must be zero, and the state must stay finite.
    sim.step();
    EXPECT_EQ(sim.heli.rotorRpm, 0.0f);
    EXPECT_EQ(sim.heli.rotorRpmRaw, 0.0f);
    EXPECT_TRUE(allFinite(sim.heli));
}

// Fills `out` with the flight-relevant bytes of the state after each scripted step.
void scriptedRun(int steps, std::vector<float>* out) {
    // Resets the global state and reseeds rand, so two calls start identically. Collective stays
    // at 0 for the first 3 s, then follows a sinusoid. Each step appends 19 floats.
    resetFlightModelState();
    std::srand(42);
    SimRig sim;
    for (int i = 0; i < steps; ++i) {
        const float t = i * kDt;
        sim.input.collective = t < 3.0f ? 0.0f : 0.2f + 0.3f * std::sin(t * 0.7f);
        sim.input.aileron = 0.4f * std::sin(t * 1.9f);
        sim.input.elevator = 0.3f * std::cos(t * 1.1f);
        sim.input.rudder = 0.2f * std::sin(t * 0.5f);
        sim.step();
        const HeliState& h = sim.heli;
        out->insert(out->end(), {h.position.x, h.position.y, h.position.z, h.velocity.x, h.velocity.y, h.velocity.z,
                                 h.attitude[0], h.attitude[1], h.attitude[2], h.attitude[3], h.rollRate,
                                 h.pitchRate, h.yawRate, h.rotorRpm, h.rotorRpmState, h.tailRpm, h.lookAt.x,
                                 h.lookAt.y, h.lookAt.z});
    }
}

TEST_F(FlightModel, SameSeedAndSticksGiveBitIdenticalRuns) {
    std::vector<float> a, b;
    scriptedRun(10000, &a);
    scriptedRun(10000, &b);
    ASSERT_EQ(a.size(), b.size());
    // memcmp demands bit-for-bit equality over 10000 steps, about 83 s of flight, not just
    // closeness.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

TEST_F(FlightModel, WreckStopsTheRotorsAndOnlyTheCameraFollows) {
    SimRig sim;
    sim.spoolUp();
    // With the wreck active the rotors and load drop to 0 and position and velocity are frozen,
    // while the camera target still moves from the zero it was given.
    sim.heli.wreckActive = true;
    sim.heli.position = glm::vec3(3.0f, 4.0f, 5.0f);
    sim.heli.lookAt = glm::vec3(0.0f);
    const glm::vec3 velocity = sim.heli.velocity;
    sim.step();
    EXPECT_EQ(sim.heli.rotorRpm, 0.0f);
    EXPECT_EQ(sim.heli.tailRpm, 0.0f);
    EXPECT_EQ(sim.heli.rotorLoad, 0.0f);
    EXPECT_EQ(sim.heli.position, glm::vec3(3.0f, 4.0f, 5.0f));
    EXPECT_EQ(sim.heli.velocity, velocity);
    EXPECT_NE(sim.heli.lookAt, glm::vec3(0.0f));
}

}  // namespace
