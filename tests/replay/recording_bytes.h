#pragma once
// Recording files built byte by byte at the file format's offsets, independently of the module's own
// encoder, so the tests catch a misplaced field on either side.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_home.h"

namespace replay_test {

constexpr size_t kHeaderSize = 224;
constexpr size_t kSampleSize = 276;

inline void putU32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char(uint8_t(v >> (8 * i)));
}
inline void putF32(std::string& b, size_t at, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    putU32(b, at, bits);
}
inline void putI64(std::string& b, size_t at, int64_t v) {
    for (int i = 0; i < 8; ++i) b[at + i] = char(uint8_t(uint64_t(v) >> (8 * i)));
}
inline uint32_t getU32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(b[at + i])) << (8 * i);
    return v;
}
inline float getF32(const std::string& b, size_t at) {
    const uint32_t bits = getU32(b, at);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}
inline int64_t getI64(const std::string& b, size_t at) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t(uint8_t(b[at + i])) << (8 * i);
    return int64_t(v);
}
// Text of a fixed field up to its first zero byte.
inline std::string getText(const std::string& b, size_t at, size_t size) {
    std::string s = b.substr(at, size);
    return s.substr(0, s.find('\0'));
}

// Word offsets of a sample (bytes from the sample's start).
enum SampleOffset : size_t {
    kTime = 0,
    kPosition = 4,
    kVelocity = 16,
    kAttitude = 28,
    kMainRpm = 44,
    kTailRpm = 48,
    kSpoolUp = 52,
    kMainBladePitch = 56,
    kThrust = 60,
    kMainAngle = 64,
    kTailAngle = 68,
    kTailBladePitch = 72,
    kRollRate = 76,
    kPitchRate = 80,
    kYawRate = 84,
    kRollStick = 88,
    kPitchStick = 92,
    kYawStick = 96,
    kCollective = 100,
    kFlags = 104,
    kParts = 108,   // + 28 x slot: position (3 floats), rotation (4 floats)
};

// One hand-made sample: the fields the tests vary; everything else zero, attitude identity.
struct Row {
    float time = 0.0f;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    uint32_t flags = 0;
    float rpm = 0.0f;
    float yawRadians = 0.0f;  // attitude: a turn about y
    float stick = 0.0f;       // all four sticks
    float mainAngle = 0.0f;   // turns
    float attitudeSign = 1.0f;  // -1 stores the same attitude as the negated quaternion
};

// The header of a hand-made file.
struct HeaderValues {
    uint32_t headerCount = 0;    // the header's sampleCount field
    int64_t startTime = 1741369325;
    std::string airfield = "meadow";
    std::string model = "alpha";
    std::string pilot = "Pilot";
    const char* magic = "HXAIRREC";
    uint32_t version = 1;
};

inline std::string headerBytes(const HeaderValues& fields) {
    std::string b(kHeaderSize, '\0');
    std::memcpy(&b[0], fields.magic, 8);
    putU32(b, 8, fields.version);
    putU32(b, 12, fields.headerCount);
    putF32(b, 16, 60.0f);
    putF32(b, 20, 123.0f);  // duration: never read
    putI64(b, 24, fields.startTime);
    std::memcpy(&b[32], fields.airfield.data(), std::min<size_t>(fields.airfield.size(), 31));
    std::memcpy(&b[64], fields.model.data(), std::min<size_t>(fields.model.size(), 63));
    std::memcpy(&b[128], fields.pilot.data(), std::min<size_t>(fields.pilot.size(), 31));
    return b;
}

inline std::string sampleBytes(const Row& r) {
    std::string b(kSampleSize, '\0');
    putF32(b, kTime, r.time);
    putF32(b, kPosition + 0, r.x);
    putF32(b, kPosition + 4, r.y);
    putF32(b, kPosition + 8, r.z);
    putF32(b, kVelocity + 0, r.x * 0.5f);
    putF32(b, kVelocity + 4, r.y * 0.5f);
    putF32(b, kVelocity + 8, r.z * 0.5f);
    putF32(b, kAttitude + 4, r.attitudeSign * std::sin(r.yawRadians / 2.0f));
    putF32(b, kAttitude + 12, r.attitudeSign * std::cos(r.yawRadians / 2.0f));
    putF32(b, kMainRpm, r.rpm);
    putF32(b, kTailRpm, r.rpm * 3.5f);
    putF32(b, kSpoolUp, r.rpm / 2000.0f);
    putF32(b, kThrust, r.rpm * 0.01f);
    putF32(b, kMainAngle, r.mainAngle);
    for (size_t w = kRollStick; w <= kCollective; w += 4) putF32(b, w, r.stick);
    putU32(b, kFlags, r.flags);
    for (int slot = 0; slot < 6; ++slot) {
        if (!(r.flags & (0x10000u << slot))) continue;
        const size_t at = kParts + 28 * slot;
        putF32(b, at + 0, r.x + float(slot));
        putF32(b, at + 4, r.y);
        putF32(b, at + 8, r.z);
        putF32(b, at + 12 + 4, std::sin(r.yawRadians / 2.0f));  // rotation about y like the body
        putF32(b, at + 12 + 12, std::cos(r.yawRadians / 2.0f));
    }
    return b;
}

inline std::string fileBytes(const HeaderValues& fields, const std::vector<Row>& rows) {
    std::string b = headerBytes(fields);
    for (const Row& r : rows) b += sampleBytes(r);
    return b;
}

// Rows at 0, 1/60, 2/60, ... moving 1 world unit along x per sample.
inline std::vector<Row> steadyRows(int n) {
    std::vector<Row> rows(n);
    for (int i = 0; i < n; ++i) {
        rows[i].time = float(i) / 60.0f;
        rows[i].x = float(i);
        rows[i].rpm = 2000.0f;
    }
    return rows;
}

}  // namespace replay_test
