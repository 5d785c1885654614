#pragma once
// One recording as the list shows it or the player has loaded it. In memory only.
#include <cstdint>
#include <string>

struct RecordingInfo {
    std::string path;          // full path of the file
    std::string fileName;      // name with extension, without the folder
    std::string airfield;      // header text fields up to their first zero byte
    std::string model;
    std::string pilot;
    int64_t startTime = 0;     // s since 1970-01-01 00:00 UTC
    float duration = 0.0f;     // s, time of the last counted sample; 0 when it cannot be read
    uint32_t sampleCount = 0;  // samples counted by readRecordingHeader
};
