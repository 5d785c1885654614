// Scripted crashes in a test world: break-off, tip-over, water, trees, parts lost in flight,
// determinism, ground contact over long runs, and the world build's rules.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <glm/geometric.hpp>

#include "effects/WreckPartState.h"
#include "effects/wreck.h"
#include "effects/wreck_world.h"
#include "tests/effects/wreck_fixture.h"
#include "world/TreeType.h"

namespace {

// Counts the slots from WreckPartBladeA up to WreckPartCount whose joint is still held; slots
// before WreckPartBladeA are never counted. Because it goes through jointHeld, a rig with no world
// gives 0.
int partsOn(const WreckRig& rig) {
    int n = 0;
    for (int i = WreckPartBladeA; i < WreckPartCount; ++i) n += rig.jointHeld(i) ? 1 : 0;
    return n;
}

// Smallest height of a part's centre of mass above the lowest corner of the ground cell below it
// (the ground copy is a triangulated height field, which may lie below the smooth terrain).
float lowestCentre(const WreckRig& rig) {
    // The caller must have a built world, since world() is dereferenced unchecked. Starting at
    // 1e30 means a world with no bodies returns that value, which passes every lower bound the
    // tests use.
    float worst = 1e30f;
    for (const WreckPartSlot& slot : rig.world()->slots) {
        if (!slot.body) continue;
        const btVector3 c = slot.body->getCenterOfMassPosition();
        const float x = float(c.x()), z = float(c.z());
        // Snaps the centre down to the 1.5-unit grid, taken as the ground copy's cell size. For
        // example, x = 2.2 gives x0 = 1.5, so the corners are at 1.5 and 3.0. Because floor rounds
        // towards minus infinity, x = -0.4 gives x0 = -1.5.
        const float x0 = std::floor(x / 1.5f) * 1.5f, z0 = std::floor(z / 1.5f) * 1.5f;
        // The reference ground is the lowest of the four cell corners and the smooth height at the
        // point itself. A part resting on a flat triangle between high corners therefore never
        // reads as sunk.
        const float ground = std::min({getTerrainHeight(x0, z0), getTerrainHeight(x0 + 1.5f, z0),
                                       getTerrainHeight(x0, z0 + 1.5f), getTerrainHeight(x0 + 1.5f, z0 + 1.5f),
                                       getTerrainHeight(x, z)});
        // This is measured at the centre of mass, not at the lowest vertex. A part lying on the
        // ground gives a positive value of about its half thickness, and only a centre under the
        // ground goes negative.
        worst = std::min(worst, float(c.y()) - ground);
    }
    return worst;
}

}  // namespace

// The rig reseeds std::srand with each seed, so the break-off is checked over six different random
// draws and not just one lucky run.
TEST(WreckCrash, HardVerticalImpactBreaksBladesAndBoom) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        WreckRig rig(seed);
        rig.heli.position = glm::vec3(0.0f, 0.3f, 0.0f);
        rig.heli.rotorRpm = 300.0f;  // slow enough that the blades start on their joints
        // Three flying frames at -32 units/s fill the pose history that the wreck's start motion
        // is read from. Zeroing heli.velocity afterwards shows the impact speed does not come from
        // the flight state.
        rig.fly(glm::vec3(0.0f, -32.0f, 0.0f));
        rig.heli.velocity = glm::vec3(0.0f);  // the flight step stopped it on the ground
        rig.heli.crashed = true;
        // 0.05 s gives int(3 + 0.5) = 3 wreck frames. The first of these builds the world, and the
        // blades are still present in it before the hard contact has had time to break them.
        rig.run(0.05f);
        ASSERT_NE(rig.world(), nullptr);
        EXPECT_TRUE(rig.world()->slots[WreckPartBladeA].present);
        rig.run(1.5f);
        EXPECT_FALSE(rig.jointHeld(WreckPartBladeA)) << "seed " << seed;
        EXPECT_FALSE(rig.jointHeld(WreckPartBladeB)) << "seed " << seed;
        EXPECT_FALSE(rig.jointHeld(WreckPartTailBoom)) << "seed " << seed;
        // Broken joints of the skids, canopy and boom raise their flags; the blades have none.
        EXPECT_TRUE(rig.heli.boomLost);
        // Either outcome is allowed for the skids and canopy, but the lost flags must agree with
        // the joints on every seed.
        EXPECT_EQ(rig.heli.gearLost, !rig.jointHeld(WreckPartLandingGear));
        EXPECT_EQ(rig.heli.canopyLost, !rig.jointHeld(WreckPartCanopy));
    }
}

