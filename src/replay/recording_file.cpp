/*
 * Converts recording headers and samples between their in-memory structs and their little-endian
 * file bytes, and judges what a file holds: whether its header marks a recording, how many samples
 * can be read, and whether a decoded sample is believable. One word list, forEachFloatWord, drives
 * the sample encoder, the decoder and the plausibility check, so all three share one layout.
 * readRecordingHeader reads from the file's current position, checks magic and version, measures
 * the file, then counts samples.
 */
#include "replay/recording_file.h"

#include <cmath>
#include <cstring>

#include "app/little_endian.h"

namespace {

// ftell and fseek work in long, so a 64-bit long lets files past 2 GiB be measured.
static_assert(sizeof(long) >= 8, "recording files are measured with 64-bit file positions");

constexpr float kLargestValue = 1e9f;          // larger recorded numbers are taken as damage
constexpr float kUnitTolerance = 0.01f;        // allowed deviation of a quaternion's squared length

// The sample's words in file order; `flags` (word 26) is handled apart.
template <typename Sample, typename Fn>
void forEachFloatWord(Sample& s, Fn fn) {
    fn(0, s.time);
    for (int i = 0; i < 3; ++i) fn(1 + i, s.position[i]);
    for (int i = 0; i < 3; ++i) fn(4 + i, s.velocity[i]);
    for (int i = 0; i < 4; ++i) fn(7 + i, s.attitude[i]);
    fn(11, s.mainRotorRpm);
    fn(12, s.tailRotorRpm);
    fn(13, s.spoolUp);
    fn(14, s.mainBladePitch);
    fn(15, s.rotorThrust);
    fn(16, s.mainRotorAngle);
    fn(17, s.tailRotorAngle);
    fn(18, s.tailBladePitch);
    fn(19, s.rollRateCommand);
    fn(20, s.pitchRateCommand);
    fn(21, s.yawRateCommand);
    fn(22, s.rollStick);
    fn(23, s.pitchStick);
    fn(24, s.yawStick);
    fn(25, s.collectiveStick);
    // Part p takes words 27+7p to 33+7p, three position words then four rotation words; for p = 5
    // the last is word 68, so 69 words of 4 bytes give the 276-byte sample.
    for (int p = 0; p < kRecordedPartCount; ++p) {
        for (int i = 0; i < 3; ++i) fn(27 + 7 * p + i, s.parts[p].position[i]);
        for (int i = 0; i < 4; ++i) fn(30 + 7 * p + i, s.parts[p].rotation[i]);
    }
}

// Between collectiveStick (25) and the parts (27), stored as a raw uint32 rather than a float.
constexpr int kFlagsWord = 26;

bool nearUnit(const float q[4]) {
    const float len2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
    return std::fabs(len2 - 1.0f) <= kUnitTolerance;
}

}  // namespace

void encodeRecordingHeader(const RecordingHeader& h, uint8_t out[kRecordingHeaderBytes]) {
    std::memset(out, 0, kRecordingHeaderBytes);
    std::memcpy(out + 0, h.magic, 8);
    putU32(out + 8, h.version);
    putU32(out + 12, h.sampleCount);
    putF32(out + 16, h.sampleRate);
    putF32(out + 20, h.duration);
    putI64(out + 24, h.startTime);
    // Text fields go to disk as stored, zero padding included.
    std::memcpy(out + 32, h.airfield, 32);
    std::memcpy(out + 64, h.model, 64);
    std::memcpy(out + 128, h.pilot, 32);
    std::memcpy(out + 160, h.reserved, 64);
}

void decodeRecordingHeader(const uint8_t in[kRecordingHeaderBytes], RecordingHeader& h) {
    std::memcpy(h.magic, in + 0, 8);
    h.version = getU32(in + 8);
    h.sampleCount = getU32(in + 12);
    h.sampleRate = getF32(in + 16);
    h.duration = getF32(in + 20);
    h.startTime = getI64(in + 24);
    std::memcpy(h.airfield, in + 32, 32);
    std::memcpy(h.model, in + 64, 64);
    std::memcpy(h.pilot, in + 128, 32);
    std::memcpy(h.reserved, in + 160, 64);
}

