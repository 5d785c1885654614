/*
 * Checks the texture code: the sRGB decode, mip chain building (byte encoding and the
 * alpha-weighted box filter), the soft brush, and the generators' sizes, formats, colour
 * statistics and determinism. Expected bytes are traced by hand from float texels. Linear values
 * clamp to [0, 1], scale by 255 and round. Colour may be sRGB-encoded, and alpha stays linear.
 * Tests that build a water depth map first install a lake world through TerrainScope, because the
 * map reads the terrain heights.
 */
#include "world/procedural_textures.h"

#include "world/TerrainParams.h"
#include "world/terrain.h"
#include "world/trees.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace {

// Folds width, height, the sRGB flag and the level count into the hash, each as four low-to-high
// bytes, then every byte of every level. Two textures with the same pixels but a different format
// or level count therefore still hash differently.
uint64_t hashTexture(const MipTexture& t) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint8_t b) {
        h ^= b;
        h *= 1099511628211ull;
    };
    // Shifting v right by 8 * i and truncating to uint8_t takes byte i, so all four bytes of each
    // header int reach the mix.
    for (int v : {t.width, t.height, int(t.srgb), int(t.levels.size())})
        for (int i = 0; i < 4; ++i) mix(uint8_t(v >> (8 * i)));
    for (const auto& level : t.levels)
        for (uint8_t b : level) mix(b);
    return h;
}

// Standard sRGB decode of one byte. For b = 10, c = 0.0392 is at most 0.04045, so the result is
// 0.0392 / 12.92 = 0.00304. Bytes above that threshold take the power curve instead.
float srgbByteToLinear(uint8_t b) {
    const float c = b / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// Share of level texels whose alpha byte stands for at least 0.5.
double levelCoverage(const std::vector<uint8_t>& level) {
    // Alpha is every fourth byte starting at index 3. The threshold 128 / 255 = 0.502 is the first
    // byte value at or above one half.
    size_t count = 0;
    for (size_t i = 3; i < level.size(); i += 4)
        if (level[i] >= 128) ++count;
    return double(count) / double(level.size() / 4);
}

// Sets the world's terrain for the duration of a test and restores the program-start state after.
struct TerrainScope {
    // Because the reset sits in the destructor, it also runs when an ASSERT returns from the test
    // early, so a failing test never leaves its terrain to the next one.
    explicit TerrainScope(const TerrainParams& p) { applyTerrainParams(true, &p); }
    ~TerrainScope() { resetTreeWorld(); }
};

} // namespace

TEST(SrgbToLinear, EndPointsAndLinearSegment) {
    const glm::vec3 white = srgbToLinear(255, 255, 255);
    const glm::vec3 black = srgbToLinear(0, 0, 0);
    for (int c = 0; c < 3; ++c) {
        EXPECT_FLOAT_EQ(white[c], 1.0f);
        EXPECT_EQ(black[c], 0.0f);
    }
    // 10 / 255 = 0.039 falls below 0.04045, so the conversion must take the straight 1 / 12.92
    // segment exactly.
    EXPECT_FLOAT_EQ(srgbToLinear(10, 0, 0).r, 10.0f / 255.0f / 12.92f);
    EXPECT_NEAR(srgbToLinear(0, 128, 0).g, 0.2158605f, 1e-6f);
}

// Each level halves both sides, rounding down with a floor of 1, until 1 x 1. For 3 x 5 that gives
// 3 x 5, then 1 x 2, then 1 x 1. Each level holds four bytes per texel.
TEST(BuildMipChain, LevelCountsAndSizes) {
    struct Case {
        int w, h;
        std::vector<std::pair<int, int>> sizes;
    };
    const Case cases[] = {
        {512, 256, {{512, 256}, {256, 128}, {128, 64}, {64, 32}, {32, 16}, {16, 8}, {8, 4}, {4, 2}, {2, 1}, {1, 1}}},
        {1, 1, {{1, 1}}},
        {4, 1, {{4, 1}, {2, 1}, {1, 1}}},
        {3, 5, {{3, 5}, {1, 2}, {1, 1}}},
    };
    for (const Case& c : cases) {
        // A constant image keeps these cases to sizes only; the second argument only sets the sRGB
        // flag, which this test does not check.
        const MipTexture t = buildMipChain(makeFloatImage(c.w, c.h, glm::vec4(0.2f)), true, false);
        EXPECT_EQ(t.width, c.w);
        EXPECT_EQ(t.height, c.h);
        ASSERT_EQ(t.levels.size(), c.sizes.size()) << c.w << "x" << c.h;
        for (size_t k = 0; k < c.sizes.size(); ++k)
            EXPECT_EQ(t.levels[k].size(), size_t(c.sizes[k].first * c.sizes[k].second * 4));
    }
}

