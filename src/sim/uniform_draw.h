#pragma once
// Uniform [0, 1) floats from the 32-bit draws of a Mersenne Twister, as the wind and the training
// failures use them.
#include <cmath>
#include <cstdint>

// draw x 2^-32; a result that rounds up to 1 becomes the largest float below 1.
inline float uniformFromDraw(uint32_t draw) {
    const float u = static_cast<float>(static_cast<double>(draw) * 0x1p-32);
    return u < 1.0f ? u : std::nextafter(1.0f, 0.0f);
}
