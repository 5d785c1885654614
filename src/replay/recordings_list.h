#pragma once
// The recordings list: every readable recording file of the recordings folder, newest first, and
// deleting one. Main thread only.
#include <string>
#include <vector>

#include "replay/RecordingInfo.h"

// The recordings of the recordings folder (created when missing) sorted by recordingNewerFirst; files
// that are not recordings, count no sample, or are being recorded are left out.
std::vector<RecordingInfo> listRecordings();
// Deletes a recording file; false when it is the file being recorded or could not be removed.
bool deleteRecording(const std::string& path);
// Order of the list: later start time first; within one second the greater file name (bytes compared
// unsigned, a longer name with an equal prefix being greater) first.
bool recordingNewerFirst(const RecordingInfo& a, const RecordingInfo& b);