TEST(BuildMipChain, EncodingClampsAndRounds) {
    FloatImage img = makeFloatImage(4, 1, glm::vec4(0.0f));
    img.texels[0] = glm::vec4(0.5f, -0.5f, 2.0f, 0.5f);
    img.texels[1] = glm::vec4(1.0f, 0.0f, 0.0031308f, 1.0f);
    const MipTexture lin = buildMipChain(img, false, false);
    // Linear encoding: 0.5 x 255 = 127.5 rounds up to 128, -0.5 clamps to 0, and 2.0 clamps to
    // 255.
    EXPECT_EQ(lin.levels[0][0], 128);
    EXPECT_EQ(lin.levels[0][1], 0);
    EXPECT_EQ(lin.levels[0][2], 255);
    EXPECT_EQ(lin.levels[0][3], 128);
    const MipTexture srgb = buildMipChain(img, true, false);
    EXPECT_FALSE(lin.srgb);
    EXPECT_TRUE(srgb.srgb);
    // sRGB encoding of 0.5 is 1.055 x 0.5^(1/2.4) - 0.055 = 0.7354, and 0.7354 x 255 = 187.5,
    // which rounds to 188.
    EXPECT_EQ(srgb.levels[0][0], 188);
    EXPECT_EQ(srgb.levels[0][3], 128);  // alpha is never sRGB-encoded
    EXPECT_EQ(srgb.levels[0][4], 255);
    EXPECT_EQ(srgb.levels[0][6], 10);   // 12.92 x 0.0031308 x 255 = 10.3
}

TEST(BuildMipChain, AlphaWeightedBoxFilter) {
    // One opaque texel among three transparent ones gives its colour at a quarter of the alpha.
    FloatImage one = makeFloatImage(2, 2, glm::vec4(0.9f, 0.9f, 0.9f, 0.0f));
    one.texels[3] = glm::vec4(0.2f, 0.4f, 0.6f, 1.0f);
    const MipTexture a = buildMipChain(one, false, false);
    ASSERT_EQ(a.levels.size(), 2u);
    // Only texel 3 has weight, so the colour is exactly (0.2, 0.4, 0.6) x 255 = 51, 102, 153. The
    // alpha is the plain mean: 0.25 x 255 = 63.75, which rounds to 64.
    EXPECT_EQ(a.levels[1][0], 51);
    EXPECT_EQ(a.levels[1][1], 102);
    EXPECT_EQ(a.levels[1][2], 153);
    EXPECT_EQ(a.levels[1][3], 64);

    // All transparent: the plain mean of the colours.
    FloatImage clear = makeFloatImage(2, 2, glm::vec4(0.0f));
    clear.texels[0] = glm::vec4(0.4f, 0.0f, 0.0f, 0.0f);
    // This tiny alpha does not switch the filter to alpha weighting. If it did, the red channel
    // would come out near 255 instead of the plain mean (0.4 + 1.0) / 4.
    clear.texels[1] = glm::vec4(1.0f, 0.0f, 0.0f, 0.00002f);
    const MipTexture b = buildMipChain(clear, false, false);
    EXPECT_EQ(b.levels[1][0], 89);  // 0.35 x 255 = 89.25
    EXPECT_EQ(b.levels[1][3], 0);

    // A 4 x 1 image: the filter reads row 0 twice.
    FloatImage row = makeFloatImage(4, 1, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    row.texels[0].r = 0.2f;
    row.texels[1].r = 0.6f;
    row.texels[2].r = 1.0f;
    const MipTexture c = buildMipChain(row, false, false);
    // All alphas are 1, so the weights are equal and each output is the mean of two horizontal
    // neighbours.
    EXPECT_EQ(c.levels[1][0], 102);  // (0.2 + 0.6) / 2
    EXPECT_EQ(c.levels[1][4], 128);  // (1.0 + 0.0) / 2
}

TEST(BuildMipChain, CoveragePreservedOverTheChain) {
    // Foliage-like alpha: soft-edged blobs a few texels wide over about half of the image.
    const int n = 128;
    FloatImage img = makeFloatImage(n, n, glm::vec4(0.3f, 0.5f, 0.2f, 0.0f));
    int opaque = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Scaling the noise by 4 around 0.5 and clamping gives mostly 0 or 1 alpha with thin
            // ramps between them, so coverage depends on where the 0.5 crossing falls.
            const float a = std::clamp(4.0f * valueNoise2D(x / 3.0f, y / 3.0f, 77, 0) + 0.5f, 0.0f, 1.0f);
            img.texels[size_t(y) * n + x].a = a;
            if (a >= 0.5f) ++opaque;
        }
    const double reference = double(opaque) / (n * n);
    const MipTexture kept = buildMipChain(img, true, true);
    // A 128 x 128 chain has 8 levels, so k + 3 < 8 stops at k = 4, the 8 x 8 level. Smaller levels
    // have too few texels for a 0.06 tolerance.
    for (size_t k = 1; k + 3 < kept.levels.size(); ++k) {  // levels of at least 8 x 8 texels
        EXPECT_NEAR(levelCoverage(kept.levels[k]), reference, 0.06) << "level " << k;
    }
}

