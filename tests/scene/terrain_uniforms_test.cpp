// The generated airfield's view maths: uniform blocks of the main, mirrored and cube-face views, the
// tree shadow matrix, the bake cameras and the ocean staging bytes.
#include "scene/terrain_uniforms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "render/camera_math.h"

namespace {

constexpr float kTol = 1e-4f;

TerrainViewInputs liveInputs() {
    TerrainViewInputs in;
    in.eye = glm::vec3(3.0f, 1.7f, -4.0f);
    in.view = lookAtMatrix(in.eye, glm::vec3(0.0f, 1.0f, 10.0f));
    in.projection = perspectiveMatrix(0.9f, 16.0f / 9.0f, 0.25f, 26000.0f);
    in.width = 1280.0f;
    in.height = 720.0f;
    in.timeSeconds = 12.5f;
    in.lightViewProjection = glm::mat4(2.0f);
    in.sunDir = glm::vec3(0.5f, -1.0f, 0.3f);
    in.fog = 1.1f;
    in.clouds = 1.7f;
    in.terrainWind = 0.55f;
    in.coast = true;
    in.waterPresent = true;
    in.waterLevel = -0.8f;
    in.waterMapCentre = glm::vec2(-650.0f, 0.0f);
    in.waterHalfExtent = glm::vec2(1100.0f, 19000.0f);
    in.oceanEnabled = true;
    in.modelScale = 0.004f;
    in.massTimesGravity = 5.2f * 9.81f;
    return in;
}

void expectMatNear(const glm::mat4& a, const glm::mat4& b, float tol) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(a[c][r], b[c][r], tol) << "column " << c << " row " << r;
}

TEST(TerrainUniformBlock, MainViewFieldsComeFromTheirSources) {
    WindDrift drift;
    const TerrainViewInputs in = liveInputs();
    const TerrainUniforms u = terrainUniformBlock(in, drift, 100.0);
    expectMatNear(u.viewProj, in.projection * in.view, kTol);
    expectMatNear(u.reflectionLookup, u.viewProj, kTol);
    glm::mat4 v0 = in.view;
    v0[3] = glm::vec4(0, 0, 0, 1);
    expectMatNear(u.skyRayMatrix * (in.projection * v0), glm::mat4(1.0f), 1e-3f);
    expectMatNear(u.shadowMatrix, in.lightViewProjection, kTol);
    EXPECT_FLOAT_EQ(u.eyePosition[1], 1.7f);
    EXPECT_FLOAT_EQ(u.time, 12.5f);
    const float len = std::sqrt(0.25f + 1.0f + 0.09f);
    EXPECT_NEAR(u.sunDirection[0], 0.5f / len, kTol);
    EXPECT_NEAR(u.sunDirection[1], -1.0f / len, kTol);
    EXPECT_NEAR(u.fogDensity, 1.1f / 9000.0f, 1e-9f);
    EXPECT_FLOAT_EQ(u.cloudAmount, 1.0f);  // clamped
    EXPECT_FLOAT_EQ(u.washRadius, 3.0f);
    EXPECT_FLOAT_EQ(u.waterLevel, -0.8f);
    EXPECT_FLOAT_EQ(u.waterFlag, 1.0f);
    EXPECT_FLOAT_EQ(u.reflectionFlag, 0.0f);
    EXPECT_FLOAT_EQ(u.coastFlag, 1.0f);
    EXPECT_FLOAT_EQ(u.waterMapHalfSize, 1100.0f);
    EXPECT_FLOAT_EQ(u.waterReach, 19000.0f);
    EXPECT_FLOAT_EQ(u.viewportSize[0], 1280.0f);
    EXPECT_FLOAT_EQ(u.oceanFlag, 1.0f);
    EXPECT_FLOAT_EQ(u.zero, 0.0f);
}

TEST(TerrainUniformBlock, BakeFaceHasNoMotionNoHelicopterShadowAndDefaultWind) {
    WindDrift drift;
    TerrainViewInputs in = liveInputs();
    in.live = false;
    in.windActive = true;
    in.windSpeed = 8.0f;
    in.splashRings[0] = glm::vec4(1, 2, 0.5f, 1.0f);
    in.spoolUp = 1.0f;
    in.rotorThrust = 100.0f;
    const TerrainUniforms u = terrainUniformBlock(in, drift, 5.0);
    for (const glm::vec4 p : {glm::vec4(0, 0, 0, 1), glm::vec4(120, -3, 55, 1), glm::vec4(-900, 40, 3000, 1)}) {
        const glm::vec4 s = u.shadowMatrix * p;
        EXPECT_NEAR(s.z / s.w, 10.0f, kTol);  // beyond the model shadow map's depth range
    }
    EXPECT_FLOAT_EQ(u.time, 0.0f);
    EXPECT_FLOAT_EQ(u.downwash, 0.0f);
    EXPECT_NEAR(u.windDirection[0], 0.943858f, 1e-6f);
    EXPECT_NEAR(u.windDirection[1], 0.330350f, 1e-6f);
    EXPECT_FLOAT_EQ(u.windStrength, 0.55f);
    EXPECT_FLOAT_EQ(u.windSpeed, 0.0f);
    EXPECT_FLOAT_EQ(u.gustFactor, 0.0f);
    for (const auto& ring : u.splashRings)
        for (float f : ring) EXPECT_FLOAT_EQ(f, 0.0f);
    EXPECT_FALSE(drift.started);
}

