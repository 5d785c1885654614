/*
 * Checks decodeImageRgba, which turns an image file held in memory into a heap buffer of RGBA
 * pixels that the caller releases with std::free, and reports the width, height and the file's own
 * channel count. Test images are encoded in memory with stb_image_write through appendBytes, so no
 * files are touched. RGB and grey-alpha input expand to four channels, and undecodable or cut-off
 * input yields nullptr. Randomly damaged PNG and JPEG data must be either decoded or refused,
 * never crash.
 */
#include "render/image_decode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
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

// The stb write callback: context is the output vector, and each chunk the writer emits is
// appended in order.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
}

std::vector<unsigned char> encodePng(int w, int h, int channels, const std::vector<unsigned char>& pixels) {
    std::vector<unsigned char> file;
    // The stride w × channels means rows are tightly packed. The writer's status is ignored, so a
    // failed encode leaves the vector empty.
    stbi_write_png_to_func(appendBytes, &file, w, h, channels, pixels.data(), w * channels);
    return file;
}

TEST(ImageDecode, RgbBecomesOpaqueRgba) {
    // Six pixels, 3 × 2: pure red, green and blue, then three mixed values.
    const std::vector<unsigned char> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    const std::vector<unsigned char> file = encodePng(3, 2, 3, rgb);
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = decodeImageRgba(file.data(), file.size(), &w, &h, &n);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(n, 3);  // the file's own channel count
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pixels[i * 4 + 0], rgb[i * 3 + 0]);
        EXPECT_EQ(pixels[i * 4 + 1], rgb[i * 3 + 1]);
        EXPECT_EQ(pixels[i * 4 + 2], rgb[i * 3 + 2]);
        // The source has no alpha, so every pixel must come out fully opaque.
        EXPECT_EQ(pixels[i * 4 + 3], 255);
    }
    std::free(pixels);
}

TEST(ImageDecode, GreyAndAlphaKeepTheirValues) {
    const std::vector<unsigned char> greyAlpha = {100, 7, 200, 250};
    const std::vector<unsigned char> file = encodePng(2, 1, 2, greyAlpha);
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = decodeImageRgba(file.data(), file.size(), &w, &h, &n);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(n, 2);
    // Grey is copied into all three colour channels, and each alpha keeps its value.
    const unsigned char expected[8] = {100, 100, 100, 7, 200, 200, 200, 250};
    EXPECT_EQ(std::memcmp(pixels, expected, 8), 0);
    std::free(pixels);
}

TEST(ImageDecode, RefusesWhatDoesNotDecode) {
    int w = -1, h = -1, n = -1;
    // A valid 4 × 4 RGBA file, 64 bytes of 128, which the next calls cut short.
    const std::vector<unsigned char> good = encodePng(4, 4, 4, std::vector<unsigned char>(64, 128));
    EXPECT_EQ(decodeImageRgba(nullptr, 10, &w, &h, &n), nullptr);
    EXPECT_EQ(decodeImageRgba(good.data(), 0, &w, &h, &n), nullptr);
    // Eight bytes is exactly the PNG signature.
    EXPECT_EQ(decodeImageRgba(good.data(), 8, &w, &h, &n), nullptr);                // the signature alone
    EXPECT_EQ(decodeImageRgba(good.data(), good.size() / 2, &w, &h, &n), nullptr);  // cut off
    const char text[] = "not a picture at all";
    EXPECT_EQ(decodeImageRgba(text, sizeof text, &w, &h, &n), nullptr);
    // w was set to -1 before the failing calls and must still be -1 after all of them.
    EXPECT_EQ(w, -1);  // outputs untouched on failure
}

// A Huffman table declaring more codes than a JPEG can have (here 16 x 255) is refused before it
// reaches the decoder, which would write past its table.
TEST(ImageDecode, RefusesAnOversizedJpegHuffmanTable) {
    std::vector<unsigned char> file = {0xFF, 0xD8, 0xFF, 0xC4, 0x10, 0x13, 0x00};
    file.insert(file.end(), 16, 255);
    file.resize(file.size() + 4096, 0x11);
    file.push_back(0xFF);
    file.push_back(0xD9);
    int w = 0, h = 0, n = 0;
    EXPECT_EQ(decodeImageRgba(file.data(), file.size(), &w, &h, &n), nullptr);
}

// Damaged files behind a PNG or JPEG signature never crash the decoder (run under the sanitizers).
TEST(ImageDecode, SurvivesDamagedFiles) {
    std::vector<unsigned char> pixels(16 * 16 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 13);
    const std::vector<unsigned char> png = encodePng(16, 16, 4, pixels);
    std::vector<unsigned char> jpeg;
    stbi_write_jpg_to_func(appendBytes, &jpeg, 16, 16, 4, pixels.data(), 80);
    // A fixed seed makes the damage the same on every run, so a failure can be reproduced.
    std::srand(1234);
    for (int round = 0; round < 3000; ++round) {
        std::vector<unsigned char> file = round % 2 ? jpeg : png;
        // The first two bytes are never touched, so the format is still recognised, and each round
        // flips 1 to 8 bits.
        for (int flips = 0; flips < 1 + round % 8; ++flips) file[2 + std::rand() % (file.size() - 2)] ^= 1 << (std::rand() % 8);
        // Up to 15 bytes are also trimmed from the end, so damaged and truncated data is mixed.
        file.resize(file.size() - std::rand() % 16);
        int w = 0, h = 0, n = 0;
        unsigned char* decoded = decodeImageRgba(file.data(), file.size(), &w, &h, &n);
        // Either result is allowed, but a decode that succeeds must report a positive size.
        if (decoded) {
            EXPECT_GT(w, 0);
            EXPECT_GT(h, 0);
            std::free(decoded);
        }
    }
}

}  // namespace