TEST(PaintSoftBrush, ZeroLengthStrokeStampsTwice) {
    FloatImage img = makeFloatImage(8, 8, glm::vec4(0.0f));
    // Both end points coincide at strength 0.5. Two stamps composite over each other: alpha 1 - (1
    // - 0.5)^2 = 0.75, and colour 0.5 x 0.5 + 1 x 0.5 = 0.75 for red, half of that for green.
    paintSoftBrush(img, {4.5f, 4.5f}, {4.5f, 4.5f}, 2.0f, glm::vec3(1.0f, 0.5f, 0.25f), 0.5f, false);
    const glm::vec4 c = img.texels[4 * 8 + 4];
    EXPECT_FLOAT_EQ(c.a, 0.75f);
    EXPECT_FLOAT_EQ(c.r, 0.75f);
    EXPECT_FLOAT_EQ(c.g, 0.375f);
    // A texel 1.5 texels away from the centre lies outside the 1-texel radius plus rim.
    EXPECT_EQ(img.texels[4 * 8 + 6].a, 0.0f);
    // The anti-aliased rim: centre distance 1 gives coverage 0.5 before strength.
    EXPECT_FLOAT_EQ(img.texels[4 * 8 + 5].a, 1.0f - 0.75f * 0.75f);
}

TEST(PaintSoftBrush, WrappedStrokeContinuesAcrossTheEdge) {
    for (bool wrap : {true, false}) {
        FloatImage img = makeFloatImage(16, 4, glm::vec4(0.0f));
        // The stroke runs from x 13.5 to 18.5 on a 16-wide image. With wrap, 18.5 lands at 2.5, so
        // texel 1 is covered. Texel 8 lies away from both ends either way.
        paintSoftBrush(img, {13.5f, 1.5f}, {18.5f, 1.5f}, 1.0f, glm::vec3(1.0f), 1.0f, wrap);
        EXPECT_GT(img.texels[1 * 16 + 15].a, 0.9f);
        EXPECT_EQ(img.texels[1 * 16 + 1].a > 0.9f, wrap);
        EXPECT_EQ(img.texels[1 * 16 + 8].a, 0.0f);
    }
}

TEST(ProceduralTextures, SizesAndFormats) {
    struct Case {
        const char* name;
        std::function<MipTexture()> make;
        int w, h;
        bool srgb;
    };
    const Case cases[] = {
        {"atlas", [] { return generateTreeTextureAtlas(1337); }, 512, 256, true},
        {"bark", [] { return generateBarkTexture(1337); }, 256, 256, true},
        {"noise", [] { return generateNoiseTexture(1337); }, 256, 256, false},
        {"ripple", [] { return generateRippleTexture(1337); }, 256, 256, false},
    };
    for (const Case& c : cases) {
        const MipTexture t = c.make();
        EXPECT_EQ(t.width, c.w) << c.name;
        EXPECT_EQ(t.height, c.h) << c.name;
        EXPECT_EQ(t.srgb, c.srgb) << c.name;
        // A last level of four bytes shows each chain runs down to a single 1 x 1 texel.
        EXPECT_EQ(t.levels.back().size(), 4u) << c.name;
    }
}

TEST(ProceduralTextures, AtlasFoliageNeverTurnsBlack) {
    // Where a leaf's half-width vanishes (its base and tip) the rim texels keep the edge shade; a shade
    // ratio left unbounded there paints strongly negative colour, which encodes as black and darkens
    // every coarser level through the filter.
    for (uint32_t seed : {1337u, 42u}) {
        const MipTexture atlas = generateTreeTextureAtlas(seed);
        for (size_t k = 0; k < atlas.levels.size(); ++k) {
            const auto& level = atlas.levels[k];
            int black = 0;
            for (size_t i = 0; i < level.size(); i += 4)
                if (level[i + 3] >= 128 && (level[i] == 0 || level[i + 1] == 0 || level[i + 2] == 0)) ++black;
            EXPECT_EQ(black, 0) << "seed " << seed << " level " << k;
        }
    }
}

