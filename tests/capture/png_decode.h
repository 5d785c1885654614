#pragma once
// Reference decoding of PNG files for the capture tests, through stb_image (a conforming reader that
// shares no code with the encoder). Each test file gets its own static copy.
#include <cstdint>
#include <cstdlib>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace capture_test {

struct DecodedPng {
    bool ok = false;
    int width = 0;
    int height = 0;
    int channels = 0;            // channels stored in the file
    std::vector<uint8_t> rgb;    // width x height x 3
};

inline DecodedPng decodePng(const uint8_t* data, size_t size) {
    DecodedPng d;
    unsigned char* pixels =
        stbi_load_from_memory(data, int(size), &d.width, &d.height, &d.channels, 3);
    if (!pixels) return d;
    d.rgb.assign(pixels, pixels + size_t(d.width) * size_t(d.height) * 3);
    stbi_image_free(pixels);
    d.ok = true;
    return d;
}

inline DecodedPng decodePng(const std::vector<uint8_t>& file) { return decodePng(file.data(), file.size()); }

// Inflates a zlib stream (header included); empty on a decoding error.
inline std::vector<uint8_t> inflateZlib(const std::vector<uint8_t>& stream, size_t expectedSize) {
    int outLength = 0;
    char* out = stbi_zlib_decode_malloc_guesssize_headerflag(
        reinterpret_cast<const char*>(stream.data()), int(stream.size()), int(expectedSize) + 1, &outLength, 1);
    if (!out) return {};
    std::vector<uint8_t> bytes(out, out + outLength);
    free(out);
    return bytes;
}

}  // namespace capture_test
