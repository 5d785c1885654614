#pragma once
// Replay player: loads a whole recording file into memory and, while playing, writes an interpolated
// pose, rotor state, flags, wreck parts and sticks into the helicopter and stick records in place of
// the simulation. Module state, main thread only. The accessors and controls work in every mode.
#include <cstdint>
#include <string>
#include <vector>

#include "replay/RecordingInfo.h"

struct HeliState;
struct InputState;

// Player mode.
enum class ReplayMode : int32_t {
    None = 0,     // nothing loaded
    Loaded = 1,   // a recording waits for its airfield and model
    Playing = 2,  // the recording drives the helicopter
};

// Loads a recording (at least 2 samples, every number finite and in range, times not going back);
// on success the mode is Loaded and `out` describes it. A damaged sample ends the recording there:
// the samples before it load, and replayNote() says what was left out. Unloads first, so a failure
// leaves nothing loaded and `out` untouched; replayError() then says why.
bool loadReplay(const std::string& path, RecordingInfo& out);
// Loaded becomes Playing with a jump pending; any other mode is left as it is.
void startReplayPlayback();
// One pass of playback (dt in seconds); true when the shown flight jumped (the camera should snap):
// after a load, start, seek or restart, or on entering a recorded jump. Writes nothing and returns
// false unless Playing with at least 2 samples.
bool stepReplay(HeliState& heli, InputState& input, float dt);
// Ends the replay: mode None, samples and crash times dropped; the info is kept.
void unloadReplay();

// The current mode.
ReplayMode replayMode();
// The loaded (or last loaded) recording.
const RecordingInfo& replayInfo();
// Playback position, seconds on the samples' time scale.
float replayPosition();
// Time of the last sample in seconds; 0 when nothing is loaded.
float replayDuration();
// True while the position does not advance.
bool isReplayPaused();
// Playback speed factor, 0.1..8.
float replaySpeed();
// Times (s) at which the recorded helicopter crashed, in order.
const std::vector<float>& replayCrashTimes();
// Why the last loadReplay failed; empty after a successful one.
std::string replayError();
// What the last loadReplay left out ("Replaying the part before the damage: ..."); empty when it
// loaded the whole recording or failed.
std::string replayNote();

// Moves the position to `seconds`, limited to the recording; the next step reports a jump.
void seekReplay(float seconds);
// Pauses or resumes; resuming at the end starts again from 0.
void setReplayPaused(bool paused);
// Sets the speed, limited to 0.1..8.
void setReplaySpeed(float speed);

// Returns the player to its start-up state. For tests.
void resetReplayPlayerForTests();
