#pragma once
// Little-endian fields of stored files and wire messages (recordings, game packets, WAV headers):
// integers and single-precision reals at any byte address, whatever the machine's byte order.
#include <cstdint>
#include <cstring>

// The two bytes at p, least significant first.
inline uint16_t getU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The four bytes at p, least significant first.
inline uint32_t getU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Writes v as four bytes at p, least significant first.
inline void putU32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// The float whose IEEE bit pattern is the four bytes at p.
inline float getF32(const uint8_t* p) {
    const uint32_t bits = getU32(p);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Writes the IEEE bit pattern of v as four bytes at p.
inline void putF32(uint8_t* p, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    putU32(p, bits);
}

// The eight bytes at p as a two's-complement integer, least significant first.
inline int64_t getI64(const uint8_t* p) {
    return static_cast<int64_t>(uint64_t(getU32(p)) | uint64_t(getU32(p + 4)) << 32);
}

// Writes v in two's complement as eight bytes at p, least significant first.
inline void putI64(uint8_t* p, int64_t v) {
    const uint64_t u = static_cast<uint64_t>(v);
    putU32(p, uint32_t(u));
    putU32(p + 4, uint32_t(u >> 32));
}
