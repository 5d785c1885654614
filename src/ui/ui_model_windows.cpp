// The Model and Airfield Selection windows with their reload steps, the Model Configuration window
// (tuning cards and the headspeed card) and the Camera Configuration window.
#include <algorithm>
#include <numbers>
#include <string>

#include <imgui.h>

#include "app/entry/ReloadState.h"
#include "app/localisation.h"
#include "app/settings_store.h"
#include "net/game_client.h"
#include "render/HelloTriangleApplication.h"
#include "sim/stick_input.h"
#include "ui/model_windows_logic.h"
#include "ui/ui_frame.h"
#include "ui/ui_images.h"
#include "ui/ui_style.h"
#include "ui/ui_window.h"

namespace {

// The highlighted entry's picture at the list's height with rounded corners, or the missing note.
void drawSelectionPreview(const UiImage* image, float height) {
    // A null or untextured image shows a text note instead, and the row layout still holds.
    if (!image || !image->textureId) {
        ImGui::TextDisabled("%s", tr("(no preview image)"));
        return;
    }
    // The width follows the aspect at the list's height: aspect 1.5 at 200 px gives 300 by 200.
    const ImVec2 size(image->aspect * height, height);
    const ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddImageRounded(image->textureId, p, ImVec2(p.x + size.x, p.y + size.y),
                                                ImVec2(0.0f, 0.0f), ImVec2(1.0f, 1.0f), IM_COL32_WHITE, 10.0f,
                                                ImDrawFlags_RoundCornersAll);
    // The draw-list call does not move the layout cursor, so Dummy reserves the area for the items
    // that follow.
    ImGui::Dummy(size);
}

// A selection list box of the entries; a click highlights a row.
void drawSelectionList(const char* id, std::span<const SelectionEntry> entries, bool translated, int& row,
                       ImVec2 size) {
    // EndListBox is reached only when BeginListBox returned true, as the pairing requires.
    if (!ImGui::BeginListBox(id, size)) return;
    for (size_t i = 0; i < entries.size(); ++i) {
        const bool selected = int(i) == row;
        // An ID from the index keeps rows with equal labels apart.
        ImGui::PushID(int(i));
        // translated is true for airfields, whose names go through tr. Model names are shown as
        // stored.
        if (ImGui::Selectable(translated ? tr(entries[i].name) : entries[i].name, selected)) row = int(i);
        // Keyboard or gamepad navigation starts at the highlighted row.
        if (selected) ImGui::SetItemDefaultFocus();
        ImGui::PopID();
    }
    ImGui::EndListBox();
}

// The right-aligned "Select" button.
bool selectButton() {
    const ImGuiStyle& style = ImGui::GetStyle();
    const char* label = tr("Select");
    // Button width is the text width plus both frame paddings. The cursor moves to the window
    // width minus that width and the window padding, which puts the button's right edge at the
    // padding.
    ImGui::SetCursorPosX(ImGui::GetWindowWidth() - (ImGui::CalcTextSize(label).x + 2.0f * style.FramePadding.x) -
                         style.WindowPadding.x);
    return ImGui::Button(label);
}

// The header line of a settings card: the icon (or its empty space) and the title centred beside it.
void modelConfigGroupHeader(const char* title, const UiImage* icon) {
    const float lineHeight = ImGui::GetTextLineHeight();
    // The icon is 1.15 line heights and the title moves down by half the difference. A 20 px line
    // gives a 23 px icon and text 1.5 px lower. Dummy keeps the space when no icon loaded.
    const float iconSize = 1.15f * lineHeight;
    const ImVec2 start = ImGui::GetCursorPos();
    if (icon && icon->textureId) ImGui::Image(icon->textureId, ImVec2(iconSize, iconSize));
    else ImGui::Dummy(ImVec2(iconSize, iconSize));
    ImGui::SameLine(0.0f, 8.0f);
    ImGui::SetCursorPosY(start.y + (iconSize - lineHeight) * 0.5f);
    ImGui::TextUnformatted(tr(title));
    ImGui::Spacing();
}

// The headspeed card's gauge icon in the text colour.
void drawGaugeIcon(float iconSize) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 p = ImGui::GetCursorScreenPos();
    // The centre sits at 58% of the height to leave room for the arc.
    const ImVec2 centre(p.x + 0.5f * iconSize, p.y + 0.58f * iconSize);
    const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
    const float thickness = std::max(1.5f, 0.1f * iconSize);
    const float pi = std::numbers::pi_v<float>;
    // With y pointing down on screen, an arc from 0.85π to 2.15π runs over the top and leaves a
    // gap at the bottom. The needle points up and to the right. The line is at least 1.5 px thick.
    draw->PathArcTo(centre, 0.45f * iconSize, 0.85f * pi, 2.15f * pi, 16);
    draw->PathStroke(colour, 0, thickness);
    draw->AddLine(centre, ImVec2(centre.x + 0.26f * iconSize, centre.y - 0.24f * iconSize), colour, thickness);
    draw->AddCircleFilled(centre, 0.08f * iconSize, colour, 8);
    ImGui::Dummy(ImVec2(iconSize, iconSize));
}

}  // namespace

