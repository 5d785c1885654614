// encodePng on a 1920 x 1200 screenshot-like picture against libpng at compression levels 1 and 6 on
// the same picture. Goals: faster than libpng level 6, within 1.5x of level 1. The "bytes" counter
// is the size of the file each encoder produced.
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "capture/png_encoder.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1200;

uint8_t clampByte(float v) { return uint8_t(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

// Small integer hash for texture grain that is fixed per 2 x 2 texel, like a magnified texture.
uint32_t hash2(uint32_t x, uint32_t y) {
    uint32_t h = x * 374761393u + y * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// A frame as the simulator draws it: sky gradient with a sun glow, a tree line, textured grass with
// shading, a shaded helicopter body with a translucent rotor disc, a menu bar and a window of text.
std::vector<uint8_t> makeScreenshotLikePicture() {
    std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
    const int horizon = kHeight * 55 / 100;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            float r, g, b;
            const float treeLine = horizon - 30.0f - 18.0f * std::sin(x * 0.021f) - 9.0f * std::sin(x * 0.113f + 1.3f);
            if (y < treeLine) {
                const float t = float(y) / horizon;
                r = 70 + 110 * t;
                g = 130 + 80 * t;
                b = 215 + 25 * t;
                const float dx = x - 1500.0f, dy = y - 180.0f;
                const float glow = 90.0f * std::exp(-(dx * dx + dy * dy) / 60000.0f);
                r += glow; g += glow; b += glow * 0.6f;
            } else if (y < horizon) {
                const float leaf = float(hash2(x >> 1, y >> 1) & 15);
                r = 28 + leaf; g = 62 + leaf * 1.5f; b = 30 + leaf * 0.5f;
            } else {
                const float t = float(y - horizon) / (kHeight - horizon);
                const float shade = 0.8f + 0.2f * std::sin(x * 0.004f + y * 0.011f) * std::cos(y * 0.007f);
                const float grain = float(hash2(x >> 1, y >> 1) % 11) - 5.0f;
                r = (78 + 30 * t) * shade + grain;
                g = (128 + 40 * t) * shade + grain * 1.4f;
                b = (52 + 12 * t) * shade + grain * 0.6f;
                if ((x / 160 + y / 40) % 7 == 0) { r += 12; g += 8; }  // mown stripes
            }
            // The helicopter: a shaded ellipse with a darker canopy band.
            const float hx = (x - 960.0f) / 260.0f, hy = (y - 560.0f) / 70.0f;
            if (hx * hx + hy * hy < 1.0f) {
                const float light = 0.55f + 0.45f * (-hy * 0.8f + hx * 0.2f);
                r = 200 * light; g = 40 * light; b = 35 * light;
                if (hx > 0.45f && hy < 0.1f) { r = 40 * light; g = 60 * light; b = 80 * light; }
            }
            // The rotor disc: a faint translucent darkening.
            const float rx = (x - 960.0f) / 620.0f, ry = (y - 470.0f) / 40.0f;
            if (rx * rx + ry * ry < 1.0f) { r *= 0.82f; g *= 0.82f; b *= 0.85f; }
            // Menu bar and a settings window with lines of "text".
            if (y < 30) {
                r = g = b = 36;
                if (y > 9 && y < 21 && (x % 90) < 60 && ((x * 7 + y * 3) % 5) < 2) r = g = b = 230;
            } else if (x > 60 && x < 520 && y > 90 && y < 640) {
                r = r * 0.25f + 20; g = g * 0.25f + 22; b = b * 0.25f + 30;
                const int line = (y - 110) % 28;
                if (y > 110 && line < 12 && (x - 80) % 300 < 220 && ((x * 5 + y * 11) % 7) < 3) r = g = b = 235;
            }
            uint8_t* p = &rgb[(size_t(y) * kWidth + x) * 3];
            p[0] = clampByte(r);
            p[1] = clampByte(g);
            p[2] = clampByte(b);
        }
    }
    return rgb;
}

const std::vector<uint8_t>& picture() {
    static const std::vector<uint8_t> rgb = makeScreenshotLikePicture();
    return rgb;
}

void appendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void noFlush(png_structp) {}

std::vector<uint8_t> encodeWithLibpng(const uint8_t* rgb, int width, int height, int level) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    out.reserve(size_t(width) * height);
    png_set_write_fn(png, &out, appendToVector, noFlush);
    png_set_compression_level(png, level);
    png_set_IHDR(png, info, uint32_t(width), uint32_t(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) rows[size_t(y)] = const_cast<png_bytep>(rgb + size_t(y) * width * 3);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

void BM_EncodePng(benchmark::State& state) {
    const std::vector<uint8_t>& rgb = picture();
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<uint8_t> file = encodePng(rgb.data(), kWidth, kHeight);
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["bytes"] = double(bytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rgb.size()));
}
BENCHMARK(BM_EncodePng)->Unit(benchmark::kMillisecond);

void BM_Libpng(benchmark::State& state) {
    const std::vector<uint8_t>& rgb = picture();
    const int level = int(state.range(0));
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<uint8_t> file = encodeWithLibpng(rgb.data(), kWidth, kHeight, level);
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["bytes"] = double(bytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rgb.size()));
}
BENCHMARK(BM_Libpng)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
