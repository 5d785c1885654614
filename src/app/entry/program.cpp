#include "app/entry/program.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include <SDL.h>
#include <SDL_vulkan.h>

#include "app/entry/ProgramRecords.h"
#include "app/entry/configuration.h"
#include "app/entry/environment.h"
#include "app/entry/frame_loop.h"
#include "arch/platform.h"
#include "arch/window_system.h"
#include "audio/audio.h"
#include "capture/screen_share.h"
#include "capture/screenshot.h"
#include "net/game_client.h"
#include "net/server_browser.h"
#include "render/renderer.h"
#include "replay/recorder.h"
#include "sim/radio_link.h"
#include "sim/stick_input.h"

namespace {

constexpr int kFallbackWidth = 1920;   // window size when the desktop mode is unknown, pixels
constexpr int kFallbackHeight = 1200;

// The shutdown's steps that need no display, the one list for both ends of a run: a normal end runs
// them before the renderer, the window and SDL go; a lost connection to the X server runs them alone
// and leaves the rest to the process's end.
void finishServices() {
    stopScreenShare();
    stopRecording();
    closeReplayBeforeExit();  // the pilot's own airfield and model for the next start (or the restart)
    joinServerListThread();
    shutdownGameClient();
    stopRadioLink();
    joinScreenshotWriter();
}

}  // namespace

void prepareRecords(ProgramRecords& r) {
    r = ProgramRecords{};
    applySwitchEnvironment(r.input, SDL_getenv("ZEMRA_HOLD"), SDL_getenv("ZEMRA_RESCUE"));
    loadStartupConfiguration(r, defaultConfigSteps());
}

void settleRecordsAfterRenderer(ProgramRecords& r) {
    r.settings.mainX = 0.0f;
    r.settings.mainY = 0.0f;
    r.settings.mainZ = 0.0f;
    r.settings.tailX = 0.1f;
    r.settings.tailY = 0.0f;
    r.settings.tailZ = 0.0f;
    r.settings.tailAxisAlongX = true;
    r.heli.swashRollCutoff = 15.0f;
    r.heli.swashPitchCutoff = 15.0f;
    applyStickModeEnvironment(r.input, SDL_getenv("ZEMRA_MODE"));
}

bool restartWhenScreenshotWritten(bool (*restart)()) {
    joinScreenshotWriter();  // the new process image would end the writer mid-file
    return restart();
}

void startScreenShareFromSettings(const Settings& settings) {
    if (settings.stream_type == 0) return;
    ScreenShareRequest request;
    request.format = settings.stream_format;
    request.fps = 30;
    if (parseStreamTarget(settings.stream_url, request.host, request.port)) startScreenShare(request);
}

int runProgram(int argc, char** argv) {
    saveProgramArguments(argc, argv);
    enterProgramFolder();  // content paths are relative to the program's folder
    std::srand(unsigned(std::time(nullptr)));

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0) {
        std::fprintf(stderr, "SDL init failed\n");
        return -1;
    }

    int width = kFallbackWidth;
    int height = kFallbackHeight;
    SDL_Vulkan_LoadLibrary(nullptr);
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        std::printf("Error: %s\n", SDL_GetError());
    } else {
        std::printf("Desktop resolution: %dx%d\n", mode.w, mode.h);
        width = mode.w;
        height = mode.h;
    }

    SDL_Window* window = SDL_CreateWindow("Halvex Air - R/C Simulator", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_VULKAN | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_SHOWN);
    if (!window) {
        std::fprintf(stderr, "Vulkan window failed: %s\n", SDL_GetError());
        return -1;
    }
    // X errors (a window destroyed under the program) end the run; a lost display ends the process.
    watchWindowSystemErrors(window, finishServices);
    SDL_GetWindowSize(window, &width, &height);

    SDL_Joystick* joystick = openJoystick();
    if (!joystick) {
        std::fprintf(stderr, "No joystick found!\n");
        std::fflush(stderr);
    }

    // Large (particle lists) and alive for the whole run; every component keeps pointers into it.
    auto records = std::make_unique<ProgramRecords>();
    ProgramRecords& r = *records;
    prepareRecords(r);

    if (!initRenderer(window, uint32_t(width), uint32_t(height), &r.heli, &r.settings, &r.camera, &r.params,
                      &r.input)) {
        std::fprintf(stderr, "Renderer init failed\n");
        return -1;
    }
    initAudio(r.settings);
    settleRecordsAfterRenderer(r);
    const uint32_t startTick = SDL_GetTicks();
    startScreenShareFromSettings(r.settings);

    FrameLoopState loop;
    initFrameLoopState(loop, startTick, width, height, joystick);
    runFrameLoop(r, loop);

    finishServices();
    cleanupRenderer();
    if (loop.events.joystick) SDL_JoystickClose(loop.events.joystick);
    shutdownAudio();
    closeWindowSystem(window);
    if (isRestartRequested()) restartWhenScreenshotWritten(restartProgram);  // returns only when it failed
    return 0;
}