TEST(ProceduralTextures, GroundTexturesHaveAQuarterMean) {
    for (uint32_t seed : {1337u, 42u}) {
        for (bool sand : {false, true}) {
            const MipTexture t = sand ? generateSandTexture(seed, true) : generateGroundTexture(seed, true);
            ASSERT_EQ(t.width, 512);
            ASSERT_EQ(t.height, 512);
            double sum[3] = {0, 0, 0};
            const auto& level = t.levels[0];
            for (size_t i = 0; i < level.size(); i += 4)
                for (int c = 0; c < 3; ++c) sum[c] += srgbByteToLinear(level[i + c]);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(sum[c] / (level.size() / 4), 0.25, 0.004) << "seed " << seed << " sand " << sand;
        }
    }
}

TEST(ProceduralTextures, DeterministicWithGoldenHashes) {
    TerrainParams lake;
    lake.water = true;
    // buildWaterDepthMap reads terrain heights, so its golden hash holds only with this lake world
    // installed.
    TerrainScope scope(lake);
    struct Case {
        const char* name;
        std::function<MipTexture()> make;
        uint64_t golden;
    };
    // Hashes recorded once from seed 1337; the depth map also depends on the lake airfield's heights.
    const Case cases[] = {
        {"atlas", [] { return generateTreeTextureAtlas(1337); }, 0xd505f3f036f0c70full},
        {"ground", [] { return generateGroundTexture(1337, true); }, 0x4c87ffbe1d6a5271ull},
        {"sand", [] { return generateSandTexture(1337, true); }, 0x1f2f44923a70e5c3ull},
        {"bark", [] { return generateBarkTexture(1337); }, 0x43603595e497699cull},
        {"noise", [] { return generateNoiseTexture(1337); }, 0x8f0dacd7ca9be8bdull},
        {"ripple", [] { return generateRippleTexture(1337); }, 0xbb96253a7163ab97ull},
        {"depth", [] { return buildWaterDepthMap(-0.8f, {-35.0f, -80.0f}, 400.0f, 128); }, 0x0d56d92db5c56b90ull},
    };
    for (const Case& c : cases) {
        // Building each texture twice catches hidden state carried between calls. The golden check
        // then catches any change in the output itself.
        const uint64_t first = hashTexture(c.make());
        const uint64_t second = hashTexture(c.make());
        EXPECT_EQ(first, second) << c.name;
        EXPECT_EQ(first, c.golden) << c.name;
    }
    // A one-step seed change must alter the bark, so the seed really reaches the generator.
    EXPECT_NE(hashTexture(generateBarkTexture(1337)), hashTexture(generateBarkTexture(1338)));
}

TEST(WaterDepthMap, ZeroOnLandOneLevel) {
    TerrainParams lake;
    lake.water = true;
    TerrainScope scope(lake);
    const glm::vec2 centre(-35.0f, -80.0f);
    const float half = 400.0f;
    const int size = 64;
    const MipTexture t = buildWaterDepthMap(lake.waterLevel, centre, half, size);
    EXPECT_FALSE(t.srgb);
    ASSERT_EQ(t.levels.size(), 1u);
    ASSERT_EQ(t.levels[0].size(), size_t(size * size * 4));
    int wet = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Maps texel centres to world space across centre ± half. For x = 0 with size 64: (0.5
            // / 64 x 2 - 1) x 400 - 35 = -428.75.
            const float wx = centre.x + ((x + 0.5f) / size * 2.0f - 1.0f) * half;
            const float wz = centre.y + ((y + 0.5f) / size * 2.0f - 1.0f) * half;
            const uint8_t* texel = &t.levels[0][(size_t(y) * size + x) * 4];
            const float depth = lake.waterLevel - terrainHeight(wx, wz);
            // Red holds the water depth: 0 on land or at the shore, and 255 once the depth reaches
            // 12. Green stays 0 and alpha stays 255 throughout.
            if (depth <= 0.0f) {
                EXPECT_EQ(texel[0], 0);
            }
            if (texel[0] > 0) ++wet;
            EXPECT_EQ(texel[1], 0);
            EXPECT_EQ(texel[3], 255);
            if (depth >= 12.0f) {
                EXPECT_EQ(texel[0], 255);
            }
        }
    }
    // At least one wet texel shows the lake lies inside the sampled square, so the loop is not
    // checking land only.
    EXPECT_GT(wet, 0);
}
