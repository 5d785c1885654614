/*
 * Runs one pass per frame over the shared ProgramRecords in a fixed order: time step, events,
 * reloads, cursor, input, replay or simulation, effects, network, drawing, crash reset, sound and
 * pacing. FrameLoopState carries counters and ticks between passes and is filled by
 * initFrameLoopState before runFrameLoop starts. The small helpers take everything as arguments,
 * so they can be called on their own. The loop returns on a quit or Esc, a failed window system,
 * or a stopped renderer.
 */
#include "app/entry/frame_loop.h"

#include <cmath>
#include <cstdio>

#include <SDL.h>
#include <glm/geometric.hpp>

#include "app/entry/ProgramRecords.h"
#include "app/entry/configuration.h"
#include "app/entry/crash_reset.h"
#include "app/entry/frame_timing.h"
#include "app/entry/ui_bridge.h"
#include "app/graphics_settings.h"
#include "arch/window_system.h"
#include "audio/audio.h"
#include "effects/particles.h"
#include "effects/wreck.h"
#include "net/game_client.h"
#include "render/renderer.h"
#include "replay/recorder.h"
#include "replay/replay_player.h"
#include "sim/flight_model.h"
#include "sim/heli_reset.h"
#include "sim/radio_link.h"
#include "sim/stick_input.h"

namespace {

constexpr glm::vec3 kPilotEye{0.0f, 5.0f, 0.0f};  // the eye's default position, world units
constexpr uint32_t kSoundUpdateMs = 19;         // sound is updated when more than this has passed
constexpr uint32_t kFpsLineMs = 1000;

// An open joystick always wins and switches the radio link off; only while no joystick can be
// opened does the sim_over_wifi setting decide whether the link runs.
void readRadio(ProgramRecords& r, FrameLoopState& loop) {
    SDL_Joystick*& joystick = loop.events.joystick;
    if (joystick) {
        readSticks(joystick, &r.input);
        setRadioLinkEnabled(false);
        r.input.inputActive = true;
        return;
    }
    joystick = openJoystick();
    if (joystick) {
        setRadioLinkEnabled(false);
        r.input.inputActive = true;  // the sticks are read from the next pass on
        return;
    }
    setRadioLinkEnabled(r.settings.sim_over_wifi);
    if (radioLinkStatus() == RadioLinkConnected) {
        readSticks(nullptr, &r.input);
        r.input.inputActive = true;
    } else {
        r.input.inputActive = false;  // the sticks keep their last values
    }
}

void updateSound(ProgramRecords& r) {
    // The listener is the camera eye scaled down by ten, e.g. an eye at (20, 5, -30) gives (2,
    // 0.5, -3); remote pilot sounds use the same point.
    const float listener[3] = {r.camera.eye.x / 10.0f, r.camera.eye.y / 10.0f, r.camera.eye.z / 10.0f};
    float forward[3];
    float up[3];
    listenerOrientation(r.camera.view, forward, up);
    updateAudio(r.heli, listener, r.input, forward, up);
    std::vector<RemotePilot> pilots;
    snapshotRemotePilots(pilots);
    updateRemotePilotSounds(pilots, listener);
}

}  // namespace

void initFrameLoopState(FrameLoopState& loop, uint32_t startTick, int width, int height,
                        SDL_Joystick* joystick) {
    // Starts from defaults, then counts the sound, frame-rate and mouse-hide intervals from
    // startTick.
    loop = FrameLoopState{};
    loop.frequency = SDL_GetPerformanceFrequency();
    loop.previousCounter = SDL_GetPerformanceCounter();
    loop.tick = startTick;
    loop.lastSoundUpdate = startTick;
    loop.lastFpsLine = startTick;
    loop.events.width = width;
    loop.events.height = height;
    loop.events.joystick = joystick;
    loop.events.lastMouseMotion = startTick;
}

