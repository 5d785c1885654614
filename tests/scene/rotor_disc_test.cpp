// Rotor-disc push constants, disc angle, the disc mesh, the safe model scale and the texture array size.
#include "scene/rotor_disc.h"
#include "scene/texture_slots.h"
#include "world/world_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr float kPi = 3.14159265358979f;

TEST(RotorDiscTest, FadeRampIsASmoothstep) {
    const struct {
        float t, expected;
    } cases[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 0.5f}, {0.25f, 0.15625f}, {1.0f, 1.0f}, {3.0f, 1.0f}};
    // 3t² − 2t³ clamped to 0..1: t = 0.25 gives 0.1875 − 0.03125 = 0.15625.
    for (const auto& c : cases) EXPECT_NEAR(smoothRamp(c.t), c.expected, 1e-6f) << c.t;
}

TEST(RotorDiscTest, MainAndTailPushConstants) {
    // f = 0.4: fades s(0.0476) and s(0.1429).
    const DiscPushConstants main = mainDiscPushConstants(0.4f, 0.01f, 0.02f, -0.03f, 1.25f);
    // The main disc is index 0 and the tail disc index 2; coning, tilts and angle pass straight
    // through to the main disc.
    EXPECT_EQ(main.disc, 0);
    EXPECT_NEAR(main.fade, 0.0065868f, 2e-5f);
    EXPECT_FLOAT_EQ(main.coningSlope, 0.01f);
    EXPECT_FLOAT_EQ(main.tiltX, 0.02f);
    EXPECT_FLOAT_EQ(main.tiltZ, -0.03f);
    EXPECT_FLOAT_EQ(main.angle, 1.25f);
    // Both swirl values checked here equal 2π × (f − 0.375) / 0.375: 0.025 past 0.375 at f = 0.4,
    // and 0.625 past it at full speed.
    EXPECT_NEAR(main.swirl, 2.0f * kPi * 0.025f / 0.375f, 1e-5f);

    // The tail disc copies angle and swirl from the main disc but carries no coning or tilt.
    const DiscPushConstants tail = tailDiscPushConstants(main, 0.4f);
    EXPECT_EQ(tail.disc, 2);
    EXPECT_NEAR(tail.fade, 0.055394f, 2e-5f);
    EXPECT_EQ(tail.coningSlope, 0.0f);
    EXPECT_EQ(tail.tiltX, 0.0f);
    EXPECT_EQ(tail.tiltZ, 0.0f);
    EXPECT_FLOAT_EQ(tail.angle, main.angle);
    EXPECT_FLOAT_EQ(tail.swirl, main.swirl);

    // Full speed: both fully shown, swirl 2 pi x 0.625 / 0.375.
    const DiscPushConstants full = mainDiscPushConstants(1.0f, kRemoteConingSlope, 0, 0, 0);
    EXPECT_FLOAT_EQ(full.fade, 1.0f);
    EXPECT_FLOAT_EQ(tailDiscPushConstants(full, 1.0f).fade, 1.0f);
    EXPECT_NEAR(full.swirl, 10.471976f, 1e-4f);
    // The remote coning slope is the tangent of 0.3 degrees.
    EXPECT_NEAR(kRemoteConingSlope, std::tan(0.3f * kPi / 180.0f), 1e-7f);
}

TEST(RotorDiscTest, ThresholdsCompareStrictly) {
    // Each threshold compares strictly, so a disc at exactly its threshold is hidden. With the
    // second argument true, all three switch between 0.9 and 0.91 instead.
    EXPECT_FALSE(mainDiscShows(kMainDiscThreshold, false));
    EXPECT_TRUE(mainDiscShows(0.485f, false));
    EXPECT_FALSE(tailDiscShows(0.45f, false));
    EXPECT_TRUE(tailDiscShows(0.4501f, false));
    EXPECT_FALSE(discsDrawn(0.375f, false));
    EXPECT_TRUE(discsDrawn(0.376f, false));
    for (bool (*shows)(float, bool) : {mainDiscShows, tailDiscShows, discsDrawn}) {
        EXPECT_FALSE(shows(0.9f, true));
        EXPECT_TRUE(shows(0.91f, true));
    }
}

TEST(RotorDiscTest, DiscAngles) {
    PartBounds blade{100, 0, -10, 900, 5, 10};  // the blade lies along +x
    // A blade along +x keeps the rotor angle; a blade along +z has π/2 taken off.
    EXPECT_NEAR(ownDiscAngle(2.5f, blade), 2.5f, 1e-6f);
    PartBounds alongZ{-10, 0, 100, 10, 5, 900};  // along +z: pi/2 of its own
    EXPECT_NEAR(ownDiscAngle(0.0f, alongZ), -kPi / 2.0f, 1e-6f);
    EXPECT_FLOAT_EQ(remoteDiscAngle(0), 0.0f);
    // Remote discs take their angle from the integer argument at −0.035 per unit: 1000 gives −35
    // and 2000 gives −70.
    EXPECT_NEAR(remoteDiscAngle(1000), -35.0f, 1e-4f);
}

