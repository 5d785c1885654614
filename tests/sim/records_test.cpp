// Start-up values of the simulation records that other modules rely on.
#include <gtest/gtest.h>

#include "effects/SplashRing.h"
#include "effects/WreckPartState.h"
#include "sim/CameraState.h"
#include "sim/FlightParams.h"
#include "sim/HeliState.h"
#include "sim/InputState.h"
#include "sim/WindState.h"

namespace {

// Checks the values each default-constructed simulation record starts with: the input, camera,
// flight parameters, helicopter and wind. Each test builds one record and compares its fields with
// literal values. Most comparisons are exact, so any changed default fails here. kTol is used only
// where a value is derived or stored with rounding.
constexpr float kTol = 1e-6f;

TEST(Records, InputStateStartUp) {
    const InputState in;
    EXPECT_EQ(in.holdChannel, 0);
    EXPECT_EQ(in.rescueChannel, 7);
    EXPECT_EQ(in.stickMode, 2);
    EXPECT_EQ(in.cyclicExpo, 30);
    EXPECT_EQ(in.rudderExpo, 30);
    EXPECT_EQ(in.reservedValue, 80);
    EXPECT_EQ(in.headspeedChannelA, -1);
    EXPECT_EQ(in.headspeedChannelB, -1);
    EXPECT_EQ(in.headspeedPosition, 1);
    EXPECT_EQ(in.trainerMode, HoverTrainerOff);
    // The five flags are checked in one expression, so a failure here does not say which flag was
    // set.
    EXPECT_FALSE(in.hold || in.rescue || in.rateOverride || in.inputActive || in.firstStart);
}

TEST(Records, CameraStateStartUp) {
    const CameraState cam;
    EXPECT_EQ(cam.eye, glm::vec3(0.0f, 5.0f, 0.0f));
    EXPECT_EQ(cam.view, glm::mat4(1.0f));
    EXPECT_EQ(cam.fovScale, 1.0f);
    EXPECT_EQ(cam.fieldOfView, 45.0f);
    EXPECT_TRUE(cam.camAdaptive);
    EXPECT_EQ(cam.camSpeed, 300.0f);
    EXPECT_EQ(cam.followedPilot, 0);
}

TEST(Records, FlightParamsRatesAreTheDegreeDefaultsInRadians) {
    const FlightParams p;
    // Rates are stored in radians per second, and the test converts the degree values with its own
    // 15-digit pi before comparing.
    const float degToRad = 3.14159265358979f / 180.0f;
    EXPECT_NEAR(p.rollRateMax, 300.0f * degToRad, kTol);
    EXPECT_NEAR(p.pitchRateMax, 300.0f * degToRad, kTol);
    // 550 degrees is about 9.6 rad, where one float step is close to 1e-6, so this row needs the
    // looser 1e-5 tolerance.
    EXPECT_NEAR(p.yawRateMax, 550.0f * degToRad, 1e-5f);
    EXPECT_EQ(p.worldScale, 4.0f);
    EXPECT_EQ(p.areaRadius, 1040.0f);
    EXPECT_EQ(p.govRpm, 2100.0f);
    EXPECT_EQ(p.ratedRpm, 2100.0f);
}

TEST(Records, HeliStateStartUp) {
    const HeliState h;
    EXPECT_EQ(h.rollPid.kp, 6.0f);
    EXPECT_EQ(h.rollPid.kd, 0.0f);
    EXPECT_EQ(h.pitchPid.kp, 6.0f);
    EXPECT_EQ(h.yawPid.kp, 6.0f);
    EXPECT_EQ(h.yawPid.ki, 0.0f);
    EXPECT_NEAR(h.yawPid.kd, 0.01f, kTol);
    EXPECT_FALSE(h.yawPid.hasPrevious);
    // Index 3 is the w part of the attitude quaternion, as setAxisAngle in the training tests
    // writes cos(angle/2) there; with w = 1 the start attitude is level.
    EXPECT_EQ(h.attitude[3], 1.0f);
    EXPECT_EQ(h.rotorRpm, 2100.0f);
    // 7350 is 3.5 times the 2100 main-rotor rpm, for both the tail rpm and its target.
    EXPECT_EQ(h.tailRpm, 7350.0f);
    EXPECT_EQ(h.rotorRpmRaw, 2100.0f);
    EXPECT_EQ(h.tailRpmTarget, 7350.0f);
    EXPECT_EQ(h.swashRollCutoff, 1.0f);
    EXPECT_EQ(h.swashPitchCutoff, 1.0f);
    EXPECT_EQ(h.soundReferenceRpm, 3000.0f);
    // 1e9 is far above the one-second airborne check in the failure timing, so a fresh record
    // already passes that part of the check.
    EXPECT_EQ(h.airborneTime, 1e9f);
    // -1 is the disarmed failure time that the training tests expect after a disarm or a result.
    EXPECT_EQ(h.failureDue, -1.0f);
    EXPECT_EQ(h.crashTime, 0u);
    EXPECT_FALSE(h.partsLoaded);
    // All three per-part arrays must start empty: bounds equal to kEmptyPartBounds, wreck parts
    // absent with an identity rotation, and splash rings at the same 1e9 age.
    for (const PartBounds& box : h.partBoxes) EXPECT_EQ(box, kEmptyPartBounds);
    for (const WreckPartState& part : h.wreckParts) {
        EXPECT_EQ(part.present, 0);
        EXPECT_EQ(part.rotation[3], 1.0f);
    }
    for (const SplashRing& ring : h.splashRings) EXPECT_EQ(ring.age, 1e9f);
}

TEST(Records, WindStateHoldsTheRestartValues) {
    const WindState w;
    EXPECT_FALSE(w.running);
    EXPECT_EQ(w.preset, WindBreeze);
    EXPECT_EQ(w.gustRise, 1.0f);
    EXPECT_EQ(w.gustHold, 1.0f);
    EXPECT_EQ(w.gustFall, 2.0f);
    // The gust clock starts at -1, and the first gust is due at 5.
    EXPECT_EQ(w.gustClock, -1.0f);
    EXPECT_EQ(w.nextGust, 5.0f);
    EXPECT_EQ(w.airborneFactor, 0.0f);
}

}  // namespace