// While the user interface wants input the hide timer is held at previousTick, so the countdown
// starts only once it lets go; unsigned subtraction keeps the test right when the ms tick wraps.
bool cursorHideDue(bool uiWantsInput, uint32_t& lastMouseMotion, uint32_t previousTick) {
    if (uiWantsInput) {
        lastMouseMotion = previousTick;
        return false;
    }
    return previousTick - lastMouseMotion > kCursorHideMs;
}

// Measures from kPilotEye to the own helicopter, or to the followed pilot while the snapshot still
// holds it; a followed pilot gone from it is dropped. E.g. own at (0, 5, 10) gives 10.
void updateFollowDistance(CameraState& camera, const glm::vec3& own, const std::vector<RemotePilot>& pilots) {
    glm::vec3 target = own;
    if (camera.followedPilot != 0) {
        const RemotePilot* followed = nullptr;
        // The record keeps the server's 32-bit id in a signed field: compare the same 32 bits, so an
        // id of 2^31 or more can be followed too.
        for (const RemotePilot& p : pilots)
            if (p.id == static_cast<uint32_t>(camera.followedPilot)) followed = &p;
        if (followed) target = followed->position;
        else camera.followedPilot = 0;
    }
    camera.followDistance = glm::length(target - kPilotEye);
}

// glm indexes view[column][row], so these are the matrix's second and third rows, the camera's up
// and backward axes; forward is the negated third row. A row not finite or more than 0.01 from
// unit length, as in a scaled matrix, gives the default: looking down -Z with +Y up.
void listenerOrientation(const glm::mat4& view, float forward[3], float up[3]) {
    const glm::vec3 second{view[0][1], view[1][1], view[2][1]};
    const glm::vec3 third{view[0][2], view[1][2], view[2][2]};
    const float secondLength = glm::length(second);
    const float thirdLength = glm::length(third);
    const bool usable = std::isfinite(secondLength) && std::isfinite(thirdLength) &&
                        std::fabs(secondLength - 1.0f) < 0.01f && std::fabs(thirdLength - 1.0f) < 0.01f;
    if (usable) {
        forward[0] = -third.x; forward[1] = -third.y; forward[2] = -third.z;
        up[0] = second.x; up[1] = second.y; up[2] = second.z;
    } else {
        forward[0] = 0.0f; forward[1] = 0.0f; forward[2] = -1.0f;
        up[0] = 0.0f; up[1] = 1.0f; up[2] = 0.0f;
    }
}

// Waits through every reload stage, since any nonzero state blocks the start, and for the model
// parts.
bool replayStartDue(int replayMode, int modelReload, int airfieldReload, bool partsLoaded) {
    return replayMode == int(ReplayMode::Loaded) && modelReload == 0 && airfieldReload == 0 && partsLoaded;
}