TEST(TerrainUniformBlock, DownwashFollowsThrustSpoolAndCrash) {
    struct Case {
        bool crashed;
        float thrust, mg, spool, expected;
    } cases[] = {
        {false, 51.012f, 51.012f, 1.0f, 0.45f},   // hover thrust
        {false, -51.012f, 51.012f, 0.5f, 0.225f}, // magnitude of thrust
        {false, 500.0f, 51.012f, 1.0f, 1.0f},     // clamped
        {true, 51.012f, 51.012f, 1.0f, 0.0f},     // crashed
        {false, 51.012f, 51.012f, 0.0f, 0.0f},    // rotor stopped
        {false, 51.012f, 0.0f, 1.0f, 0.0f},       // no weight
    };
    for (const Case& c : cases) {
        WindDrift drift;
        TerrainViewInputs in = liveInputs();
        in.crashed = c.crashed;
        in.rotorThrust = c.thrust;
        in.massTimesGravity = c.mg;
        in.spoolUp = c.spool;
        EXPECT_NEAR(terrainUniformBlock(in, drift, 0.0).downwash, c.expected, 1e-5f);
    }
}

TEST(TerrainUniformBlock, ActiveWindGivesDirectionStrengthAndGusts) {
    WindDrift drift;
    TerrainViewInputs in = liveInputs();
    in.windActive = true;
    in.windDirection = 0.5f;
    in.windSpeed = 18.0f;
    in.windPreset = 2;
    const TerrainUniforms u = terrainUniformBlock(in, drift, 1.0);
    EXPECT_NEAR(u.windDirection[0], -std::sin(0.5f), 1e-6f);
    EXPECT_NEAR(u.windDirection[1], -std::cos(0.5f), 1e-6f);
    EXPECT_FLOAT_EQ(u.windStrength, 1.4f);  // 2.0 clamped
    EXPECT_FLOAT_EQ(u.windSpeed, 18.0f);
    EXPECT_FLOAT_EQ(u.gustFactor, 1.0f);
    in.windSpeed = 0.0f;
    EXPECT_FLOAT_EQ(terrainUniformBlock(in, drift, 1.0).windSpeed, 0.05f);
}

TEST(TerrainUniformBlock, HelicopterInputsAreTheFadedWindAndThePumpedThrust) {
    // The mean wind blows from +z at 12 m/s; the faded output (gusts included) is what the pilot
    // feels: fading in, blowing, or fading out after the option went off.
    struct Case {
        bool running;
        float outSpeed, outDirection;  // metres per second, radians
        float thrustPumped, thrustLagged;
        const char* what;
    };
    const Case cases[] = {{true, 0.0f, 0.0f, 40.0f, 0.0f, "switched on: faded to nothing, a replay's thrust"},
                          {true, 3.0f, 1.2f, 40.0f, 40.0f, "fading in, turned by a gust"},
                          {true, 15.0f, -0.4f, 0.0f, 40.0f, "gusting above the mean"},
                          {false, 0.0f, 0.0f, 40.0f, 40.0f, "stopped"}};
    for (const Case& c : cases) {
        HeliState heli;
        heli.pose = glm::translate(glm::mat4(1.0f), glm::vec3(5, 1, -2));
        heli.wind.running = c.running;
        heli.wind.speed = 12.0f;
        heli.wind.direction = 0.0f;
        heli.wind.outSpeed = c.outSpeed;
        heli.wind.outDirection = c.outDirection;
        heli.thrustPumped = c.thrustPumped;
        heli.thrustLagged = c.thrustLagged;
        heli.rotorLoad = 1.0f;
        TerrainViewInputs in = liveInputs();
        in.massTimesGravity = 40.0f;
        takeHeliInputs(in, heli, 250.0f);
        EXPECT_EQ(in.windActive, c.running) << c.what;
        WindDrift drift;
        const TerrainUniforms u = terrainUniformBlock(in, drift, 1.0);
        EXPECT_NEAR(u.downwash, c.thrustPumped > 0.0f ? 0.45f : 0.0f, 1e-6f) << c.what;
        EXPECT_NEAR(in.rotorHub.y, 1.0f + 250.0f, 1e-4f) << c.what;
        if (!c.running) continue;
        EXPECT_NEAR(u.windStrength, std::min(1.4f, c.outSpeed / 9.0f), 1e-6f) << c.what;
        EXPECT_NEAR(u.windSpeed, std::max(0.05f, c.outSpeed), 1e-6f) << c.what;
        EXPECT_NEAR(u.windDirection[0], -std::sin(c.outDirection), 1e-6f) << c.what;
        EXPECT_NEAR(u.windDirection[1], -std::cos(c.outDirection), 1e-6f) << c.what;
    }
}

