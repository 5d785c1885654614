// Helper of the renderer's end-to-end scripts.
//   render_tool write-png <path> <width> <height>   writes a bright test picture (PNG)
//   render_tool check-screen <xwd file> <fraction>  reads an X screen dump (the Xvfb -fbdir file) and
//       succeeds when the centred box covering <fraction> of each side is not black; prints the mean
// Exit 0 on success, 1 on a failed check, 2 on bad use or an unreadable file.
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

int checkScreen(const char* path, double fraction) {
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
    const uint32_t x0 = uint32_t(width * (1.0 - fraction) / 2), x1 = width - x0;
    const uint32_t y0 = uint32_t(height * (1.0 - fraction) / 2), y1 = height - y0;
    double sum = 0.0;
    uint64_t count = 0;
    for (uint32_t y = y0; y < y1; ++y) {
        const unsigned char* row = &file[dataOffset + uint64_t(y) * bytesPerLine];
        for (uint32_t x = x0; x < x1; ++x) {
            const unsigned char* p = row + uint64_t(x) * bytes;
            uint32_t pixel = 0;
            for (unsigned b = 0; b < bytes; ++b) {
                const unsigned shift = byteOrder == 0 ? 8 * b : 8 * (bytes - 1 - b);  // 0 = least significant first
                pixel |= uint32_t(p[b]) << shift;
            }
            sum += channel(pixel, redMask) + channel(pixel, greenMask) + channel(pixel, blueMask);
            ++count;
        }
    }
    const double mean = count ? sum / (3.0 * count) : 0.0;
    std::printf("screen %ux%u, mean level of the centre %.1f\n", width, height, mean);
    return mean > 40.0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "write-png") == 0)
        return writePng(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (argc == 4 && std::strcmp(argv[1], "check-screen") == 0) return checkScreen(argv[2], std::atof(argv[3]));
    std::fprintf(stderr, "usage: render_tool write-png <path> <w> <h> | check-screen <xwd> <fraction>\n");
    return 2;
}
