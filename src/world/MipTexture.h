#pragma once
// A finished 8-bit RGBA texture with its whole mip chain, as the renderer uploads it.
#include <cstdint>
#include <vector>

struct MipTexture {
    int width = 0;    // level 0 width in texels
    int height = 0;   // level 0 height in texels
    bool srgb = true; // colour bytes are sRGB-encoded (image format RGBA8 sRGB, else RGBA8 UNORM)
    // Level 0 first; level k holds max(1, width >> k) x max(1, height >> k) texels of R, G, B, A bytes,
    // row-major, down to 1 x 1 (a water depth map keeps level 0 only).
    std::vector<std::vector<uint8_t>> levels;
};
