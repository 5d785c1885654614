#pragma once
// A decoded RGBA8 picture that owns its decoder block (released with the C library's free).
#include <cstdlib>
#include <utility>

struct DecodedPicture {
    unsigned char* pixels = nullptr;  // width x height x 4 bytes, rows top to bottom; null when it did not decode
    int width = 0;
    int height = 0;

    DecodedPicture() = default;
    DecodedPicture(DecodedPicture&& other) noexcept
        : pixels(std::exchange(other.pixels, nullptr)), width(other.width), height(other.height) {}
    DecodedPicture& operator=(DecodedPicture&& other) noexcept {
        std::swap(pixels, other.pixels);
        width = other.width;
        height = other.height;
        return *this;
    }
    DecodedPicture(const DecodedPicture&) = delete;
    DecodedPicture& operator=(const DecodedPicture&) = delete;
    ~DecodedPicture() { std::free(pixels); }
};
