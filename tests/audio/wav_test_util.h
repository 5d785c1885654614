#pragma once
// WAV files built in memory for the sound tests.
#include <cstdint>
#include <string>
#include <vector>

namespace audio_test {

inline std::string le16(uint32_t v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }
inline std::string le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// A chunk: id, declared size (the payload's length unless given) and payload.
inline std::string chunk(const std::string& id, const std::string& payload, int64_t declared = -1) {
    return id + le32(declared < 0 ? uint32_t(payload.size()) : uint32_t(declared)) + payload;
}

inline std::string fmtPayload(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits) {
    const uint32_t block = channels * (bits / 8u);
    return le16(format) + le16(channels) + le32(rate) + le32(rate * block) + le16(block) + le16(bits);
}

// RIFF/WAVE around the given chunks.
inline std::string riff(const std::string& chunks, const std::string& form = "WAVE") {
    return "RIFF" + le32(uint32_t(4 + chunks.size())) + form + chunks;
}

// The plain 44-byte-header file: fmt then data.
inline std::string plainWav(uint16_t channels, uint16_t bits, uint32_t rate, const std::string& data) {
    return riff(chunk("fmt ", fmtPayload(1, channels, rate, bits)) + chunk("data", data));
}

// n 16-bit mono samples of a ramp.
inline std::string ramp16(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += le16(uint16_t(int16_t(i * 100 - 5000)));
    return s;
}

}  // namespace audio_test
