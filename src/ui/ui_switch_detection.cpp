// The Switch Detection window: assigns the throttle-hold or rescue function to a switch, either by
// watching for a switch flipped on or by picking it from the grid of the sixteen positions. "Apply"
// writes InputState and hold_switch / rescue_switch at once.
#include <algorithm>
#include <string>

#include <imgui.h>

#include "app/localisation.h"
#include "app/settings_store.h"
#include "render/HelloTriangleApplication.h"
#include "ui/switch_setup_logic.h"
#include "ui/switch_picker.h"
#include "ui/switch_sources.h"
#include "ui/ui_style.h"
#include "ui/ui_window.h"

// Runs each frame. switchDetectTarget 0 means closed, 1 throttle hold, and any other value rescue.
// detectedSwitch -2 means nothing detected or picked yet, and -1 means None.
void HelloTriangleApplication::drawSwitchDetectionWindow() {
    if (switchDetectTarget == 0) return;
    const float s = uiHandOver.scale;
    const ImGuiStyle& style = ImGui::GetStyle();

    // The states are captured once per frame and kept in switchFrameOn, so switchPickerButton
    // lights the sources that are on in this same frame.
    const SwitchStates states = captureSwitchStates();
    switchFrameOn = states.on;
    // In detect mode, detection compares the switches with the baseline taken when detect mode was
    // entered, and keeps the previous result when nothing new has flipped.
    if (!manualSwitchPick && states.hasSource())
        detectedSwitch = detectFunctionSwitch(states.on, functionSwitchBaseline, detectedSwitch);

    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The window is centred only when it appears; after that the position it was dragged to is
    // kept.
    ImGui::SetNextWindowPos(ImVec2(display.x / 2.0f, display.y / 2.0f), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    bool open = true;
    if (beginStyledWindow("Switch Detection", &open, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse)) {
        const float w = std::max(300.0f * s, ImGui::CalcTextSize(tr("Move with a switch for engaging the function.")).x);
        // Without inputState, Apply writes into this local, so only the saved setting changes.
        int32_t unused = -1;
        int32_t* targetSource = &unused;
        if (inputState) targetSource = switchDetectTarget == 1 ? &inputState->holdChannel : &inputState->rescueChannel;

        const ImVec4 titleColour(1.0f, 0.8f, 0.2f, 1.0f);
        centredSwitchText(w, tr(switchDetectTarget == 1 ? "Throttle Hold" : "Rescue"), &titleColour);
        centredSwitchText(w, tr(manualSwitchPick ? "Select the switch for engaging the function."
                                           : "Move with a switch for engaging the function."));
        ImGui::Spacing();

        if (manualSwitchPick) {
            // The present assignment is preselected, so Apply works at once.
            if (detectedSwitch == -2) detectedSwitch = std::max(-1, *targetSource);
            // The grid calls switchPickerButton once per source it lays out, with the cell width
            // to use.
            drawSwitchPickGrid(w, s, [this](int source, float width) { switchPickerButton(source, width); });
            // A pick of None (-1) shows no Selected line.
            if (detectedSwitch >= 0) {
                const std::string line = std::string(tr("Selected:")) + "  " + switchSourceName(detectedSwitch);
                centredSwitchText(w, line.c_str());
            }
        } else {
            drawSwitchIcon(w, 110.0f * s, detectedSwitch == -2);
            ImGui::Spacing();
            if (detectedSwitch == -2) {
                centredSwitchText(w, tr("Waiting for a switch..."));
            } else {
                const std::string text = std::string(tr("Detected:")) + "  " + switchSourceName(detectedSwitch);
                const ImVec2 textSize = ImGui::CalcTextSize(text.c_str());
                // The pill is padded 14 s on each side and 5 s above and below; a corner radius of
                // half its height rounds its ends fully.
                const ImVec2 pill(textSize.x + 28.0f * s, textSize.y + 10.0f * s);
                centerNextItem(w, pill.x);
                const ImVec2 p = ImGui::GetCursorScreenPos();
                ImDrawList* draw = ImGui::GetWindowDrawList();
                draw->AddRectFilled(p, ImVec2(p.x + pill.x, p.y + pill.y), IM_COL32(40, 170, 80, 255), pill.y / 2.0f);
                draw->AddText(ImVec2(p.x + 14.0f * s, p.y + 5.0f * s), IM_COL32(255, 255, 255, 255), text.c_str());
                // Draw-list calls do not move the layout cursor, so the Dummy reserves the pill's
                // space for the lines below.
                ImGui::Dummy(pill);
                centredSwitchText(w, tr("Move another switch to change it."));
            }
        }

        ImGui::Spacing();
        ImGui::Separator();
        ImGui::Spacing();
        const float buttonWidth = switchWindowButtonWidth();
        // Centres three equal buttons and the two gaps between them.
        centerNextItem(w, 3.0f * buttonWidth + 2.0f * style.ItemSpacing.x);

        ImGui::PushStyleColor(ImGuiCol_Button, style.Colors[ImGuiCol_ButtonActive]);
        // Apply stays disabled until a switch was detected or picked.
        ImGui::BeginDisabled(detectedSwitch == -2);
        if (ImGui::Button(tr("Apply"), ImVec2(buttonWidth, 0.0f))) {
            *targetSource = detectedSwitch;
            // The live input channel and the stored setting are written together, then the window
            // closes.
            saveSetting(functionSwitchKey(switchDetectTarget), switchSourceValue(detectedSwitch));
            switchDetectTarget = 0;
        }
        ImGui::EndDisabled();
        ImGui::PopStyleColor();

        ImGui::SameLine();
        // switchModeButton is told whether any switch source exists.
        if (switchModeButton(manualSwitchPick, states.hasSource(), buttonWidth)) {
            manualSwitchPick = !manualSwitchPick;
            if (!manualSwitchPick) {
                // Only a flip after this moment counts; the manual pick is dropped.
                detectedSwitch = -2;
                functionSwitchBaseline = switchBaselineFrom(states.on);
            }
        }

        ImGui::SameLine();
        if (ImGui::Button(tr("Cancel"), ImVec2(buttonWidth, 0.0f))) switchDetectTarget = 0;
    }
    ImGui::End();
    // Closing with the close dot leaves without saving, the same as Cancel.
    if (!open) switchDetectTarget = 0;
}

// The "##pick<source>" suffix gives each button a unique id even when two labels read the same.
void HelloTriangleApplication::switchPickerButton(int source, float width) {
    const float s = uiHandOver.scale;
    const ImGuiStyle& style = ImGui::GetStyle();
    const std::string label = switchPickLabel(source) + "##pick" + std::to_string(source);
    const float rowHeight = ImGui::GetFontSize() + 10.0f * s;
    const bool lit = switchSourceOn(switchFrameOn, source);

    // Narrower horizontal padding lets labels fit narrow grid cells; it is popped right after the
    // button.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0.4f * style.FramePadding.x, 5.0f * s));
    // A click selects this source; the selected source is drawn highlighted and a lit one as on.
    if (switchPickButton(label, ImVec2(width, rowHeight), source == detectedSwitch, lit)) detectedSwitch = source;
    ImGui::PopStyleVar();
}
