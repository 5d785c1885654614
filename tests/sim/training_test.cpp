// Training aids: the levelling command, the hovering trainers, the rescue switch, and random
// failures with their timing, effects and pass/fail rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>

#include <glm/geometric.hpp>

#include "app/Settings.h"
#include "sim/CameraState.h"
#include "sim/FlightParams.h"
#include "sim/HeliState.h"
#include "sim/InputState.h"
#include "sim/flight_model.h"
#include "sim/heli_reset.h"
#include "support/sim_rig.h"
#include "sim/training.h"
#include "sim/uniform_draw.h"
#include "sim/wind.h"
#include "world/terrain.h"
#include "world/trees.h"

namespace {

// Tests the training aids that sit on top of the flight step. levellingCommand turns the attitude
// into roll and pitch rates that bring the body's up axis to vertical. applyRescue and
// applyHoverTrainer write rate overrides and stick values into a working InputState.
// applyTrainingFailures arms a random clock and starts and applies one failure, and
// checkTrainingFailureResult scores it. Most tests call these functions on small fixtures, while
// the SimRig tests run them through the whole step. The fixture resets terrain, trees and the
// training random source around each test and seeds std::rand with 1, so draws repeat between
// runs.
constexpr float kPi = 3.14159265f;
// 600 degrees per second expressed in radians: 600 x pi / 180.
constexpr float kRescueRate = 10.471976f;  // rad/s

// Attitude quaternion of a rotation by `angle` about the body axis (ax, ay, az) (unit length).
void setAxisAngle(HeliState* heli, float ax, float ay, float az, float angle) {
    // The axis must have unit length, and normaliseAttitude removes rounding. For example, axis
    // (1, 0, 0) with angle pi gives about (1, 0, 0, 0), which is upside down by roll.
    const float s = std::sin(angle / 2.0f);
    heli->attitude[0] = ax * s;
    heli->attitude[1] = ay * s;
    heli->attitude[2] = az * s;
    heli->attitude[3] = std::cos(angle / 2.0f);
    normaliseAttitude(heli);
}

class Training : public testing::Test {
protected:
    void SetUp() override {
        resetWorldTerrain();
        resetTreeWorld();
        resetFlightModelState();
        resetTrainingRandom();
        std::srand(1);
    }
    void TearDown() override {
        resetTrainingRandom();
        resetWorldTerrain();
        resetTreeWorld();
    }
};

// --- levelling ---

TEST_F(Training, LevellingTurnsTheUpAxisTowardsTheSky) {
    const struct {
        const char* name;
        float ax, ay, az, angle;
        // The sign conventions: a positive roll about x needs a negative roll rate to come back,
        // and a positive pitch about y needs a negative pitch rate.
        int rollSign, pitchSign;  // 0: must be (nearly) 0; 2: not checked
    } cases[] = {
        {"rolled right", 1, 0, 0, 0.3f, -1, 0},  {"rolled left", 1, 0, 0, -0.3f, 1, 0},
        {"pitched up", 0, 1, 0, 0.3f, 0, -1},    {"pitched down", 0, 1, 0, -0.3f, 0, 1},
        {"both", 0.7071068f, 0.7071068f, 0, 0.4f, -1, -1}, {"far over", 1, 0, 0, 2.5f, -1, 0},
        {"yawed and rolled", 0.6f, 0, 0.8f, 0.5f, 2, 2},
    };
    for (const auto& c : cases) {
        HeliState heli;
        setAxisAngle(&heli, c.ax, c.ay, c.az, c.angle);
        float roll = 0, pitch = 0, up = 0;
        // The rate magnitude is min(tilt x gain, maximum). A 0.3 rad tilt gives 0.3 x 8 = 2.4
        // rad/s, while the 2.5 rad "far over" case gives 20, capped at pi.
        ASSERT_TRUE(levellingCommand(&heli, kPi, 8.0f, &roll, &pitch, &up)) << c.name;
        const glm::vec3 body = bodyUpVector(heli.attitude);
        EXPECT_NEAR(up, body.y, 1e-6f) << c.name;
        const float tilt = std::acos(body.y);
        EXPECT_NEAR(std::sqrt(roll * roll + pitch * pitch), std::min(tilt * 8.0f, kPi), 1e-3f) << c.name;
        for (const auto& [rate, sign] : {std::pair{roll, c.rollSign}, std::pair{pitch, c.pitchSign}}) {
            if (sign == 0) {
                EXPECT_NEAR(rate, 0.0f, 1e-2f) << c.name;
            } else if (sign != 2) {
                EXPECT_EQ(rate > 0 ? 1 : -1, sign) << c.name;
            }
        }

        // Turning at the commanded rates brings the up axis closer to the world's up.
        float turned[4];
        // The probe applies the commanded rates to the attitude; the body's up y must rise,
        // meaning closer to vertical.
        quatProbeRotate(heli.attitude, roll, pitch, 0.0f, turned);
        EXPECT_GT(bodyUpVector(turned).y, body.y) << c.name;
    }
}

TEST_F(Training, LevellingNearUprightStillTurnsBackToLevel) {
    const struct {
        float ax, ay, angle;
        float roll, pitch;  // expected commands, gain 8
    } cases[] = {{1, 0, 0.02f, -0.16f, 0.0f},  {1, 0, -0.02f, 0.16f, 0.0f}, {0, 1, 0.01f, 0.0f, -0.08f},
                 {0, 1, -0.049f, 0.0f, 0.392f}, {1, 0, 0.001f, -0.008f, 0.0f}};
    for (const auto& c : cases) {
        HeliState heli;
        setAxisAngle(&heli, c.ax, c.ay, 0.0f, c.angle);
        float roll = 0, pitch = 0, up = 0;
        ASSERT_TRUE(levellingCommand(&heli, kPi, 8.0f, &roll, &pitch, &up)) << c.angle;
        EXPECT_NEAR(roll, c.roll, 2e-3f) << c.ax << " " << c.angle;
        EXPECT_NEAR(pitch, c.pitch, 2e-3f) << c.ay << " " << c.angle;
    }
}

TEST_F(Training, LevellingUprightCommandsNothing) {
    HeliState heli;
    // The outputs are preset to nonzero values, so the zeros checked below prove the function
    // writes them even for an identity attitude.
    float roll = 1, pitch = 1, up = 0;
    EXPECT_TRUE(levellingCommand(&heli, kPi, 8.0f, &roll, &pitch, &up));
    EXPECT_EQ(roll, 0.0f);
    EXPECT_EQ(pitch, 0.0f);
    EXPECT_EQ(up, 1.0f);
}

TEST_F(Training, LevellingUpsideDownRollsAtTheMaximumRate) {
    for (const float angle : {kPi, -kPi}) {
        HeliState heli;
        setAxisAngle(&heli, 1, 0, 0, angle);
        float roll = 0, pitch = 0, up = 0;
        // Upside down the tilt is pi, and pi x 20 is far above the rescue rate, so the command
        // saturates at 10.47 rad/s. A flip by roll is corrected by roll alone.
        ASSERT_TRUE(levellingCommand(&heli, kRescueRate, 20.0f, &roll, &pitch, &up));
        EXPECT_NEAR(up, -1.0f, 1e-6f);
        EXPECT_NEAR(std::fabs(roll), kRescueRate, 1e-3f);
        EXPECT_NEAR(pitch, 0.0f, 1e-3f);
    }
    HeliState flipped;  // upside down by pitch
    setAxisAngle(&flipped, 0, 1, 0, kPi);
    float roll = 0, pitch = 0, up = 0;
    ASSERT_TRUE(levellingCommand(&flipped, kRescueRate, 20.0f, &roll, &pitch, &up));
    EXPECT_NEAR(up, -1.0f, 1e-6f);
    // For a flip by pitch only the total magnitude is fixed; how it splits between roll and pitch
    // is not checked.
    EXPECT_NEAR(std::sqrt(roll * roll + pitch * pitch), kRescueRate, 1e-3f);
}

// --- rescue ---

TEST_F(Training, RescueUpsideDownPushesAwayFromTheGround) {
    HeliState heli;
    FlightParams params;
    setAxisAngle(&heli, 1, 0, 0, kPi);
    InputState work;
    work.rescue = true;
    work.collective = 0.8f;
    applyRescue(&heli, &work, &params);
    EXPECT_TRUE(heli.rescueActive);
    EXPECT_TRUE(work.rateOverride);
    // The rescue collective is 0.455 x the body's up y, which replaces the pilot's 0.8. Inverted,
    // that is 0.455 x cos(pi) = -0.455.
    EXPECT_NEAR(work.collective, -0.455f, 1e-5f);
    EXPECT_NEAR(std::fabs(work.rollRateOverride), kRescueRate, 1e-3f);
    // The roll override also sets the aileron to match, clamped to ±1.
    EXPECT_NEAR(std::fabs(work.aileron), 1.0f, 1e-6f) << "600 deg/s is beyond the full-stick 300 deg/s";
    EXPECT_EQ(work.aileron > 0, work.rollRateOverride > 0);
}

TEST_F(Training, RescueLevelsATiltedHelicopterWithItsSticks) {
    HeliState heli;
    FlightParams params;
    setAxisAngle(&heli, 0, 1, 0, 0.2f);  // pitched
    InputState work;
    work.rescue = true;
    applyRescue(&heli, &work, &params);
    // The rescue gain is 20, so a 0.2 rad pitch gives -4 rad/s. With pitchRateMax at 300 deg/s =
    // 5.236 rad/s, the elevator becomes 4/5.236 ≈ 0.764.
    EXPECT_NEAR(work.pitchRateOverride, -0.2f * 20.0f, 1e-2f);
    EXPECT_NEAR(work.elevator, 4.0f / params.pitchRateMax, 1e-2f) << "pitch rate = -elevator x pitchRateMax";
    EXPECT_NEAR(work.aileron, 0.0f, 1e-3f);
    EXPECT_NEAR(work.collective, 0.455f * std::cos(0.2f), 1e-5f);
}

TEST_F(Training, RescueIsOffWhenSwitchedOffOrCrashed) {
    FlightParams params;
    for (const bool crashed : {false, true}) {
        HeliState heli;
        setAxisAngle(&heli, 1, 0, 0, 1.0f);
        heli.crashed = crashed;
        heli.rescueActive = true;
        InputState work;
        // Uncrashed the switch is off; crashed it is on. Either way the active flag and the
        // override must clear and the pilot's 0.3 aileron must stay.
        work.rescue = crashed;  // crashed: switch on, still nothing
        work.aileron = 0.3f;
        applyRescue(&heli, &work, &params);
        EXPECT_FALSE(heli.rescueActive);
        EXPECT_FALSE(work.rateOverride);
        EXPECT_EQ(work.aileron, 0.3f);
    }
}

// --- hovering trainers ---

// A helicopter hovering at the pilot's eye height, 20 units in front of the pilot.
struct Hover {
    HeliState heli;
    Settings settings;
    FlightParams params;
    CameraState camera;
    InputState work;

