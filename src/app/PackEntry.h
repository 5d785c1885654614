#pragma once
// One file of the data pack as its index lists it.
#include <cstdint>

struct PackEntry {
    uint64_t offset = 0;        // absolute file position of the stored bytes in the pack
    uint32_t storedSize = 0;    // bytes occupied in the pack
    uint32_t unpackedSize = 0;  // bytes of the file after decompression
    uint8_t method = 0;         // 0 stored as is, 1 LZ4 block
    uint64_t hash = 0;          // packHash64 of the unpacked bytes
};
