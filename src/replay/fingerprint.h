#pragma once
// Fingerprints of file bytes, by which the replay player tells a piece of a recording that still reads
// as it was checked: the 64-bit XXH3 hash of the bytes (from the xxHash library).
#include <cstddef>
#include <cstdint>

// The XXH3 hash of `size` bytes: other bytes give another value but by a chance of about 2^-64. Uses
// fingerprintBytesAvx2 where the processor has AVX2 (x86-64 builds), else the library's own code.
uint64_t fingerprintBytes(const uint8_t* bytes, size_t size);
// The same value computed with AVX2 instructions, about four times as fast; x86-64 builds only, and
// only on a processor with AVX2.
uint64_t fingerprintBytesAvx2(const uint8_t* bytes, size_t size);