// CaptureStdout collects everything printed while the crash is built and run. The checks match
// fixed fragments, including the impact speed printed with one decimal and the "% of its
// strength)" line ending that closes each break-off line.
TEST(WreckCrash, BuildAndBreakOffAreReported) {
    WreckRig rig(1);
    rig.heli.position = glm::vec3(0.0f, 0.3f, 0.0f);
    rig.heli.rotorRpm = 300.0f;
    rig.fly(glm::vec3(0.0f, -32.0f, 0.0f));
    testing::internal::CaptureStdout();
    rig.crashAndRun(1.0f);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("> Wreck: flat ground (0 trees near), rotor stopped, impact 8.0 m/s (built in "), std::string::npos)
        << out;
    EXPECT_NE(out.find("> Wreck: blade broke off ("), std::string::npos) << out;
    EXPECT_NE(out.find("> Wreck: tail boom broke off ("), std::string::npos) << out;
    EXPECT_NE(out.find("% of its strength)\n"), std::string::npos) << out;
}

// At 0 rpm and about 1 rad/s of lean, the contact is too soft to break anything important. The
// rig's default ground is used, so the wreck tips over in place.
TEST(WreckCrash, GentleTipOverKeepsMostPartsOn) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        WreckRig rig(seed);
        rig.heli.position = glm::vec3(0.0f, 0.0f, 0.0f);
        rig.heli.rotorRpm = 0.0f;
        rig.heli.roll = 0.35f;
        // Three frames at a roll rate of 1.2 add 1.2 × 3 / 60 = 0.06 rad, so the crash starts at
        // roll 0.41.
        rig.fly(glm::vec3(0.0f), 1.2f);  // leaning over at about 1 rad/s
        rig.heli.crashed = true;
        rig.run(3.0f);
        ASSERT_NE(rig.world(), nullptr);
        EXPECT_TRUE(rig.jointHeld(WreckPartBladeA)) << "seed " << seed;
        EXPECT_TRUE(rig.jointHeld(WreckPartBladeB)) << "seed " << seed;
        EXPECT_TRUE(rig.jointHeld(WreckPartTailBoom)) << "seed " << seed;
        // The blades and boom are three of the counted slots, so at least one other counted part
        // must also keep its joint.
        EXPECT_GE(partsOn(rig), 4) << "seed " << seed;
        EXPECT_FALSE(rig.heli.boomLost);
    }
}

// A non-zero model yaw and pitch trim make the test fail if the copy-back forgets to undo the
// trim.
TEST(WreckCrash, FuselageDrivesTheHelicopterPose) {
    WreckRig rig;
    rig.settings.modelYaw = 0.3f;
    rig.settings.modelPitch = -0.1f;
    rig.heli.position = glm::vec3(0.0f, 2.0f, 0.0f);
    rig.heli.yaw = 0.7f;
    rig.heli.pitch = 0.2f;
    rig.heli.roll = -0.3f;
    rig.heli.rotorRpm = 0.0f;
    rig.heli.crashed = true;
    // The first frame builds: the pose copied back is the pose the world was built from.
    rig.heli.velocity = glm::vec3(0.0f);
    // One frame: int(1 + 0.5) = 1. This single call both builds the world and copies the fuselage
    // pose back into the helicopter state.
    rig.run(WreckRig::kFrame);
    const WreckPartState& f = rig.heli.wreckParts[WreckPartFuselage];
    EXPECT_TRUE(rig.heli.wreckActive);
    EXPECT_EQ(rig.heli.position, f.position);
    EXPECT_NEAR(rig.heli.yaw, 0.7f, 0.02f);
    EXPECT_NEAR(rig.heli.pitch, 0.2f, 0.02f);
    EXPECT_NEAR(rig.heli.roll, -0.3f, 0.02f);
    rig.run(2.0f);
    EXPECT_EQ(rig.heli.position, rig.heli.wreckParts[WreckPartFuselage].position);
    // After two seconds the velocity, like the position, is read from the fuselage part state, so
    // the flight state mirrors the wreck exactly.
    EXPECT_EQ(rig.heli.velocity, rig.heli.wreckParts[WreckPartFuselage].linearVelocity);
    // The state's position is the part frame's origin, not Bullet's centre of mass.
    const WreckPartSlot& slot = rig.world()->slots[WreckPartFuselage];
    const btVector3 com = slot.body->getCenterOfMassPosition();
    // glm::quat takes w first, so the stored rotation keeps x, y, z in [0..2] and w in [3].
    const glm::quat q(f.rotation[3], f.rotation[0], f.rotation[1], f.rotation[2]);
    // Moving from the part origin by the rotated centre-of-mass offset of the shape must land on
    // Bullet's centre of mass. This confirms the state stores the origin.
    const glm::vec3 back = f.position + q * slot.shape->centreOfMass;
    EXPECT_NEAR(back.x, float(com.x()), 1e-4f);
    EXPECT_NEAR(back.y, float(com.y()), 1e-4f);
    EXPECT_NEAR(back.z, float(com.z()), 1e-4f);
}

