#pragma once
// CPU work on 8-bit RGBA pictures (four bytes a pixel, rows top to bottom, no padding): the 2x2 box
// filter, halving to a size limit and the mip chain.
#include <cstdint>
#include <vector>

// Number of levels of a full mip chain down to 1 x 1: floor(log2(max(width, height))) + 1.
uint32_t mipLevelCount(uint32_t width, uint32_t height);
// The next mip level: max(1, w/2) x max(1, h/2), each channel (a+b+c+d+2)/4 over the clamped 2x2
// block; no gamma conversion.
std::vector<uint8_t> downsampleRgba2x2(const uint8_t* pixels, uint32_t width, uint32_t height,
                                       uint32_t& newWidth, uint32_t& newHeight);
// Halves the picture in place (both sides in one step) while either side exceeds `limit`; a limit
// below 1 leaves it as it is.
void halveRgbaToLimit(std::vector<uint8_t>& pixels, uint32_t& width, uint32_t& height, int32_t limit);
// One level of a mip chain.
struct RgbaLevel {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
};
// Level 0 is the picture; each further level is the 2x2 box filter of the previous one; the chain
// ends with the first 1 x 1 level.
std::vector<RgbaLevel> buildRgbaMipChain(std::vector<uint8_t> pixels, uint32_t width, uint32_t height);
