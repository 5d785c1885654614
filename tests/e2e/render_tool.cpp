// Helper of the renderer's end-to-end scripts.
//   render_tool write-png <path> <width> <height>   writes a bright test picture (PNG)
//   render_tool check-screen <xwd file> <fraction>  reads an X screen dump (the Xvfb -fbdir file) and
//       succeeds when the centred box covering <fraction> of each side is not black; prints the mean
//   render_tool xwd-to-png <xwd file> <png>         writes the X screen dump as a PNG (for looking at it)
//   render_tool check-scene <png> <intro png> [<background png>]  succeeds when the picture shows a
//       scene with a helicopter reaching the picture's edges (see checkScene), with a background in
//       front of the sky; prints what it measured
// Exit 0 on success, 1 on a failed check, 2 on bad use or an unreadable file.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "screenshot_pixels.h"

namespace {

int writePng(const char* path, int width, int height) {
    if (width < 1 || height < 1 || width > 8192 || height > 8192) return 2;
    std::vector<unsigned char> pixels(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &pixels[(size_t(y) * width + x) * 4];
            p[0] = 240;
            p[1] = static_cast<unsigned char>(120 + 100 * x / width);
            p[2] = static_cast<unsigned char>(40 + 60 * y / height);
            p[3] = 255;
        }
    }
    return stbi_write_png(path, width, height, 4, pixels.data(), width * 4) ? 0 : 2;
}

uint32_t readBig32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The channel value (0..255) of `mask` in a pixel.
unsigned channel(uint32_t pixel, uint32_t mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1u)) ++shift;
    const uint32_t max = mask >> shift;
    return unsigned(((pixel & mask) >> shift) * 255u / max);
}

struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<unsigned char> rgb;  // rows top to bottom
};

// Reads an X screen dump (ZPixmap, 24 or 32 bits) into RGB; 0 on success, 2 when unreadable.
int readXwd(const char* path, Picture& out) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 100) {
        std::fprintf(stderr, "screen dump too short: %zu bytes\n", file.size());
        return 2;
    }
    uint32_t h[25];
    for (int i = 0; i < 25; ++i) h[i] = readBig32(&file[size_t(i) * 4]);
    const uint32_t headerSize = h[0], format = h[2], width = h[4], height = h[5], byteOrder = h[7];
    const uint32_t bitsPerPixel = h[11], bytesPerLine = h[12], redMask = h[14], greenMask = h[15], blueMask = h[16];
    const uint32_t colours = h[19];
    if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24) || width == 0 || height == 0) {
        std::fprintf(stderr, "unsupported screen dump (format %u, %u bits)\n", format, bitsPerPixel);
        return 2;
    }
    const uint64_t dataOffset = uint64_t(headerSize) + uint64_t(colours) * 12;
    if (dataOffset > file.size() || uint64_t(bytesPerLine) * height > file.size() - dataOffset) {
        std::fprintf(stderr, "screen dump truncated\n");
        return 2;
    }
    const unsigned bytes = bitsPerPixel / 8;
    if (uint64_t(width) * bytes > bytesPerLine) {
        std::fprintf(stderr, "screen dump rows too short\n");
        return 2;
    }
    out.width = width;
    out.height = height;
    out.rgb.assign(size_t(width) * height * 3, 0);
    for (uint32_t y = 0; y < height; ++y) {
        const unsigned char* row = &file[dataOffset + uint64_t(y) * bytesPerLine];
        for (uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = row + uint64_t(x) * bytes;
            uint32_t pixel = 0;
            for (unsigned b = 0; b < bytes; ++b) {
                const unsigned shift = byteOrder == 0 ? 8 * b : 8 * (bytes - 1 - b);  // 0 = least significant first
                pixel |= uint32_t(p[b]) << shift;
            }
            unsigned char* o = &out.rgb[(size_t(y) * width + x) * 3];
            o[0] = static_cast<unsigned char>(channel(pixel, redMask));
            o[1] = static_cast<unsigned char>(channel(pixel, greenMask));
            o[2] = static_cast<unsigned char>(channel(pixel, blueMask));
        }
    }
    return 0;
}

int checkScreen(const char* path, double fraction) {
    Picture pic;
    if (const int bad = readXwd(path, pic)) return bad;
    const uint32_t width = pic.width, height = pic.height;
    const uint32_t x0 = uint32_t(width * (1.0 - fraction) / 2), x1 = width - x0;
    const uint32_t y0 = uint32_t(height * (1.0 - fraction) / 2), y1 = height - y0;
    double sum = 0.0;
    uint64_t count = 0;
    for (uint32_t y = y0; y < y1; ++y) {
        for (uint32_t x = x0; x < x1; ++x) {
            const unsigned char* p = &pic.rgb[(size_t(y) * width + x) * 3];
            sum += p[0] + p[1] + p[2];
            ++count;
        }
    }
    const double mean = count ? sum / (3.0 * count) : 0.0;
    std::printf("screen %ux%u, mean level of the centre %.1f\n", width, height, mean);
    return mean > 40.0 ? 0 : 1;
}

int xwdToPng(const char* xwd, const char* png) {
    Picture pic;
    if (const int bad = readXwd(xwd, pic)) return bad;
    return stbi_write_png(png, int(pic.width), int(pic.height), 3, pic.rgb.data(), int(pic.width) * 3) ? 0 : 2;
}