    // The height 5 matches the camera's default eye height. The rated rotor rpm and 10 s airborne
    // put the helicopter in a spooled-up hover.
    Hover() {
        heli.position = glm::vec3(0.0f, 5.0f, -20.0f);
        heli.rotorRpm = heli.rotorRpmRaw = 2100.0f;
        heli.airborneTime = 10.0f;
    }
    void apply(float dt = 0.01f) { applyHoverTrainer(&heli, &work, &settings, &params, &camera, dt); }
};

// Off, or crashed with a trainer on, the trainer must leave every stick as it was, report mode 0
// and zero the height-hold integral.
TEST_F(Training, TrainerOffOrCrashedLeavesTheSticks) {
    for (const bool crashed : {false, true}) {
        Hover h;
        h.heli.crashed = crashed;
        h.heli.altitudeHoldIntegral = 1.0f;
        h.work.trainerMode = crashed ? HoverTrainerRudder : HoverTrainerOff;
        h.work.aileron = 0.2f;
        h.work.collective = 0.3f;
        h.work.rudder = 0.4f;
        h.apply();
        EXPECT_EQ(h.heli.trainerInEffect, 0);
        EXPECT_EQ(h.heli.altitudeHoldIntegral, 0.0f);
        EXPECT_EQ(h.work.aileron, 0.2f);
        EXPECT_EQ(h.work.collective, 0.3f);
        EXPECT_EQ(h.work.rudder, 0.4f);
        EXPECT_FALSE(h.work.rateOverride);
    }
}

TEST_F(Training, EachModeLeavesThePilotOneControlGroup) {
    const struct {
        int mode;
        bool pilotCyclic, pilotCollective, pilotRudder;
    } cases[] = {
        {HoverTrainerCyclic, true, false, false},
        {HoverTrainerCollective, false, true, false},
        {HoverTrainerRudder, false, false, true},
    };
    for (const auto& c : cases) {
        Hover h;
        // The yaw and the extra height give each automated control something to correct, so its
        // value differs from the pilot's.
        setAxisAngle(&h.heli, 0, 0, 1, 0.5f);  // yawed away from the pilot
        h.heli.position.y = 8.0f;              // above the eye height
        h.work.trainerMode = c.mode;
        h.work.aileron = 0.25f;
        h.work.elevator = 0.35f;
        h.work.collective = 0.45f;
        h.work.rudder = 0.55f;
        h.apply();
        EXPECT_EQ(h.heli.trainerInEffect, c.mode);
        // The cyclic counts as the pilot's only when both cyclic sticks are unchanged and no rate
        // override was set.
        EXPECT_EQ(h.work.aileron == 0.25f && h.work.elevator == 0.35f && !h.work.rateOverride, c.pilotCyclic)
            << "mode " << c.mode;
        EXPECT_EQ(h.work.collective == 0.45f, c.pilotCollective) << "mode " << c.mode;
        EXPECT_EQ(h.work.rudder == 0.55f, c.pilotRudder) << "mode " << c.mode;
    }
}

TEST_F(Training, HeadingHoldTurnsTheHeadingReferenceTowardsThePilot) {
    const struct {
        float yaw;        // rad
        float maxRudder;  // |rudder| at most
        float minRudder;  // |rudder| at least
    } cases[] = {{0.0f, 0.7f, 0.0f}, {0.3f, 0.7f, 0.05f}, {-0.3f, 0.7f, 0.05f}, {1.5f, 0.7f, 0.6f},
                 {3.0f, 0.7f, 0.69f}};
    for (const auto& c : cases) {
        Hover h;
        h.heli.position = glm::vec3(0.0f, 5.0f, 20.0f);  // heading reference (0, 0, -1) faces the pilot
        setAxisAngle(&h.heli, 0, 0, 1, c.yaw);
        h.work.trainerMode = HoverTrainerCyclic;
        h.apply();
        EXPECT_LE(std::fabs(h.work.rudder), c.maxRudder + 1e-6f) << c.yaw;
        EXPECT_GE(std::fabs(h.work.rudder), c.minRudder) << c.yaw;
        if (c.yaw == 0.0f) continue;
        // Yawing with that stick reduces the angle to the pilot.
        float turned[4];
        // The probe turns the attitude by the commanded yaw rate. The heading's z must then move
        // towards -1.
        quatProbeRotate(h.heli.attitude, 0.0f, 0.0f, h.work.rudder * h.params.yawRateMax * 10.0f, turned);
        const glm::vec3 before = headingVector(h.heli.attitude, &h.settings);
        const glm::vec3 after = headingVector(turned, &h.settings);
        EXPECT_LT(after.z, before.z) << "closer to (0, 0, -1), yaw " << c.yaw;
    }
}

TEST_F(Training, HeadingHoldRestsOnTheGroundAndOverThePilot) {
    Hover h;
    setAxisAngle(&h.heli, 0, 0, 1, 1.0f);
    h.work.trainerMode = HoverTrainerCollective;
    h.work.rudder = 0.5f;
    // The heading hold zeros the rudder below 0.5 above the ground.
    h.heli.position = glm::vec3(0.0f, 0.4f, 20.0f);  // below 0.5 above ground
    h.apply();
    EXPECT_EQ(h.work.rudder, 0.0f);
    h.work.rudder = 0.5f;
    // It also zeros the rudder within 1 unit of the pilot horizontally: (0.5, 0.5) is about 0.71
    // away.
    h.heli.position = glm::vec3(0.5f, 5.0f, 0.5f);  // within 1 unit of the pilot horizontally
    h.apply();
    EXPECT_EQ(h.work.rudder, 0.0f);
}

TEST_F(Training, LevellingTrainerDampsTheDriftInTheAir) {
    Hover h;
    h.work.trainerMode = HoverTrainerRudder;
    h.heli.velocity = glm::vec3(3.0f, 1.0f, -3.0f);
    // The horizontal velocity decays as exp(-dt/0.6), so one 0.6 s pass leaves exp(-1) of it.
    // Vertical speed is not damped.
    h.apply(0.6f);
    EXPECT_NEAR(h.heli.velocity.x, 3.0f * std::exp(-1.0f), 1e-5f);
    EXPECT_NEAR(h.heli.velocity.z, -3.0f * std::exp(-1.0f), 1e-5f);
    EXPECT_EQ(h.heli.velocity.y, 1.0f);
    h.heli.position.y = 0.2f;
    // At a height of 0.2 the helicopter counts as on the ground, and the velocity keeps its
    // previous value.
    h.apply(0.6f);
    EXPECT_NEAR(h.heli.velocity.x, 3.0f * std::exp(-1.0f), 1e-5f) << "not on the ground";
}

TEST_F(Training, HeightHoldKeepsTheCollectiveDownUntilSpooledUp) {
    Hover h;
    h.work.trainerMode = HoverTrainerCyclic;
    h.heli.position.y = 0.0f;
    // Below 90% of the rated rpm the height hold keeps the collective at 0 and clears its
    // integral; at 91% it climbs.
    h.heli.rotorRpm = 0.89f * 2100.0f;
    h.heli.altitudeHoldIntegral = 1.0f;
    h.work.collective = 0.7f;
    h.apply();
    EXPECT_EQ(h.work.collective, 0.0f);
    EXPECT_EQ(h.heli.altitudeHoldIntegral, 0.0f);

    h.heli.rotorRpm = 0.91f * 2100.0f;
    h.apply();
    EXPECT_GT(h.work.collective, 0.0f) << "spooled up: lift off towards the eye height";

    // With throttle hold on, the height hold passes the pilot's collective through and still
    // clears the integral.
    h.work.hold = true;  // throttle hold leaves the pilot's collective
    h.work.collective = -0.3f;
    h.heli.altitudeHoldIntegral = 1.0f;
    h.apply();
    EXPECT_EQ(h.work.collective, -0.3f);
    EXPECT_EQ(h.heli.altitudeHoldIntegral, 0.0f);
}

TEST_F(Training, HeightHoldAsksForLessLiftAboveTheTarget) {
    float collective[3];
    // The heights are below, at and above the eye height of 5. The collective must fall as the
    // height rises, stay within ±1, and be positive at the target.
    const float heights[3] = {3.0f, 5.0f, 9.0f};
    for (int i = 0; i < 3; ++i) {
        Hover h;
        h.work.trainerMode = HoverTrainerRudder;
        h.heli.position.y = heights[i];
        h.apply();
        collective[i] = h.work.collective;
        EXPECT_GE(collective[i], -1.0f);
        EXPECT_LE(collective[i], 1.0f);
    }
    EXPECT_GT(collective[0], collective[1]);
    EXPECT_GT(collective[1], collective[2]);
    EXPECT_GT(collective[1], 0.0f) << "a hover needs positive pitch";
}

TEST_F(Training, TrainerFliesTheHelicopterUpToTheEyeHeightAndHolds) {
    SimRig sim;
    sim.input.trainerMode = HoverTrainerCyclic;
    // Runs the whole loop for 25 s from the start position. The helicopter must end within 0.5 of
    // the eye height and nearly stopped vertically.
    sim.run(25.0f);
    EXPECT_FALSE(sim.heli.crashed);
    EXPECT_NEAR(sim.heli.position.y, 5.0f, 0.5f);
    EXPECT_LT(std::fabs(sim.heli.velocity.y), 0.5f);
}

TEST_F(Training, LevellingTrainerIgnoresTheCyclic) {
    SimRig sim;
    sim.input.trainerMode = HoverTrainerRudder;
    sim.run(15.0f);
    sim.input.aileron = 1.0f;
    sim.input.elevator = -1.0f;
    // 120 x 5 steps is 5 s at 120 steps per second, with full cyclic held throughout.
    for (int i = 0; i < 120 * 5; ++i) {
        sim.step();
        ASSERT_LT(std::fabs(sim.heli.roll), 0.05f) << "step " << i;
        ASSERT_LT(std::fabs(sim.heli.pitch), 0.05f) << "step " << i;
    }
    EXPECT_NEAR(sim.heli.position.y, 5.0f, 0.5f);
    // The trainer works on a copy: the flown aileron is 0, while the pilot's input keeps the full
    // stick.
    EXPECT_EQ(sim.heli.aileronFlown, 0.0f);
    EXPECT_EQ(sim.input.aileron, 1.0f) << "the pilot's own record is untouched";
}

TEST_F(Training, LevellingTrainerHoldsLevelInGustyWind) {
    // The wind seed fixes the gust sequence, and the wind random source is reset at the end of the
    // test.
    seedWindRandom(21);
    SimRig sim;
    sim.input.trainerMode = HoverTrainerRudder;
    sim.input.wind = true;
    sim.run(15.0f);
    for (int i = 0; i < 120 * 45; ++i) {
        sim.step();
        ASSERT_LT(std::fabs(sim.heli.roll), 0.02f) << "step " << i;
        ASSERT_LT(std::fabs(sim.heli.pitch), 0.02f) << "step " << i;
    }
    EXPECT_GT(sim.heli.wind.outSpeed, 0.5f);
    EXPECT_NEAR(sim.heli.position.y, 5.0f, 1.0f);
    resetWindRandom();
}

TEST_F(Training, RescueWinsOverTheRudderTrainer) {
    Hover h;
    setAxisAngle(&h.heli, 1, 0, 0, 0.3f);
    h.work.trainerMode = HoverTrainerRudder;
    h.work.rescue = true;
    h.apply();
    const float trainerRoll = h.work.rollRateOverride;
    // The rudder trainer's own levelling uses gain 8: 0.3 x 8 = 2.4 rad/s.
    EXPECT_NEAR(trainerRoll, -0.3f * 8.0f, 1e-2f);
    // Rescue applied afterwards replaces the trainer's override with gain 20: -6 rad/s. That is
    // beyond 5.24 rad/s, so the aileron is -1.
    applyRescue(&h.heli, &h.work, &h.params);
    EXPECT_TRUE(h.heli.rescueActive);
    EXPECT_TRUE(h.work.rateOverride);
    EXPECT_NEAR(h.work.rollRateOverride, -0.3f * 20.0f, 1e-2f);
    EXPECT_EQ(h.work.aileron, -1.0f) << "6 rad/s is beyond the full-stick roll rate";
    EXPECT_NEAR(h.work.collective, 0.455f * std::cos(0.3f), 1e-4f);
}

// --- failures: names, trigger and timing ---

TEST_F(Training, FailureNames) {
    const char* expected[] = {"",
                              "FAILURE: TAIL ROTOR",
                              "FAILURE: DRIFT",
                              "FAILURE: COLLECTIVE STUCK",
                              "FAILURE: LANDING GEAR LOST",
                              "FAILURE: CANOPY LOST",
                              "FAILURE: POWER LOSS",
                              "FAILURE: CYCLIC OSCILLATION"};
    // Names are indexed by failure number. 0 and any number outside 1..7 return an empty string.
    for (int i = 0; i <= 7; ++i) EXPECT_STREQ(trainingFailureName(i), expected[i]);
    EXPECT_STREQ(trainingFailureName(8), "");
    EXPECT_STREQ(trainingFailureName(-1), "");
}

// A helicopter flying spooled up with random failures on.
struct Armed {
    HeliState heli;
    FlightParams params;
    InputState work;

