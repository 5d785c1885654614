#pragma once
// Colours of untextured materials and classes of textured slots, as one 16 x 2 RGBA8 texture.
// Row 0 (texels 0..15): sRGB diffuse colour and class x 17 of up to 16 untextured materials.
// Row 1 (texels 16..31): (255, 255, 255, class x 17) of texture slot 0..15.
#include <cstdint>
#include <vector>

inline constexpr int kPaletteWidth = 16;
inline constexpr int kPaletteHeight = 2;

struct MaterialPalette {
    bool hasPalette = false;
    std::vector<uint8_t> pixels;        // 16 x 2 x 4 bytes when hasPalette, else empty
    std::vector<int32_t> paletteIndex;  // per material: its row-0 entry, -1 when none
};