// Each case holds heli yaw, pitch and roll, then the model yaw, pitch and roll trim. The third
// case puts yaw and roll near ±π with a steep pitch, where angle extraction is most fragile.
TEST(WreckCrash, PoseRoundTripsThroughTheTrim) {
    // The angles copied back from the fuselage are those the world was built from: the copy-back
    // inverts the pose with the trim.
    const float cases[][6] = {{0.7f, 0.2f, -0.3f, 0.0f, 0.0f, 0.0f},
                              {-2.5f, 0.4f, 1.2f, 0.3f, -0.1f, 0.05f},
                              {3.0f, -1.0f, 2.9f, 0.0f, 0.2f, 0.0f}};
    for (const auto& c : cases) {
        WreckRig rig;
        rig.settings.modelYaw = c[3];
        rig.settings.modelPitch = c[4];
        rig.settings.modelRoll = c[5];
        rig.heli.yaw = c[0];
        rig.heli.pitch = c[1];
        rig.heli.roll = c[2];
        // The pose that the world is built from must be of unit length before the round trip means
        // anything.
        EXPECT_NEAR(glm::length(computeHeliPose(rig.heli, rig.settings)), 1.0f, 1e-5f);
        // Five units up keeps the first frame free of ground contact, so only the build and
        // copy-back touch the angles.
        rig.heli.position.y = 5.0f;
        rig.heli.rotorRpm = 0.0f;
        rig.heli.crashed = true;
        rig.run(WreckRig::kFrame);
        EXPECT_NEAR(rig.heli.yaw, c[0], 0.02f);
        EXPECT_NEAR(rig.heli.pitch, c[1], 0.02f);
        EXPECT_NEAR(rig.heli.roll, c[2], 0.02f);
    }
}

// The water surface is at 3.0 and the helicopter starts at 4.0. At 1800 rpm, which is above the
// 400 rpm limit tested further down, the blades start without joints.
TEST(WreckWater, CrashIntoWaterFloatsPartsAndReportsContactOnce) {
    WreckRig rig;
    WreckRig::useTerrain(true, 3.0f);
    rig.heli.position = glm::vec3(0.0f, 4.0f, 0.0f);
    rig.heli.rotorRpm = 1800.0f;  // blades flung free
    rig.fly(glm::vec3(2.0f, -12.0f, 0.0f));
    rig.heli.crashed = true;
    rig.run(WreckRig::kFrame);
    ASSERT_NE(rig.world(), nullptr);
    EXPECT_FALSE(rig.jointHeld(WreckPartBladeA));
    int reports = 0;
    bool pending = false;
    // 60 × 12 = 720 frames, or 12 s. Reports are summed as the per-frame change in waterEntries,
    // so a second entry anywhere would show. splashEvent is cleared every frame, so pending
    // records whether it was ever raised.
    for (int i = 0; i < 60 * 12; ++i) {
        const int before = rig.heli.waterEntries;
        rig.run(WreckRig::kFrame);
        reports += rig.heli.waterEntries - before;
        pending = pending || rig.heli.splashEvent;
        rig.heli.splashEvent = false;  // the water effects consume it
    }
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(pending);
    EXPECT_TRUE(rig.heli.waterEntered);
    EXPECT_GT(rig.heli.waterImpactSpeed, 1.0f);
    // Blades float at the surface and have come (nearly) to rest; the sinking fuselage sits on the
    // bottom, not below it.
    for (int b : {WreckPartBladeA, WreckPartBladeB}) {
        const WreckPartState& s = rig.heli.wreckParts[size_t(b)];
        const btVector3 c = rig.world()->slots[size_t(b)].body->getCenterOfMassPosition();
        // Each blade's centre of mass must be within 0.25 of the surface at 3.0, which shows
        // buoyancy holds it up.
        EXPECT_NEAR(float(c.y()), 3.0f, 0.25f) << "blade " << b;
        EXPECT_LT(glm::length(s.linearVelocity), 0.5f) << "blade " << b;
    }
    const btVector3 f = rig.world()->slots[WreckPartFuselage].body->getCenterOfMassPosition();
    EXPECT_LT(float(f.y()), 3.0f);
    // The fuselage centre is below the surface but above the terrain height at its own x and z.
    EXPECT_GT(float(f.y()), getTerrainHeight(float(f.x()), float(f.z())));
}

// With waterEntered already latched and one entry already counted, the crash into water must
// neither add a report nor raise a splash.
TEST(WreckWater, LatchedWaterImpactIsNotReportedAgain) {
    WreckRig rig;
    WreckRig::useTerrain(true, 3.0f);
    rig.heli.position = glm::vec3(0.0f, 2.5f, 0.0f);
    rig.heli.rotorRpm = 0.0f;
    // The flight model already counted the water entry.
    rig.heli.waterEntered = true;
    rig.heli.waterEntries = 1;
    rig.fly(glm::vec3(0.0f, -3.0f, 0.0f));
    rig.crashAndRun(3.0f);
    EXPECT_EQ(rig.heli.waterEntries, 1);
    EXPECT_FALSE(rig.heli.splashEvent);
}

