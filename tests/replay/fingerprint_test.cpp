/*
 * Checks that fingerprintBytes gives exactly the value of xxHash's XXH3_64bits, and that it
 * changes when the input changes. The library is compared on sizes just around its own internal
 * steps and around the recording's header and sample sizes. It is compared from both an aligned
 * and an odd start address. On x86-64 processors that report AVX2, fingerprintBytesAvx2 must give
 * the same value as well. A second test flips single bits at the start, middle and end of a
 * buffer, and also drops the last byte, and expects a different value each time.
 */
#include "replay/fingerprint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <xxhash.h>

#include "replay/RecordingHeader.h"
#include "replay/RecordingSample.h"
#include "support/temp_home.h"

namespace {

// Sizes around xxHash's own steps (16, 128, 240 bytes, its 1024-byte stripes block) and the player's:
// a header, one sample, a whole piece of 1024 samples.
const size_t kSizes[] = {0,   1,   3,   16,   17,   128, 129, kRecordingHeaderBytes, 240, 241,
                         276, 552, 1023, 1024, 1025, 4096, 1024 * kRecordingSampleBytes};

TEST(Fingerprint, ChangesWithAnyByte) {
    // The buffer holds a whole 1024-sample piece, so both sizes below fit inside it.
    const std::string noise = halvex::test::noiseBytes(1024 * kRecordingSampleBytes, 7);
    std::vector<uint8_t> bytes(noise.begin(), noise.end());
    for (const size_t size : {size_t(240), size_t(1024) * kRecordingSampleBytes}) {
        const uint64_t before = fingerprintBytes(bytes.data(), size);
        EXPECT_EQ(fingerprintBytes(bytes.data(), size), before) << size << " bytes: the same bytes, the same value";
        for (const size_t at : {size_t(0), size / 2, size - 1}) {
            // The flip is undone right after the check, so each case differs from the original by
            // one bit and the next position starts from the unchanged bytes.
            bytes[at] ^= 0x01;
            EXPECT_NE(fingerprintBytes(bytes.data(), size), before) << size << " bytes, bit 0 of byte " << at;
            bytes[at] ^= 0x01;
        }
        // The same bytes minus the last one must hash differently, so the length counts as well as
        // the content.
        EXPECT_NE(fingerprintBytes(bytes.data(), size - 1), before) << size << " bytes: one byte shorter";
    }
}

TEST(Fingerprint, IsTheLibrarysXxh3OnEveryPath) {
#if defined(__x86_64__)
    // The check is made at run time, so one binary runs on processors without AVX2 and skips only
    // that comparison.
    const bool avx2 = __builtin_cpu_supports("avx2");
    if (!avx2) std::printf("The processor has no AVX2: only the library's own path is compared.\n");
#endif
    // One spare byte lets the largest size also be read from bytes + 1 without running past the
    // end.
    const std::string noise = halvex::test::noiseBytes(1024 * kRecordingSampleBytes + 1, 11);
    const auto* bytes = reinterpret_cast<const uint8_t*>(noise.data());
    for (const size_t size : kSizes) {
        // Also from an odd address: file bytes land anywhere in a buffer.
        for (const uint8_t* from : {bytes, bytes + 1}) {
            const uint64_t library = XXH3_64bits(from, size);
            EXPECT_EQ(fingerprintBytes(from, size), library) << size;
#if defined(__x86_64__)
            if (avx2) {
                EXPECT_EQ(fingerprintBytesAvx2(from, size), library) << size;
            }
#endif
        }
    }
}

}  // namespace
