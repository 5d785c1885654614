#include "world/sky.h"

#include "world/TerrainParams.h"
#include "world/half_float.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/geometric.hpp>
#include <limits>
#include <vector>

TEST(Atmosphere, CoastVariant) {
    const AtmosphereParams inland = makeAtmosphere(false);
    const AtmosphereParams coast = makeAtmosphere(true);
    EXPECT_EQ(inland.mieHeight, 1200.0f);
    EXPECT_EQ(inland.absorptionBeta, glm::vec3(0.0f));
    EXPECT_EQ(coast.mieHeight, 800.0f);
    EXPECT_EQ(coast.mieBeta, 4.2e-6f);
    EXPECT_EQ(coast.absorptionBeta, glm::vec3(6.5e-7f, 1.881e-6f, 8.5e-8f));
    EXPECT_EQ(coast.planetRadius, inland.planetRadius);
}

// Huge components overflow the squared length in single precision; the sun must keep its direction.
TEST(SkyLightDirection, HugeComponentsKeepTheirDirection) {
    const glm::vec3 ordinary = sunLightDirection(glm::vec3(0.5f, -1.0f, 0.3f));
    for (float scale : {1.0f, 1e20f, 3e37f}) {
        SCOPED_TRACE(scale);
        const glm::vec3 light = sunLightDirection(glm::vec3(0.5f, -1.0f, 0.3f) * scale);
        EXPECT_LT(glm::length(light - ordinary), 1e-6f);
    }
    EXPECT_EQ(sunLightDirection(glm::vec3(0.0f, -3e38f, 0.0f)), glm::vec3(0.0f, 1.0f, 0.0f));
    const SkyLight sky = computeSkyLight(makeAtmosphere(false), sunLightDirection(glm::vec3(1e20f, -2e20f, 1e20f)),
                                         TerrainParams{});
    EXPECT_GT(sky.sunColour.r, 0.0f) << "the sky keeps its sun";
}

TEST(SkyRadiance, ZenithIsBlueAndTheGroundIsTwoMetresDown) {
    const AtmosphereParams a = makeAtmosphere(false);
    const glm::vec3 light = sunLightDirection(glm::vec3(0.5f, -1.0f, 0.3f));
    const glm::vec3 up = computeSkyRadiance(a, glm::vec3(0, 1, 0), light);
    EXPECT_GT(up.b, up.g);
    EXPECT_GT(up.g, up.r);
    const glm::vec3 horizon = computeSkyRadiance(a, glm::normalize(glm::vec3(1, 0.001f, 0)), light);
    // Looking straight down the view ends on the ground 2 m below: almost no air in between.
    // (Single precision loses that ray's ground hit at planet radius.)
    const glm::vec3 down = computeSkyRadiance(a, glm::vec3(0, -1, 0), light);
    for (int c = 0; c < 3; ++c) {
        EXPECT_GE(down[c], 0.0f);
        EXPECT_LT(down[c], 1e-3f * horizon[c]);
    }
    // Just below the horizon the view still ends on the ground, within a few hundred kilometres.
    const glm::vec3 below = computeSkyRadiance(a, glm::normalize(glm::vec3(1, -0.01f, 0)), light);
    EXPECT_LT(below.b, horizon.b);
}

TEST(SkyLight, SunBelowTheHorizonGivesNoSun) {
    TerrainParams p;
    p.lighterTerrain = true;
    const AtmosphereParams a = makeAtmosphere(false);
    const glm::vec3 light = glm::normalize(glm::vec3(0.0f, -0.1f, 1.0f));
    const SkyLight s = computeSkyLight(a, light, p);
    EXPECT_EQ(s.sunColour, glm::vec3(0.0f));
    const glm::vec3 albedo(0.1f, 0.14f, 0.06f);
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(s.groundColour[c], albedo[c] * s.skyAmbient[c]);
}