    // A helicopter at rated rpm, 10 s airborne, with random failures switched on, which is enough
    // for the failure clock to arm.
    Armed() {
        heli.rotorRpm = 2100.0f;
        heli.airborneTime = 10.0f;
        work.randomFailures = true;
    }
    void apply(float dt = 0.05f) { applyTrainingFailures(&heli, &work, &params, dt); }
};

TEST_F(Training, FirstFailureStartsWithinItsWindow) {
    constexpr uint32_t kSeed = 1234;
    std::mt19937 reference(kSeed);
    // The reference generator with the same seed reproduces the first draw, so the due time is 25
    // + 25u, within [25, 50).
    const float due = 25.0f + 25.0f * uniformFromDraw(static_cast<uint32_t>(reference()));
    seedTrainingRandom(kSeed);

    Armed a;
    testing::internal::CaptureStdout();
    int steps = 0;
    while (a.heli.failure == FailureNone && steps < 2000) {
        a.apply();
        ++steps;
    }
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(a.heli.failure, FailureNone);
    EXPECT_FLOAT_EQ(a.heli.failureDue, due);
    EXPECT_GE(a.heli.failureDue, 25.0f);
    EXPECT_LT(a.heli.failureDue, 50.0f);
    EXPECT_GE(a.heli.failureClock, a.heli.failureDue);
    EXPECT_LT(a.heli.failureClock, a.heli.failureDue + 0.05f);
    // The clock advances 0.05 s per pass, so the failure starts on pass ceil(due/0.05). For
    // example, a due time of 31.2 gives pass 624. The -1e-3 keeps an exact multiple from rounding
    // up by one pass.
    EXPECT_EQ(steps, static_cast<int>(std::ceil(due / 0.05f - 1e-3f)));
    char line[80];
    std::snprintf(line, sizeof line, "> Training: failure %d after %.1f s\n", a.heli.failure, a.heli.failureClock);
    // The output must be exactly one line, with the failure number and the clock at one decimal.
    EXPECT_EQ(out, line);
    EXPECT_NEAR(a.heli.failureAge, 0.05f, 1e-6f) << "the effect applies in the same pass";
}

TEST_F(Training, FailureWaitsUntilAirborneForASecond) {
    seedTrainingRandom(9);
    Armed a;
    a.heli.airborneTime = 0.99f;
    testing::internal::CaptureStdout();
    // 1200 passes is 60 s, which takes the clock past the whole 25 to 50 s window. It still starts
    // nothing while airborne for less than 1 s.
    for (int i = 0; i < 60 * 20; ++i) a.apply();
    EXPECT_EQ(a.heli.failure, FailureNone);
    EXPECT_GT(a.heli.failureClock, 50.0f);
    a.heli.airborneTime = 1.0f;
    // At exactly 1 s airborne the overdue failure starts on the very next pass.
    a.apply();
    testing::internal::GetCapturedStdout();
    EXPECT_NE(a.heli.failure, FailureNone);
}

TEST_F(Training, SlowRotorOrCrashDisarmsTheClock) {
    seedTrainingRandom(3);
    const struct {
        const char* name;
        float rpm;
        bool crashed;
    } cases[] = {{"half speed", 1050.0f, false}, {"stopped", 0.0f, false}, {"crashed", 2100.0f, true}};
    for (const auto& c : cases) {
        Armed a;
        // 100 passes of 0.05 s arm a due time before each disarming condition is applied.
        for (int i = 0; i < 100; ++i) a.apply();
        ASSERT_GT(a.heli.failureDue, 0.0f);
        a.heli.rotorRpm = c.rpm;
        a.heli.crashed = c.crashed;
        a.apply();
        EXPECT_EQ(a.heli.failureClock, 0.0f) << c.name;
        EXPECT_EQ(a.heli.failureDue, -1.0f) << c.name;
    }
}

TEST_F(Training, EveryFailureCanStartWithItsParametersInRange) {
    std::set<int> seen;
    std::set<int> driftAxes;
    testing::internal::CaptureStdout();
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        seedTrainingRandom(seed);
        Armed a;
        // In a glm mat4, [3][1] is the y translation. The gear and canopy poses must copy it when
        // those parts come off.
        a.heli.pose[3][1] = 7.0f;
        a.work.collective = 0.33f;
        // A due time of 0.01 is below one pass, so the failure starts in the first call for each
        // seed.
        a.heli.failureDue = 0.01f;
        a.apply();
        const HeliState& h = a.heli;
        ASSERT_GE(h.failure, FailureTailRotor);
        ASSERT_LE(h.failure, FailureCyclicOscillation);
        seen.insert(h.failure);
        EXPECT_TRUE(h.failureSign == 1.0f || h.failureSign == -1.0f);
        switch (h.failure) {
            case FailureDrift:
                driftAxes.insert(h.driftAxis);
                ASSERT_GE(h.driftAxis, 0);
                ASSERT_LE(h.driftAxis, 2);
                if (h.driftAxis == 1) {
                    EXPECT_GE(h.driftStrength, 0.12f);
                    EXPECT_LT(h.driftStrength, 0.22f);
                } else {
                    EXPECT_GE(h.driftStrength, 0.15f);
                    EXPECT_LT(h.driftStrength, 0.3f);
                }
                break;
            case FailureCollectiveStuck:
                EXPECT_EQ(h.stuckCollective, 0.33f);
                break;
            case FailureLandingGearLost:
                EXPECT_TRUE(h.gearLost);
                EXPECT_EQ(h.gearPose[3][1], 7.0f);
                break;
            case FailureCanopyLost:
                EXPECT_TRUE(h.canopyLost);
                EXPECT_EQ(h.canopyPose[3][1], 7.0f);
                break;
            case FailureCyclicOscillation:
                EXPECT_GE(h.oscillationAxes, 1);
                EXPECT_LE(h.oscillationAxes, 3);
                EXPECT_GE(h.oscillationFrequencyElevator, 2.0f);
                EXPECT_LT(h.oscillationFrequencyElevator, 6.0f);
                EXPECT_GE(h.oscillationFrequencyAileron, 5.0f);
                EXPECT_LT(h.oscillationFrequencyAileron, 15.0f);
                break;
            default:
                break;
        }
        EXPECT_EQ(h.gearLost, h.failure == FailureLandingGearLost);
        EXPECT_EQ(h.canopyLost, h.failure == FailureCanopyLost);
    }
    testing::internal::GetCapturedStdout();
    // Over 300 seeds all seven failures and all three drift axes must occur.
    EXPECT_EQ(seen.size(), 7u);
    EXPECT_EQ(driftAxes.size(), 3u);
}

