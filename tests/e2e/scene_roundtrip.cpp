// Brings the whole renderer up with the scene on the CPU Vulkan device, the way the program does,
// then drives what the user interface will drive: the model and airfield reload handshake and
// screenshots. Run from the program's folder (content and shaders beside it) under an X server, with
// HOME holding a settings file that names the airfield and model to start with.
// Usage: scene_roundtrip <new model> <new airfield> <model whose OBJ has no face>
// Prints "shot: <png> <background png>" for every pair of screenshots written (the helicopter lifted
// into the sky with its rotor at speed, then the same view without it), one line per failed check
// and "scene: PASS" at the end; exit 0 only when every check held.
#include <cstdio>
#include <string>

#include <SDL.h>

#include "e2e_window.h"
#include "app/entry/ProgramRecords.h"
#include "app/entry/ReloadState.h"
#include "app/entry/configuration.h"
#include "app/settings_store.h"
#include "capture/screenshot.h"
#include "render/HelloTriangleApplication.h"
#include "render/renderer.h"

namespace {

void frames(int n) {
    for (int i = 0; i < n; ++i) renderFrame();
}

// One screenshot through F10's countdown and the screenshot writer; its path, empty when none. The
// user interface takes the writer's result for its note, so the result is read from the note.
std::string takeScreenshot(const std::string& label) {
    app.screenshotNote = ScreenshotNote{};
    app.readback.screenshotCountdown = 2;
    frames(6);
    bool done = false;
    for (int i = 0; i < 500 && !done; ++i) {
        frames(1);
        done = !app.screenshotNote.result.path.empty();
        if (!done) SDL_Delay(10);
    }
    const ScreenshotResult result = app.screenshotNote.result;
    check(done && result.saved, label + ": a screenshot is written");
    return done && result.saved ? result.path : std::string();
}

// The helicopter lifted into the sky in front of the pilot with its rotor at speed (blurred discs),
// then moved behind the pilot while the camera keeps looking at the same point.
void screenshots(ProgramRecords& r, const std::string& label) {
    const glm::vec3 place(0.0f, 9.0f, -24.0f);
    r.heli.position = place;
    r.heli.lookAt = place;
    r.heli.yaw = 0.6f;
    r.heli.rotorLoad = 1.0f;
    r.heli.mainRotorTurns = 0.4f;
    r.camera.followDistance = 25.0f;
    frames(4);
    const std::string shot = takeScreenshot(label);
    r.heli.position = glm::vec3(0.0f, 9.0f, 40.0f);
    frames(4);
    const std::string background = takeScreenshot(label + " without the helicopter");
    r.heli.position = place;
    if (!shot.empty() && !background.empty()) std::printf("shot: %s\t%s\n", shot.c_str(), background.c_str());
    std::fflush(stdout);
}

// The user interface's part of the handshake: request (1), the frame loop re-reads (2), the window
// closes (3) and the scene is left, then frames until the rebuild is done.
void reload(ProgramRecords& r, const ConfigSteps& steps, int32_t& state, const std::string& label) {
    state = ReloadRequested;
    serviceReloads(r, steps);
    check(state == ReloadReloaded, label + ": the frame loop re-read the configuration");
    state = ReloadLoadingScreen;
    app.frameControl.sceneReady = false;
    frames(1);
    check(state == ReloadGraphicsRebuild && !app.frameControl.sceneReady, label + ": the loading screen is up");
    frames(1);
    check(state == ReloadIdle && app.frameControl.sceneReady, label + ": the graphics are rebuilt");
    frames(3);
    check(!isRenderLoopStopped(), label + ": frames go on");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::printf("usage: scene_roundtrip <new model> <new airfield> <model whose OBJ has no face>\n");
        return 2;
    }
    const std::string newModel = argv[1];
    const std::string newAirfield = argv[2];
    const std::string modelWithoutFaces = argv[3];
    SDL_Window* window = openTestWindow("scene round trip", 800, 600);
    if (!window) return 1;
    static ProgramRecords r;
    ConfigSteps steps = defaultConfigSteps();
    static std::string soundModel;  // no sound device in this test: the model the sound was opened for
    steps.restartSound = [](ProgramRecords& records) { soundModel = records.settings.model; };
    loadStartupConfiguration(r, steps);
    if (!initRenderer(window, 800, 600, &r.heli, &r.settings, &r.camera, &r.params, &r.input)) {
        std::printf("FAIL: renderer set-up\n");
        return 1;
    }
    check(app.frameControl.sceneReady && app.loadProgress == 100, "the scene is ready at progress 100 (progress " +
                                                         std::to_string(app.loadProgress) + ")");
    check(!app.modelParts.empty() && app.modelParts[0].vertexBuffer != VK_NULL_HANDLE, "the own model is uploaded");
    check(app.sky.cubemap.view != VK_NULL_HANDLE && app.sky.cubemap.width > 1, "the airfield's sky cube exists");
    check(app.modelTextures.arraySize >= 1 && app.modelTextures.arraySize <= 32, "the texture array fits the device");
    screenshots(r, "start");

    const std::string firstModel = r.settings.model;
    saveSetting("model", newModel);
    reload(r, steps, r.heli.modelReload, "model change");
    check(r.settings.model == newModel && app.loadedModelId == newModel && !app.modelParts.empty(),
          "the new model " + newModel + " is loaded (was " + firstModel + ")");
    screenshots(r, "model change");

    // A chosen model that cannot fly (no face in its OBJ; a path as its id, which reaches the first
    // model's folder): the model that flies stays, drawn, and the settings name it again.
    for (const std::string& bad : {modelWithoutFaces, "../model/" + firstModel}) {
        saveSetting("model", bad);
        reload(r, steps, r.heli.modelReload, "model " + bad);
        check(r.settings.model == newModel && app.loadedModelId == newModel && !app.modelParts.empty() &&
                  app.modelParts[0].vertexBuffer != VK_NULL_HANDLE,
              "model " + bad + ": " + newModel + " is kept and drawn");
        serviceReloads(r, steps);  // the frame loop's next pass
        check(soundModel == newModel, "model " + bad + ": the sound is " + newModel + "'s again (" + soundModel + ")");
        Settings fromFile;
        FlightParams params;
        CameraState camera;
        InputState input;
        loadSettings(&params, &r.heli, &fromFile, &camera, &input);
        check(fromFile.model == newModel, "model " + bad + ": the settings name " + newModel + " again");
    }

    const VkImageView firstSky = app.sky.cubemap.view;
    saveSetting("airfield", newAirfield);
    reload(r, steps, r.settings.airfieldReload, "airfield change");
    check(app.sky.cubemap.view != VK_NULL_HANDLE && app.sky.cubemap.view != firstSky,
          "the new airfield " + newAirfield + " has its own sky cube");
    screenshots(r, "airfield change");

    // A photo airfield whose faces are missing keeps the sky that is there.
    const VkImageView keptSky = app.sky.cubemap.view;
    saveSetting("airfield", "no-such-airfield");
    reload(r, steps, r.settings.airfieldReload, "airfield without faces");
    check(app.sky.cubemap.view == keptSky, "a sky that cannot be loaded keeps the old cube");

    cleanupRenderer();
    check(app.device == VK_NULL_HANDLE && app.sky.cubemap.view == VK_NULL_HANDLE,
          "cleanup destroys the device and the sky cube");
    joinScreenshotWriter();
    SDL_DestroyWindow(window);
    SDL_Quit();
    if (failures == 0) std::printf("scene: PASS\n");
    return failures == 0 ? 0 : 1;
}