// Each frame, a deferred tuning reload is served first. Then Model Selection is drawn and the
// model's reload step is handled, then either the airfield's reload step or the Airfield Selection
// window.
void HelloTriangleApplication::drawSelectionWindows() {
    UiFrameState& frame = uiFrameState();
    ModelWindowsState& state = modelWindowsState();
    const float s = uiHandOver.scale;
    const ImGuiStyle& style = ImGui::GetStyle();
    // modelReload takes whatever serveDeferredTuningReload returns for it and the deferred flag,
    // before any code below reads it.
    if (heliState) heliState->modelReload = serveDeferredTuningReload(heliState->modelReload, &state.settingsReloadDeferred);

    // Model Selection.
    if (frame.showModelSelectionWindow) {
        // The highlight syncs to the saved model only on the frame the window opens. After that
        // the user's choice of row is kept. The current row is passed along as well.
        if (!state.modelSelectionWasOpen && settings)
            state.selectedModelRow = selectionRowOfId(kBuiltInModels, settings->model, state.selectedModelRow);
        state.modelSelectionWasOpen = true;
        if (beginStyledWindow("Model Selection", &frame.showModelSelectionWindow, ImGuiWindowFlags_AlwaysAutoResize)) {
            ImGui::TextUnformatted(tr("Model List:"));
            const float h = selectionListHeight(s, kUiBaseFontSize * s, style.ItemSpacing.y, style.FramePadding.y,
                                                int(kBuiltInModels.size()));
            drawSelectionList("##Model List", kBuiltInModels, false, state.selectedModelRow, ImVec2(260.0f * s, h));
            ImGui::SameLine();
            // selectedModelRow indexes kBuiltInModels directly, so it must stay within range.
            const SelectionEntry& model = kBuiltInModels[size_t(state.selectedModelRow)];
            // The preview is loaded from ./model/<id>/view.png under the model id as key.
            drawSelectionPreview(loadUiImage(model.id, std::string("./model/") + model.id + "/view.png"), h);
            ImGui::Dummy(ImVec2(0.0f, 16.0f));
            // Select only persists the choice and requests the reload. The window stays open until
            // modelReload reaches ReloadReloaded below.
            if (selectButton() && heliState) {
                saveSetting("model", model.id);
                heliState->modelReload = ReloadRequested;
                savedModel.clear();  // chosen during a replay: the model to keep when the replay ends
            }
            ImGui::Dummy(ImVec2(0.0f, 12.0f * s));
        }
        ImGui::End();
    } else {
        state.modelSelectionWasOpen = false;
    }
    // Once the reload has run, this advances it to the loading-screen step, closes the window and
    // marks the scene as not ready.
    if (heliState && heliState->modelReload == ReloadReloaded) {
        heliState->modelReload = ReloadLoadingScreen;
        frame.showModelSelectionWindow = false;
        frameControl.sceneReady = false;
    }

    // The airfield's reload step, or else Airfield Selection.
    if (settings && settings->airfieldReload == ReloadReloaded) {
        settings->airfieldReload = ReloadLoadingScreen;
        frame.showAirfieldSelectionWindow = false;
        frameControl.sceneReady = false;
    } else if (frame.showAirfieldSelectionWindow) {
        if (beginStyledWindow("Airfield Selection", &frame.showAirfieldSelectionWindow,
                              ImGuiWindowFlags_AlwaysAutoResize)) {
            ImGui::TextUnformatted(tr("Airfield List:"));
            const float h = selectionListHeight(s, kUiBaseFontSize * s, style.ItemSpacing.y, style.FramePadding.y,
                                                int(kBuiltInAirfields.size()));
            drawSelectionList("##Airfield List", kBuiltInAirfields, true, state.selectedAirfieldRow,
                              ImVec2(260.0f * s, h));
            ImGui::SameLine();
            const SelectionEntry& airfield = kBuiltInAirfields[size_t(state.selectedAirfieldRow)];
            drawSelectionPreview(airfieldPreviewTexture(airfield.id), h);
            ImGui::Dummy(ImVec2(0.0f, 16.0f));
            // Only Connected locks the airfield here, while the training menu also locks during
            // Connecting.
            const bool locked = gameConnectionState() == GameConnectionState::Connected;
            if (locked) {
                ImGui::TextColored(ImVec4(1.0f, 0.6f, 0.2f, 1.0f), "%s",
                                   tr("Airfield is locked while connected to a multiplayer server."));
                // BeginDisabled greys out Select and the spacing after it. EndDisabled must be
                // reached in the same frame, which the matching locked check ensures.
                ImGui::BeginDisabled();
            }
            if (selectButton() && settings) {
                saveSetting("airfield", airfield.id);
                settings->airfieldReload = ReloadRequested;
                savedAirfield.clear();  // chosen during a replay: the airfield to keep when the replay ends
            }
            ImGui::Dummy(ImVec2(0.0f, 12.0f * s));
            if (locked) ImGui::EndDisabled();
        }
        ImGui::End();
    }
}

