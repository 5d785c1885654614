// Helicopter reset and camera follow.
#include <gtest/gtest.h>

#include <cmath>

#include "app/Settings.h"
#include "sim/CameraState.h"
#include "sim/HeliState.h"
#include "sim/heli_reset.h"
#include "world/TerrainParams.h"
#include "world/terrain.h"
#include "world/trees.h"

namespace {

// Each test starts and ends with the shared terrain and tree world reset, so terrain applied by
// one test cannot leak into any later test, including the CameraFollow test that does not use this
// fixture.
class HeliReset : public testing::Test {
protected:
    void SetUp() override {
        resetWorldTerrain();
        resetTreeWorld();
    }
    void TearDown() override {
        resetWorldTerrain();
        resetTreeWorld();
    }
};

// A helicopter in the middle of a bad flight: moving, crashed, broken, in water, failing.
HeliState messyHeli() {
    HeliState h;
    h.position = glm::vec3(100.0f, 20.0f, -30.0f);
    h.velocity = glm::vec3(5.0f, -3.0f, 1.0f);
    h.attitude[0] = 0.5f;
    h.attitude[3] = 0.8660254f;
    h.yaw = 1.0f;
    h.pitch = 0.3f;
    h.roll = 1.0f;
    h.rollRate = h.pitchRate = h.yawRate = 2.0f;
    h.crashed = h.tipOverRecovery = h.canopyLost = h.gearLost = h.boomLost = h.wreckActive = true;
    h.wreckParts[WreckPartCanopy].present = 1;
    h.dustParticles.resize(3);
    h.smokeParticles.resize(2);
    h.splashParticles.resize(4);
    h.dustEmission = h.smokeEmission = h.splashEmission = 0.5f;
    h.splashEvent = h.waterEntered = true;
    h.crashTime = 1234;
    h.rotorRpm = h.rotorRpmState = 2000.0f;
    h.rotorRpmRaw = 1990.0f;
    h.tailRpm = 7000.0f;
    h.thrustLagged = h.axialForce = h.axialAirspeed = h.airspeed = 3.0f;
    h.governorTarget = 2100.0f;
    h.governorIntegral = h.motorTorque = h.motorOutput = 4.0f;
    h.rollPid.integral = 0.25f;
    h.rollPid.hasPrevious = true;
    h.airborneTime = 7.0f;
    h.lookAt = glm::vec3(1.0f, 2.0f, 3.0f);
    h.swashRollLag = 0.1f;
    h.failure = FailureDrift;
    h.failureDue = 30.0f;
    h.failureClock = 31.0f;
    return h;
}

// With default Settings and no stored positions, the helicopter goes to (-10, 0, 0) with an
// identity attitude (w = 1) and zero angles.
TEST_F(HeliReset, NoStoredPositionStandsAtTheDefault) {
    Settings settings;
    HeliState h = messyHeli();
    resetHeli(&h, &settings);
    EXPECT_EQ(h.position, glm::vec3(-10.0f, 0.0f, 0.0f));
    EXPECT_EQ(h.attitude[0], 0.0f);
    EXPECT_EQ(h.attitude[2], 0.0f);
    EXPECT_EQ(h.attitude[3], 1.0f);
    EXPECT_EQ(h.yaw, 0.0f);
    EXPECT_EQ(h.pitch, 0.0f);
    EXPECT_EQ(h.roll, 0.0f);
}

TEST_F(HeliReset, StoredPositionOfTheCurrentAirfield) {
    Settings settings;
    settings.airfield = "beach";
    // A stored entry is read as {x, z, yaw}. Only the entry for the current airfield is used, so
    // the meadow entry must have no effect.
    settings.resetPositions["beach"] = {1.5f, -2.0f, 0.3f};
    settings.resetPositions["meadow"] = {50.0f, 50.0f, 2.0f};
    HeliState h = messyHeli();
    resetHeli(&h, &settings);
    EXPECT_EQ(h.position, glm::vec3(1.5f, 0.0f, -2.0f));
    // The attitude holds half the stored yaw, as in a rotation quaternion: 0.3 gives sin(0.15) and
    // cos(0.15).
    EXPECT_FLOAT_EQ(h.attitude[2], std::sin(0.15f));
    EXPECT_FLOAT_EQ(h.attitude[3], std::cos(0.15f));
    EXPECT_FLOAT_EQ(h.yaw, 0.3f);
}

TEST_F(HeliReset, StoredPositionInWaterIsIgnored) {
    TerrainParams params;
    params.water = true;
    params.beach = true;
    params.trees = 0.0f;
    applyTerrainParams(true, &params);
    // The value 1.0 means "not found yet". The first water sample and the first land sample at x ≤
    // 0 stop their searches, and the asserts require that both were found.
    float wet = 1.0f, dry = 1.0f;
    for (float x = -1000.0f; x < 1000.0f; x += 10.0f) {
        if (wet > 0.0f && isUnderWater(x, 0.0f)) wet = x;
        if (dry > 0.0f && !isUnderWater(x, 0.0f)) dry = x;
    }
    ASSERT_LE(wet, 0.0f) << "the coast has no water";
    ASSERT_LE(dry, 0.0f) << "the coast has no land";

    Settings settings;
    settings.resetPositions[settings.airfield] = {wet, 0.0f, 1.0f};
    HeliState h;
    // A stored spot under water is rejected, so the helicopter falls back to the default position
    // and yaw.
    resetHeli(&h, &settings);
    EXPECT_EQ(h.position, glm::vec3(-10.0f, 0.0f, 0.0f));
    EXPECT_EQ(h.yaw, 0.0f);

    settings.resetPositions[settings.airfield] = {dry, 0.0f, 1.0f};
    resetHeli(&h, &settings);
    EXPECT_EQ(h.position.x, dry);
    // A dry stored spot is kept in x, and its height is set from the terrain rather than from the
    // stored value.
    EXPECT_FLOAT_EQ(h.position.y, getTerrainHeight(dry, 0.0f)) << "stands on the ground";
}

TEST_F(HeliReset, ClearsFlightCrashAndEffectsButKeepsTheRest) {
    Settings settings;
    HeliState h = messyHeli();
    resetHeli(&h, &settings);
    EXPECT_EQ(h.velocity, glm::vec3(0.0f));
    EXPECT_FALSE(h.crashed || h.tipOverRecovery || h.canopyLost || h.gearLost || h.boomLost || h.wreckActive);
    EXPECT_EQ(h.wreckParts[WreckPartCanopy].present, 0);
    EXPECT_TRUE(h.dustParticles.empty());
    EXPECT_TRUE(h.smokeParticles.empty());
    EXPECT_EQ(h.dustEmission, 0.0f);
    EXPECT_EQ(h.smokeEmission, 0.0f);
    EXPECT_EQ(h.splashEmission, 0.0f);
    EXPECT_FALSE(h.splashEvent || h.waterEntered);
    EXPECT_EQ(h.crashTime, 0u);
    for (float v : {h.rotorRpm, h.rotorRpmState, h.yawRate, h.pitchRate, h.rollRate, h.thrustLagged, h.axialForce,
                    h.axialAirspeed, h.airspeed, h.governorTarget, h.governorIntegral, h.motorTorque,
                    h.motorOutput}) {
        EXPECT_EQ(v, 0.0f);
    }
    // Left alone.
    EXPECT_EQ(h.splashParticles.size(), 4u);
    EXPECT_EQ(h.rotorRpmRaw, 1990.0f);
    EXPECT_EQ(h.tailRpm, 7000.0f);
    EXPECT_EQ(h.rollPid.integral, 0.25f) << "the controllers keep the previous flight's integrals";
    EXPECT_TRUE(h.rollPid.hasPrevious);
    EXPECT_EQ(h.airborneTime, 7.0f);
    EXPECT_EQ(h.lookAt, glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(h.swashRollLag, 0.1f);
}

TEST_F(HeliReset, AFailureInProgressCountsAsFailed) {
    Settings settings;
    HeliState h = messyHeli();
    h.failuresAttempted = 2;
    resetHeli(&h, &settings);
    // Because a failure (FailureDrift) was active at reset, it is counted as an attempt (2 becomes
    // 3) and recorded as a result of -1, with a result time of 3.0. The failure clock is set to 0
    // and the due time to -1.
    EXPECT_EQ(h.failure, FailureNone);
    EXPECT_EQ(h.failuresAttempted, 3);
    EXPECT_EQ(h.lastFailureResult, -1);
    EXPECT_EQ(h.failureResultTime, 3.0f);
    EXPECT_EQ(h.failureClock, 0.0f);
    EXPECT_EQ(h.failureDue, -1.0f);

    resetHeli(&h, &settings);  // nothing in progress: no further count
    EXPECT_EQ(h.failuresAttempted, 3);
}

TEST(CameraFollow, RatesByDistanceAndSpeed) {
    struct Row {
        const char* name;
        float distance, camSpeed, dt;
        float horizontal, vertical;  // fraction of the gap closed
    };
    // Each row gives the fraction of the gap to the target closed in one step. Because lookAt
    // starts at the origin, the expected lookAt is the position times that fraction. In the far
    // row, horizontal is 300 × 0.017453292 × 0.05 ≈ 0.2618, so x ≈ 2.618 and z ≈ -2.618. Vertical
    // is 1.333 times that, about 0.349, so y ≈ 3.49.
    const Row rows[] = {
        {"near, default speed", 5.0f, 300.0f, 0.05f, 6.981317f * 0.05f, 9.306095f * 0.05f},
        {"far, default speed", 50.0f, 300.0f, 0.05f, 300.0f * 0.017453292f * 0.05f, 1.333f * 300.0f * 0.017453292f * 0.05f},
        {"near, fast camera", 5.0f, 600.0f, 0.01f, 10.471975f * 0.01f, 13.958643f * 0.01f},
        {"factor capped at 1", 50.0f, 1200.0f, 0.05f, 1.0f, 1.0f},
        {"negative speed does not push away", 50.0f, -300.0f, 0.05f, 0.0f, 0.0f},
    };
    // In the capped row, the same formula gives 1200 × 0.017453292 × 0.05 ≈ 1.047, which is
    // limited to 1, so lookAt lands exactly on the position. A negative speed leaves lookAt at the
    // origin.
    for (const Row& r : rows) {
        HeliState h;
        h.position = glm::vec3(10.0f, 10.0f, -10.0f);
        h.lookAt = glm::vec3(0.0f);
        CameraState cam;
        cam.followDistance = r.distance;
        cam.camSpeed = r.camSpeed;
        followCameraTarget(&h, &cam, r.dt);
        EXPECT_NEAR(h.lookAt.x, 10.0f * r.horizontal, 1e-4f) << r.name;
        EXPECT_NEAR(h.lookAt.y, 10.0f * r.vertical, 1e-4f) << r.name;
        EXPECT_NEAR(h.lookAt.z, -10.0f * r.horizontal, 1e-4f) << r.name;
    }
}

}  // namespace