// The fall starts at 20 units over water at 3.0, so during the first 0.25 s no part is near the
// surface.
TEST(WreckWater, PartsOutOfReachOfTheWaterGetNoBuoyancy) {
    WreckRig rig;
    WreckRig::useTerrain(true, 3.0f);
    rig.heli.position = glm::vec3(0.0f, 20.0f, 0.0f);
    rig.heli.rotorRpm = 0.0f;
    rig.heli.crashed = true;
    rig.run(WreckRig::kFrame);
    const float v0 = rig.heli.wreckParts[WreckPartFuselage].linearVelocity.y;
    rig.run(0.25f);  // still more than 3 units above the surface: free fall
    const float v1 = rig.heli.wreckParts[WreckPartFuselage].linearVelocity.y;
    // Gravity in world units is gravity times worldScale, the same product the sub-step test uses.
    // The velocity change must match free fall within 4%, so any buoyancy or drag would show.
    const float g = rig.params.gravity * rig.params.worldScale;
    EXPECT_NEAR(v1 - v0, -g * 0.25f, 0.04f * g * 0.25f);
    EXPECT_EQ(rig.heli.waterEntries, 0);
}

// Uses the fuselage box points directly. Its hull volume must match the box 8·hx·hy·hz within 2%.
TEST(WreckWater, SubmergedVolumeOfABox) {
    WreckRig rig;
    const PartShapeRef box = createPartShape("m", rig.heli.partVertexLists[PartPointsFuselage], 0.004f);
    ASSERT_TRUE(box);
    const glm::vec3 half = box->halfExtents;
    const float full = box->volume;
    EXPECT_NEAR(full, 8.0f * half.x * half.y * half.z, 0.02f * full);
    struct Case {
        float level;   // water level relative to the centre
        float fraction;
    } cases[] = {{-10.0f, 0.0f}, {10.0f, 1.0f}, {0.0f, 0.5f}};
    for (const Case& c : cases) {
        glm::vec3 cob;
        // The box is placed at (5, 1, -2) with the identity rotation (w first), and the test
        // treats y = 1 as its centre. Levels of -10 and +10 lie wholly beyond the box, giving none
        // and all of it under water. Level 0 cuts it in half.
        const float v = submergedVolume(*box, glm::vec3(5.0f, 1.0f, -2.0f), glm::quat(1, 0, 0, 0), 1.0f + c.level, cob);
        EXPECT_NEAR(v, c.fraction * full, 0.01f * full) << c.level;
        if (c.fraction == 0.5f) {
            // When half is under water, the buoyancy centre is the middle of the lower half,
            // half.y / 2 below the centre.
            EXPECT_NEAR(cob.y, 1.0f - 0.5f * half.y, 0.02f);
        }
    }
}

// Without the trunk, the same slide must carry the fuselage past x = 4. With it, the fuselage must
// stay short of x = 3.
TEST(WreckTrees, TrunkStopsTheWreck) {
    // The same slide with and without a trunk in its way.
    for (bool tree : {true, false}) {
        WreckRig rig;
        WreckRig::useTerrain();
        TreeWorld trees;
        TreeType kind;
        kind.trunkRadius = 0.3f;
        kind.crownTop = 8.0f;
        trees.treeTypes.push_back(kind);
        if (tree) trees.treeInstances.push_back(TreeInstance{3.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0});
        setTreeWorldForTests(trees);
        rig.heli.position = glm::vec3(0.0f, 0.2f, 0.0f);
        // About π/2 of yaw points the nose along +x, which matches the 25 units/s flying velocity,
        // so the wreck slides nose first.
        rig.heli.yaw = 1.5707963f;  // nose towards +x
        rig.heli.rotorRpm = 0.0f;
        rig.fly(glm::vec3(25.0f, 0.0f, 0.0f));
        rig.crashAndRun(3.0f);
        ASSERT_NE(rig.world(), nullptr);
        // Terrain on gives the height field and the plane. The single tree instance adds one trunk
        // body.
        EXPECT_EQ(rig.world()->staticBodies.size(), tree ? 3u : 2u);  // height field, plane, trunk
        const btVector3 c = rig.world()->slots[WreckPartFuselage].body->getCenterOfMassPosition();
        if (tree) {
            EXPECT_LT(float(c.x()), 3.0f);
        } else {
            EXPECT_GT(float(c.x()), 4.0f);
        }
        EXPECT_FALSE(rig.heli.waterEntered);
    }
}