TEST(TerrainUniformBlock, DriftClockRunsWhileTheWindIsStill) {
    // Frames 1/60 s apart: one windy frame starts the clock, then a second of calm, then the wind
    // blows again at 6 m/s along -z. That frame moves the pattern by one frame's drift, not by the
    // 0.1 s cap.
    WindDrift drift;
    TerrainViewInputs in = liveInputs();
    in.windActive = true;
    in.windDirection = 0.0f;
    in.windSpeed = 6.0f;
    double now = 10.0;
    terrainUniformBlock(in, drift, now);
    in.windActive = false;
    for (int frame = 0; frame < 60; ++frame) terrainUniformBlock(in, drift, now += 1.0 / 60.0);
    EXPECT_FLOAT_EQ(drift.offset.x, 0.0f);
    EXPECT_FLOAT_EQ(drift.offset.y, 0.0f);
    in.windActive = true;
    const TerrainUniforms u = terrainUniformBlock(in, drift, now += 1.0 / 60.0);
    EXPECT_NEAR(u.windOffset[1], 4096.0f - 6.0f / 60.0f, 1e-3f);
    EXPECT_NEAR(u.windOffset[0], 0.0f, 1e-4f);
}

TEST(TerrainUniformBlock, GustFactorByPreset) {
    const std::pair<int, float> cases[] = {{-1, 0.45f}, {0, 0.45f}, {1, 0.55f}, {2, 1.0f}, {3, 0.75f}, {5, 0.75f}};
    for (const auto& [preset, expected] : cases) EXPECT_FLOAT_EQ(gustFactorOfPreset(preset), expected) << preset;
}

TEST(TerrainUniformBlock, SplashRingsFadeAtAgeEight) {
    WindDrift drift;
    TerrainViewInputs in = liveInputs();
    in.splashRings[0] = glm::vec4(1, 2, 7.9f, 1.2f);
    in.splashRings[1] = glm::vec4(3, 4, 8.0f, 1.2f);
    const TerrainUniforms u = terrainUniformBlock(in, drift, 0.0);
    EXPECT_FLOAT_EQ(u.splashRings[0][0], 1.0f);
    EXPECT_FLOAT_EQ(u.splashRings[0][1], 2.0f);
    EXPECT_FLOAT_EQ(u.splashRings[0][3], 1.2f);
    EXPECT_FLOAT_EQ(u.splashRings[1][2], 8.0f);
    EXPECT_FLOAT_EQ(u.splashRings[1][3], 0.0f);
}

TEST(WindDriftTest, StepsAreCappedAndOffsetsWrap) {
    WindDrift drift;
    advanceWindDrift(drift, glm::vec2(1.0f, 0.0f), 10.0f, 3.0);
    EXPECT_FLOAT_EQ(drift.offset.x, 0.0f);  // the first call only starts the clock
    advanceWindDrift(drift, glm::vec2(1.0f, 0.0f), 10.0f, 3.5);
    EXPECT_NEAR(drift.offset.x, 1.0f, 1e-5f);  // 0.5 s counts as 0.1 s
    advanceWindDrift(drift, glm::vec2(0.0f, -1.0f), 10.0f, 3.55);
    EXPECT_NEAR(drift.offset.y, 4096.0f - 0.5f, 1e-3f);
    drift.offset.x = 4095.9f;
    advanceWindDrift(drift, glm::vec2(1.0f, 0.0f), 10.0f, 3.6);
    EXPECT_NEAR(drift.offset.x, 0.4f, 1e-3f);
}

TEST(ReflectionBlock, MirrorsTheCameraAboutTheWater) {
    WindDrift drift;
    const TerrainViewInputs in = liveInputs();
    const TerrainUniforms main = terrainUniformBlock(in, drift, 0.0);
    const TerrainUniforms r = reflectionUniformBlock(main, in, 1280.0f, 720.0f);
    EXPECT_FLOAT_EQ(r.eyePosition[0], 3.0f);
    EXPECT_NEAR(r.eyePosition[1], 2.0f * -0.8f - 1.7f, kTol);
    EXPECT_FLOAT_EQ(r.reflectionFlag, 1.0f);
    EXPECT_FLOAT_EQ(r.viewportSize[0], 1280.0f);
    EXPECT_FLOAT_EQ(r.time, main.time);
    // A point seen in the mirror lands where its mirror image lands in the main view.
    const glm::vec4 p(5.0f, 3.0f, 20.0f, 1.0f);
    const glm::vec4 mirrored(5.0f, 2.0f * -0.8f - 3.0f, 20.0f, 1.0f);
    const glm::vec4 a = r.viewProj * p;
    const glm::vec4 b = main.viewProj * mirrored;
    EXPECT_NEAR(a.x / a.w, b.x / b.w, 1e-4f);
    EXPECT_NEAR(a.y / a.w, b.y / b.w, 1e-4f);
}

