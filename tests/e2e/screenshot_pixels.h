// Screenshots (PNG) as RGB pixels for the end-to-end helper programs, and what they measure in boxes
// of them.
#pragma once

#include <cstddef>
#include <vector>

namespace halvex::e2e {

struct Screenshot {
    int width = 0;                   // pixels
    int height = 0;                  // pixels
    std::vector<unsigned char> rgb;  // 3 bytes a pixel, rows from the top
    const unsigned char* pixel(int x, int y) const { return rgb.data() + (std::size_t(y) * width + x) * 3; }
};

// A box of pixels [x0, x1) x [y0, y1).
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Reads the PNG at path as RGB (alpha dropped); false, with "cannot read <path>" on stderr, when it cannot.
bool loadScreenshot(const char* path, Screenshot& out);

// The box cut down to the picture (an empty box when it lies outside).
PixelBox clampBox(PixelBox box, const Screenshot& shot);

// Pixels of the box (clamped) within `tolerance` of the colour in each of R, G and B.
long countNear(const Screenshot& shot, PixelBox box, int r, int g, int b, int tolerance);

// Pixels of the box (clamped) that can be a translucent fill whatever lies behind it: the fill's colour
// (R, G, B in 0..1 as the user interface writes it: linear light, which the screen's sRGB target encodes)
// blended at `opacity` (0..1) over any background lies, in each channel, between the fill over black and
// the fill over white; counted within `tolerance` (0..255) of that range.
long countOver(const Screenshot& shot, PixelBox box, const double fill[3], double opacity, int tolerance);

}  // namespace halvex::e2e
