/*
 * Tests the CPU-side pixel helpers that build mip chains for RGBA8 textures. downsampleRgba2x2
 * halves a picture with a rounded 2x2 box filter, and mipLevelCount gives how many levels reach
 * 1x1. buildRgbaMipChain repeats the halving into a list of levels. halveRgbaToLimit first shrinks
 * a picture until it fits under a size cap, so the chain is built from the already-reduced
 * picture.
 */
#include "render/texture_pixels.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A w x h picture whose pixel (x, y) has all four channels set by f(x, y).
template <class F>
std::vector<uint8_t> picture(uint32_t w, uint32_t h, F f) {
    // Row-major, four bytes per pixel, and the same value in all four channels.
    std::vector<uint8_t> p(size_t(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) p[(size_t(y) * w + x) * 4 + c] = f(x, y);
    return p;
}

// Each output channel is (a + b + c + d + 2) / 4, so halves round up. For 0, 0, 1, 1 the sum is 2,
// plus 2 gives 4, and 4 / 4 is 1. For 0, 0, 0, 1 the result is 3 / 4, which is 0.
TEST(Downsample, RoundsTheBlockSumToNearest) {
    const struct {
        uint8_t a, b, c, d, expected;
    } cases[] = {{0, 0, 0, 1, 0}, {0, 0, 1, 1, 1}, {0, 1, 1, 1, 1}, {1, 1, 2, 2, 2}, {255, 255, 255, 255, 255}};
    for (const auto& k : cases) {
        // Channels differ so that each is filtered on its own; alpha like the colours.
        const std::vector<uint8_t> block = {k.a, 0, 9, k.a, k.b, 0, 9, k.b, k.c, 0, 9, k.c, k.d, 0, 9, k.d};
        uint32_t w = 0, h = 0;
        const std::vector<uint8_t> out = downsampleRgba2x2(block.data(), 2, 2, w, h);
        ASSERT_EQ(w, 1u);
        ASSERT_EQ(h, 1u);
        EXPECT_EQ(out[0], k.expected);
        EXPECT_EQ(out[1], 0);
        EXPECT_EQ(out[2], 9);
        EXPECT_EQ(out[3], k.expected);
    }
}

// The output size is the floor of half, 5x3 to 2x1, so column 4 and row 2 never enter any block.
TEST(Downsample, OddSizeDropsTheLastColumnAndRow) {
    // Column 4 and row 2 hold 200; they fall away: 5 x 3 becomes 2 x 1 from columns 0..3, rows 0..1.
    const std::vector<uint8_t> src = picture(5, 3, [](uint32_t x, uint32_t y) { return uint8_t(x == 4 || y == 2 ? 200 : x * 10); });
    uint32_t w = 0, h = 0;
    const std::vector<uint8_t> out = downsampleRgba2x2(src.data(), 5, 3, w, h);
    ASSERT_EQ(w, 2u);
    ASSERT_EQ(h, 1u);
    EXPECT_EQ(out[0], (0 + 10 + 0 + 10 + 2) / 4);
    EXPECT_EQ(out[4], (20 + 30 + 20 + 30 + 2) / 4);
}

// A side of 1 stays 1 instead of becoming 0, and its single column is read for both halves of each
// pair. The height 3 still floors to 1.
TEST(Downsample, OnePixelSideIsClamped) {
    const std::vector<uint8_t> src = picture(1, 3, [](uint32_t, uint32_t y) { return uint8_t(y == 0 ? 10 : 20); });
    uint32_t w = 0, h = 0;
    const std::vector<uint8_t> out = downsampleRgba2x2(src.data(), 1, 3, w, h);
    ASSERT_EQ(w, 1u);
    ASSERT_EQ(h, 1u);
    EXPECT_EQ(out[0], (10 + 10 + 20 + 20 + 2) / 4);  // column 0 twice, rows 0 and 1
}

// The count is floor(log2 of the larger side) + 1. For 1000x1000, log2 is about 9.97, so there are
// 10 levels. For 2048x512 the 2048 side gives 12. For 5x3, 5 gives 3.
TEST(MipChain, LevelCounts) {
    const struct {
        uint32_t w, h, levels;
    } cases[] = {{1, 1, 1}, {2, 1, 2}, {5, 3, 3}, {2048, 512, 12}, {4096, 1024, 13}, {1, 1024, 11}, {1000, 1000, 10}};
    for (const auto& c : cases) EXPECT_EQ(mipLevelCount(c.w, c.h), c.levels) << c.w << "x" << c.h;
}

// Each level floors its halves and keeps sides at least 1: 5x3, then 2x1, then 1x1. A flat value
// of 7 survives because (4 * 7 + 2) / 4 is 7.
TEST(MipChain, FiveByThree) {
    const std::vector<RgbaLevel> levels = buildRgbaMipChain(picture(5, 3, [](uint32_t, uint32_t) { return uint8_t(7); }), 5, 3);
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0].width, 5u);
    EXPECT_EQ(levels[0].height, 3u);
    EXPECT_EQ(levels[1].width, 2u);
    EXPECT_EQ(levels[1].height, 1u);
    EXPECT_EQ(levels[2].width, 1u);
    EXPECT_EQ(levels[2].height, 1u);
    for (const RgbaLevel& l : levels) {
        EXPECT_EQ(l.pixels.size(), size_t(l.width) * l.height * 4);
        EXPECT_EQ(l.pixels[0], 7);
    }
}

// A 4096 side over a 2048 cap is halved once, to 2048x512, and the chain from there has the 12
// levels of a 2048 side.
TEST(MipChain, HalvedToTheModelTextureLimitFirst) {
    std::vector<uint8_t> p(size_t(4096) * 1024 * 4, 1);
    uint32_t w = 4096, h = 1024;
    halveRgbaToLimit(p, w, h, 2048);
    EXPECT_EQ(w, 2048u);
    EXPECT_EQ(h, 512u);
    EXPECT_EQ(p.size(), size_t(2048) * 512 * 4);
    EXPECT_EQ(buildRgbaMipChain(std::move(p), w, h).size(), 12u);
}

// Halving repeats while the larger side exceeds the cap, and a cap of 0 or below means no halving.
// For 1x600 under 256, 600 becomes 300 and then 150 while the width stays 1. For 257x3, one
// halving gives 128x1. The buffer is always resized to w * h * 4.
TEST(Halving, CapsAndNoCap) {
    const struct {
        uint32_t w, h;
        int32_t cap;
        uint32_t outW, outH;
    } cases[] = {{1024, 512, 256, 256, 128}, {1024, 512, 0, 1024, 512}, {1024, 512, -1, 1024, 512},
                 {200, 100, 256, 200, 100},  {1, 600, 256, 1, 150},      {257, 3, 256, 128, 1}};
    for (const auto& c : cases) {
        std::vector<uint8_t> p(size_t(c.w) * c.h * 4, 5);
        uint32_t w = c.w, h = c.h;
        halveRgbaToLimit(p, w, h, c.cap);
        EXPECT_EQ(w, c.outW) << c.w << "x" << c.h << " cap " << c.cap;
        EXPECT_EQ(h, c.outH) << c.w << "x" << c.h << " cap " << c.cap;
        EXPECT_EQ(p.size(), size_t(w) * h * 4);
    }
}

}  // namespace