// Losing the gear while flying at 10 units builds a partial world with only the landing gear slot
// present. wreckActive stays false, so the flight model keeps control of the pose.
TEST(WreckFlight, SkidsFailureDropsOnlyTheSkids) {
    WreckRig rig;
    rig.heli.position = glm::vec3(0.0f, 10.0f, 0.0f);
    rig.heli.gearLost = true;
    rig.fly(glm::vec3(3.0f, 0.0f, 0.0f), 0.0f, 1);
    ASSERT_NE(rig.world(), nullptr);
    EXPECT_FALSE(rig.world()->full);
    EXPECT_FALSE(rig.heli.wreckActive);
    for (int i = 0; i < WreckPartCount; ++i)
        EXPECT_EQ(rig.world()->slots[size_t(i)].present, i == WreckPartLandingGear) << i;
    // 180 frames, or 3 s, is enough for the skids to fall 10 units and come to rest on the flat
    // ground.
    rig.fly(glm::vec3(3.0f, 0.0f, 0.0f), 0.0f, 180);
    EXPECT_EQ(rig.heli.position, glm::vec3(0.0f, 10.0f, 0.0f));  // the flight model keeps the pose
    const WreckPartState& skids = rig.heli.wreckParts[WreckPartLandingGear];
    EXPECT_TRUE(skids.present);
    EXPECT_LT(skids.position.y, 0.3f);  // fell to the ground
    EXPECT_GT(skids.position.y, -0.1f);
    for (int i : {0, 1, 2, 4, 5}) EXPECT_FALSE(rig.heli.wreckParts[size_t(i)].present) << i;

    // The canopy follows: the world is rebuilt and the skids carry on from where they lay.
    const glm::vec3 lay = skids.position;
    // A second lost part rebuilds the partial world with the canopy present. The skids keep the
    // state they had rather than starting over from the fuselage.
    rig.heli.canopyLost = true;
    rig.fly(glm::vec3(3.0f, 0.0f, 0.0f), 0.0f, 1);
    ASSERT_NE(rig.world(), nullptr);
    EXPECT_EQ(wreckModule().partialKey, 3);
    EXPECT_TRUE(rig.world()->slots[WreckPartCanopy].present);
    // Resumed where they lay, give or take the build's lift out of the ground (flat ground's plane
    // lies 0.05 below the terrain height the lift tests against).
    EXPECT_LT(glm::length(rig.heli.wreckParts[WreckPartLandingGear].position - lay), 0.15f);

    // No part lost any more (a reset): the world goes.
    rig.heli.gearLost = rig.heli.canopyLost = false;
    // With both flags cleared, the next flying frame finds nothing to simulate and removes the
    // world.
    rig.fly(glm::vec3(0.0f), 0.0f, 1);
    EXPECT_EQ(rig.world(), nullptr);
}

// The skids fall for 30 frames (0.5 s) on their own before the crash. The full world built then
// must carry them on without a joint, while the canopy, never lost, gets one.
TEST(WreckFlight, CrashAfterGearLossResumesTheSkidsWithoutAJoint) {
    WreckRig rig;
    rig.heli.position = glm::vec3(0.0f, 6.0f, 0.0f);
    rig.heli.gearLost = true;
    rig.fly(glm::vec3(0.0f), 0.0f, 30);
    const WreckPartState skids = rig.heli.wreckParts[WreckPartLandingGear];
    rig.heli.rotorRpm = 0.0f;
    rig.heli.crashed = true;
    rig.run(WreckRig::kFrame);
    ASSERT_NE(rig.world(), nullptr);
    EXPECT_TRUE(rig.world()->full);
    EXPECT_FALSE(rig.jointHeld(WreckPartLandingGear));
    EXPECT_TRUE(rig.jointHeld(WreckPartCanopy));
    // One more frame of the fall, from the state it had.
    const glm::vec3 predicted = skids.position + skids.linearVelocity * WreckRig::kFrame;
    // The 0.05 tolerance covers one frame of gravity added to the straight-line step from the
    // saved position and velocity.
    EXPECT_LT(glm::length(rig.heli.wreckParts[WreckPartLandingGear].position - predicted), 0.05f);
}

// Two runs from seed 42 are compared byte for byte with memcmp, so even a last-bit difference in
// any part's position or rotation fails.
TEST(WreckRun, OneRunIsDeterministic) {
    auto runOnce = [] {
        WreckRig rig(42);
        WreckRig::useTerrain();
        rig.heli.position = glm::vec3(0.0f, 1.0f, 0.0f);
        rig.heli.rotorRpm = 2000.0f;
        rig.heli.roll = 0.4f;
        rig.fly(glm::vec3(8.0f, -20.0f, 3.0f), 2.0f);
        rig.crashAndRun(4.0f);
        return rig.heli.wreckParts;
    };
    const auto a = runOnce();
    const auto b = runOnce();
    for (int i = 0; i < WreckPartCount; ++i) {
        EXPECT_EQ(0, std::memcmp(&a[size_t(i)].position, &b[size_t(i)].position, sizeof(glm::vec3))) << i;
        EXPECT_EQ(0, std::memcmp(a[size_t(i)].rotation, b[size_t(i)].rotation, sizeof(float) * 4)) << i;
    }
}

