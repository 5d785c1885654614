/*
 * Builds the list of recordings shown to the user from the recordings folder. listRecordings keeps
 * folder entries that are files ending in the recording extension and skips the file now being
 * recorded. describeRecording reads each remaining file's header and last sample, and the results
 * are sorted newest first. deleteRecording refuses the running recording, the same check as the
 * listing.
 */
#include "replay/recordings_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "arch/platform.h"
#include "replay/recorder.h"
#include "replay/recording_file.h"

namespace {

constexpr const char* kExtension = ".harec";
constexpr size_t kExtensionLength = 6;

// At least one byte must come before ".harec", so a file named only ".harec" is not listed.
bool isRecordingName(const std::string& name) {
    return name.size() >= kExtensionLength + 1 &&
           name.compare(name.size() - kExtensionLength, kExtensionLength, kExtension) == 0;
}

bool isRunningRecording(const std::string& path) { return isRecording() && path == recordingPath(); }

// Reads one file's description; false when it is not a listable recording.
bool describeRecording(const std::string& path, const std::string& name, RecordingInfo& info) {
    // Only regular files, decided on the opened file: a pipe put in a recording's place would block the frame.
    std::FILE* file = openRegularFileForReading(path);
    if (!file) return false;
    RecordingHeader header;
    uint32_t count = 0;
    // A zero count also keeps the count - 1 below from wrapping round.
    if (!readRecordingHeader(file, header, count) || count == 0) {
        std::fclose(file);
        return false;
    }
    info.path = path;
    info.fileName = name;
    info.airfield = fixedFieldText(header.airfield, sizeof header.airfield);
    info.model = fixedFieldText(header.model, sizeof header.model);
    info.pilot = fixedFieldText(header.pilot, sizeof header.pilot);
    info.startTime = header.startTime;
    info.sampleCount = count;
    info.duration = 0.0f;
    // The start of the last readable sample: for count 3 it is 224 + 276 * 2 = 776.
    const uint64_t lastOffset = kRecordingHeaderBytes + uint64_t(kRecordingSampleBytes) * (count - 1);
    uint8_t bytes[kRecordingSampleBytes];
    // A failed seek or short read still lists the file, with a duration of 0.
    if (std::fseek(file, static_cast<long>(lastOffset), SEEK_SET) == 0 &&
        std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes) {
        RecordingSample last;
        decodeRecordingSample(bytes, last);
        if (std::isfinite(last.time)) info.duration = last.time;  // a damaged time shows as 0
    }
    std::fclose(file);
    return true;
}

}  // namespace

bool recordingNewerFirst(const RecordingInfo& a, const RecordingInfo& b) {
    if (a.startTime != b.startTime) return a.startTime > b.startTime;
    // Equal start times fall back to the file name, so the order does not depend on the folder's
    // listing order.
    return a.fileName > b.fileName;  // std::string compares bytes as unsigned char
}

std::vector<RecordingInfo> listRecordings() {
    const std::string folder = recordingsFolder();
    std::vector<std::string> names;
    for (const FolderEntry& entry : listFolder(folder))
        if (!entry.isFolder && isRecordingName(entry.name)) names.push_back(entry.name);

    std::vector<RecordingInfo> list;
    list.reserve(names.size());
    for (const std::string& name : names) {
        const std::string path = folder + name;
        // The path is built the same way as the recorder's, so an exact string match finds the
        // running file.
        if (isRunningRecording(path)) continue;
        RecordingInfo info;
        if (describeRecording(path, name, info)) list.push_back(std::move(info));
    }
    std::sort(list.begin(), list.end(), recordingNewerFirst);
    return list;
}

bool deleteRecording(const std::string& path) {
    if (isRunningRecording(path)) return false;
    return deleteFile(path);
}
