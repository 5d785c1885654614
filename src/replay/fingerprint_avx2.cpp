// Built with AVX2 enabled (src/replay/CMakeLists.txt), so that xxHash, inlined here, picks its AVX2
// code; called only on processors that have it.
#include "replay/fingerprint.h"

#if defined(__x86_64__)
#if !defined(__AVX2__)
#error "fingerprint_avx2.cpp must be compiled with -mavx2"
#endif
#define XXH_INLINE_ALL
#include <xxhash.h>

uint64_t fingerprintBytesAvx2(const uint8_t* bytes, size_t size) { return XXH3_64bits(bytes, size); }
#endif