// A scene: neither one colour nor the loading screen's picture (compared at the same relative
// places), with a helicopter: pixels far from what is behind them covering 0.05 % to 40 % of the
// picture, in a box narrower than the picture. What is behind is the background picture (the same
// view without the helicopter) when one is given, else each row's median colour. With a background
// the top tenth must also be sky (blue the strongest channel, bright) and the helicopter above the
// bottom fifth.
int checkScene(const char* path, const char* introPath, const char* backgroundPath) {
    const bool wantSky = backgroundPath != nullptr;
    halvex::e2e::Screenshot shot, introShot, backgroundShot;
    if (!halvex::e2e::loadScreenshot(path, shot) || !halvex::e2e::loadScreenshot(introPath, introShot)) return 2;
    const int w = shot.width, h = shot.height;
    const int iw = introShot.width, ih = introShot.height;
    const unsigned char* intro = introShot.rgb.data();
    auto at = [&](int x, int y) { return shot.pixel(x, y); };
    const unsigned char* background = nullptr;
    if (backgroundPath) {
        if (!halvex::e2e::loadScreenshot(backgroundPath, backgroundShot) || backgroundShot.width != w ||
            backgroundShot.height != h) {
            std::fprintf(stderr, "cannot read %s at %dx%d\n", backgroundPath, w, h);
            return 2;
        }
        background = backgroundShot.rgb.data();
    }
    double introDifference = 0.0;
    std::vector<bool> seen(1 << 15, false);
    int distinct = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = at(x, y);
            const unsigned char* q = intro + (size_t(int64_t(y) * ih / h) * iw + size_t(int64_t(x) * iw / w)) * 3;
            introDifference += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
            const int key = ((p[0] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[2] >> 3);
            if (!seen[size_t(key)]) {
                seen[size_t(key)] = true;
                ++distinct;
            }
        }
    }
    introDifference /= 3.0 * double(w) * h;

    double sky[3] = {0, 0, 0};
    for (int y = 0; y < h / 10; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) sky[c] += at(x, y)[c];
    for (double& c : sky) c /= std::max(1.0, double(h / 10) * w);

    uint64_t object = 0;
    std::vector<int> xs;
    std::vector<int> ys;
    std::vector<unsigned char> values(static_cast<size_t>(w), 0);
    for (int y = 0; y < h; ++y) {
        unsigned char median[3];
        for (int c = 0; c < 3; ++c) {
            for (int x = 0; x < w; ++x) values[size_t(x)] = at(x, y)[c];
            std::nth_element(values.begin(), values.begin() + w / 2, values.end());
            median[c] = values[size_t(w / 2)];
        }
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = at(x, y);
            const unsigned char* b = background ? background + (size_t(y) * w + x) * 3 : median;
            const int distance = std::abs(p[0] - b[0]) + std::abs(p[1] - b[1]) + std::abs(p[2] - b[2]);
            if (distance <= 90) continue;
            ++object;
            xs.push_back(x);
            ys.push_back(y);
        }
    }
    const double share = double(object) / (double(w) * h);
    // The box of the middle 98 % of those pixels: a few stray ones elsewhere do not widen it.
    int minX = 0, maxX = -1, minY = 0, maxY = -1;
    if (!xs.empty()) {
        std::sort(xs.begin(), xs.end());
        std::sort(ys.begin(), ys.end());
        const size_t lo = xs.size() / 100, hi = xs.size() - 1 - xs.size() / 100;
        minX = xs[lo];
        maxX = xs[hi];
        minY = ys[lo];
        maxY = ys[hi];
    }
    // A scene rendered smaller than the window and stretched over it must reach the right and bottom
    // edges: where the stretch fell short, the window image keeps its black.
    const int edgeW = std::max(1, w / 20), edgeH = std::max(1, h / 20);
    const long edgeBlack = halvex::e2e::countNear(shot, {w - edgeW, 0, w, h}, 0, 0, 0, 2) +
                           halvex::e2e::countNear(shot, {0, h - edgeH, w - edgeW, h}, 0, 0, 0, 2);
    const double edgeShare = double(edgeBlack) / (double(edgeW) * h + double(edgeH) * (w - edgeW));
    std::printf("picture %dx%d: %d colours, %.1f from the loading screen, sky (%.0f, %.0f, %.0f), helicopter %.3f%% "
                "in (%d,%d)-(%d,%d), black edges %.1f%%\n",
                w, h, distinct, introDifference, sky[0], sky[1], sky[2], share * 100.0, minX, minY, maxX, maxY,
                edgeShare * 100.0);
    bool ok = distinct >= 200 && introDifference > 25.0 && share >= 0.0005 && share <= 0.4 &&
              maxX - minX < w * 9 / 10 && edgeShare < 0.2;
    if (wantSky) ok = ok && sky[2] >= sky[0] && sky[2] >= sky[1] && sky[2] > 90.0 && minY < h * 4 / 5;
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "write-png") == 0)
        return writePng(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (argc == 4 && std::strcmp(argv[1], "check-screen") == 0) return checkScreen(argv[2], std::atof(argv[3]));
    if (argc == 4 && std::strcmp(argv[1], "xwd-to-png") == 0) return xwdToPng(argv[2], argv[3]);
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "check-scene") == 0)
        return checkScene(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    std::fprintf(stderr, "usage: render_tool write-png <path> <w> <h> | check-screen <xwd> <fraction> | "
                         "xwd-to-png <xwd> <png> | check-scene <png> <intro png> [<background png>]\n");
    return 2;
}