void runFrameLoop(ProgramRecords& r, FrameLoopState& loop) {
    const EventHooks hooks = defaultEventHooks();
    const ConfigSteps config = defaultConfigSteps();
    for (;;) {
        // 1. Time step: one simulation step per pass, never more than 50 ms.
        const uint64_t counter = SDL_GetPerformanceCounter();
        loop.step = cappedTimeStep(counter, loop.previousCounter, loop.frequency);
        const float dt = float(loop.step);

        // 2. Events.
        loop.events.previousTick = loop.tick;
        pollEvents(loop.events, r.settings, hooks);
        if (windowSystemFailed()) loop.events.running = false;  // a window destroyed under the program: as its close

        // 3, 4. Reloads.
        serviceReloads(r, config);

        // 5. Cursor.
        if (r.settings.cursorShown &&
            cursorHideDue(uiWantsKeyboard() || uiWantsMouse(), loop.events.lastMouseMotion, loop.tick)) {
            // Relative mode hides and captures the cursor; handleEvent releases it on the next
            // mouse motion to a new position.
            SDL_SetRelativeMouseMode(SDL_TRUE);
            r.settings.cursorShown = false;
        }

        // 6. A quit ends the loop before input and simulation.
        if (!loop.events.running) return;

        // 7.
        loop.tick = SDL_GetTicks();

        // 8. Follow distance.
        std::vector<RemotePilot> pilots;
        if (r.camera.followedPilot != 0) snapshotRemotePilots(pilots);
        updateFollowDistance(r.camera, r.heli.position, pilots);

        // 9, 10. Radio input.
        readRadio(r, loop);
        r.input.firstStart = isFirstStart();

        // 11. No training aids in multiplayer.
        const int connection = gameConnectionState();
        // Cleared on every pass while connecting or connected, so switching an aid on during a
        // session lasts at most until the next pass.
        if (connection == GameConnectionState::Connecting || connection == GameConnectionState::Connected) {
            r.input.trainerMode = 0;
            r.input.noCrashes = false;
            r.input.randomFailures = false;
            r.input.wind = false;
        }

        // 12, 13. Replay start and end.
        if (replayStartDue(int(replayMode()), r.heli.modelReload, r.settings.airfieldReload, r.heli.partsLoaded)) {
            resetHeli(&r.heli, &r.settings);
            startReplayPlayback();
        }
        const bool replaying = replayMode() == ReplayMode::Playing;
        // Leaving playback, however it ended, puts the helicopter back at its start; wasReplaying
        // begins false, so nothing resets on the first pass.
        if (loop.wasReplaying && !replaying) resetHeli(&r.heli, &r.settings);
        loop.wasReplaying = replaying;

        // 14. Replay or simulation.
        if (replaying) {
            if (stepReplay(r.heli, r.input, dt)) r.heli.lookAt = r.heli.position;
            followCameraTarget(&r.heli, &r.camera, dt);
        } else {
            stepSimulation(&r.heli, &r.ground, &r.settings, &r.params, dt, &r.input, &r.camera);
            updateWreck(r.heli, r.settings, r.params, dt);
            // A pending reload stops the recording before recordFrame sees this frame.
            if (isRecording() && (r.heli.modelReload != 0 || r.settings.airfieldReload != 0)) stopRecording();
            recordFrame(r.heli, r.input, dt);
        }

        // 15. Particles.
        if (activeGraphics.rotorDustAndSmoke) {
            updateRotorWash(r.heli, r.settings, r.params, dt);
            updateExhaustSmoke(r.heli, r.settings, r.params, dt);
        }
        updateWaterSplash(r.heli, r.settings, r.params, dt);

        // 16. Network.
        if (!replaying) {
            const float position[3] = {r.heli.position.x, r.heli.position.y, r.heli.position.z};
            sendPilotState(position, r.heli.yaw, r.heli.pitch, r.heli.roll, r.heli.rotorRpmState,
                           r.heli.tailRpm, r.heli.rotorLoad, r.heli.crashed);
        }

        // 17. Draw.
        renderFrame();
        // The stop is read right after drawing but acted on only at the end of the pass, so crash
        // reset, sound and pacing run once more.
        const bool stopped = isRenderLoopStopped();

        // 18. Crash reset.
        if (crashResetDue(r.heli, loop.tick, replaying)) resetHeli(&r.heli, &r.settings);

        // 19. Sound.
        if (loop.tick - loop.lastSoundUpdate > kSoundUpdateMs) {
            updateSound(r);
            loop.lastSoundUpdate = loop.tick;
        }

        // 20. Frame-rate line.
        if (loop.tick - loop.lastFpsLine > kFpsLineMs) {
            std::printf("FPS: %d\n", framesPerSecond(loop.step));
            loop.lastFpsLine = loop.tick;
        }

        // 21. Pacing.
        if (r.settings.fps_cap > 0) waitForFrameSlot(loop.frameCapDeadline, r.settings.fps_cap);
        else SDL_Delay(1);

        // 22.
        if (stopped) return;
        // Taken from the counter read at the pass's start, so the next time step covers this whole
        // pass, pacing included.
        loop.previousCounter = counter;
    }
}
