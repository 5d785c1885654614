// The main menu bar with its brand picture, the Reset Position submenu, the About box and the
// frame-rate box.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>  // ImGuiItemFlags_SelectableDontClosePopup (Other Modes stays open)

#include "app/localisation.h"
#include "app/settings_store.h"
#include "net/GameConnectionState.h"
#include "net/game_client.h"
#include "render/HelloTriangleApplication.h"
#include "replay/recorder.h"
#include "replay/replay_player.h"
#include "sim/heli_reset.h"
#include "ui/ui_frame.h"
#include "ui/ui_images.h"
#include "ui/ui_menu_rules.h"
#include "ui/ui_overlay_geometry.h"
#include "ui/ui_style.h"
#include "ui/ui_window.h"
#include "world/terrain.h"

namespace {

// Shown in the About window through the translated "Version %s" format.
constexpr const char* kVersion = "1.6.2";

// The tooltip of the item just drawn, also while it is disabled.
void itemTooltip(const char* english) {
    // AllowWhenDisabled lets greyed-out items, such as locked training options or an unavailable
    // reset position, still explain themselves. The text is translated when the tooltip shows.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", tr(english));
}

// A toggle item: a check mark while the flag is set, a click flips it.
void toggleItem(const char* english, const char* shortcut, bool& flag) {
    // The flag goes in by value as the check state. MenuItem only reports the click, and the flip
    // happens here, so a click closes an open window and opens a closed one.
    if (ImGui::MenuItem(tr(english), shortcut, flag)) flag = !flag;
}

// A check item bound to a setting that is written at once.
void settingCheckItem(const char* english, const char* key, bool& value) {
    // This MenuItem overload takes a pointer and flips value itself on a click. The return value
    // only triggers the write, which persists the choice as "1" or "0" under key.
    if (ImGui::MenuItem(tr(english), nullptr, &value)) saveSetting(key, value ? "1" : "0");
}

// One row of the Hovering submenu. mode is compared with InputState::trainerMode for the check
// mark and is passed to chooseHoverTrainer on a click.
struct HoverTrainerRow {
    const char* label;
    int mode;
    const char* tooltip;
};

// There is no row for off. Clicking the checked row again turns the trainer off through
// chooseHoverTrainer.
constexpr HoverTrainerRow kHoverTrainers[] = {
    {"Cyclic", 1, "You fly aileron/elevator. The tail is held pointing at you, the height at your eye level."},
    {"Pitch", 2, "You fly the collective. The model is held level, in place, tail pointing at you."},
    {"Rudder", 3, "You fly the rudder. The model is held level (no cyclic), in place, at your eye level."},
};

// The contents of the Training menu; its options are off limits while a game server is joined.
void drawTrainingMenu(InputState& input, HeliState& heli) {
    // Connecting also counts as being in a session, so the options lock as soon as a join starts,
    // not only once it is established.
    const int connection = gameConnectionState();
    const bool inSession =
        connection == GameConnectionState::Connecting || connection == GameConnectionState::Connected;
    // The items below are still listed but drawn disabled. This note explains why.
    if (inSession) ImGui::TextDisabled("%s", tr("Not available in a multiplayer session."));
    // checked is copied from InputState when the table is built, so a click shows its new state
    // from the next frame on.
    struct OptionRow {
        const char* label;
        TrainingOption option;
        bool checked;
        const char* tooltip;
    } const options[] = {
        {"No Crashes", TrainingOption::NoCrashes, input.noCrashes,
         "Hard landings, tip-overs, trees and water don't crash the model."},
        {"Random Failure", TrainingOption::RandomFailure, input.randomFailures,
         "25 to 50 seconds after the rotor spins up, something on the model fails. Land it safely to pass."},
        {"Wind", TrainingOption::Wind, input.wind,
         "Random weather: calm, a breeze, gusty or strong wind. It holds its direction for minutes, then changes. "
         "Combines with the other trainings."},
    };
    for (const OptionRow& row : options) {
        // The bool overload leaves the flip to toggleTrainingOption, which also switches off
        // options that conflict with the new one.
        if (ImGui::MenuItem(tr(row.label), nullptr, row.checked, !inSession))
            toggleTrainingOption(row.option, input, heli);
        itemTooltip(row.tooltip);
    }
    // Disabling the submenu header is what blocks the hover trainers in a session. The items
    // inside are always enabled, so their tooltips use plain IsItemHovered.
    if (ImGui::BeginMenu(tr("Hovering"), !inSession)) {
        for (const HoverTrainerRow& row : kHoverTrainers) {
            if (ImGui::MenuItem(tr(row.label), nullptr, input.trainerMode == row.mode))
                chooseHoverTrainer(row.mode, input);
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr(row.tooltip));
        }
        ImGui::EndMenu();
    }
}

}  // namespace

