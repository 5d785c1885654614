// The user interface's set-up and teardown, and the composition of one frame: the overlays, the menu
// bar, the heads-up display, the shortcuts, every window and popup in one fixed order.
#include "ui/ui_frame.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>  // closing a popup the frame no longer begins
#include <backends/imgui_impl_sdl.h>
#include <glm/glm.hpp>

#include "app/data_pack.h"
#include "app/localisation.h"
#include "app/settings_store.h"
#include "net/GameConnectionState.h"
#include "net/game_client.h"
#include "render/HelloTriangleApplication.h"
#include "render/renderer.h"
#include "replay/replay_player.h"
#include "ui/ui_images.h"
#include "ui/ui_key_queue.h"
#include "ui/ui_menu_rules.h"
#include "ui/ui_overlay_geometry.h"
#include "ui/ui_renderer.h"
#include "ui/ui_shortcuts.h"
#include "ui/ui_style.h"
#include "ui/ui_window.h"

namespace {

// Presses kept for the next UI frame; more than this between two frames are dropped.
constexpr size_t kMaxQueuedKeyPresses = 64;

// What the set-up made beside the application's members; kept until exit.
struct UiRuntime {
    UiFonts fonts;
    bool contextMade = false;
    bool platformUp = false;
    std::string layoutFile;  // the library keeps a pointer to it: lives as long as the context
    std::vector<UiKeyPress> keyPresses;  // since the last UI frame
};

UiRuntime& runtime() {
    static UiRuntime state;
    return state;
}

UiFrameState g_frame;

// Closes a popup of the top level that is still open. A popup the frame no longer begins stays open
// in the library, and an open modal keeps blocking every other window, drawn or not.
void closeOpenPopup(const char* name) {
    if (!ImGui::IsPopupOpen(name)) return;
    const ImGuiID id = ImGui::GetID(name);
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    for (int level = 0; level < g.OpenPopupStack.Size; ++level) {
        if (g.OpenPopupStack[level].PopupId == id) {
            ImGui::ClosePopupToLevel(level, true);
            return;
        }
    }
}

}  // namespace

UiFrameState& uiFrameState() { return g_frame; }

void resetUiFrameState() { g_frame = UiFrameState{}; }

const UiFonts& uiFonts() { return runtime().fonts; }

std::string uiLayoutFilePath(const std::string& settingsFolder) {
    return settingsFolder.empty() ? std::string() : settingsFolder + "/imgui.ini";
}

void queueUiKeyPress(const UiKeyPress& press) {
    std::vector<UiKeyPress>& presses = runtime().keyPresses;
    if (presses.size() < kMaxQueuedKeyPresses) presses.push_back(press);
}

void HelloTriangleApplication::initUi() {
    UiRuntime& ui = runtime();
    if (!ImGui::GetCurrentContext()) {
        ImGui::CreateContext();
        ui.contextMade = true;
    }
    ImGuiIO& io = ImGui::GetIO();
    // Window places live beside the settings file: the program's folder may be read-only.
    ui.layoutFile = uiLayoutFilePath(settingsFolder());
    io.IniFilename = ui.layoutFile.empty() ? nullptr : ui.layoutFile.c_str();

    int windowWidth = 0;
    int windowHeight = 0;
    if (window) SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    if (windowWidth <= 0 || windowHeight <= 0) {
        windowWidth = int(width);
        windowHeight = int(height);
    }
    uiHandOver.scale = uiScaleFor(windowWidth, windowHeight, int(width), int(height));
    std::printf("UI scale %.2f (%dx%d)\n", uiHandOver.scale, windowWidth, windowHeight);
    std::fflush(stdout);

    applyUiStyle(ImGui::GetStyle(), uiHandOver.scale);
    setUiWindowScale(uiHandOver.scale);

    io.Fonts->Clear();
    std::vector<char> ttf;
    if (!readPackFile("./misc/font.ttf", ttf)) ttf.clear();
    ui.fonts = addUiFonts(*io.Fonts, ttf, kUiBaseFontSize * uiHandOver.scale);
    if (ui.fonts.base) io.FontDefault = ui.fonts.base;

    if (!ImGui_ImplSDL2_InitForVulkan(window))
        throw std::runtime_error("failed to initialise the UI platform backend!");
    ui.platformUp = true;

    UiRendererSetup setup;
    setup.physicalDevice = physicalDevice;
    setup.device = device;
    setup.queue = graphicsQueue;
    setup.queueMutex = &graphicsQueueMutex;
    setup.commandPool = commandPool;
    setup.renderPass = uiRenderPass;
    setup.subpass = 0;
    setup.samples = VK_SAMPLE_COUNT_1_BIT;
    setup.frameCount = MAX_FRAMES_IN_FLIGHT;
    setup.maxTextures = 1000;
    setup.vertexShader = readShaderFile(std::string(kShaderFolder) + "imgui.vspv");
    setup.fragmentShader = readShaderFile(std::string(kShaderFolder) + "imgui.fspv");
    uiRenderer.init(setup);
    uiRenderer.uploadFonts();

    setUiImageUpload([this](const unsigned char* rgba, int w, int h, UiImage& entry) {
        uiRenderer.uploadImage(rgba, w, h, entry);
    });
    setBackdropCallback(&HelloTriangleApplication::drawWindowBackdrop, this);
    uiHandOver.backendReady = true;
    registerPostEffectUiTextures();
}

