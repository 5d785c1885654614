// The wreck behind the real flight step: a helicopter dropped with the motor held crashes, the
// wreck takes over its pose, and the flight step leaves that pose alone until the reset.
#include <gtest/gtest.h>

#include <cstdlib>

#include "effects/wreck.h"
#include "effects/wreck_world.h"
#include "sim/flight_model.h"
#include "tests/effects/wreck_fixture.h"
#include "tests/support/sim_rig.h"

TEST(WreckWithFlightModel, DroppedHelicopterCrashesIntoAWreckThatDrivesThePose) {
    resetFlightModelState();
    std::srand(3);
    WreckRig model;  // the box model's points and a clean wreck module
    SimRig sim;
    sim.heli.partVertexLists = model.heli.partVertexLists;
    sim.heli.partBoxes = model.heli.partBoxes;
    sim.heli.partsLoaded = false;  // the gear height falls back to the model height
    sim.heli.modelHeight = 1.0f;
    sim.settings.modelScale = model.settings.modelScale;
    sim.settings.mainPos = model.settings.mainPos;
    sim.heli.position = glm::vec3(0.0f, 25.0f, 0.0f);
    sim.input.hold = true;

    bool crashed = false;
    for (int i = 0; i < 600 && !crashed; ++i) {
        sim.step();
        updateWreck(sim.heli, sim.settings, sim.params, SimRig::kStep);
        crashed = sim.heli.crashed;
    }
    ASSERT_TRUE(crashed);
    ASSERT_NE(wreckModule().world, nullptr);
    EXPECT_TRUE(sim.heli.wreckActive);

    for (int i = 0; i < 3 * 120; ++i) {
        sim.step();
        updateWreck(sim.heli, sim.settings, sim.params, SimRig::kStep);
        ASSERT_EQ(sim.heli.position, sim.heli.wreckParts[WreckPartFuselage].position);
    }
    // A fall from 25 units is a hard impact: blades and boom are off, and the landing gear, which
    // the flight model broke off on touch-down, never had a joint.
    const WreckWorld& w = *wreckModule().world;
    for (int i : {int(WreckPartBladeA), int(WreckPartBladeB), int(WreckPartTailBoom), int(WreckPartLandingGear)})
        EXPECT_EQ(w.slots[size_t(i)].joint, nullptr) << i;
    EXPECT_TRUE(sim.heli.gearLost);
    EXPECT_TRUE(sim.heli.boomLost);
    EXPECT_LT(sim.heli.position.y, 0.5f);  // the wreck lies on the ground
    EXPECT_GT(sim.heli.position.y, -0.3f);
    EXPECT_EQ(sim.heli.rotorRpm, 0.0f);

    // After the reset the first flying frame removes the world.
    resetHeli(&sim.heli, &sim.settings);
    sim.step();
    updateWreck(sim.heli, sim.settings, sim.params, SimRig::kStep);
    EXPECT_EQ(wreckModule().world, nullptr);
    EXPECT_FALSE(sim.heli.wreckActive);
}