// Rebuilds the top bar every frame. When BeginMainMenuBar returns false, nothing is drawn and
// EndMainMenuBar is skipped, as the Begin/End pairing requires.
void HelloTriangleApplication::drawMainMenuBar() {
    UiFrameState& f = uiFrameState();
    const float s = uiHandOver.scale;
    if (!ImGui::BeginMainMenuBar()) return;

    if (ImGui::BeginMenu(tr("Main"))) {
        toggleItem("Model Selection", "Ctrl+M", f.showModelSelectionWindow);
        toggleItem("Model Tuning", "Ctrl+T", f.showModelConfigurationWindow);
        toggleItem("Airfield", "Ctrl+A", f.showAirfieldSelectionWindow);
        if (ImGui::BeginMenu(tr("Reset Position"))) {
            drawResetPositionMenu();
            ImGui::EndMenu();
        }
        ImGui::Separator();
        // Exit pushes SDL_QUIT instead of stopping directly, so shutdown goes through the event
        // loop's quit handling.
        if (ImGui::MenuItem(tr("Exit"), "ESC")) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
        ImGui::EndMenu();
    }

    if (ImGui::BeginMenu(tr("Camera"))) {
        toggleItem("Settings", "Ctrl+C", f.showCameraConfigurationWindow);
        ImGui::EndMenu();
    }

    if (ImGui::BeginMenu(tr("Controller"))) {
        toggleItem("Settings", "Ctrl+J", f.showControllerSettingsWindow);
        // Each item bound to a setting is skipped without settings, because it writes through that
        // pointer.
        if (settings) settingCheckItem("Show Your Gimbals", "show_stick_gimbals", settings->show_stick_gimbals);
        if (ImGui::BeginMenu(tr("Other Modes"))) {
            // Without an inputState the current mode counts as 0, which excludes nothing, so all
            // four modes 1 to 4 are offered.
            const int current = inputState ? inputState->stickMode : 0;
            // SelectableDontClosePopup keeps Other Modes open after a click, so several modes can
            // be ticked in one visit. The flag must be popped after the loop.
            ImGui::PushItemFlag(ImGuiItemFlags_SelectableDontClosePopup, true);
            for (int mode : otherStickModes(current)) {
                char label[64];
                // The translated format is filled in: "Mode %d" with mode 3 becomes "Mode 3". The
                // 64-byte buffer truncates a longer translation.
                std::snprintf(label, sizeof label, tr("Mode %d"), mode);
                // Bit `mode` of the mask marks that mode's gimbal as shown; bit 0 is never used.
                // For example, mask 10 (binary 1010) shows modes 1 and 3.
                const bool shown = settings && (settings->gimbal_other_modes & (1 << mode)) != 0;
                if (ImGui::MenuItem(label, nullptr, shown) && settings) {
                    settings->gimbal_other_modes = toggledOtherModes(settings->gimbal_other_modes, mode);
                    saveSetting("gimbal_other_modes", std::to_string(settings->gimbal_other_modes));
                }
            }
            ImGui::PopItemFlag();
            ImGui::EndMenu();
        }
        ImGui::EndMenu();
    }

    if (ImGui::BeginMenu(tr("Multiplayer"))) {
        toggleItem("Server Browser", "Ctrl+P", f.showServerBrowserWindow);
        toggleItem("Chat", "Ctrl+H", f.showChatWindow);
        if (settings) settingCheckItem("Show Pilots name", "mp_show_pilot_names", settings->mp_show_pilot_names);
        ImGui::EndMenu();
    }

    if (ImGui::BeginMenu(tr("Training"))) {
        if (inputState && heliState) drawTrainingMenu(*inputState, *heliState);
        ImGui::EndMenu();
    }

    if (ImGui::BeginMenu(tr("Playback"))) {
        const bool recording = isRecording();
        // Start needs no replay playing or loading and no pending model or airfield reload; a
        // missing state counts as 0. Stop stays enabled while recording whatever startAllowed
        // says, so a recording can always be ended.
        const bool startAllowed = canStartRecording(replayMode() != ReplayMode::None || isReplayLoading(),
                                                    heliState ? heliState->modelReload : 0,
                                                    settings ? settings->airfieldReload : 0);
        if (ImGui::MenuItem(tr(recording ? "Stop Recording" : "Start Recording"), "Ctrl+R", false,
                            recording || startAllowed))
            toggleRecording();
        toggleItem("Flight Recordings", "Ctrl+L", f.showRecordingsWindow);
        ImGui::EndMenu();
    }

    if (ImGui::BeginMenu(tr("App"))) {
        toggleItem("Graphics", nullptr, f.showGraphicsWindow);
        if (ImGui::BeginMenu(tr("Language"))) {
            drawLanguageList();
            ImGui::EndMenu();
        }
        if (settings) settingCheckItem("Show Headspeed Graph", "show_headspeed_graph", settings->show_headspeed_graph);
        toggleItem("Screen Sharing", nullptr, f.showScreenSharingWindow);
        // Arms a 3-frame countdown only when none is pending, so repeated clicks do not restart
        // it.
        if (ImGui::MenuItem(tr("Take a Screenshot"), "F10")) requestScreenshot(readback.screenshotCountdown, 3);
        toggleItem("About Halvex Air", "CTRL+?", f.showAboutWindow);
        ImGui::EndMenu();
    }

    // The brand picture, right-aligned and centred in the bar.
    const UiImage* brand = loadUiImage("__brand_icon__", std::string("./") + "misc/halvex-air-b.png");
    // Skipped when the picture failed to load (null or no texture).
    if (brand && brand->textureId) {
        // The height is 22 px scaled and the width follows the aspect. At scale 1 with aspect 4
        // the picture is 88 by 22 px, placed 14 px from the right edge and centred vertically.
        const float h = 22.0f * s;
        const float w = brand->aspect * h;
        ImGui::SetCursorPosX(ImGui::GetWindowWidth() - w - 14.0f * s);
        ImGui::SetCursorPosY((ImGui::GetWindowHeight() - h) * 0.5f);
        ImGui::Image(brand->textureId, ImVec2(w, h));
    }
    ImGui::EndMainMenuBar();
}

