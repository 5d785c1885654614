#pragma once
// PNG and JPEG decoding from memory into 8-bit RGBA.
#include <cstddef>

// Decodes an image file held in memory into width x height x 4 bytes (rows top to bottom), whatever
// the file's own channel count (reported in `channels`). Returns a block to release with the C
// library's free, or null (outputs then unset) when the bytes are empty or do not decode.
unsigned char* decodeImageRgba(const void* data, size_t size, int* width, int* height, int* channels);