// One case is at the origin and two are far out in the hills. Each starts one unit above the local
// terrain height, with the roll rate of 3 over three frames adding tumble.
TEST(WreckRun, PartsNeverFallThroughTheGround) {
    struct Case {
        glm::vec3 at;
        glm::vec3 velocity;
        float rpm;
    } cases[] = {{{0.0f, 1.0f, 0.0f}, {10.0f, -30.0f, 4.0f}, 2200.0f},
                 {{700.0f, 0.0f, 300.0f}, {-12.0f, -25.0f, 6.0f}, 2200.0f},   // in the hills
                 {{-650.0f, 0.0f, -420.0f}, {5.0f, -40.0f, -9.0f}, 300.0f}};
    for (const Case& c : cases) {
        WreckRig rig(7);
        WreckRig::useTerrain();
        rig.heli.position = c.at;
        rig.heli.position.y = getTerrainHeight(c.at.x, c.at.z) + 1.0f;
        rig.heli.rotorRpm = c.rpm;
        rig.fly(c.velocity, 3.0f);
        rig.heli.crashed = true;
        // Impacts may press a part a few centimetres in for a sub-step or two; it must never pass
        // through, and every part must rest on top at the end.
        float worst = 1e30f;
        // Runs for up to 1200 frames (20 s) and stops early once any centre has sunk 0.15 below
        // the ground reference, since the check has already failed.
        for (int i = 0; i < 60 * 20 && worst > -0.15f; ++i) {
            rig.run(WreckRig::kFrame);
            worst = std::min(worst, lowestCentre(rig));
        }
        EXPECT_GT(worst, -0.15f) << "at " << c.at.x;
        EXPECT_GT(lowestCentre(rig), -0.01f) << "at " << c.at.x;
    }
}

// Free fall is checked against fixed sub-steps: 5 × 0.005 s must give 3 sub-steps and 3 × 1/60 s
// must give 6. A single 0.2 s frame is capped at 8. With the cap, the leftover time is dropped,
// and the accumulator must end below one sub-step.
TEST(WreckStep, SubStepsAreFixedAndCatchUpIsBounded) {
    struct Case {
        float dt;
        int frames;
        int subSteps;
    } cases[] = {{0.005f, 5, 3}, {0.2f, 1, 8}, {1.0f / 60.0f, 3, 6}};
    for (const Case& c : cases) {
        WreckRig rig;
        rig.heli.position = glm::vec3(0.0f, 50.0f, 0.0f);
        rig.heli.gearLost = true;
        rig.heli.velocity = glm::vec3(0.0f);
        // gearLost is set and the last argument is false, and the landing gear slot is the one
        // read back. At 50 units up it cannot touch the ground during the steps.
        ASSERT_TRUE(buildWreckWorld(rig.heli, rig.settings, rig.params, false));
        for (int i = 0; i < c.frames; ++i) stepWreckWorld(rig.heli, rig.params.gravity, rig.params.worldScale, c.dt);
        const float g = rig.params.gravity * rig.params.worldScale;
        // The expected vertical speed is the number of sub-steps times one sub-step of gravity,
        // starting from rest.
        const float expect = -g * float(c.subSteps) * kWreckSubStep;
        EXPECT_NEAR(rig.heli.wreckParts[WreckPartLandingGear].linearVelocity.y, expect, 0.02f * std::fabs(expect) + 1e-3f)
            << c.dt;
        EXPECT_LT(rig.world()->accumulator, kWreckSubStep);
    }
}

// 400 rpm still starts the blades joined and 401 does not, which pins the limit to that gap. The
// tail boom is joined at every speed.
TEST(WreckBuild, RotorSpeedDecidesWhetherBladesStartJoined) {
    struct Case {
        float rpm;
        bool joined;
    } cases[] = {{0.0f, true}, {400.0f, true}, {401.0f, false}, {2100.0f, false}};
    for (const Case& c : cases) {
        WreckRig rig;
        rig.heli.rotorRpm = c.rpm;
        rig.heli.crashed = true;
        ASSERT_TRUE(buildWreckWorld(rig.heli, rig.settings, rig.params, true));
        EXPECT_EQ(rig.jointHeld(WreckPartBladeA), c.joined) << c.rpm;
        EXPECT_EQ(rig.jointHeld(WreckPartBladeB), c.joined) << c.rpm;
        EXPECT_TRUE(rig.jointHeld(WreckPartTailBoom));
        EXPECT_TRUE(rig.heli.wreckActive);
    }
}