// Fills the Reset Position submenu for the current airfield. Without settings or heli state
// nothing is drawn, and the submenu stays empty.
void HelloTriangleApplication::drawResetPositionMenu() {
    if (!settings || !heliState) return;
    const std::string& airfield = settings->airfield;
    ImGui::TextDisabled("%s", airfieldDisplayName(airfield));
    ImGui::Separator();

    // A stored entry for this airfield means a custom start position is in use.
    const bool custom = settings->resetPositions.count(airfield) != 0;
    const bool replaying = replayMode() != ReplayMode::None;
    const HeliState& heli = *heliState;
    const bool canSet = canSetResetPosition(replaying, heli.airborneTime, heli.crashed, heli.waterEntered,
                                            isUnderWater(heli.position.x, heli.position.z));
    if (ImGui::MenuItem(tr("Set to the Model's Position"), nullptr, false, canSet)) {
        // Keeps x, z and yaw in memory and persists the same triple as text under
        // reset_pos_<airfield>. For example, 12.5, -3 and 1.5708 are stored as
        // "12.500,-3.000,1.571".
        settings->resetPositions[airfield] = {heli.position.x, heli.position.z, heli.yaw};
        saveSetting("reset_pos_" + airfield, resetPositionValue(heli.position.x, heli.position.z, heli.yaw));
    }
    // The tooltip either describes the effect or, while the item is disabled, explains how to make
    // it available.
    itemTooltip(canSet ? "After a crash or a reset the model starts here on this airfield, facing the way it faces now."
                       : "Land the model where it should start, facing the way it should, then choose this.");

    // Checked while no custom position exists and enabled only when one does, so it works as a
    // clear. erase and removeSetting drop the position from memory and from storage.
    if (ImGui::MenuItem(tr("Use the Default"), nullptr, !custom, custom)) {
        settings->resetPositions.erase(airfield);
        removeSetting("reset_pos_" + airfield);
    }
    ImGui::Separator();
    // Offered only outside a replay. resetHeli receives both state pointers.
    if (ImGui::MenuItem(tr("Reset the Model Now"), nullptr, false, !replaying)) resetHeli(heliState, settings);
}

void HelloTriangleApplication::drawAboutWindow() {
    UiFrameState& f = uiFrameState();
    if (!f.showAboutWindow) return;
    // Whether the window's contents are drawn depends on this call's result. ImGui::End runs in
    // both cases.
    if (beginStyledWindow("Halvex Air", &f.showAboutWindow, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::Text(tr("Version %s"), kVersion);
        const UiImage* logo = aboutLogoTexture();
        if (logo && logo->textureId) {
            const float available = ImGui::GetContentRegionAvail().x;
            // The logo is at most 200 px wide and centred in the remaining width: 300 px available
            // gives a 50 px indent. The height w / aspect keeps the proportions.
            const float w = std::min(200.0f, available);
            ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (available - w) * 0.5f);
            ImGui::Image(logo->textureId, ImVec2(w, w / logo->aspect));
        }
    }
    ImGui::End();
}

// Drawn on the foreground draw list, so it sits above every window without being a window itself.
// fpsBoxRect places it from the text size, frame height, display width and scale.
void HelloTriangleApplication::drawFpsBox() {
    const ImGuiIO& io = ImGui::GetIO();
    const float s = uiHandOver.scale;
    char text[32];
    // The frame rate is rounded to the nearest integer: 59.6 shows as 60.
    std::snprintf(text, sizeof text, tr("%d FPS"), int(std::lround(io.Framerate)));
    const ImVec2 size = ImGui::CalcTextSize(text);
    const UiRect box = fpsBoxRect(size, ImGui::GetFrameHeight(), io.DisplaySize.x, s);
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    // A corner radius of half the box height gives round ends. The fill is semi-transparent, with
    // alpha 170.
    draw->AddRectFilled(ImVec2(box.minX, box.minY), ImVec2(box.maxX, box.maxY), IM_COL32(14, 18, 28, 170),
                        (box.maxY - box.minY) * 0.5f);
    // The text is inset 12 by 5 scaled px from the box's top-left corner.
    draw->AddText(ImVec2(box.minX + 12.0f * s, box.minY + 5.0f * s), IM_COL32(255, 255, 255, 235), text);
}
