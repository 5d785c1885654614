#pragma once
// The keys of a playing replay: Space pauses or resumes, Ctrl+Left and Ctrl+Right seek 5 s back and
// forward, Ctrl+Home goes to the start. Presses are queued from the event loop, so a tap shorter than
// a frame still counts. Main thread only.
#include <cstdint>
#include <vector>

enum class ReplayKeyAction : int32_t {
    None = 0,
    TogglePause = 1,  // Space without Ctrl or Alt
    Back = 2,         // Ctrl+Left: position - 5 s
    Forward = 3,      // Ctrl+Right: position + 5 s
    ToStart = 4,      // Ctrl+Home: position 0
};

// The action of one press: an SDL scancode and the SDL modifier state at the press.
ReplayKeyAction replayKeyAction(int scancode, uint16_t modifiers);
// Remembers a press (no repeats) for the next UI frame; at most 64 wait, later ones are dropped.
void queueReplayKeyPress(int scancode, uint16_t modifiers);
// The actions of the presses queued since the last call, in press order (None left out); empties the queue.
std::vector<ReplayKeyAction> takeReplayKeyActions();
