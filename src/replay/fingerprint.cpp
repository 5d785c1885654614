#include "replay/fingerprint.h"

#include <xxhash.h>

uint64_t fingerprintBytes(const uint8_t* bytes, size_t size) {
#if defined(__x86_64__)
    // The library's default build uses SSE2 only; checking the longest recording hashes 2.4 GB.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return fingerprintBytesAvx2(bytes, size);
#endif
    return XXH3_64bits(bytes, size);
}