// With no terrain stored, only the plane is built and no height samples are taken. After
// useTerrain, the same rig builds a 128 × 128 sample field plus the plane.
TEST(WreckBuild, FlatGroundHasOnlyThePlane) {
    WreckRig rig;
    ASSERT_TRUE(buildWreckWorld(rig.heli, rig.settings, rig.params, true));
    EXPECT_EQ(rig.world()->staticBodies.size(), 1u);
    EXPECT_TRUE(rig.world()->heightSamples.empty());
    WreckRig::useTerrain();
    ASSERT_TRUE(buildWreckWorld(rig.heli, rig.settings, rig.params, true));
    EXPECT_EQ(rig.world()->staticBodies.size(), 2u);
    EXPECT_EQ(rig.world()->heightSamples.size(), 128u * 128u);
}

// Three fuselage points are too few for a shape, so the build fails. 0.5 s is 30 frames, and the
// latched fullBuildFailed flag keeps the build from being tried on each of them. The pose stays as
// set and wreckActive stays false.
TEST(WreckBuild, TooFewPointsBuildNothingAndAreTriedOncePerCrash) {
    WreckRig rig;
    rig.heli.partVertexLists[PartPointsFuselage].resize(3);
    rig.heli.position = glm::vec3(1.0f, 2.0f, 3.0f);
    rig.heli.crashed = true;
    rig.run(0.5f);
    EXPECT_EQ(rig.world(), nullptr);
    EXPECT_TRUE(wreckModule().fullBuildFailed);
    EXPECT_EQ(rig.heli.position, glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(rig.heli.wreckActive);
}

// A fuselage started 0.3 below the ground is lifted by at least 0.32. One started 3 units below is
// lifted by only 0.955, which shows the lift is capped near one unit. One at 0.5 above is not
// moved.
TEST(WreckBuild, PartBelowTheGroundLiftsEverythingByAtMostOneUnit) {
    struct Case {
        float y;
        float lifted;
    } cases[] = {{-0.3f, 0.32f}, {-3.0f, 0.955f}, {0.5f, 0.0f}};
    for (const Case& c : cases) {
        WreckRig rig;
        rig.heli.position = glm::vec3(0.0f, c.y, 0.0f);
        rig.heli.rotorRpm = 0.0f;
        ASSERT_TRUE(buildWreckWorld(rig.heli, rig.settings, rig.params, true));
        const WreckPartSlot& f = rig.world()->slots[WreckPartFuselage];
        // partOrigin turns the body's transform back into the part frame origin, the same point
        // the part states report.
        const float y = partOrigin(*f.body, *f.shape).y;
        // Bullet pads the bounds by twice the hull's margin, and the lift covers that too.
        EXPECT_GE(y - c.y, c.lifted - 1e-4f) << c.y;
        // The 0.045 upper slack allows for the padding of twice the hull margin mentioned above.
        EXPECT_LE(y - c.y, c.lifted + 0.045f) << c.y;
    }
}

// The same key, points and scale must return the very same shape pointer.
TEST(WreckShapes, CacheIsKeyedByContentAndSharesOwnership) {
    WreckRig rig;
    const auto& pts = rig.heli.partVertexLists[PartPointsFuselage];
    const PartShapeRef a = createPartShape("m", pts, 0.004f);
    const PartShapeRef b = createPartShape("m", pts, 0.004f);
    EXPECT_EQ(a.get(), b.get());
    // Same model, count and scale but other points (a reload into reused storage): a new shape.
    std::vector<glm::vec3> moved = pts;
    for (glm::vec3& p : moved) p.y += 100.0f;
    const PartShapeRef c = createPartShape("m", moved, 0.004f);
    EXPECT_NE(a.get(), c.get());
    EXPECT_NE(a.get(), createPartShape("m", pts, 0.005f).get());
    EXPECT_NE(a.get(), createPartShape("other", pts, 0.004f).get());
    // Evicting or clearing never frees a shape that is still held.
    for (int i = 0; i < 20; ++i) createPartShape("m", pts, 0.001f * float(i + 10));
    EXPECT_EQ(partShapeCacheSize(), 17u);
    clearPartShapeCache();
    // a still holds its shape after the clear, so it stays usable. A fresh request builds a new
    // one instead of finding it.
    EXPECT_GT(a->volume, 0.0f);
    EXPECT_NE(a->shape, nullptr);
    EXPECT_NE(a.get(), createPartShape("m", pts, 0.004f).get());
}

TEST(WreckShapes, DegenerateHullBecomesABoxAndTinyListsNothing) {
    std::vector<glm::vec3> sheet;
    // Ten points in the y = 0 plane, with x from 0 to 40 and z at 0 or 30, have no volume. The
    // hull falls back to a box. Scaled by 0.004, x spans 0.16, giving the 0.08 half extent, and
    // the flat y is given a floor of 0.03.
    for (int i = 0; i < 10; ++i) sheet.emplace_back(float(i % 5) * 10.0f, 0.0f, float(i / 5) * 30.0f);
    const PartShapeRef s = createPartShape("m", sheet, 0.004f);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->box);
    EXPECT_GE(s->halfExtents.y, 0.03f - 1e-6f);
    EXPECT_GE(s->halfExtents.x, 0.08f - 1e-6f);
    const std::vector<glm::vec3> three{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Three points are below the minimum for any shape, so no reference is returned.
    EXPECT_FALSE(createPartShape("m", three, 1.0f));

    WreckRig rig;
    const PartShapeRef hull = createPartShape("m", rig.heli.partVertexLists[PartPointsTailBoom], 0.004f);
    ASSERT_TRUE(hull);
    EXPECT_FALSE(hull->box);
    // The boom's centre of mass is the middle of its box.
    EXPECT_NEAR(hull->centreOfMass.z, -620.0f * 0.004f, 0.01f);
    EXPECT_NEAR(hull->centreOfMass.y, 180.0f * 0.004f, 0.01f);
}

TEST(WreckShapes, APointThatIsNotFiniteGivesNoShapeWhereverItLies) {
    // 9000 points: the hull takes every third one, so indices 1 and 8999 are never in its sample.
    std::vector<glm::vec3> cube;
    // i % 2, (i / 2) % 2 and (i / 4) % 2 step through the eight corners of a 100-unit cube,
    // repeating every eight points.
    for (int i = 0; i < 9000; ++i) cube.emplace_back(float(i % 2) * 100.0f, float((i / 2) % 2) * 100.0f, float((i / 4) % 2) * 100.0f);
    ASSERT_TRUE(createPartShape("finite", cube, 0.004f)) << "the cube itself has a shape";
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        size_t index;
        glm::vec3 point;
    };
    // Indices 0 and 2 are checked alongside 1 and 8999, which lie outside the hull's sample. A bad
    // value must be caught on every point, not just on the sampled ones.
    const Case cases[] = {{0, {inf, 0, 0}}, {1, {inf, 0, 0}}, {1, {0, -inf, 0}}, {2, {0, 0, nan}}, {8999, {nan, 0, 0}}};
    for (const Case& c : cases) {
        std::vector<glm::vec3> points = cube;
        points[c.index] = c.point;
        const PartShapeRef s = createPartShape("bad", points, 0.004f);
        EXPECT_FALSE(s) << "index " << c.index;
    }
}

