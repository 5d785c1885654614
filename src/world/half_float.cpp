#include "world/half_float.h"

#include <cstring>

namespace {

// Without branches, so that the bulk conversion vectorises: the ocean converts 131,072 floats of
// every magnitude per step, where branches would mispredict often.
inline uint16_t toHalf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const uint32_t e = (bits >> 23) & 0xFFu;
    const uint32_t m = bits & 0x7FFFFFu;
    // Normal: exponent and mantissa as one number, so a rounding carry raises the exponent.
    uint32_t normal = ((e - 112u) << 10) + (m >> 13) + ((m >> 12) & 1u);
    normal = normal >= 0x7C00u ? 0x7C00u : normal;
    const uint32_t shifted = (m | 0x800000u) >> ((113u - e) & 31u);
    const uint32_t subnormal = (shifted >> 13) + ((shifted >> 12) & 1u);
    const uint32_t payload = m >> 13;
    const uint32_t special = m == 0 ? 0x7C00u : (0x7C00u | (payload != 0 ? payload : 1u));
    uint32_t r = e >= 113 ? normal : (e >= 102 ? subnormal : 0u);
    r = e == 255 ? special : r;
    return static_cast<uint16_t>(sign | r);
}

}  // namespace

uint16_t floatToHalf(float value) { return toHalf(value); }

void floatsToHalves(const float* values, uint16_t* halves, size_t count) {
    for (size_t i = 0; i < count; ++i) halves[i] = toHalf(values[i]);
}
