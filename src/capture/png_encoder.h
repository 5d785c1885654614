#pragma once
// The program's own PNG encoder: 8-bit RGB in, a complete PNG file out. Rows get the best of the five
// PNG filters; the filtered rows go into one fixed-Huffman deflate block found by a greedy LZ77 search.
#include <cstddef>
#include <cstdint>
#include <vector>

// PNG file of width x height packed R,G,B pixels (rows 3 x width bytes, top first). Empty only when
// the size is not positive, the pointer is null or the filtered image would exceed 2 GiB.
std::vector<uint8_t> encodePng(const uint8_t* rgb, int32_t width, int32_t height);
// Appends one chunk: big-endian length, the four type bytes, the data and the CRC-32 of type and data.
void writePngChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t length);