void HelloTriangleApplication::drawModelConfigurationWindow() {
    UiFrameState& frame = uiFrameState();
    if (!frame.showModelConfigurationWindow) return;
    if (beginStyledWindow("Model Configuration", &frame.showModelConfigurationWindow,
                          ImGuiWindowFlags_AlwaysAutoResize)) {
        const float s = uiHandOver.scale;
        const ImGuiStyle& style = ImGui::GetStyle();
        // The cards below take fixed index ranges 0-2, 3-4 and 5-7, so the list must hold at least
        // 8 fields in that order.
        const auto& fields = tuningFields();
        const float fieldWidth = 220.0f * s;
        float widestLabel = 0.0f;
        for (const TuningField& field : fields) widestLabel = std::max(widestLabel, ImGui::CalcTextSize(tr(field.label)).x);
        // Every card gets the width of the widest row. For example, a label of 120 px, inner
        // spacing of 4 px, a 220 px field, 8 px window padding and the extra 8 give 368 px.
        const float cardWidth = widestLabel + style.ItemInnerSpacing.x + fieldWidth + 2.0f * style.WindowPadding.x + 8.0f;
        const bool twoColumns = modelConfigTwoColumns(ImGui::GetIO().DisplaySize.y);

        const auto field = [&](const TuningField& f) {
            // f.value is a pointer to a member, resolved on uiHandOver.tuning, so the input edits
            // the live tuning value.
            float& value = uiHandOver.tuning.*(f.value);
            // Frames without an edit stop here. An edit is clamped, saved as text, and then
            // reloadAfterTuning decides the model reload with the shared deferred flag.
            if (!ImGui::InputFloat(tr(f.label), &value, f.step, f.step, f.format)) return;
            value = clampTuningValue(f, value);
            saveSetting(f.key, tuningSettingText(f, value));
            if (heliState)
                heliState->modelReload = reloadAfterTuning(heliState->modelReload,
                                                           &modelWindowsState().settingsReloadDeferred);
        };
        const auto fieldCard = [&](const char* id, const char* title, const char* iconKey, const char* iconPath,
                                   size_t first, size_t count) {
            beginConfigGroup(cardWidth, fieldWidth, id);
            modelConfigGroupHeader(title, loadUiImage(iconKey, iconPath));
            for (size_t i = first; i < first + count; ++i) field(fields[i]);
            endConfigGroup();
        };

        // In two columns, Cyclic and Pitch form the left group and Tail and Headspeed the right.
        // Otherwise all four cards stack.
        if (twoColumns) ImGui::BeginGroup();
        fieldCard("##CyclicGroup", "Cyclic", "__icon_cyclic__", "./misc/icon_cyclic.png", 0, 3);
        fieldCard("##PitchGroup", "Collective Pitch", "__icon_pitch__", "./misc/icon_pitch.png", 3, 2);
        if (twoColumns) {
            ImGui::EndGroup();
            ImGui::SameLine();
            ImGui::BeginGroup();
        }
        fieldCard("##TailGroup", "Tail", "__icon_tail__", "./misc/icon_tail.png", 5, 3);

        // Headspeed card.
        beginConfigGroup(cardWidth, fieldWidth, "##HeadspeedGroup");
        {
            const float lineHeight = ImGui::GetTextLineHeight();
            const float iconSize = 1.15f * lineHeight;
            const float startY = ImGui::GetCursorPosY();
            drawGaugeIcon(iconSize);
            ImGui::SameLine(0.0f, 8.0f);
            ImGui::SetCursorPosY(startY + (iconSize - lineHeight) * 0.5f);
            ImGui::TextUnformatted(tr("Headspeed"));
            ImGui::Spacing();
            // The ## suffix gives the button its own ID. A click toggles the headspeed window.
            if (ImGui::Button(tr("Headspeed...##open"))) showHeadspeedWindow = !showHeadspeedWindow;
            ImGui::SameLine();
            // Moves the status text down to the button's vertical centre.
            ImGui::SetCursorPosY(ImGui::GetCursorPosY() + (ImGui::GetFrameHeight() - lineHeight) * 0.5f);
            if (inputState && flightParams && settings) {
                // A channel index of 0 or above counts as assigned.
                const bool assigned = inputState->headspeedChannelA >= 0 || inputState->headspeedChannelB >= 0;
                const float rpm = targetHeadspeed(settings, flightParams, inputState);
                ImGui::TextDisabled("%s", headspeedCardText(assigned, inputState->headspeedPosition, rpm).c_str());
            } else {
                // NewLine keeps the card's height when the input, flight or settings data is
                // missing.
                ImGui::NewLine();
            }
        }
        endConfigGroup();
        if (twoColumns) ImGui::EndGroup();

        // Updated only on frames whose contents are drawn, so a collapsed window leaves the last
        // rectangle.
        modelConfigWindowRect = {ImGui::GetWindowPos(), ImGui::GetWindowSize()};
    }
    ImGui::End();
}