void encodeRecordingSample(const RecordingSample& s, uint8_t out[kRecordingSampleBytes]) {
    forEachFloatWord(s, [&](int word, float v) { putF32(out + 4 * word, v); });
    putU32(out + 4 * kFlagsWord, s.flags);
}

void decodeRecordingSample(const uint8_t in[kRecordingSampleBytes], RecordingSample& s) {
    forEachFloatWord(s, [&](int word, float& v) { v = getF32(in + 4 * word); });
    s.flags = getU32(in + 4 * kFlagsWord);
}

uint32_t wholeSamplesInFile(uint64_t fileSize) {
    // A file too short for the header plus one sample holds none. For example, 1152 bytes gives
    // (1152 - 224) / 276 = 3, and the 100-byte partial tail is ignored.
    if (fileSize < kRecordingHeaderBytes + kRecordingSampleBytes) return 0;
    const uint64_t n = (fileSize - kRecordingHeaderBytes) / kRecordingSampleBytes;
    return n > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(n);
}

bool isRecordingHeader(const RecordingHeader& header) {
    return std::memcmp(header.magic, kRecordingMagic, 8) == 0 && header.version == kRecordingVersion;
}

uint32_t countReadableSamples(const RecordingHeader& header, uint64_t fileSize) {
    const uint32_t fileSamples = wholeSamplesInFile(fileSize);
    // A header count of 0, or one larger than the file can hold, falls back to the whole samples
    // actually present.
    return header.sampleCount != 0 && header.sampleCount <= fileSamples ? header.sampleCount : fileSamples;
}

bool recordingFileSize(std::FILE* file, uint64_t& size) {
    // Seeks to the end and back, so the caller's read position is kept.
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return false;
    const long end = std::ftell(file);
    const bool back = std::fseek(file, here, SEEK_SET) == 0;
    if (end < 0 || !back) return false;
    size = static_cast<uint64_t>(end);
    return true;
}

bool readRecordingHeader(std::FILE* file, RecordingHeader& header, uint32_t& count) {
    uint8_t bytes[kRecordingHeaderBytes];
    if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) return false;
    RecordingHeader h;
    decodeRecordingHeader(bytes, h);
    if (!isRecordingHeader(h)) return false;
    uint64_t size = 0;
    if (!recordingFileSize(file, size)) return false;
    // The outputs change only on success; a short read, a wrong magic or version, or a failed
    // measurement leaves them untouched.
    header = h;
    count = countReadableSamples(h, size);
    return true;
}

void copyFixedField(char* destination, size_t size, const std::string& text) {
    std::memset(destination, 0, size);
    // Without this return, size - 1 would wrap around for an empty field.
    if (size == 0) return;
    // Copies at most size - 1 bytes, so the field keeps a terminating zero: a 40-byte name in the
    // 32-byte airfield keeps its first 31 bytes.
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(destination, text.data(), n);
}

std::string fixedFieldText(const char* field, size_t size) {
    // Stops at the first zero or at size, so an unterminated field is still read within bounds.
    size_t n = 0;
    while (n < size && field[n] != '\0') ++n;
    return std::string(field, n);
}

bool isPlausibleSample(const RecordingSample& sample) {
    bool ok = true;
    forEachFloatWord(sample, [&](int, float v) {
        if (!std::isfinite(v) || std::fabs(v) > kLargestValue) ok = false;
    });
    if (!ok || !nearUnit(sample.attitude)) return false;
    // Absent parts are stored as zeros, whose rotation has length 0, so only parts flagged present
    // must be near unit length.
    for (int i = 0; i < kRecordedPartCount; ++i)
        if ((sample.flags & SampleFlags::partPresent(i)) && !nearUnit(sample.parts[i].rotation)) return false;
    return true;
}