// With no flying frames, the fuselage starts with heli.velocity. One frame gives the history's
// velocity but no spin, because one pose gives no rate. Two frames at 0.02 rad each give 0.02 × 60
// = 1.2 rad/s. At 1 rad per frame the same division gives 60, but 25 is expected, so the start
// spin is limited.
TEST(WreckBuild, StartMotionComesFromTheLastFlyingFrames) {
    struct Case {
        int frames;          // flying frames recorded before the crash
        float rollPerFrame;  // rad
        glm::vec3 linear;    // expected start velocity of the fuselage
        float spin;          // expected |angular velocity|, rad/s
    } cases[] = {{0, 0.0f, {1.0f, 2.0f, 3.0f}, 0.0f},
                 {1, 0.02f, {4.0f, 0.0f, 0.0f}, 0.0f},
                 {2, 0.02f, {4.0f, 0.0f, 0.0f}, 1.2f},
                 {2, 1.0f, {4.0f, 0.0f, 0.0f}, 25.0f}};
    for (const Case& c : cases) {
        WreckRig rig;
        rig.heli.position.y = 5.0f;
        rig.heli.rotorRpm = 0.0f;
        rig.fly(glm::vec3(4.0f, 0.0f, 0.0f), c.rollPerFrame / WreckRig::kFrame, c.frames);
        // This velocity is set after flying and only shows when no history was recorded, as in the
        // first case.
        rig.heli.velocity = glm::vec3(1.0f, 2.0f, 3.0f);
        ASSERT_TRUE(buildWreckWorld(rig.heli, rig.settings, rig.params, true));
        const btRigidBody& f = *rig.world()->slots[WreckPartFuselage].body;
        const btVector3 w = f.getAngularVelocity();
        // A 1% relative tolerance, plus 1e-4 so that the zero-spin cases can pass.
        EXPECT_NEAR(float(w.length()), c.spin, 0.01f * c.spin + 1e-4f) << c.frames << " " << c.rollPerFrame;
        if (c.spin == 0.0f) {
            const btVector3 v = f.getLinearVelocity();
            EXPECT_NEAR(float(v.x()), c.linear.x, 1e-4f);
            EXPECT_NEAR(float(v.y()), c.linear.y, 1e-4f);
            EXPECT_NEAR(float(v.z()), c.linear.z, 1e-4f);
        }
    }
}