// --- failures: effects ---

TEST_F(Training, FailureEffectsOnTheWorkingCopy) {
    const struct {
        int failure;
        // The tail rotor failure replaces the pilot's 0.3 rudder: -0.05 at age 0.05 s and the full
        // -1 by 2.05 s. A stuck collective gives the stored 0.6, and a power loss sets hold.
        // Losing the gear or canopy leaves the sticks alone.
        float age;  // before the step of 0.05 s
        float rudder, collective, elevator, aileron;
        bool hold;
    } cases[] = {
        {FailureTailRotor, 0.0f, -0.05f, 0.2f, 0.1f, 0.1f, false},  // ramping in
        {FailureTailRotor, 2.0f, -1.0f, 0.2f, 0.1f, 0.1f, false},
        {FailureCollectiveStuck, 2.0f, 0.3f, 0.6f, 0.1f, 0.1f, false},
        {FailurePowerLoss, 2.0f, 0.3f, 0.2f, 0.1f, 0.1f, true},
        {FailureLandingGearLost, 2.0f, 0.3f, 0.2f, 0.1f, 0.1f, false},
        {FailureCanopyLost, 2.0f, 0.3f, 0.2f, 0.1f, 0.1f, false},
        // 2.05 s at 1 Hz on the elevator and 5 Hz on the aileron
        {FailureCyclicOscillation, 2.0f, 0.3f, 0.2f, 0.1f + 0.3f * std::sin(2.0f * kPi * 2.05f),
         0.1f + 0.45f * std::sin(2.0f * kPi * 5.0f * 2.05f), false},
    };
    for (const auto& c : cases) {
        Armed a;
        a.heli.failure = c.failure;
        a.heli.failureAge = c.age;
        a.heli.failureSign = -1.0f;
        a.heli.stuckCollective = 0.6f;
        a.heli.oscillationAxes = 3;
        a.heli.oscillationFrequencyElevator = 1.0f;
        a.heli.oscillationFrequencyAileron = 5.0f;
        a.work.rudder = 0.3f;
        a.work.collective = 0.2f;
        a.work.elevator = 0.1f;
        a.work.aileron = 0.1f;
        a.apply();
        EXPECT_NEAR(a.work.rudder, c.rudder, 1e-5f) << "failure " << c.failure;
        EXPECT_NEAR(a.work.collective, c.collective, 1e-5f) << "failure " << c.failure;
        EXPECT_NEAR(a.work.elevator, c.elevator, 1e-4f) << "failure " << c.failure;
        EXPECT_NEAR(a.work.aileron, c.aileron, 1e-4f) << "failure " << c.failure;
        EXPECT_EQ(a.work.hold, c.hold) << "failure " << c.failure;
        EXPECT_NEAR(a.heli.failureAge, c.age + 0.05f, 1e-6f);
    }
}

