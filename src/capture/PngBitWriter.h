#pragma once
// Deflate bit packer: bits go out least-significant first, whole bytes appended as they fill.
#include <cstdint>
#include <vector>

struct PngBitWriter {
    std::vector<uint8_t>* out = nullptr;  // the stream the full bytes are appended to
    uint32_t buffer = 0;                  // pending bits, oldest in bit 0
    int32_t count = 0;                    // number of pending bits (0..7 between writes)
};
