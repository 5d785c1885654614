// Seeded generator, noise, the height function and the gated world queries.
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "world/terrain.h"
#include "world/trees.h"

namespace {

// Every test starts from the program-start world: terrain off, default parameters, no trees.
class TerrainTest : public ::testing::Test {
protected:
    // Resetting in both SetUp and TearDown isolates each test, even when the test before it failed
    // part way.
    void SetUp() override { resetTreeWorld(); }
    void TearDown() override { resetTreeWorld(); }
};

TerrainParams valleyParams() {
    TerrainParams p;  // inland, no water: the defaults
    return p;
}

// Only water is switched on; beach stays at its default, so heights come from the lake terrain.
TerrainParams lakeParams() {
    TerrainParams p;
    p.water = true;
    return p;
}

// Both water and beach on selects the coast terrain that coastHeight describes.
TerrainParams beachParams() {
    TerrainParams p;
    p.water = true;
    p.beach = true;
    return p;
}

// Switches the world's terrain on with p without growing trees (the queries only need the state).
void useTerrain(const TerrainParams& p) { storeWorldTerrain(true, &p); }

// ---- WorldRng ----

TEST(WorldRngTest, SeedZeroTagZeroStartsFromTheOffsetAndStepsOnce) {
    // Seeds the state by hand with the offset and steps once; the constructor with seed 0 and tag
    // 0 must reach the same state.
    WorldRng raw;
    raw.state = 0x632BE59BD9B4E019ull;
    raw.step();
    const WorldRng rng(0, 0);
    EXPECT_EQ(rng.state, raw.state);
    EXPECT_EQ(rng.state, 0x282DC5D62BB1C132ull);
}

TEST(WorldRngTest, FirstDrawsAreGolden) {
    struct Case {
        uint32_t seed, tag;
        uint64_t seededState;
        uint32_t draws24[3];
    };
    // Draws are 24-bit integers over 2^24, so exact equality holds. For example, 244553 / 16777216
    // = 0.01458.
    const Case cases[] = {
        {0, 0, 0x282DC5D62BB1C132ull, {244553, 2920615, 15753602}},
        {1337, 0x7EE5, 0xCA7FEFA5A2481BE1ull, {9740450, 4348606, 13952297}},
    };
    for (const Case& c : cases) {
        WorldRng rng(c.seed, c.tag);
        EXPECT_EQ(rng.state, c.seededState) << c.seed;
        for (uint32_t d : c.draws24) EXPECT_EQ(rng.uniform(), float(d) / 16777216.0f) << c.seed;
    }
}

TEST(WorldRngTest, SeedAndTagCombineByXor) {
    // 0x1234 ^ 0x7EE5 = 0x6CD1, so the pairs (0x1234, 0x7EE5) and (0x6CD1, 0) start from the same
    // state.
    EXPECT_EQ(WorldRng(0x1234, 0x7EE5).state, WorldRng(0x1234 ^ 0x7EE5, 0).state);
}

TEST(WorldRngTest, DrawsStayInUnitInterval) {
    WorldRng rng(7, 0xA11CE);
    // The largest draw is (2^24 - 1) / 2^24, just under 1, so the upper bound is strict.
    for (int i = 0; i < 100000; ++i) {
        const float u = rng.uniform();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
    }
}

// ---- noise ----

TEST(NoiseTest, LatticeHashGoldenValues) {
    struct Case {
        int32_t i, j, seed;
        uint32_t value24;
    };
    const Case cases[] = {
        {0, 0, 0, 0},
        {1, 0, 0, 10131867},
        {0, 1, 0, 6476662},
        {-1, -1, 1337, 5324179},
        {12345, -678, 42, 6595098},
        {INT32_MAX, INT32_MIN, -1, 1613406},
    };
    for (const Case& c : cases) {
        // The hash divides by 2^24 - 1, not 2^24, so its range is [0, 1] inclusive. The integer
        // extremes in the last case must hash without overflow.
        EXPECT_EQ(latticeHash(c.i, c.j, c.seed), float(c.value24) * (1.0f / 16777215.0f))
            << c.i << "," << c.j << "," << c.seed;
    }
}

TEST(NoiseTest, ValueNoiseAtLatticePointIsTheCornerValue) {
    for (int32_t i = -3; i <= 3; ++i) {
        for (int32_t j = -3; j <= 3; ++j) {
            // At integer points the fade weights are 0, so the noise is just the corner hash
            // mapped from [0, 1] to [-1, 1].
            EXPECT_FLOAT_EQ(valueNoise2D(float(i), float(j), 1337, 0), 2.0f * latticeHash(i, j, 1337) - 1.0f);
        }
    }
}

TEST(NoiseTest, ValueNoiseFadeIsOneHalfAtMidCell) {
    const float q00 = latticeHash(2, -5, 9);
    const float q10 = latticeHash(3, -5, 9);
    // z is on the lattice, so only the two x corners count. At fraction 0.5 the fade weight is
    // exactly one half.
    EXPECT_NEAR(valueNoise2D(2.5f, -5.0f, 9, 0), 2.0f * (q00 + 0.5f * (q10 - q00)) - 1.0f, 1e-6f);
}

TEST(NoiseTest, ValueNoiseGoldenValues) {
    EXPECT_NEAR(valueNoise2D(0.3f, 0.7f, 1337, 0), 0.256031036f, 1e-6f);
    EXPECT_NEAR(valueNoise2D(-2.25f, 5.5f, 7, 4), 0.0955655575f, 1e-6f);
}

// With period 4, x = -7.3 and -3.3 wrap to the same lattice corners. Negative cells must wrap like
// positive ones.
TEST(NoiseTest, PeriodFourTilesAlsoForNegativeX) {
    const float xs[] = {-7.3f, -4.0f, -0.6f, 0.0f, 1.25f, 3.9f};
    for (float x : xs) {
        for (float z : {-2.7f, 0.4f, 5.1f}) {
            // x + 4 rounds the fraction slightly differently; the lattice corners are the same.
            EXPECT_NEAR(valueNoise2D(x + 4.0f, z, 77, 4), valueNoise2D(x, z, 77, 4), 1e-5f) << x << "," << z;
            EXPECT_NEAR(valueNoise2D(x, z - 4.0f, 77, 4), valueNoise2D(x, z, 77, 4), 1e-5f) << x << "," << z;
        }
    }
}

TEST(NoiseTest, ValueNoiseSurvivesHugeAndExtremeInputs) {
    // Beyond the 32-bit lattice the index is not defined; the value must still be a noise value.
    const float xs[] = {3.0e9f, -3.0e9f, 2147483520.0f, -2147483648.0f, 1.0e30f};
    for (float x : xs) {
        // The largest seed combined with indices beyond 32 bits must still give a value in [-1,
        // 1].
        const float v = valueNoise2D(x, 0.5f, INT32_MAX, 0);
        EXPECT_GE(v, -1.0f) << x;
        EXPECT_LE(v, 1.0f) << x;
    }
    (void)valueNoise2D(NAN, 0.5f, INT32_MAX, 0);  // no undefined conversion (sanitizer builds)
    const float tiled = fbmNoise2D(1.0f, 1.0f, 8, INT32_MAX, INT32_MAX);  // the doubled period wraps
    EXPECT_GE(tiled, -1.0f);
    EXPECT_LE(tiled, 1.0f);
    // A period of INT32_MAX never wraps near (1, 1), so the corner value is unchanged.
    EXPECT_EQ(valueNoise2D(1.0f, 1.0f, 0, INT32_MAX), 2.0f * latticeHash(1, 1, 0) - 1.0f);
}

TEST(NoiseTest, FbmOfOneOctaveEqualsValueNoise) {
    for (float x : {-13.7f, 0.25f, 8.9f}) {
        for (float z : {-2.2f, 3.3f}) {
            // With one octave, fbm adds no scale or offset beyond valueNoise. EXPECT_EQ demands
            // bitwise equality, with and without a period.
            EXPECT_EQ(fbmNoise2D(x, z, 1, 501, 0), valueNoise2D(x, z, 501, 0));
            EXPECT_EQ(fbmNoise2D(x, z, 1, 501, 8), valueNoise2D(x, z, 501, 8));
        }
    }
}

TEST(NoiseTest, FbmGoldenValues) {
    EXPECT_NEAR(fbmNoise2D(0.3f, 0.7f, 3, 1337, 0), 0.0111555709f, 1e-6f);
    EXPECT_NEAR(fbmNoise2D(1.7f, -3.2f, 4, 99, 8), -0.399254173f, 1e-6f);
}

TEST(NoiseTest, TilingFbmTilesWithItsBasePeriod) {
    // Period 8 repeats at shifts of both 8 and 16. The 1e-5 tolerance absorbs rounding from the
    // shifted fraction.
    EXPECT_NEAR(fbmNoise2D(1.7f + 8.0f, -3.2f, 4, 99, 8), fbmNoise2D(1.7f, -3.2f, 4, 99, 8), 1e-5f);
    EXPECT_NEAR(fbmNoise2D(1.7f, -3.2f - 16.0f, 4, 99, 8), fbmNoise2D(1.7f, -3.2f, 4, 99, 8), 1e-5f);
}

TEST(NoiseTest, NoiseStaysInRange) {
    // Each sample uses its own seed, i, along a slanted line, so 4000 seeds are covered as well as
    // 4000 positions.
    for (int i = 0; i < 4000; ++i) {
        const float x = -500.0f + 0.37f * float(i);
        const float z = 250.0f - 0.23f * float(i);
        const float v = valueNoise2D(x, z, i, 0);
        ASSERT_GE(v, -1.0f);
        ASSERT_LE(v, 1.0f);
        const float f = fbmNoise2D(x, z, 4, i, 0);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        const float r = ridgedNoise2D(x, z, i);
        ASSERT_GE(r, 0.0f);
        ASSERT_LE(r, 1.0f);
    }
}

// ---- coast ----

TEST(CoastTest, OriginLiesSixteenToTwentyUnitsInland) {
    TerrainParams p = beachParams();
    // Later tests treat the negated value as the shore's x along z = 0. A positive coastHeight at
    // the origin puts the field on land, and the seed moves the shore only within 16.1 to 19.9.
    EXPECT_NEAR(coastHeight(0.0f, 0.0f, p), 18.4399586f, 1e-4f);
    for (uint32_t seed : {0u, 1u, 42u, 1337u, 0xFFFFFFFFu}) {
        p.seed = seed;
        const float c = coastHeight(0.0f, 0.0f, p);
        EXPECT_GE(c, 16.1f) << seed;
        EXPECT_LE(c, 19.9f) << seed;
    }
    p.seed = 42;
    EXPECT_NEAR(coastHeight(0.0f, 0.0f, p), 17.761898f, 1e-4f);
}

TEST(CoastTest, IslandGoldenValues) {
    const TerrainParams p = beachParams();
    EXPECT_NEAR(coastHeight(-520.0f, 240.0f, p), 42.5632477f, 1e-4f);  // the island's centre
    EXPECT_NEAR(coastHeight(-480.0f, 250.0f, p), 4.41220188f, 1e-4f);  // near its shore
    // A negative value means open sea, which these tests use as the sign for water.
    EXPECT_NEAR(coastHeight(-300.0f, 100.0f, p), -216.606857f, 1e-3f);  // open sea
}

TEST_F(TerrainTest, CoastProfile) {
    const TerrainParams p = beachParams();
    useTerrain(p);
    // Along z = 0 the coast line is a constant x (the island lies far away).
    const float shoreX = -coastHeight(0.0f, 0.0f, p);
    // The ground meets the water level exactly at the shore. From 5.5 units inland the ground is
    // flat at 0.
    EXPECT_FLOAT_EQ(terrainHeight(shoreX, 0.0f), p.waterLevel);
    EXPECT_EQ(terrainHeight(0.0f, 0.0f), 0.0f);
    for (float inland : {5.5f, 6.0f, 30.0f, 80.0f, 109.0f}) {
        EXPECT_EQ(terrainHeight(shoreX + inland, 0.0f), 0.0f) << inland;
    }
    // Half way up the beach: water level times (1 - 0.5)^2.
    EXPECT_NEAR(terrainHeight(shoreX + 2.75f, 0.0f), 0.25f * p.waterLevel, 1e-4f);
    // The sea floor lies below the water and sinks seaward.
    float previous = p.waterLevel;
    for (float out : {1.0f, 10.0f, 73.0f, 200.0f, 900.0f}) {
        const float h = terrainHeight(shoreX - out, 0.0f);
        EXPECT_LT(h, previous) << out;
        previous = h;
    }
    // Far out, the sea floor settles 0.25 + 2.2 + 35 = 37.45 below the water level.
    EXPECT_NEAR(terrainHeight(shoreX - 2000.0f, 0.0f), p.waterLevel - 0.25f - 2.2f - 35.0f, 1e-3f);
}

// ---- inland height ----

TEST_F(TerrainTest, InlandFieldIsExactlyFlat) {
    // The immediately invoked lambda builds a second parameter set with three-fold hills and seed
    // 99. The flat field must not depend on either.
    for (const TerrainParams& p : {valleyParams(), [] {
             TerrainParams q;
             q.hills = 3.0f;
             q.seed = 99;
             return q;
         }()}) {
        useTerrain(p);
        for (float x = -379.0f; x <= 379.0f; x += 7.3f) {
            for (float z = -379.0f; z <= 379.0f; z += 7.9f) {
                // Only points inside radius 379.9 count, just short of the field edge at 380.
                if (x * x + z * z > 379.9f * 379.9f) continue;
                ASSERT_EQ(terrainHeight(x, z), 0.0f) << x << "," << z;
            }
        }
    }
}

TEST_F(TerrainTest, HillsGoldenValuesAndScaling) {
    TerrainParams p = valleyParams();
    useTerrain(p);
    EXPECT_NEAR(terrainHeight(2000.0f, 0.0f), 45.8089676f, 1e-3f);
    EXPECT_NEAR(terrainHeight(-800.0f, 900.0f), 58.0257912f, 1e-3f);
    const float h1 = terrainHeight(1500.0f, -700.0f);
    p.hills = 2.0f;
    useTerrain(p);
    // Doubling hills must double the height bit for bit. Zero hills then flatten the whole world,
    // even far out at 9000.
    EXPECT_EQ(terrainHeight(1500.0f, -700.0f), 2.0f * h1);
    p.hills = 0.0f;
    useTerrain(p);
    EXPECT_EQ(terrainHeight(1500.0f, -700.0f), 0.0f);
    EXPECT_EQ(terrainHeight(9000.0f, 100.0f), 0.0f);
}

TEST_F(TerrainTest, HillsGrowFromTheFieldEdgeWithinTheirEnvelope) {
    useTerrain(valleyParams());
    EXPECT_EQ(terrainHeight(380.0f, 0.0f), 0.0f);
    // Just past the edge at 380, hills start from nearly zero height.
    const float near = terrainHeight(390.0f, 0.0f);
    EXPECT_GT(near, 0.0f);
    EXPECT_LT(near, 0.1f);  // S(10/720) is about 6e-4
    for (float r = 400.0f; r < 3000.0f; r += 97.0f) {
        const float h = terrainHeight(0.0f, r);
        EXPECT_GE(h, 0.0f);
        EXPECT_LE(h, 110.0f);
    }
}

TEST_F(TerrainTest, LakesStayAwayFromTheField) {
    useTerrain(lakeParams());
    EXPECT_EQ(terrainHeight(0.0f, 0.0f), 0.0f);
    for (float x = -45.0f; x <= 5.0f; x += 5.0f) {
        // A 50 x 410 strip around the field stays exactly flat even with lakes on.
        for (float z = -205.0f; z <= 205.0f; z += 10.25f) EXPECT_EQ(terrainHeight(x, z), 0.0f);
    }
    EXPECT_LT(terrainHeight(-200.0f, 0.0f), -8.0f);  // well inside the large lake
}

// ---- gated queries ----

TEST_F(TerrainTest, QueriesAnswerFlatGroundWhileTheTerrainIsOff) {
    // Storing with enabled false still copies the lake parameters. The gated getters ignore them,
    // while terrainHeight still reads them.
    storeWorldTerrain(false, nullptr);
    const TerrainParams lake = lakeParams();
    storeWorldTerrain(false, &lake);
    EXPECT_FALSE(isTerrainEnabled());
    for (float x : {-200.0f, 0.0f, 2000.0f}) {
        EXPECT_EQ(getTerrainHeight(x, 0.0f), 0.0f);
        EXPECT_FALSE(isUnderWater(x, 0.0f));
        EXPECT_EQ(getTerrainNormal(x, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    }
    // -1e9 stands for no water at all, so no height compares as under water.
    EXPECT_EQ(getWaterLevel(), -1e9f);
    EXPECT_LT(terrainHeight(-200.0f, 0.0f), -8.0f);  // the generators still see the copy
}

TEST_F(TerrainTest, NoWaterMeansNoWaterEvenOnTheCoast) {
    TerrainParams p = beachParams();
    p.water = false;
    useTerrain(p);
    // 100 units beyond the shore lies below the water level, yet with water off no water is
    // reported.
    const float seaX = -coastHeight(0.0f, 0.0f, p) - 100.0f;
    EXPECT_LT(getTerrainHeight(seaX, 0.0f), p.waterLevel);
    EXPECT_EQ(getWaterLevel(), -1e9f);
    EXPECT_FALSE(isUnderWater(seaX, 0.0f));
}

TEST_F(TerrainTest, WaterQueriesWithWater) {
    const TerrainParams p = beachParams();
    useTerrain(p);
    EXPECT_TRUE(isTerrainEnabled());
    EXPECT_EQ(getWaterLevel(), p.waterLevel);
    const float shoreX = -coastHeight(0.0f, 0.0f, p);
    EXPECT_TRUE(isUnderWater(shoreX - 10.0f, 0.0f));
    EXPECT_FALSE(isUnderWater(shoreX, 0.0f));  // ground exactly at the water level: strictly above only
    EXPECT_FALSE(isUnderWater(0.0f, 0.0f));
    // While the terrain is on, the gated getter passes the ungated height through unchanged.
    EXPECT_EQ(getTerrainHeight(shoreX - 10.0f, 0.0f), terrainHeight(shoreX - 10.0f, 0.0f));
}

TEST_F(TerrainTest, NormalIsUnitAndUpOnFlatGround) {
    useTerrain(valleyParams());
    EXPECT_EQ(getTerrainNormal(0.0f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    // Sample points in the hills must give unit normals that face upward.
    for (float x : {500.0f, 1200.0f, -2500.0f, 6000.0f}) {
        const glm::vec3 n = getTerrainNormal(x, 300.0f);
        EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
        EXPECT_GT(n.y, 0.0f);
    }
}

}  // namespace