TEST(SkyLight, DefaultSunIsReddened) {
    for (bool coast : {false, true}) {
        TerrainParams p;
        p.beach = coast;
        const AtmosphereParams a = makeAtmosphere(coast);
        const glm::vec3 light = sunLightDirection(p.sunDir);
        EXPECT_NEAR(glm::length(light), 1.0f, 1e-6f);
        const SkyLight s = computeSkyLight(a, light, p);
        EXPECT_LT(s.sunColour.b, s.sunColour.g);
        EXPECT_LT(s.sunColour.g, s.sunColour.r);
        EXPECT_LT(s.sunColour.r, 0.25f * a.sunIntensity);
        EXPECT_GT(s.sunColour.b, 0.0f);
        EXPECT_GT(s.skyAmbient.b, s.skyAmbient.r);
        // Same airfield, same values.
        const SkyLight again = computeSkyLight(a, light, p);
        EXPECT_EQ(s.skyAmbient, again.skyAmbient);
        EXPECT_EQ(s.groundColour, again.groundColour);
    }
}

TEST(SkyCubemap, LayoutAndGround) {
    TerrainParams p;
    p.lighterTerrain = true;
    const AtmosphereParams a = makeAtmosphere(false);
    const glm::vec3 light = sunLightDirection(p.sunDir);
    const glm::vec3 ground(0.01f, 0.02f, 0.03f);
    const SkyCubemap cube = fillSkyCubemap(a, light, p, ground);
    const int n = 64;
    ASSERT_EQ(cube.size, n);
    ASSERT_EQ(cube.texels.size(), 98304u);
    for (size_t i = 3; i < cube.texels.size(); i += 4) ASSERT_EQ(cube.texels[i], 0x3C00) << i;

    auto texel = [&](int face, int row, int col) { return &cube.texels[((size_t(face) * n + row) * n + col) * 4]; };
    // The first texel of +Y looks at normalise(-1 + 1/size, 1, -1 + 1/size).
    const glm::vec3 first = computeSkyRadiance(a, glm::normalize(glm::vec3(-1.0f + 1.0f / n, 1.0f, -1.0f + 1.0f / n)), light);
    EXPECT_EQ(texel(2, 0, 0)[0], floatToHalf(first.r));
    EXPECT_EQ(texel(2, 0, 0)[2], floatToHalf(first.b));
    // The whole -Y face lies more than 0.25 below the horizon: the ground colour.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(texel(3, n / 2, n / 2)[c], floatToHalf(ground[c]));
    // Straight out of +X at the horizon row's neighbour: sky above, ground fading below.
    const uint16_t* above = texel(0, n / 2 - 1, n / 2);
    EXPECT_NE(above[2], floatToHalf(ground.b));
}

TEST(SkyCubemap, CoastHorizonIsHazed) {
    TerrainParams p;
    const glm::vec3 light = sunLightDirection(p.sunDir);
    p.lighterTerrain = true;
    p.beach = true;
    const AtmosphereParams coast = makeAtmosphere(true);
    const SkyCubemap cube = fillSkyCubemap(coast, light, p, glm::vec3(0.0f));
    const int n = cube.size;
    // A coast horizon is hazed towards grey: its texel is less saturated than the bare sky.
    const size_t idx = ((size_t(4) * n + n / 2 - 1) * n + n / 2) * 4;  // +Z, just above the horizon
    float hazed[3];
    for (int c = 0; c < 3; ++c) {
        const uint16_t h = cube.texels[idx + c];  // a normal half
        const int e = (h >> 10) & 0x1F;
        const int m = h & 0x3FF;
        hazed[c] = std::ldexp(1.0f + m / 1024.0f, e - 15);
    }
    const float v = (2.0f * (n / 2 - 1 + 0.5f)) / n - 1.0f;
    const glm::vec3 bare = computeSkyRadiance(coast, glm::normalize(glm::vec3(0.0f, -v, 1.0f)), light);
    // Near the horizon the haze weight is about 0.75: the texel lies between the bare sky and the
    // grey-blue haze of the same luminance.
    const float lum = 0.2126f * bare.r + 0.7152f * bare.g + 0.0722f * bare.b;
    const glm::vec3 haze = lum * glm::vec3(0.86f, 0.98f, 1.16f);
    for (int c = 0; c < 3; ++c) {
        const float lo = std::min(bare[c], haze[c]);
        const float hi = std::max(bare[c], haze[c]);
        EXPECT_GE(hazed[c], lo * 0.999f) << c;
        EXPECT_LE(hazed[c], hi * 1.001f) << c;
        EXPECT_LT(std::fabs(hazed[c] - haze[c]), std::fabs(hazed[c] - bare[c])) << c;
    }
}