TEST_F(Training, OscillationStaysWithinTheStickRange) {
    Armed a;
    a.heli.failure = FailureCyclicOscillation;
    a.heli.failureAge = 2.0f;
    a.heli.oscillationAxes = 2;  // aileron only
    a.heli.oscillationFrequencyAileron = 5.0f;
    a.work.aileron = 0.9f;
    a.work.elevator = 0.9f;
    for (int i = 0; i < 40; ++i) {
        // Each pass gets a fresh copy with the aileron at 0.9. Forty passes of 0.01 s cover two 5
        // Hz cycles, and the sum must stay clamped to ±1.
        InputState work = a.work;
        applyTrainingFailures(&a.heli, &work, &a.params, 0.01f);
        EXPECT_LE(work.aileron, 1.0f);
        EXPECT_GE(work.aileron, -1.0f);
        EXPECT_EQ(work.elevator, 0.9f);
    }
}

TEST_F(Training, DriftPushesOnlyInTheAir) {
    const struct {
        int axis;
        float airborne;
        glm::vec3 change;
    } cases[] = {
        {0, 5.0f, glm::vec3(0.2f * 4.0f * 9.81f * 0.05f, 0.0f, 0.0f)},
        {1, 5.0f, glm::vec3(0.0f, 0.2f * 4.0f * 9.81f * 0.05f, 0.0f)},
        {2, 5.0f, glm::vec3(0.0f, 0.0f, 0.2f * 4.0f * 9.81f * 0.05f)},
        {0, 0.1f, glm::vec3(0.0f)},
    };
    for (const auto& c : cases) {
        Armed a;
        a.heli.failure = FailureDrift;
        a.heli.failureAge = 2.0f;
        a.heli.failureSign = 1.0f;
        a.heli.driftAxis = c.axis;
        a.heli.driftStrength = 0.2f;
        a.heli.airborneTime = c.airborne;
        a.apply();
        EXPECT_NEAR(a.heli.velocity.x, c.change.x, 1e-5f);
        EXPECT_NEAR(a.heli.velocity.y, c.change.y, 1e-5f);
        EXPECT_NEAR(a.heli.velocity.z, c.change.z, 1e-5f);
    }
}

