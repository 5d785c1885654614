#pragma once
// Replay player: plays a loaded recording into the helicopter and stick records. Main thread only.
#include <cstdint>

struct HeliState;
struct InputState;

// Player mode.
enum class ReplayMode : int32_t {
    None = 0,     // nothing loaded
    Loaded = 1,   // a recording waits for its airfield and model
    Playing = 2,  // the recording drives the helicopter
};

// The current mode.
ReplayMode replayMode();
// Loaded becomes Playing; any other mode is left as it is.
void startReplayPlayback();
// One pass of playback (dt in seconds); true when the shown flight jumped (the camera should snap).
bool stepReplay(HeliState& heli, InputState& input, float dt);
