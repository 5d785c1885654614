#pragma once
// Flight recorder: module state on the main thread, one recording file open at most.
struct HeliState;
struct InputState;

// True while a recording file is open.
bool isRecording();
// Completes and closes the open recording; nothing when none is open.
void stopRecording();
// Advances the recording clock by dt (seconds) and writes a sample when one is due; nothing when not
// recording.
void recordFrame(const HeliState& heli, const InputState& input, float dt);