// --- failures: results ---

TEST_F(Training, LandedForOneAndAHalfSecondsPasses) {
    Settings settings;
    HeliState heli;
    InputState work;
    work.randomFailures = true;
    heli.failure = FailurePowerLoss;
    heli.failureClock = 30.0f;
    heli.failureDue = 29.0f;
    heli.airborneTime = 0.0f;
    heli.position = glm::vec3(50.0f, 0.0f, 50.0f);
    const float dt = 1.0f / 64.0f;
    // 95 passes of 1/64 s is about 1.48 s on the ground, one pass short of 1.5 s. The 96th pass
    // scores the failure as passed.
    for (int i = 0; i < 95; ++i) checkTrainingFailureResult(&heli, &settings, &work, dt);
    EXPECT_EQ(heli.failure, FailurePowerLoss);
    EXPECT_EQ(heli.failuresAttempted, 0);
    checkTrainingFailureResult(&heli, &settings, &work, dt);
    EXPECT_EQ(heli.failure, FailureNone);
    EXPECT_EQ(heli.failuresPassed, 1);
    EXPECT_EQ(heli.failuresAttempted, 1);
    EXPECT_EQ(heli.lastFailureResult, 1);
    EXPECT_EQ(heli.failureResultTime, 3.0f);
    EXPECT_EQ(heli.failureClock, 0.0f);
    EXPECT_EQ(heli.failureDue, -1.0f);
    // A pass also puts the helicopter back at (-10, 0, 0), sets the result display to 3 s and
    // disarms the clock.
    EXPECT_EQ(heli.position, glm::vec3(-10.0f, 0.0f, 0.0f)) << "back at the start";
}

