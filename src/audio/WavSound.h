#pragma once
// A decoded PCM WAV file: the sample bytes as stored (8-bit unsigned or 16-bit signed little-endian,
// channels interleaved).
#include <cstdint>
#include <vector>

struct WavSound {
    uint16_t channels = 0;       // 1 or 2
    uint16_t bitsPerSample = 0;  // 8 or 16
    uint32_t sampleRate = 0;     // Hz, > 0
    std::vector<char> samples;   // whole sample frames only
};
