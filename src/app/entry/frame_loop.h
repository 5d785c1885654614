#pragma once
// The frame loop: one pass reads input, advances the simulation (or a replay) by one capped time
// step, draws one frame and paces the next, until a quit or the renderer stops.
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "app/entry/events.h"
#include "net/RemotePilot.h"

struct ProgramRecords;
struct CameraState;

// Idle time before the cursor hides, ms.
inline constexpr uint32_t kCursorHideMs = 5000;

// Loop state kept for the whole run.
struct FrameLoopState {
    uint64_t frequency = 0;          // performance-counter counts per second
    uint64_t previousCounter = 0;    // counter at the start of the previous pass
    double step = 0.0;               // this pass's step, seconds
    uint32_t tick = 0;               // SDL_GetTicks of this pass (start-up tick before the first)
    uint32_t lastSoundUpdate = 0;    // ms tick
    uint32_t lastFpsLine = 0;        // ms tick
    bool wasReplaying = false;       // the previous pass played a replay
    uint64_t frameCapDeadline = 0;   // counter value at which the capped frame may end; 0 = none
    EventState events;               // window size, joystick, mouse
};

// Prepares the loop state: the counter frequency and first reading, and every tick at startTick.
void initFrameLoopState(FrameLoopState& loop, uint32_t startTick, int width, int height,
                        SDL_Joystick* joystick);

// Runs passes until a quit (after the reload service and cursor step of that pass) or until the
// renderer has stopped (after the whole pass).
void runFrameLoop(ProgramRecords& records, FrameLoopState& loop);

// The cursor step, run while the cursor is shown: when the user interface is using the mouse or
// keyboard the idle time restarts at the previous pass's tick; otherwise true once the cursor has
// been idle for more than kCursorHideMs (the caller hides it).
bool cursorHideDue(bool uiWantsInput, uint32_t& lastMouseMotion, uint32_t previousTick);

// Sets followDistance to the eye's default position's distance from the followed helicopter: the
// followed remote pilot when `followedPilot` names one in `pilots`, else the own helicopter at `own`
// (a pilot that has gone resets `followedPilot` to 0).
void updateFollowDistance(CameraState& camera, const glm::vec3& own, const std::vector<RemotePilot>& pilots);

// The sound listener's forward and up vectors from the view matrix: the rotation's third row
// negated and its second row when both are unit length within 0.01, else (0, 0, -1) and (0, 1, 0).
void listenerOrientation(const glm::mat4& view, float forward[3], float up[3]);

// True when a loaded replay may start: no reload pending and the own model's parts are loaded.
bool replayStartDue(int replayMode, int modelReload, int airfieldReload, bool partsLoaded);