void HelloTriangleApplication::drawCameraConfigurationWindow() {
    UiFrameState& frame = uiFrameState();
    if (!frame.showCameraConfigurationWindow) return;
    if (beginStyledWindow("Camera Configuration", &frame.showCameraConfigurationWindow,
                          ImGuiWindowFlags_AlwaysAutoResize)) {
        // Speed moves in steps of 50. An edit is clamped, copied into the live camera state and
        // saved, and the same reload rule as the tuning fields applies.
        if (ImGui::InputFloat(tr("Speed"), &uiHandOver.tuning.camSpeed, 50.0f, 50.0f, "%.0f \xC2\xB0/s")) {
            uiHandOver.tuning.camSpeed = clampCameraSpeed(uiHandOver.tuning.camSpeed);
            if (cameraState) cameraState->camSpeed = uiHandOver.tuning.camSpeed;
            saveSetting("cam_speed", settingNumberText(uiHandOver.tuning.camSpeed));
            if (heliState)
                heliState->modelReload = reloadAfterTuning(heliState->modelReload,
                                                           &modelWindowsState().settingsReloadDeferred);
        }
        ImGui::Checkbox(tr("Adaptive Zoom"), &uiHandOver.tuning.camAdaptive);
        // Checkbox flips only the tuning copy. The comparison applies and saves the change once,
        // on the frame it differs from cameraState, instead of writing every frame. Without
        // cameraState nothing is applied or saved.
        if (cameraState && uiHandOver.tuning.camAdaptive != cameraState->camAdaptive) {
            cameraState->camAdaptive = uiHandOver.tuning.camAdaptive;
            saveSetting("cam_adaptive", uiHandOver.tuning.camAdaptive ? "1" : "0");
        }
    }
    ImGui::End();
}