TEST(ReflectionBlock, TheWaterFindsTheReflectedRaysSceneThroughTheLookup) {
    // The mirrored view draws what a ray from the eye, bounced at a water point, meets. The water looks
    // that up through reflectionLookup at the water point itself. Turning the camera (the next frame
    // samples the image the frame before drew) moves neither the eye nor the bounced ray.
    WindDrift drift;
    const TerrainViewInputs in = liveInputs();
    const TerrainUniforms main = terrainUniformBlock(in, drift, 0.0);
    const TerrainUniforms r = reflectionUniformBlock(main, in, 640.0f, 360.0f);
    for (const glm::vec3 water : {glm::vec3(4.0f, -0.8f, 15.0f), glm::vec3(-20.0f, -0.8f, 60.0f),
                                  glm::vec3(1.0f, -0.8f, 400.0f)}) {
        glm::vec3 bounced = water - in.eye;
        bounced.y = -bounced.y;
        for (const float along : {0.5f, 3.0f}) {
            const glm::vec4 drawn = r.viewProj * glm::vec4(water + along * bounced, 1.0f);
            const glm::vec4 lookedUp = main.reflectionLookup * glm::vec4(water, 1.0f);
            EXPECT_NEAR(drawn.x / drawn.w, lookedUp.x / lookedUp.w, 1e-4f);
            EXPECT_NEAR(drawn.y / drawn.w, lookedUp.y / lookedUp.w, 1e-4f);
        }
    }
}

TEST(TerrainShadowMatrix, CoversTheWholeShadowSquare) {
    for (const glm::vec3 sun : {glm::vec3(0.5f, -1.0f, 0.3f), glm::vec3(-0.35f, -0.9f, 0.45f), glm::vec3(0, -1, 0)}) {
        const glm::mat4 m = terrainShadowMatrix(sun, 1600.0f);
        const glm::vec4 centre = m * glm::vec4(0, 0, 0, 1);
        EXPECT_NEAR(centre.x, 0.0f, 1e-3f);
        EXPECT_NEAR(centre.y, 0.0f, 1e-3f);
        for (float x : {-1100.0f, 0.0f, 1100.0f})
            for (float z : {-1100.0f, 0.0f, 1100.0f})
                for (float y : {-50.0f, 0.0f, 200.0f}) {
                    const glm::vec4 c = m * glm::vec4(x, y, z, 1.0f);
                    EXPECT_LE(std::fabs(c.x / c.w), 1.0f);
                    EXPECT_LE(std::fabs(c.y / c.w), 1.0f);
                    EXPECT_GT(c.z / c.w, 0.0f);
                    EXPECT_LT(c.z / c.w, 1.0f);
                }
        // A tree top is nearer the sun than the ground below it.
        const glm::vec4 top = m * glm::vec4(10, 20, 10, 1);
        const glm::vec4 foot = m * glm::vec4(10, 0, 10, 1);
        EXPECT_LT(top.z, foot.z);
    }
}

TEST(BakeCameras, EachFaceLooksAlongItsAxis) {
    const glm::mat4 p = bakeProjection();
    EXPECT_FLOAT_EQ(p[0][0], 1.0f);
    EXPECT_FLOAT_EQ(p[1][1], 1.0f);
    EXPECT_FLOAT_EQ(p[2][3], -1.0f);
    const glm::vec3 eye(2.0f, 1.5f, -3.0f);
    const glm::vec3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int face = 0; face < 6; ++face) {
        const glm::vec4 c = p * bakeFaceView(face, eye) * glm::vec4(eye + axes[face] * 10.0f, 1.0f);
        EXPECT_NEAR(c.x / c.w, 0.0f, 1e-5f) << face;
        EXPECT_NEAR(c.y / c.w, 0.0f, 1e-5f) << face;
        EXPECT_GT(c.z / c.w, 0.0f);
        EXPECT_LT(c.z / c.w, 1.0f);
        // 45 degrees off the axis is the face's edge.
        const glm::vec3 side = axes[(face + 2) % 6];
        const glm::vec4 e = p * bakeFaceView(face, eye) * glm::vec4(eye + (axes[face] + side) * 10.0f, 1.0f);
        EXPECT_NEAR(std::max(std::fabs(e.x / e.w), std::fabs(e.y / e.w)), 1.0f, 1e-4f) << face;
    }
}

