#include "app/entry/ui_bridge.h"

#include "imgui.h"
#include "backends/imgui_impl_sdl.h"

namespace {

// The platform back end keeps its state in the context; without both there is no one to ask.
bool uiBackendUp() {
    return ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().BackendPlatformUserData != nullptr;
}

}  // namespace

bool uiWantsKeyboard() { return uiBackendUp() && ImGui::GetIO().WantCaptureKeyboard; }

bool uiWantsMouse() { return uiBackendUp() && ImGui::GetIO().WantCaptureMouse; }

void uiProcessEvent(const SDL_Event& event) {
    if (uiBackendUp()) ImGui_ImplSDL2_ProcessEvent(&event);
}