TEST(RotorDiscTest, OwnDiscConesAndTiltsOthersKeepFixedValues) {
    const PartBounds blade{100, 0, -10, 900, 5, 10};
    // The own disc's coning slope is the tangent of its coning angle, and its tilts pass through.
    // Another helicopter's disc takes the fixed remote slope, no tilt and the angle from its
    // integer argument, with the same fade.
    const DiscPushConstants own = heliDiscPushConstants(true, 1.0f, 0.0204204f, 0.05f, -0.07f, 3.0f, blade, 5000);
    EXPECT_NEAR(own.coningSlope, std::tan(0.0204204f), 1e-7f);
    EXPECT_FLOAT_EQ(own.tiltX, 0.05f);
    EXPECT_FLOAT_EQ(own.tiltZ, -0.07f);
    EXPECT_NEAR(own.angle, 3.0f, 1e-6f);
    const DiscPushConstants other = heliDiscPushConstants(false, 1.0f, 0.0204204f, 0.05f, -0.07f, 3.0f, blade, 2000);
    EXPECT_FLOAT_EQ(other.coningSlope, kRemoteConingSlope);
    EXPECT_EQ(other.tiltX, 0.0f);
    EXPECT_EQ(other.tiltZ, 0.0f);
    EXPECT_NEAR(other.angle, -70.0f, 1e-3f);
    EXPECT_FLOAT_EQ(other.fade, own.fade);
}

TEST(RotorDiscTest, MeshRingsAndPlacement) {
    const float scale = 0.004f;
    const float mainPos = 182.675f;
    const std::vector<ModelVertex> mesh = buildRotorDiscVertices(scale, mainPos);
    ASSERT_EQ(mesh.size(), kDiscMeshVertexCount);
    const float rim = 3.0f / scale;  // 750 model units, 3 world units
    float maxRadius = 0.0f;
    for (const ModelVertex& v : mesh) {
        // Every vertex lies in one flat plane at mainPos − 3, faces up and uses slot 0.
        EXPECT_FLOAT_EQ(v.position.y, mainPos - 3.0f);
        EXPECT_FLOAT_EQ(v.normal.y, 1.0f);
        EXPECT_EQ(v.slot, 0);
        EXPECT_GE(v.uv.x, -1e-6f);
        EXPECT_LE(v.uv.x, 1.0f + 1e-6f);
        const float r = std::hypot(v.position.x, v.position.z);
        maxRadius = std::max(maxRadius, r);
        // uv follows the position: ((x / rim + 1) / 2, (z / rim + 1) / 2).
        EXPECT_NEAR(v.uv.x, (v.position.x / rim + 1.0f) / 2.0f, 1e-5f);
        EXPECT_NEAR(v.uv.y, (v.position.z / rim + 1.0f) / 2.0f, 1e-5f);
    }
    EXPECT_NEAR(maxRadius, rim, 1e-2f);
    // Ring 0, segment 1: the centre, then (ro, a = 2 pi / 48), then (ro, p = 0).
    EXPECT_FLOAT_EQ(mesh[0].position.x, 0.0f);
    // Ring 0 has radius rim / 6, and mesh[1] lies one 48th of a turn round it.
    EXPECT_NEAR(mesh[1].position.x, rim / 6.0f * std::cos(2.0f * kPi / 48.0f), 1e-3f);
    EXPECT_NEAR(mesh[2].position.x, rim / 6.0f, 1e-3f);
    EXPECT_NEAR(mesh[2].position.z, 0.0f, 1e-4f);
    // The last segment closes the ring at angle 0.
    EXPECT_NEAR(mesh.back().position.x, rim, 1e-2f);
    EXPECT_NEAR(mesh.back().position.z, 0.0f, 1e-2f);
}

TEST(RotorDiscTest, ScaleOfZeroOrLessNeverDivides) {
    const struct {
        float in, out;
    } cases[] = {{0.0038462f, 0.0038462f}, {0.0f, 0.004f}, {-0.5f, 0.004f},
                 {std::numeric_limits<float>::infinity(), 0.004f}, {std::numeric_limits<float>::quiet_NaN(), 0.004f}};
    // A positive finite scale passes through unchanged; zero, negative, infinite and NaN scales
    // become 0.004.
    for (const auto& c : cases) EXPECT_FLOAT_EQ(safeModelScale(c.in), c.out) << c.in;
    // The mesh builder also accepts such scales without putting infinities or NaN into positions
    // or uv.
    for (const float bad : {0.0f, -1.0f}) {
        for (const ModelVertex& v : buildRotorDiscVertices(bad, 100.0f)) {
            ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.z) && std::isfinite(v.uv.x));
        }
    }
}

TEST(TextureSlotsTest, ArraySizedToTheDeviceLimits) {
    const struct {
        uint32_t stageSamplers, stageImages, setSamplers, setImages, expected;
    } cases[] = {
        {32, 32, 1000, 1000, 28},             // lavapipe: the scene set's four samplers come first
        {1048576, 1048576, 1048576, 1048576, 32},
        {16, 16, 96, 96, 12},                 // the least Vulkan allows
        {64, 30, 1000, 1000, 26},
        {64, 64, 20, 1000, 16},
        {4, 4, 4, 4, 1},
        {0, 0, 0, 0, 1},
    };
    // Every case equals the smallest of the four limits less four, capped at 32 and never below 1:
    // 30 − 4 = 26, 20 − 4 = 16, and 4 − 4 = 0 is raised to 1.
    for (const auto& c : cases)
        EXPECT_EQ(modelTextureSlotCount(c.stageSamplers, c.stageImages, c.setSamplers, c.setImages), c.expected)
            << c.stageSamplers << " " << c.stageImages;
}

}  // namespace
