/*
 * Does CPU image work on tightly packed 8-bit RGBA: counting mip levels, a rounding 2x2 box
 * filter, repeated halving to a size limit and a full mip chain. Both the halving and the chain
 * call the box filter once per step, each time on the previous result.
 */
#include "render/texture_pixels.h"

#include <algorithm>
#include <utility>

// Counts one level per halving of the longer side. For example, 256 x 100 gives 256, 128, ..., 1,
// which is 9 levels, and 0 x 0 gives 1.
uint32_t mipLevelCount(uint32_t width, uint32_t height) {
    uint32_t side = std::max(width, height);
    uint32_t levels = 1;
    while (side > 1) {
        side /= 2;
        ++levels;
    }
    return levels;
}

std::vector<uint8_t> downsampleRgba2x2(const uint8_t* pixels, uint32_t width, uint32_t height,
                                       uint32_t& newWidth, uint32_t& newHeight) {
    // Each output side is at least 1, so zero-sized input still yields a zeroed 1 x 1 picture.
    newWidth = std::max<uint32_t>(1, width / 2);
    newHeight = std::max<uint32_t>(1, height / 2);
    std::vector<uint8_t> out(size_t(newWidth) * newHeight * 4);
    if (width == 0 || height == 0) return out;
    for (uint32_t y = 0; y < newHeight; ++y) {
        // Clamping repeats the last row or column when a side is 1. For an odd side such as 5, the
        // output is 2 wide, uses columns 0 to 3 and drops column 4.
        const uint32_t y0 = std::min(2 * y, height - 1);
        const uint32_t y1 = std::min(2 * y + 1, height - 1);
        for (uint32_t x = 0; x < newWidth; ++x) {
            const uint32_t x0 = std::min(2 * x, width - 1);
            const uint32_t x1 = std::min(2 * x + 1, width - 1);
            const uint8_t* p00 = pixels + (size_t(y0) * width + x0) * 4;
            const uint8_t* p10 = pixels + (size_t(y0) * width + x1) * 4;
            const uint8_t* p01 = pixels + (size_t(y1) * width + x0) * 4;
            const uint8_t* p11 = pixels + (size_t(y1) * width + x1) * 4;
            uint8_t* o = out.data() + (size_t(y) * newWidth + x) * 4;
            // Adding 2 rounds to nearest, so 1+1+2+2 gives 8/4 = 2. The largest sum, 1022, fits
            // easily in int.
            for (int c = 0; c < 4; ++c) o[c] = static_cast<uint8_t>((p00[c] + p10[c] + p01[c] + p11[c] + 2) / 4);
        }
    }
    return out;
}

void halveRgbaToLimit(std::vector<uint8_t>& pixels, uint32_t& width, uint32_t& height, int32_t limit) {
    if (limit < 1) return;
    const uint32_t cap = static_cast<uint32_t>(limit);
    // Both sides halve together, so 3000 x 1000 with limit 1024 becomes 1500 x 500, then 750 x
    // 250, and the aspect ratio holds.
    while (width > cap || height > cap) {
        uint32_t w = 0;
        uint32_t h = 0;
        pixels = downsampleRgba2x2(pixels.data(), width, height, w, h);
        width = w;
        height = h;
    }
}

std::vector<RgbaLevel> buildRgbaMipChain(std::vector<uint8_t> pixels, uint32_t width, uint32_t height) {
    std::vector<RgbaLevel> levels;
    // Reserving the full count avoids reallocations. The reference prev is used only before each
    // push_back, which could otherwise move it. For example, 4 x 1 gives 4 x 1, 2 x 1, 1 x 1.
    levels.reserve(mipLevelCount(width, height));
    levels.push_back({width, height, std::move(pixels)});
    while (levels.back().width > 1 || levels.back().height > 1) {
        const RgbaLevel& prev = levels.back();
        RgbaLevel next;
        next.pixels = downsampleRgba2x2(prev.pixels.data(), prev.width, prev.height, next.width, next.height);
        levels.push_back(std::move(next));
    }
    return levels;
}