TEST(OceanStaging, BothLayersAreTheHalfListsBytes) {
    std::vector<uint16_t> halves(131072);
    for (size_t i = 0; i < halves.size(); ++i) halves[i] = uint16_t(i * 7 + 3);
    std::vector<uint8_t> staging(kOceanStagingBytes, 0xAB);
    EXPECT_TRUE(packOceanStaging(halves, staging.data(), kOceanStagingBytes));
    uint16_t first = 0, layer1 = 0, last = 0;
    std::memcpy(&first, staging.data(), 2);
    std::memcpy(&layer1, staging.data() + 131072, 2);  // layer 1 starts half way
    std::memcpy(&last, staging.data() + kOceanStagingBytes - 2, 2);
    EXPECT_EQ(first, halves[0]);
    EXPECT_EQ(layer1, halves[65536]);
    EXPECT_EQ(last, halves.back());
}

TEST(OceanStaging, AShortListIsZeroFilledAndReported) {
    std::vector<uint16_t> halves(10, 0x3C00);
    std::vector<uint8_t> staging(kOceanStagingBytes, 0xAB);
    EXPECT_FALSE(packOceanStaging(halves, staging.data(), kOceanStagingBytes));
    EXPECT_EQ(staging[0], 0x00);
    EXPECT_EQ(staging[1], 0x3C);
    EXPECT_EQ(staging[20], 0);
    EXPECT_EQ(staging.back(), 0);
    std::vector<uint16_t> empty;
    EXPECT_FALSE(packOceanStaging(empty, staging.data(), kOceanStagingBytes));
    EXPECT_EQ(staging[1], 0);
}

}  // namespace

namespace {

TEST(GroundDraws, SplitDrawsCoverTheListWithCompactRebasedRanges) {
    // A strip of quads along a long vertex list: every triangle refers to nearby vertices.
    std::vector<uint32_t> indices;
    for (uint32_t q = 0; q < 1000; ++q) {
        const uint32_t a = 1000 + 2 * q;
        for (uint32_t i : {a, a + 1, a + 2, a + 1, a + 3, a + 2}) indices.push_back(i);
    }
    const std::vector<uint32_t> original = indices;
    const std::vector<TreeDrawBatch> draws = splitIndexedDraw(indices, 1000);  // 999: whole triangles
    ASSERT_EQ(draws.size(), 7u);
    uint32_t next = 0;
    for (const TreeDrawBatch& d : draws) {
        EXPECT_EQ(d.firstIndex, next);
        EXPECT_EQ(d.indexCount % 3, 0u);
        EXPECT_LE(d.indexCount, 999u);
        EXPECT_EQ(d.instanceCount, 1u);
        uint32_t highest = 0;
        for (uint32_t i = d.firstIndex; i < d.firstIndex + d.indexCount; ++i) {
            EXPECT_EQ(indices[i] + uint32_t(d.vertexOffset), original[i]);  // the same vertex is drawn
            highest = std::max(highest, indices[i]);
        }
        EXPECT_LT(highest, 400u);  // compact: a few hundred vertices per draw, not the whole list
        next += d.indexCount;
    }
    EXPECT_EQ(next, indices.size());
}

TEST(GroundDraws, EmptyAndShortListsGiveNoPartialTriangles) {
    std::vector<uint32_t> none;
    EXPECT_TRUE(splitIndexedDraw(none, 3072).empty());
    std::vector<uint32_t> two = {5, 6};
    EXPECT_TRUE(splitIndexedDraw(two, 3072).empty());
    std::vector<uint32_t> four = {7, 9, 8, 1};
    const std::vector<TreeDrawBatch> draws = splitIndexedDraw(four, 3072);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].indexCount, 3u);
    EXPECT_EQ(draws[0].vertexOffset, 7);
    EXPECT_EQ(four[1], 2u);
}

}  // namespace

// The water grid's visible wedge, against the camera's own geometry: a level camera looking along
// azimuth a with horizontal half-angle h sees the azimuths a - h .. a + h (its corner rays).
namespace {

bool wedgeHolds(const WaterWedge& w, float azimuth, uint32_t segments) {
    const float step = 6.28318530718f / float(segments);
    float a = std::fmod(azimuth, 6.28318530718f);
    if (a < 0.0f) a += 6.28318530718f;
    const uint32_t s = std::min(uint32_t(a / step), segments - 1);
    return (s + segments - w.firstSegment) % segments < w.segmentCount;
}

glm::mat4 cameraLooking(float azimuth, float pitch, float fovY, float aspect) {
    const glm::vec3 eye(30.0f, 4.0f, -12.0f);
    const glm::vec3 forward(std::cos(pitch) * std::cos(azimuth), std::sin(pitch), std::cos(pitch) * std::sin(azimuth));
    const glm::vec3 up = std::abs(forward.y) > 0.99f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
    return perspectiveMatrix(fovY, aspect, 0.1f, 9000.0f) * glm::lookAt(eye, eye + forward, up);
}

}  // namespace

