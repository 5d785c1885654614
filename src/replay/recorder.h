#pragma once
// Flight recorder: writes the own helicopter's flight into a recording file on a 60 Hz clock made of
// the frame time steps. Module state, one recording at most, main thread only.
#include <cstdint>
#include <string>

#include "replay/recording_file.h"

struct HeliState;
struct InputState;

// The recordings folder (<Documents>/Halvex Air/Recordings, else "Recordings" in the working
// directory) with a trailing '/', its missing levels created.
std::string recordingsFolder();
// Starts a recording in a new file <local time>_<model>_<airfield>.harec of the recordings folder; the
// names enter the file name as plain ids (recordingFileId) and an existing file is never replaced.
// True when recording afterwards (also when one was running already); on failure recorderError()
// says "Can't write <path>".
bool startRecording(const std::string& airfield, const std::string& model, const std::string& pilot);
// Advances the recording clock by dt (seconds) and writes a sample when one is due; nothing when not
// recording. A failed write stops the recording with "Recording stopped: can't write <path>"; the
// recording stops by itself when it holds kMaxRecordingSamples, the longest the player takes.
void recordFrame(const HeliState& heli, const InputState& input, float dt);
// Completes the header, closes the file and prints the stop line; a file with fewer than 2 samples is
// deleted. Nothing when not recording.
void stopRecording();
// True while a recording file is open.
bool isRecording();
// Seconds of recording time so far (the recording clock).
float recordingElapsed();
// The last error text; empty when the last start succeeded and nothing failed since.
std::string recorderError();
// Full path of the current (or last attempted) recording file.
std::string recordingPath();

// A name as it may enter a file name: letters, digits, '_', '-' and '.' kept, every other byte
// becomes '_', a '.' after a '.' becomes '_', at most 63 bytes.
std::string recordingFileId(const std::string& name);

// Closes a running recording without finishing it and returns the recorder to its start-up state;
// `now` (seconds since 1970), when given, replaces the system clock for the start time, and
// `maxSamples` the longest recording (kMaxRecordingSamples). For tests.
void resetRecorderForTests(int64_t (*now)() = nullptr, uint32_t maxSamples = kMaxRecordingSamples);
