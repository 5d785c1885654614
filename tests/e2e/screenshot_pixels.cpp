/*
 * Loads PNG screenshots as plain RGB bytes and counts the pixels of a box that match a colour.
 * Both counters first cut the box to the picture with clampBox, then walk it row by row through
 * Screenshot::pixel. countNear wants one fixed colour, while countOver accepts any value a
 * translucent fill can take over an unknown background.
 */
#include "screenshot_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <stb_image.h>

namespace halvex::e2e {

bool loadScreenshot(const char* path, Screenshot& out) {
    int width = 0, height = 0, channels = 0;
    // The last argument makes stb_image convert grey, grey-alpha or RGBA files to 3 bytes a pixel,
    // so the copy below is always width * height * 3 bytes.
    stbi_uc* pixels = stbi_load(path, &width, &height, &channels, 3);
    if (!pixels) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return false;
    }
    out.width = width;
    out.height = height;
    out.rgb.assign(pixels, pixels + std::size_t(width) * std::size_t(height) * 3);
    stbi_image_free(pixels);
    return true;
}

PixelBox clampBox(PixelBox box, const Screenshot& shot) {
    box.x0 = std::clamp(box.x0, 0, shot.width);
    // x1 is clamped to at least x0, so a box that is reversed or wholly outside ends with zero
    // width. Example: width 100 and box x 120..150 become x0 = x1 = 100, and the loops run zero
    // times.
    box.x1 = std::clamp(box.x1, box.x0, shot.width);
    box.y0 = std::clamp(box.y0, 0, shot.height);
    box.y1 = std::clamp(box.y1, box.y0, shot.height);
    return box;
}

long countNear(const Screenshot& shot, PixelBox box, int r, int g, int b, int tolerance) {
    box = clampBox(box, shot);
    long count = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            const unsigned char* p = shot.pixel(x, y);
            // Each bool adds 1 only when all three channels are within the tolerance.
            count += std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance &&
                     std::abs(p[2] - b) <= tolerance;
        }
    return count;
}

namespace {

// A linear value 0..1 as the sRGB byte a screen holds.
double srgbByte(double linear) {
    linear = std::clamp(linear, 0.0, 1.0);
    // The sRGB transfer curve, linear below the small knee and a power curve above it. Example:
    // linear 0.5 gives 1.055 * 0.5^(1/2.4) - 0.055 ≈ 0.735, which is a byte of about 187.5.
    const double encoded = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
    return 255.0 * encoded;
}

}  // namespace

long countOver(const Screenshot& shot, PixelBox box, const double fill[3], double opacity, int tolerance) {
    double low[3], high[3];
    for (int c = 0; c < 3; ++c) {
        // A blend is opacity * fill + (1 - opacity) * background, so background 0 gives the low
        // end and background 1 gives the high end. The encoding rises steadily, so the encoded
        // ends bound every blend. Example: fill 1 at opacity 0.5 gives 187.5 - tolerance to 255 +
        // tolerance.
        const double overBlack = opacity * fill[c];
        low[c] = srgbByte(overBlack) - tolerance;
        high[c] = srgbByte(overBlack + 1.0 - opacity) + tolerance;
    }
    box = clampBox(box, shot);
    long count = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            const unsigned char* p = shot.pixel(x, y);
            bool inside = true;
            for (int c = 0; c < 3; ++c) inside = inside && p[c] >= low[c] && p[c] <= high[c];
            count += inside;
        }
    return count;
}

}  // namespace halvex::e2e