TEST(VisibleWaterWedgeTest, LevelCameraSeesItsHorizontalFieldAndNotBehind) {
    struct Case {
        float azimuth, fovY, aspect;
    };
    const uint32_t segments = 192;
    const float margin = 0.21f;
    for (const Case& c : {Case{0.0f, 1.0f, 16.0f / 9.0f}, Case{2.5f, 1.0f, 16.0f / 9.0f}, Case{-1.2f, 0.7f, 1.0f},
                          Case{3.1f, 1.2f, 4.0f / 3.0f}}) {
        const float half = std::atan(std::tan(c.fovY * 0.5f) * c.aspect);
        const WaterWedge w = visibleWaterWedge(cameraLooking(c.azimuth, 0.0f, c.fovY, c.aspect), segments, margin);
        for (float f : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f})
            EXPECT_TRUE(wedgeHolds(w, c.azimuth + f * (half + margin * 0.9f), segments)) << c.azimuth << " " << f;
        EXPECT_FALSE(wedgeHolds(w, c.azimuth + 3.14159265f, segments)) << c.azimuth;
        // At most one segment more on each side than the arc needs.
        const float needed = (2.0f * (half + margin)) / (6.28318530718f / float(segments));
        EXPECT_LE(float(w.segmentCount), needed + 2.0f) << c.azimuth;
    }
}

TEST(VisibleWaterWedgeTest, ViewHoldingTheVerticalDrawsTheWholeCircle) {
    for (float pitch : {-1.5707f, -1.2f, 1.2f}) {  // straight down, steeply down, steeply up (fov 1.0)
        const WaterWedge w = visibleWaterWedge(cameraLooking(0.7f, pitch, 1.0f, 16.0f / 9.0f), 192, 0.21f);
        EXPECT_EQ(w.firstSegment, 0u) << pitch;
        EXPECT_EQ(w.segmentCount, 192u) << pitch;
    }
}

TEST(VisibleWaterWedgeTest, PitchedDownCameraStillSeesAheadOnly) {
    const WaterWedge w = visibleWaterWedge(cameraLooking(1.0f, -0.5f, 1.0f, 16.0f / 9.0f), 192, 0.21f);
    EXPECT_TRUE(wedgeHolds(w, 1.0f, 192));
    EXPECT_FALSE(wedgeHolds(w, 1.0f + 3.14159265f, 192));
    EXPECT_LT(w.segmentCount, 192u);
}

TEST(VisibleInstanceWedgeTest, WidenedByCrownReachAndEyeOffset) {
    // Trees beyond 60 units reach up to 15 units sideways: seen from the centre, a crown can show
    // asin(15 / 60) past the view's edge; an eye 10 units off the centre adds to that reach.
    struct Case {
        float azimuth, eyeOffset;
    };
    const float fovY = 1.0f, aspect = 16.0f / 9.0f;
    const float half = std::atan(std::tan(fovY * 0.5f) * aspect);
    for (const Case& c : {Case{0.0f, 0.0f}, Case{2.5f, 0.0f}, Case{-1.2f, 10.0f}, Case{3.1f, 5.0f}}) {
        const WaterWedge w = visibleInstanceWedge(cameraLooking(c.azimuth, 0.0f, fovY, aspect), c.eyeOffset);
        const float side = std::asin((c.eyeOffset + 15.0f) / 60.0f);
        for (float f : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f})
            EXPECT_TRUE(wedgeHolds(w, c.azimuth + f * (half + side), 64)) << c.azimuth << " " << f;
        EXPECT_FALSE(wedgeHolds(w, c.azimuth + 3.14159265f, 64)) << c.azimuth;
    }
}

TEST(VisibleInstanceWedgeTest, EyeFarFromTheCentreOrLookingDownDrawsAll) {
    for (const auto& [pitch, offset] : {std::pair{0.0f, 45.0f}, std::pair{0.0f, 500.0f}, std::pair{-1.5707f, 0.0f}}) {
        const WaterWedge w = visibleInstanceWedge(cameraLooking(0.7f, pitch, 1.0f, 16.0f / 9.0f), offset);
        EXPECT_EQ(w.segmentCount, 64u) << pitch << " " << offset;
    }
}

TEST(WaterGridIndices, EachCornerNamesItsLatticePointAndNeighboursShareThem) {
    for (const auto& [segments, rings] : {std::pair<uint32_t, uint32_t>{5, 4}, {96, 120}, {192, 240}}) {
        const std::vector<uint32_t> indices = waterGridIndices(segments, rings);
        ASSERT_EQ(indices.size(), size_t(segments) * rings * 6);
        // Quad q's corner k as the grid lays it out: segment q / rings, ring q % rings, plus (du, dv).
        for (size_t i = 0; i < indices.size(); ++i) {
            const size_t quad = i / 6;
            const size_t k = i % 6;
            const size_t du = (k == 1 || k == 3 || k == 4) ? 1 : 0;
            const size_t dv = (k == 2 || k == 4 || k == 5) ? 1 : 0;
            const size_t column = quad / rings + du;
            const size_t ring = quad % rings + dv;
            ASSERT_EQ(indices[i], column * (rings + 1) + ring) << segments << " " << i;
        }
        // A quad's two triangles share their edge; the next ring's quad shares the outer edge.
        EXPECT_EQ(indices[1], indices[3]);
        EXPECT_EQ(indices[2], indices[5]);
        EXPECT_EQ(indices[6], indices[2]);
        EXPECT_EQ(indices[7], indices[4]);
    }
}

