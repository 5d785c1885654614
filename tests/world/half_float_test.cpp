// Float to half-float conversion, single and bulk.
#include "world/half_float.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

TEST(FloatToHalf, ConversionTable) {
    struct Case {
        float value;
        uint16_t half;
    };
    const Case cases[] = {
        {1.0f, 0x3C00},
        {2.0f, 0x4000},
        {-2.0f, 0xC000},
        {0.5f, 0x3800},
        {65504.0f, 0x7BFF},
        {65519.0f, 0x7BFF},
        {65520.0f, 0x7C00},
        {1e9f, 0x7C00},
        {-1e9f, 0xFC00},
        {std::ldexp(1.0f, -14), 0x0400},  // smallest normal
        {std::ldexp(1.0f, -15), 0x0200},  // subnormal
        {std::ldexp(1.0f, -24), 0x0001},  // smallest subnormal
        {std::ldexp(1.0f, -25), 0x0001},  // half of it rounds away from zero
        {std::ldexp(1.0f, -26), 0x0000},
        {std::ldexp(1.0f, -40), 0x0000},
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {1.0f + std::ldexp(1.0f, -11), 0x3C01},  // a tie at the dropped bits goes away from zero
        {std::numeric_limits<float>::infinity(), 0x7C00},
        {-std::numeric_limits<float>::infinity(), 0xFC00},
        {std::numeric_limits<float>::quiet_NaN(), 0x7E00},
    };
    for (const Case& c : cases) EXPECT_EQ(floatToHalf(c.value), c.half) << c.value;
    // A NaN whose payload lies only in the dropped bits stays a NaN.
    const uint32_t bits = 0x7F800001u;
    float nan;
    std::memcpy(&nan, &bits, sizeof nan);
    EXPECT_EQ(floatToHalf(nan), 0x7C01);
}

// The rule written plainly, case by case, as a reference for the branch-free conversion.
uint16_t referenceHalf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    uint32_t e = (bits >> 23) & 0xFFu;
    uint32_t m = bits & 0x7FFFFFu;
    if (e == 255) {
        if (m == 0) return static_cast<uint16_t>(sign | 0x7C00u);
        uint32_t payload = m >> 13;
        if (payload == 0) payload = 1;
        return static_cast<uint16_t>(sign | 0x7C00u | payload);
    }
    if (e >= 113) {
        if (m & 0x1000u) m += 0x2000u;
        if (m & 0x800000u) {
            m = 0;
            ++e;
        }
        if (e - 112 > 30) return static_cast<uint16_t>(sign | 0x7C00u);
        return static_cast<uint16_t>(sign | ((e - 112) << 10) | (m >> 13));
    }
    if (e >= 102) {
        uint32_t ms = (m | 0x800000u) >> (113 - e);
        if (ms & 0x1000u) ms += 0x2000u;
        return static_cast<uint16_t>(sign | (ms >> 13));
    }
    return static_cast<uint16_t>(sign);
}

TEST(FloatToHalf, SingleAndBulkConversionFollowThePlainRule) {
    // Every exponent with the mantissas at the rounding and carry edges, both signs.
    const uint32_t mantissas[] = {0x000000, 0x000001, 0x000FFF, 0x001000, 0x001001, 0x001FFF, 0x002000, 0x003000,
                                  0x0FF000, 0x3FF000, 0x400000, 0x7FDFFF, 0x7FE000, 0x7FEFFF, 0x7FF000, 0x7FFFFF};
    std::vector<float> values;
    for (uint32_t sign : {0u, 1u})
        for (uint32_t e = 0; e < 256; ++e)
            for (uint32_t m : mantissas) {
                const uint32_t bits = (sign << 31) | (e << 23) | m;
                float f;
                std::memcpy(&f, &bits, sizeof f);
                values.push_back(f);
            }
    std::vector<uint16_t> halves(values.size());
    floatsToHalves(values.data(), halves.data(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        ASSERT_EQ(floatToHalf(values[i]), referenceHalf(values[i])) << values[i];
        ASSERT_EQ(halves[i], referenceHalf(values[i])) << values[i];
    }
}

}  // namespace