TEST_F(Training, LeavingTheGroundStartsTheCountAgain) {
    Settings settings;
    HeliState heli;
    InputState work;
    work.randomFailures = true;
    heli.failure = FailureTailRotor;
    heli.airborneTime = 0.0f;
    for (int i = 0; i < 80; ++i) checkTrainingFailureResult(&heli, &settings, &work, 1.0f / 64.0f);
    EXPECT_GT(heli.failureGroundTime, 1.0f);
    // Any airborne time clears the ground count, and the failure stays active.
    heli.airborneTime = 0.25f;
    checkTrainingFailureResult(&heli, &settings, &work, 1.0f / 64.0f);
    EXPECT_EQ(heli.failureGroundTime, 0.0f);
    EXPECT_EQ(heli.failure, FailureTailRotor);
}

TEST_F(Training, CrashDuringAFailureFails) {
    Settings settings;
    HeliState heli;
    InputState work;
    work.randomFailures = true;
    heli.failure = FailureDrift;
    heli.failureClock = 40.0f;
    heli.crashed = true;
    heli.position = glm::vec3(50.0f, 0.0f, 50.0f);
    checkTrainingFailureResult(&heli, &settings, &work, 0.05f);
    EXPECT_EQ(heli.failure, FailureNone);
    EXPECT_EQ(heli.failuresAttempted, 1);
    EXPECT_EQ(heli.failuresPassed, 0);
    EXPECT_EQ(heli.lastFailureResult, -1);
    EXPECT_EQ(heli.failureResultTime, 3.0f);
    EXPECT_EQ(heli.failureDue, -1.0f);
    EXPECT_EQ(heli.position, glm::vec3(50.0f, 0.0f, 50.0f)) << "the frame loop resets a crash later";
}

TEST_F(Training, SwitchingFailuresOffRecordsNothing) {
    Settings settings;
    HeliState heli;
    InputState work;
    heli.failure = FailureCollectiveStuck;
    heli.failureClock = 40.0f;
    heli.failureDue = 35.0f;
    heli.failuresPassed = 2;
    heli.failuresAttempted = 3;
    heli.lastFailureResult = 1;
    heli.failureResultTime = 0.0f;
    heli.crashed = true;  // even a crash is not counted once the option is off
    work.collective = 0.1f;
    // randomFailures keeps its default here, so failures are off. The active failure is dropped
    // without counting, even with a crash.
    const FlightParams params;
    applyTrainingFailures(&heli, &work, &params, 0.05f);
    checkTrainingFailureResult(&heli, &settings, &work, 0.05f);
    EXPECT_EQ(heli.failure, FailureNone);
    EXPECT_EQ(heli.failureClock, 0.0f);
    EXPECT_EQ(heli.failureDue, -1.0f);
    EXPECT_EQ(heli.failuresPassed, 2);
    EXPECT_EQ(heli.failuresAttempted, 3);
    EXPECT_EQ(heli.lastFailureResult, 1);
    EXPECT_EQ(heli.failureResultTime, 0.0f);
    EXPECT_EQ(work.collective, 0.1f) << "no effect once switched off";
}