TEST(FirstWaterRing, SkipsTheRingsWhollyInsideTheClearRadius) {
    // Five rings out to 4: the growth is 2, ring radii 0, 0.25, 0.5, 1, 2, 4; quad q spans r(q) .. r(q + 1).
    struct Case {
        float clear;
        uint32_t first;
    };
    const Case cases[] = {{-10.0f, 0}, {0.1f, 0}, {0.25f, 0}, {0.3f, 1}, {0.75f, 2}, {1.0f, 2},
                          {1.01f, 3},  {3.9f, 4}, {4.5f, 5},   {1e9f, 5},  {std::nanf(""), 0}};
    for (const Case& c : cases) EXPECT_EQ(firstWaterRing(4.0f, c.clear, 5), c.first) << "clear " << c.clear;
}

TEST(FirstWaterRing, MatchesTheShadersGridForTheSea) {
    // 240 rings out to 19,660 (the sea seen from near the pilot): growth (78,640)^(1/239).
    const double growth = std::exp(std::log(19660.0 / 0.25) / 239.0);
    const uint32_t first = firstWaterRing(19660.0f, 40.0f, 240);
    ASSERT_GT(first, 0u);
    EXPECT_LT(0.25 * std::pow(growth, double(first) - 1.0), 40.0);  // the last skipped quad ends inside
    EXPECT_GE(0.25 * std::pow(growth, double(first)), 40.0 * (1.0 - 1e-6));  // the first drawn one reaches out
}

