#include "app/entry/ui_bridge.h"

#include "imgui.h"
#include "backends/imgui_impl_sdl.h"
#include "render/HelloTriangleApplication.h"
#include "ui/ui_frame.h"
#include "ui/ui_key_queue.h"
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
        // be lost, so the shortcuts take their presses from here, and the library its keys and text
        // from a queue, one press a frame.
        const bool keyboard = event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT;
        if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
            const SDL_Keysym& key = event.key.keysym;
            queueUiKeyPress({int(key.scancode), int(key.sym), uint16_t(key.mod)});
            queueReplayKeyPress(int(key.scancode), uint16_t(key.mod));
        }
        // A held key's repeats change no key state; the library repeats held keys itself.
        if (keyboard) {
            if (!(event.type == SDL_KEYDOWN && event.key.repeat != 0)) queueUiKeyEvent(uiKeyEventFromSdl(event));
            return;
        }
        ImGui_ImplSDL2_ProcessEvent(&event);
        return;
    }
    // Until the user interface takes its shortcuts, F10 asks for a screenshot of the next frame here;
    // a request still counting down is left alone.
    if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_F10 &&
        app.readback.screenshotCountdown == 0)
        app.readback.screenshotCountdown = 2;
}