void HelloTriangleApplication::shutdownUi() {
    UiRuntime& ui = runtime();
    releasePostEffectUiTextures();
    uiHandOver.backendReady = false;
    releaseUiImages([this](UiImage& image) { uiRenderer.destroyImage(image); });
    setUiImageUpload(nullptr);
    setBackdropCallback(nullptr, nullptr);
    uiRenderer.destroy();
    if (ui.platformUp) {
        ImGui_ImplSDL2_Shutdown();
        ui.platformUp = false;
    }
    if (ui.contextMade && ImGui::GetCurrentContext()) {
        ImGui::DestroyContext();
        ui.contextMade = false;
    }
    ui.fonts = UiFonts{};
    ui.keyPresses.clear();
    resetUiKeyQueue();
}

void HelloTriangleApplication::buildUiFrame(uint32_t imageIndex) {
    UiRuntime& ui = runtime();
    if (!uiHandOver.backendReady || !ImGui::GetCurrentContext()) {
        ui.keyPresses.clear();
        resetUiKeyQueue();
        return;
    }
    UiFrameState& f = g_frame;

    // 1-2. The library's frame with this frame's share of the typed keys; last frame's backdrop
    // records are gone.
    feedUiKeyEvents(ImGui::GetIO(), takeUiKeyEventsForFrame());
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    clearBackdropRects();
    const ImGuiIO& io = ImGui::GetIO();

    // 3. The heat shimmer of this image, composited under every window.
    if (post.shimmerVisible && imageIndex < post.shimmerUiTextures.size() && post.shimmerUiTextures[imageIndex]) {
        const UiRect r = framebufferRectToUi(post.shimmerRect[0], post.shimmerRect[1], post.shimmerRect[2], post.shimmerRect[3],
                                             io.DisplayFramebufferScale);
        ImGui::GetBackgroundDrawList()->AddImage(post.shimmerUiTextures[imageIndex], ImVec2(r.minX, r.minY),
                                                 ImVec2(r.maxX, r.maxY), ImVec2(0.0f, 0.0f),
                                                 ImVec2(post.shimmerUvMax[0], post.shimmerUvMax[1]),
                                                 IM_COL32_WHITE);
    }

    // 4. Sun glare.
    if (!activeGraphics.simpleLighting) drawSunGlare();

    // 5. Name tags of the pilots drawn in this frame.
    if (settings && settings->mp_show_pilot_names && cameraState) {
        const glm::mat4 viewProjection = cameraState->projection * cameraState->view;
        ImDrawList* background = ImGui::GetBackgroundDrawList();
        for (size_t i = 0; i < uniforms.remotePilots.size() && i < uniforms.remoteViewVisible.size(); ++i) {
            const RemotePilot& pilot = uniforms.remotePilots[i];
            if (!uniforms.remoteViewVisible[i] || pilot.name.empty()) continue;
            const glm::vec4 clip = viewProjection * glm::vec4(pilot.position.x, pilot.position.y + 0.6f,
                                                              pilot.position.z, 1.0f);
            ImVec2 centre;
            if (!nameTagCentre(clip.x, clip.y, clip.w, float(width), float(height), centre)) continue;
            const char* name = pilot.name.c_str();
            const ImVec2 size = ImGui::CalcTextSize(name);
            const ImVec2 min(centre.x - size.x * 0.5f, centre.y - size.y * 0.5f);
            background->AddRectFilled(ImVec2(min.x - 4.0f, min.y - 2.0f),
                                      ImVec2(min.x + size.x + 4.0f, min.y + size.y + 2.0f), IM_COL32(0, 0, 0, 140),
                                      3.0f);
            background->AddText(min, IM_COL32_WHITE, name);
        }
    }

    // 6. The Chat window opens on each change into Connected.
    const int connection = gameConnectionState();
    if (chatOpensOnConnect(f.previousConnectionState, connection)) f.showChatWindow = true;
    f.previousConnectionState = connection;

    // 7. Menu bar and pilot list.
    const bool firstStart = isFirstStart();
    if (menuBarVisible(f, settings && settings->cursorShown, firstStart)) {
        drawMainMenuBar();
        if (connection == GameConnectionState::Connected) drawPilotListOverlay();
    }

    // 8. Heads-up display.
    drawTrainingHud();
    if (settings && settings->show_headspeed_graph) drawHeadspeedHud();
    else uiHandOver.headspeedPanelRight = 0.0f;
    drawGimbalCaptions();
    drawWindHud();
    if (settings && settings->show_fps) drawFpsBox();
    drawFpsAdvice();

    // 9. F10, whatever else holds; the chords wait for step 12.
    const bool chordsAllowed = !io.WantTextInput && !firstStart;
    std::vector<UiShortcut> actions;
    for (UiShortcut action : shortcutsForPresses(ui.keyPresses, chordsAllowed)) {
        if (action == UiShortcut::Screenshot) requestScreenshot(readback.screenshotCountdown, 2);
        else actions.push_back(action);
    }
    ui.keyPresses.clear();

    // 10-11. Notes, the headspeed window, the recording pill, the replay bar, the recordings.
    drawScreenshotNote();
    drawHeadspeedWindow();
    drawRecordingPill();
    drawReplayPlayer();
    if (f.showRecordingsWindow) drawFlightRecordingsWindow(&f.showRecordingsWindow);
    if (replayMode() != ReplayMode::None) f.showRecordingsWindow = false;

    // 12. The chords act before the windows below are built.
    for (UiShortcut action : actions) {
        if (action == UiShortcut::ToggleRecording) toggleRecording();
        else applyWindowShortcut(action, f);
    }

    // 13-15. Selection, the server's airfield, model and camera configuration.
    drawSelectionWindows();
    followServerAirfield();
    drawModelConfigurationWindow();
    drawCameraConfigurationWindow();

    // 16. Graphics, no taller than the display below the menu bar.
    if (f.showGraphicsWindow) {
        ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, 0.0f),
                                            ImVec2(io.DisplaySize.x, io.DisplaySize.y - ImGui::GetFrameHeight()));
        if (beginStyledWindow("Graphics", &f.showGraphicsWindow, ImGuiWindowFlags_AlwaysAutoResize))
            drawGraphicsSettings();
        ImGui::End();
    }

    // 17. Controller settings.
    if (f.showControllerSettingsWindow) {
        if (beginStyledWindow("Controller Settings", &f.showControllerSettingsWindow,
                              ImGuiWindowFlags_AlwaysAutoResize))
            drawControllerSettings();
        ImGui::End();
    }

    // 18-20. Screen sharing, About, server browser and chat.
    drawScreenSharingWindow();
    drawAboutWindow();
    drawServerBrowserWindow();
    drawChatWindow();

    // 21. The radio connection popup while no radio is connected.
    const bool radioConnected = inputState && inputState->inputActive;
    const RadioPopupStep popup = radioPopupStep(radioConnected, firstStart, f.radioPopupOpened);
    const char* popupName = trId("Zemra Radio");
    if (popup == RadioPopupStep::Hidden) {
        closeOpenPopup(popupName);
    } else {
        if (popup == RadioPopupStep::OpenAndDraw) {
            ImGui::OpenPopup(popupName);
            radioPopupOpenTime = -1.0;
        }
        ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                                ImVec2(0.5f, 0.5f));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
        ImGui::PushStyleColor(ImGuiCol_PopupBg, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
        ImGui::PushStyleColor(ImGuiCol_ModalWindowDimBg, ImVec4(4.0f / 255.0f, 8.0f / 255.0f, 16.0f / 255.0f,
                                                                120.0f / 255.0f));
        const bool open = ImGui::BeginPopupModal(popupName, nullptr,
                                                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                                                     ImGuiWindowFlags_AlwaysAutoResize |
                                                     ImGuiWindowFlags_NoBackground |
                                                     ImGuiWindowFlags_NoSavedSettings);
        ImGui::PopStyleColor(2);
        ImGui::PopStyleVar(2);
        if (open) {
            drawRadioConnectPopup();
            ImGui::EndPopup();
        }
    }

    // 22. The welcome (it draws only at a first start).
    drawWelcomeScreen();

    // 23. The library's frame ends here in every frame, so the next one can begin; the UI pass
    // records the result unless RPSKIP_UI is set.
    ImGui::Render();
}

void HelloTriangleApplication::renderUiDrawData(VkCommandBuffer cmd) {
    if (!uiHandOver.backendReady || !ImGui::GetCurrentContext()) return;
    const ImDrawData* data = ImGui::GetDrawData();
    if (!data || !data->Valid) return;
    uiRenderer.render(data, cmd, frameControl.slot, swapChainExtent);
}