TEST(BoxesScreenArea, OnlyBoxesInsideTheViewCountAndTheirAreaIsWhereTheyShow) {
    // Eye 2 m above the ground at the origin looking along -z, 90 degrees wide, 0.25 to 1000 m.
    const glm::mat4 viewProjection = glm::perspectiveRH_ZO(glm::radians(90.0f), 1.0f, 0.25f, 1000.0f) *
                                     glm::lookAtRH(glm::vec3(0.0f, 2.0f, 0.0f), glm::vec3(0.0f, 2.0f, -1.0f),
                                                   glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::vec4 ahead(-10.0f, -60.0f, 10.0f, -40.0f);    // (min x, min z, max x, max z)
    const glm::vec4 behind(-10.0f, 40.0f, 10.0f, 60.0f);
    const glm::vec4 aside(-300.0f, -60.0f, -200.0f, -40.0f);  // far left of the 45-degree edge
    const glm::vec4 beyond(-10.0f, -3000.0f, 10.0f, -2000.0f);  // past the far plane
    const glm::vec4 under(-10.0f, -10.0f, 10.0f, 10.0f);        // below the eye, reaching behind it
    const glm::vec4 whole(-1.0f, -1.0f, 1.0f, 1.0f);
    // Ahead, the near face (40 m) bounds x to +-10 / 40 and y to (-1 - 2) / 40 .. (1 - 2) / 60; under the
    // eye, the part in front of the near plane fills the bottom of the screen up to (1 - 2) / 10.
    struct Case {
        const char* name;
        std::vector<glm::vec4> boxes;
        std::optional<glm::vec4> area;
    };
    const Case cases[] = {
        {"nothing known", {}, whole},
        {"ahead", {ahead}, glm::vec4(-0.25f, -0.075f, 0.25f, -1.0f / 60.0f)},
        {"behind", {behind}, std::nullopt},
        {"aside", {aside}, std::nullopt},
        {"beyond", {beyond}, std::nullopt},
        {"one of several", {behind, aside, ahead}, glm::vec4(-0.25f, -0.075f, 0.25f, -1.0f / 60.0f)},
        {"none of several", {behind, aside, beyond}, std::nullopt},
        {"under the eye", {under}, glm::vec4(-1.0f, -1.0f, 1.0f, -0.1f)},
    };
    for (const Case& c : cases) {
        const std::optional<glm::vec4> area = boxesScreenArea(viewProjection, c.boxes, -1.0f, 1.0f);
        ASSERT_EQ(area.has_value(), c.area.has_value()) << c.name;
        if (!area) continue;
        for (int k = 0; k < 4; ++k) EXPECT_NEAR((*area)[k], (*c.area)[k], 1e-4f) << c.name << " " << k;
    }
    // A matrix without numbers knows nothing: the whole screen.
    const glm::mat4 broken(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(boxesScreenArea(broken, {ahead}, -1.0f, 1.0f), std::optional<glm::vec4>(whole));
}

TEST(ReflectionArea, CropAndPixelsCoverTheArea) {
    // The crop stretches the area over the clip square and keeps w.
    const glm::vec4 area(0.0f, -0.5f, 0.5f, 0.5f);
    const glm::mat4 crop = cropToArea(area);
    const glm::vec4 low = crop * glm::vec4(0.0f, -1.0f, 0.3f, 2.0f);  // (0, -0.5) at w 2
    const glm::vec4 high = crop * glm::vec4(1.0f, 1.0f, 0.3f, 2.0f);  // (0.5, 0.5)
    EXPECT_NEAR(low.x / low.w, -1.0f, 1e-6f);
    EXPECT_NEAR(low.y / low.w, -1.0f, 1e-6f);
    EXPECT_NEAR(high.x / high.w, 1.0f, 1e-6f);
    EXPECT_NEAR(high.y / high.w, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(low.z, 0.3f);
    EXPECT_FLOAT_EQ(low.w, 2.0f);

    // Pixels: the area widened by the margin and a pixel, clamped to the image; they cover it.
    struct Case {
        glm::vec4 area;
        float margin;
        glm::uvec4 pixels;
    };
    const Case cases[] = {
        {{-1.0f, -1.0f, 1.0f, 1.0f}, 0.06f, {0, 0, 640, 360}},
        {{0.0f, 0.0f, 0.5f, 0.5f}, 0.0f, {319, 179, 162, 92}},
        {{-1.0f, -1.0f, 1.0f, -0.5f}, 0.06f, {0, 0, 640, 102}},  // down to row 100.8, and one more
        {{0.5f, 0.5f, 1.0f, 1.0f}, 0.25f, {399, 224, 241, 136}},
    };
    for (const Case& c : cases) {
        const glm::uvec4 p = areaPixels(c.area, c.margin, 640, 360);
        EXPECT_EQ(p, c.pixels) << c.area.x << " " << c.area.y;
        const glm::vec4 covered = pixelsArea(p, 640, 360);
        EXPECT_LE(covered.x, std::max(c.area.x - c.margin, -1.0f));
        EXPECT_LE(covered.y, std::max(c.area.y - c.margin, -1.0f));
        EXPECT_GE(covered.z, std::min(c.area.z + c.margin, 1.0f));
        EXPECT_GE(covered.w, std::min(c.area.w + c.margin, 1.0f));
    }
}

TEST(SeenInstanceRuns, BlocksOutOfViewAreLeftOutAndTheRestKept) {
    // Eye at 2 m looking along -z, as above: a block ahead is seen, one behind is not.
    const glm::mat4 viewProjection = glm::perspectiveRH_ZO(glm::radians(90.0f), 1.0f, 0.25f, 1000.0f) *
                                     glm::lookAtRH(glm::vec3(0.0f, 2.0f, 0.0f), glm::vec3(0.0f, 2.0f, -1.0f),
                                                   glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::vec3 aheadLeast(-1.0f, 0.0f, -30.0f), aheadMost(1.0f, 5.0f, -20.0f);
    const glm::vec3 behindLeast(-1.0f, 0.0f, 20.0f), behindMost(1.0f, 5.0f, 30.0f);
    const float inf = std::numeric_limits<float>::infinity();
    // Instances 0-1 ahead, 2-3 behind, 4 in no block, 5-7 ahead, 8-9 not finite (kept).
    const std::vector<InstanceBlock> blocks = {{0, 2, aheadLeast, aheadMost},
                                               {2, 2, behindLeast, behindMost},
                                               {5, 3, aheadLeast, aheadMost},
                                               {8, 2, glm::vec3(-inf), glm::vec3(inf)}};
    struct Case {
        const char* name;
        std::vector<InstanceRange> runs;
        std::vector<std::pair<uint32_t, uint32_t>> kept;  // offset, count
    };
    const Case cases[] = {
        {"all", {{0, 10}}, {{0, 2}, {4, 6}}},
        {"runs starting inside blocks", {{1, 2}, {6, 1}}, {{1, 1}, {6, 1}}},
        {"behind only", {{2, 2}}, {}},
        {"past the blocks", {{9, 3}}, {{9, 3}}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        const std::vector<InstanceRange> seen = seenInstanceRuns(blocks, c.runs, viewProjection);
        std::vector<std::pair<uint32_t, uint32_t>> got;
        for (const InstanceRange& r : seen) got.emplace_back(r.offset, r.count);
        EXPECT_EQ(got, c.kept) << c.name;
    }
    // Without blocks every run is kept.
    const std::vector<InstanceRange> plain = seenInstanceRuns({}, {{3, 2}, {5, 1}}, viewProjection);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].offset, 3u);
    EXPECT_EQ(plain[0].count, 3u);
}
