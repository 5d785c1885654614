/*
 * Tests the little-endian byte helpers in both directions. Each case writes a value with a put
 * function into a zeroed buffer and compares the bytes, then reads the expected bytes back with
 * the matching get function and compares the value.
 */
#include "app/little_endian.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

using Bytes8 = std::array<uint8_t, 8>;

TEST(LittleEndian, WritesLeastSignificantByteFirst) {
    struct Case {
        uint32_t value;
        std::array<uint8_t, 4> bytes;
    };
    // The least significant byte goes to the lowest address, so 0x12345678 becomes 78 56 34 12,
    // and the top bit of 0x80000001 lands in the last byte.
    const Case cases[] = {
        {0x00000000u, {0x00, 0x00, 0x00, 0x00}},
        {0x12345678u, {0x78, 0x56, 0x34, 0x12}},
        {0xFFFFFFFEu, {0xFE, 0xFF, 0xFF, 0xFF}},
        {0x80000001u, {0x01, 0x00, 0x00, 0x80}},
    };
    for (const Case& c : cases) {
        std::array<uint8_t, 4> out{};
        putU32(out.data(), c.value);
        EXPECT_EQ(out, c.bytes) << std::hex << c.value;
        EXPECT_EQ(getU32(c.bytes.data()), c.value) << std::hex << c.value;
    }
    // getU16 takes 0x34 as the low byte and 0x12 as the high byte, giving 0x1234.
    const uint8_t two[2] = {0x34, 0x12};
    EXPECT_EQ(getU16(two), 0x1234u);
}

TEST(LittleEndian, RealsTravelAsTheirIeeeBitPattern) {
    struct Case {
        float value;
        std::array<uint8_t, 4> bytes;
    };
    // 1.0f has the IEEE pattern 0x3F800000, stored low byte first as 00 00 80 3F.
    const Case cases[] = {
        {1.0f, {0x00, 0x00, 0x80, 0x3F}},
        {-2.5f, {0x00, 0x00, 0x20, 0xC0}},
        {0.0f, {0x00, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        std::array<uint8_t, 4> out{};
        putF32(out.data(), c.value);
        EXPECT_EQ(out, c.bytes) << c.value;
        EXPECT_EQ(getF32(c.bytes.data()), c.value);
    }
}

TEST(LittleEndian, SixtyFourBitIntegersKeepTheirSign) {
    struct Case {
        int64_t value;
        Bytes8 bytes;
    };
    // In two's complement, -2 is FE followed by seven FF bytes, and INT64_MIN is only the sign
    // bit, so 80 is in the last byte.
    const Case cases[] = {
        {-2, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0x0102030405060708, {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
        {INT64_MIN, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80}},
    };
    for (const Case& c : cases) {
        Bytes8 out{};
        putI64(out.data(), c.value);
        EXPECT_EQ(out, c.bytes) << c.value;
        EXPECT_EQ(getI64(c.bytes.data()), c.value);
    }
}

}  // namespace
