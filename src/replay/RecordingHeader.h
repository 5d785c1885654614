#pragma once
// The fixed header at offset 0 of a recording file (.harec). In memory as decoded; on disk it is 224
// little-endian bytes in the layout that recording_file.h reads and writes.
#include <cstddef>
#include <cstdint>

inline constexpr size_t kRecordingHeaderBytes = 224;   // size of the header on disk
inline constexpr uint32_t kRecordingVersion = 1;
inline constexpr char kRecordingMagic[8] = {'H', 'X', 'A', 'I', 'R', 'R', 'E', 'C'};

struct RecordingHeader {
    char magic[8] = {};          // "HXAIRREC", no terminator
    uint32_t version = 0;        // kRecordingVersion
    uint32_t sampleCount = 0;    // 0 in a fresh file; refreshed every 300 samples and at the stop
    float sampleRate = 0.0f;     // 60; written, never read (readers use the sample times)
    float duration = 0.0f;       // s, time of the last counted sample; written, never read
    int64_t startTime = 0;       // s since 1970-01-01 00:00 UTC
    char airfield[32] = {};      // zero-terminated and zero-padded, at most 31 bytes
    char model[64] = {};         // at most 63 bytes
    char pilot[32] = {};         // at most 31 bytes
    uint8_t reserved[64] = {};   // zero
};
