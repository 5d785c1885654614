#pragma once
// The recording file's byte layout: a 224-byte header, then 276-byte samples back to back, all
// little-endian. Shared by the recorder, the replay player and the recordings list.
#include <cstdint>
#include <cstdio>
#include <string>

#include "replay/RecordingHeader.h"
#include "replay/RecordingSample.h"

// The longest recording, in samples: 40 hours at 60 samples per second. The player refuses longer
// files as damaged or hostile, and the recorder stops there, so every recording it writes replays.
inline constexpr uint32_t kMaxRecordingSamples = 60u * 3600u * 40u;

// Writes the header's 224 file bytes.
void encodeRecordingHeader(const RecordingHeader& header, uint8_t out[kRecordingHeaderBytes]);
// Reads a header from its 224 file bytes (no checks).
void decodeRecordingHeader(const uint8_t in[kRecordingHeaderBytes], RecordingHeader& header);
// Writes the sample's 276 file bytes.
void encodeRecordingSample(const RecordingSample& sample, uint8_t out[kRecordingSampleBytes]);
// Reads a sample from its 276 file bytes (no checks).
void decodeRecordingSample(const uint8_t in[kRecordingSampleBytes], RecordingSample& sample);

// Whole samples that a file of `fileSize` bytes holds after its header: 0 below 500 bytes (a header
// and one sample); at most UINT32_MAX.
uint32_t wholeSamplesInFile(uint64_t fileSize);
// True when the header has the magic and version of this format.
bool isRecordingHeader(const RecordingHeader& header);
// The readable sample count of a file of `fileSize` bytes with this header: the header's count when
// it is non-zero and the file holds that many, else the file's whole samples.
uint32_t countReadableSamples(const RecordingHeader& header, uint64_t fileSize);
// Reads and checks the header at the file's current position and counts its readable samples
// (countReadableSamples); the position is left just after the header. False, with count untouched,
// when the header is short, has another magic or another version, or the file cannot be measured.
bool readRecordingHeader(std::FILE* file, RecordingHeader& header, uint32_t& count);
// The size of an open file in bytes (64-bit); false when it cannot be measured. The position is kept.
bool recordingFileSize(std::FILE* file, uint64_t& size);

// Zeroes `size` bytes of a text field and copies at most size - 1 bytes of text, so it stays
// zero-terminated.
void copyFixedField(char* destination, size_t size, const std::string& text);
// A text field's text up to its first zero byte (at most `size` bytes).
std::string fixedFieldText(const char* field, size_t size);

// True when every number of the sample is finite and at most 1e9 in size and its quaternions (the
// attitude and every present wreck part) are close to unit length, so interpolating it can give
// neither infinities nor NaN.
bool isPlausibleSample(const RecordingSample& sample);
