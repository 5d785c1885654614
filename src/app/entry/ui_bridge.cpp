#include "app/entry/ui_bridge.h"

#include "imgui.h"
#include "backends/imgui_impl_sdl.h"
#include "render/HelloTriangleApplication.h"
#include "ui/ui_frame.h"
#include "ui/replay_keys.h"

namespace {

// The platform back end keeps its state in the context; without both there is no one to ask.
bool uiBackendUp() {
    return ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().BackendPlatformUserData != nullptr;
}

}  // namespace

bool uiWantsKeyboard() { return uiBackendUp() && ImGui::GetIO().WantCaptureKeyboard; }

bool uiWantsMouse() { return uiBackendUp() && ImGui::GetIO().WantCaptureMouse; }

void uiProcessEvent(const SDL_Event& event) {
    if (uiBackendUp()) {
        // The library sees only the key state at the next frame: a press released before it would
        // be lost, so the shortcuts take their presses from here.
        if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
            queueUiKeyPress(int(event.key.keysym.scancode), uint16_t(event.key.keysym.mod));
            queueReplayKeyPress(int(event.key.keysym.scancode), uint16_t(event.key.keysym.mod));
        }
        ImGui_ImplSDL2_ProcessEvent(&event);
        return;
    }
    // Until the user interface takes its shortcuts, F10 asks for a screenshot of the next frame here;
    // a request still counting down is left alone.
    if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_F10 && app.screenshotCountdown == 0)
        app.screenshotCountdown = 2;
}
