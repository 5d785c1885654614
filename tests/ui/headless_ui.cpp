/*
 * Runs a Dear ImGui context with no renderer, so UI tests can build frames, move the mouse, press
 * the left button and then inspect windows through the library's internal state. startHeadlessUi
 * must come before any frame helper and stopHeadlessUi after the last; both reset the
 * styled-window state so one test's windows do not carry into the next. The scan helpers write
 * mouse positions into io and read HoveredId from the current context after each frame.
 * AppWindowsTest points the global app's record pointers at its own fields in SetUp and puts the
 * previous ones back in TearDown.
 */
#include "headless_ui.h"

#include <string>

#include <imgui_internal.h>

#include "render/HelloTriangleApplication.h"
#include "ui/ui_window.h"

namespace halvex::test {

void startHeadlessUi() {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // With no ini file, window positions and sizes are neither read nor saved, so each test starts
    // from the same layout.
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1600, 1000);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // NewFrame needs a built font atlas, so it is built here; the returned pixels are not used.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(1));
    resetUiWindowState();
    setUiWindowScale(1.0f);
}

void stopHeadlessUi() {
    resetUiWindowState();
    ImGui::DestroyContext();
}

void uiFrame(const UiFrame& draw) {
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    clearBackdropRects();
    draw();
    ImGui::Render();
}

void uiFrame(const UiFrame& draw, ImVec2 mouse, bool down) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = mouse;
    io.MouseDown[0] = down;
    uiFrame(draw);
}

void clickAt(const UiFrame& draw, ImVec2 at) {
    // A button reports its click on the release, and only after it was hovered and then pressed,
    // so the three mouse states go in separate frames.
    uiFrame(draw, at, false);
    uiFrame(draw, at, true);
    uiFrame(draw, at, false);
}

bool hoverScan(const UiFrame& frame, ImVec2 min, ImVec2 max, ImVec2 step, ImGuiID id) {
    ImGuiIO& io = ImGui::GetIO();
    for (float y = min.y; y < max.y; y += step.y)
        for (float x = min.x; x < max.x; x += step.x) {
            io.MousePos = ImVec2(x, y);
            frame();
            if (ImGui::GetCurrentContext()->HoveredId == id) return true;
        }
    return false;
}

bool clickInWindow(const UiFrame& frame, const ImGuiWindow* window, ImGuiID id, ImVec2 step) {
    if (!window) return false;
    const ImVec2 min(window->Pos.x + 2.0f, window->Pos.y + 2.0f);
    const ImVec2 max(window->Pos.x + window->Size.x, window->Pos.y + window->Size.y);
    if (!hoverScan(frame, min, max, step, id)) return false;
    ImGuiIO& io = ImGui::GetIO();
    io.MouseDown[0] = true;
    frame();
    io.MouseDown[0] = false;
    frame();
    return true;
}

ImGuiWindow* styledWindow(const char* title) {
    // FindWindowByName hashes only the text after "###", so this name resolves to the window begun
    // with that title.
    const std::string name = std::string(title) + "###" + title;
    return ImGui::FindWindowByName(name.c_str());
}

bool styledWindowDrawn(const char* title) {
    const ImGuiWindow* w = styledWindow(title);
    return w && w->Active;
}

AppRecordPointers pointAppAt(Settings& settings, HeliState& heli, CameraState& camera, InputState& input,
                             FlightParams& params) {
    const AppRecordPointers saved{app.settings, app.heliState, app.cameraState, app.inputState, app.flightParams,
                                  app.uiHandOver.scale};
    app.settings = &settings;
    app.heliState = &heli;
    app.cameraState = &camera;
    app.inputState = &input;
    app.flightParams = &params;
    app.uiHandOver.scale = 1.0f;
    return saved;
}

void AppWindowsTest::SetUp() {
    startHeadlessUi();
    savedApp_ = pointAppAt(settings, heli, camera, input, params);
}

void AppWindowsTest::TearDown() {
    stopHeadlessUi();
    restoreApp(savedApp_);
}

std::string AppWindowsTest::settingsFile() const { return readFileBytes(configHome_.settingsFile()); }

void restoreApp(const AppRecordPointers& saved) {
    app.settings = saved.settings;
    app.heliState = saved.heli;
    app.cameraState = saved.camera;
    app.inputState = saved.input;
    app.flightParams = saved.params;
    app.uiHandOver.scale = saved.uiScale;
}

}  // namespace halvex::test
