#pragma once
// One frame of the network radio's stream: 19 channels, each a little-endian signed 16-bit value,
// channel 0 first. No header, length or checksum; frames follow each other back to back.
#include <cstddef>
#include <cstdint>

constexpr std::size_t kRadioFrameChannels = 19;
constexpr std::size_t kRadioFrameBytes = 38;  // size on the wire

struct RadioFrame {
    int16_t channels[kRadioFrameChannels] = {};
};