TEST_F(Training, AbortCountsAFailureInProgressAsFailed) {
    HeliState heli;
    heli.failure = FailureCanopyLost;
    heli.failureClock = 12.0f;
    heli.failureDue = 30.0f;
    // An active failure counts as attempted and failed. With no failure active, an abort only
    // disarms the clock and changes neither result.
    abortTrainingFailure(&heli);
    EXPECT_EQ(heli.failure, FailureNone);
    EXPECT_EQ(heli.failuresAttempted, 1);
    EXPECT_EQ(heli.lastFailureResult, -1);
    EXPECT_EQ(heli.failureResultTime, 3.0f);
    EXPECT_EQ(heli.failureClock, 0.0f);
    EXPECT_EQ(heli.failureDue, -1.0f);

    HeliState idle;
    idle.failureClock = 12.0f;
    idle.failureDue = 30.0f;
    abortTrainingFailure(&idle);
    EXPECT_EQ(idle.failuresAttempted, 0);
    EXPECT_EQ(idle.lastFailureResult, 0);
    EXPECT_EQ(idle.failureClock, 0.0f);
    EXPECT_EQ(idle.failureDue, -1.0f);
}

TEST_F(Training, ResultDisplayTimeCountsDown) {
    HeliState heli;
    heli.failureResultTime = 0.1f;
    countDownFailureResult(&heli, 0.05f);
    EXPECT_NEAR(heli.failureResultTime, 0.05f, 1e-6f);
    countDownFailureResult(&heli, 0.2f);
    // The countdown stops at 0; it does not go negative.
    EXPECT_EQ(heli.failureResultTime, 0.0f);
}

// --- in the flight step ---

TEST_F(Training, FailureStrikesInATrainerHoverAndEndsWithAResult) {
    seedTrainingRandom(77);
    SimRig sim;
    sim.input.trainerMode = HoverTrainerCyclic;
    sim.input.randomFailures = true;
    testing::internal::CaptureStdout();
    float armedAtStart = -1.0f;
    int steps = 0;
    while (sim.heli.failure == FailureNone && steps++ < 120 * 80) {
        sim.step();
        // Each step is 1/120 s, so the step count converts to seconds.
        if (armedAtStart < 0.0f && sim.heli.failureClock > 0.0f) armedAtStart = steps / 120.0f;
    }
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(sim.heli.failure, FailureNone);
    EXPECT_GE(sim.heli.failureClock, 25.0f);
    // The clock advances in 1/120 s steps, so the start can overshoot the 50 s end of the window
    // by one step.
    EXPECT_LT(sim.heli.failureClock, 50.0f + 1.0f / 120.0f);
    EXPECT_GE(sim.heli.airborneTime, 1.0f);
    EXPECT_EQ(out.rfind("> Training: failure ", 0), 0u);

    // Whatever the failure, the flight ends with a result within a minute: landed, crashed, or
    // turned off. Cut the power so the helicopter comes down.
    sim.input.hold = true;
    steps = 0;
    while (sim.heli.lastFailureResult == 0 && steps++ < 120 * 60) {
        sim.step();
        // Resetting after a crash lets the run continue until a result is recorded.
        if (sim.heli.crashed) resetHeli(&sim.heli, &sim.settings);
    }
    EXPECT_NE(sim.heli.lastFailureResult, 0);
    EXPECT_EQ(sim.heli.failuresAttempted, 1);
    EXPECT_EQ(sim.heli.failure, FailureNone);
}

TEST_F(Training, ZeroTimeStepChangesNothing) {
    seedTrainingRandom(5);
    SimRig sim;
    sim.input.trainerMode = HoverTrainerRudder;
    sim.input.randomFailures = true;
    sim.input.rescue = true;
    sim.input.wind = true;
    sim.run(3.0f);
    sim.heli.failure = FailureDrift;
    sim.heli.driftAxis = 1;
    sim.heli.driftStrength = 0.2f;
    sim.heli.airborneTime = 5.0f;
    const HeliState before = sim.heli;
    // A zero, negative or NaN time step must leave position, velocity, failure timers, height
    // hold, wind state and attitude unchanged through the step, the failure pass and the result
    // check.
    for (float dt : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        sim.step(dt);
        InputState work = sim.input;
        applyTrainingFailures(&sim.heli, &work, &sim.params, dt);
        checkTrainingFailureResult(&sim.heli, &sim.settings, &work, dt);
    }
    EXPECT_EQ(sim.heli.position, before.position);
    EXPECT_EQ(sim.heli.velocity, before.velocity);
    EXPECT_EQ(sim.heli.failureAge, before.failureAge);
    EXPECT_EQ(sim.heli.failureClock, before.failureClock);
    EXPECT_EQ(sim.heli.failureGroundTime, before.failureGroundTime);
    EXPECT_EQ(sim.heli.altitudeHoldIntegral, before.altitudeHoldIntegral);
    EXPECT_EQ(sim.heli.wind.running, before.wind.running);
    EXPECT_EQ(sim.heli.wind.fade, before.wind.fade);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sim.heli.attitude[i], before.attitude[i]);
}

}  // namespace
