// The Headspeed window (which switch selects IDLE 1..3, and the current model's three headspeeds) and
// the Headspeed Switch window that finds that switch by movement or from a list. Every change goes to
// InputState / Settings and the settings file in the same frame.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <imgui.h>

#include "app/localisation.h"
#include "app/settings_store.h"
#include "render/HelloTriangleApplication.h"
#include "sim/stick_input.h"
#include "ui/switch_picker.h"
#include "ui/switch_setup_logic.h"
#include "ui/switch_sources.h"
#include "ui/ui_style.h"
#include "ui/ui_window.h"

namespace {

// Accent colour handed to drawSwitchCardFace for the switch card. The chip behind the switch name
// uses the same RGB at alpha 80 once a switch is set.
constexpr ImU32 kHeadspeedBlue = IM_COL32(60, 170, 240, 255);
// Marks an empty slot in switchPicks. The slots are only ever tested with ">= 0", so this value
// and any other negative value both read as "not picked". The picker button stores it for its
// negative "none" entry, and leaving manual mode resets both slots to it.
constexpr int kNoPick = -2;

}  // namespace

void HelloTriangleApplication::drawHeadspeedWindow() {
    // With the window hidden or any of the four pointers null, the child switch window is closed
    // too. Clearing headspeedWindowWasOpen makes the next opening count as an appearance, so that
    // frame takes focus again.
    if (!showHeadspeedWindow || !inputState || !settings || !flightParams) {
        showHeadspeedSwitchWindow = false;
        headspeedWindowWasOpen = false;
        return;
    }
    const float s = uiHandOver.scale;
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    InputState* input = inputState;

    float x = 0.0f, y = 0.0f;
    // The window goes beside the model config window when headspeedWindowBeside finds room, and is
    // centred on the display otherwise. ImGuiCond_Appearing applies the position only on the frame
    // the window appears, so the user can drag it afterwards.
    if (headspeedWindowBeside(modelConfigWindowRect[0].x, modelConfigWindowRect[0].y, modelConfigWindowRect[1].x,
                              display.x, s, &x, &y))
        ImGui::SetNextWindowPos(ImVec2(x, y), ImGuiCond_Appearing);
    else
        ImGui::SetNextWindowPos(ImVec2(display.x / 2.0f, display.y / 2.0f), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    // Focus is requested only on the first open frame; doing it every frame would pull focus back
    // from every other window.
    if (!headspeedWindowWasOpen) ImGui::SetNextWindowFocus();

    // Rounded to the nearest whole RPM, so a ratedRpm of 1849.6 shows and resets as 1850.
    const int rated = static_cast<int>(std::lround(flightParams->ratedRpm));
    if (beginStyledWindow("Headspeed", &showHeadspeedWindow, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::TextUnformatted(settings->model.c_str());
        ImGui::SameLine();
        ImGui::TextDisabled(tr("- model headspeed %d RPM"), rated);
        // A channel of -1 means unassigned, which is what Clear writes. One valid channel is
        // enough to count as set.
        const bool switchSet = input->headspeedChannelA >= 0 || input->headspeedChannelB >= 0;
        const float cardWidth = 540.0f * s;
        const float lineHeight = ImGui::GetTextLineHeight();

        // The switch card.
        beginCard("##hsSwitchCard", cardWidth, 10.0f * s, 0);
        ImGui::TextDisabled("%s", tr("HEADSPEED SWITCH"));
        {
            ImDrawList* draw = ImGui::GetWindowDrawList();
            const ImVec2 o = ImGui::GetCursorScreenPos();
            // Face width is the card width less the window padding on both sides. The height holds
            // two text lines, the title and the chip, plus a 14*s margin.
            const float w = cardWidth - 2.0f * style.WindowPadding.x - 2.0f;
            const float h = 2.0f * lineHeight + 14.0f * s;
            const ImVec2 titleAt =
                drawSwitchCardFace(draw, o, ImVec2(w, h), kHeadspeedBlue, tr("Headspeed Switch"), s);
            const float textX = titleAt.x;
            const float titleY = titleAt.y;
            const std::string chip = headspeedSwitchChip(input->headspeedChannelA, input->headspeedChannelB);
            const ImVec2 chipText = ImGui::CalcTextSize(chip.c_str());
            const float chipY = titleY + lineHeight + 4.0f * s;
            draw->AddRectFilled(ImVec2(textX, chipY), ImVec2(textX + chipText.x + 16.0f * s, chipY + lineHeight),
                                switchSet ? IM_COL32(60, 170, 240, 80) : IM_COL32(255, 255, 255, 20), lineHeight / 2.0f);
            draw->AddText(ImVec2(textX + 8.0f * s, chipY),
                          switchSet ? IM_COL32(255, 255, 255, 255) : ImGui::GetColorU32(ImGuiCol_TextDisabled),
                          chip.c_str());

            // Set and Clear share one width, measured from the "Clear" text, so the pair lines up.
            const float buttonWidth = 2.0f * style.FramePadding.x + ImGui::CalcTextSize(tr("Clear")).x + 12.0f * s;
            const float buttonY = o.y + (h - ImGui::GetFrameHeight()) / 2.0f;
            // Set sits 12*s from the right edge of the face. When Clear is also shown, Set moves
            // left by one button width plus spacing, so Clear takes the rightmost place.
            float bx = o.x + w - 12.0f * s - buttonWidth;
            if (switchSet) bx -= buttonWidth + style.ItemSpacing.x;
            ImGui::SetCursorScreenPos(ImVec2(bx, buttonY));
            if (ImGui::Button(tr("Set##hs"), ImVec2(buttonWidth, 0.0f))) {
                const SwitchStates states = captureSwitchStates();
                // With no radio source, the window opens straight in manual list mode.
                switchManualPick = !states.hasSource();
                switchPicks = headspeedPicksAtSet(states.hasSource(), input->headspeedChannelA, input->headspeedChannelB);
                switchPickSlot = 0;
                // The baseline is the on-state at the moment Set is pressed. Detection then looks
                // for change relative to it, so a switch already held on is not taken as movement.
                switchBaseline = switchBaselineFrom(states.on);
                showHeadspeedSwitchWindow = true;
            }
            if (switchSet) {
                ImGui::SameLine();
                if (ImGui::Button(tr("Clear##hs"), ImVec2(buttonWidth, 0.0f))) {
                    input->headspeedChannelA = -1;
                    input->headspeedChannelB = -1;
                    saveSetting("headspeed_switch", headspeedSwitchValue(-1, -1));
                }
            }
            // The buttons were placed with an absolute cursor. Moving the cursor below the face
            // and adding a Dummy of width w gives the card and the auto-resizing window a layout
            // item that spans the drawn face.
            ImGui::SetCursorScreenPos(ImVec2(o.x, o.y + h + style.ItemSpacing.y));
            ImGui::Dummy(ImVec2(w, 0.0f));
        }
        endCard();

        // The channels are read again here instead of using switchSet, so a Clear pressed earlier
        // in this frame swaps the idle card for this hint at once.
        if (!(input->headspeedChannelA >= 0 || input->headspeedChannelB >= 0)) {
            // snprintf cuts a translation that is longer than the 320-byte buffer.
            char text[320];
            std::snprintf(text, sizeof text,
                          tr("Set a 3-position switch to fly with three headspeeds - IDLE 1, 2 and 3. Until then the "
                             "model flies at its own %d RPM."),
                          rated);
            ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + cardWidth);
            ImGui::TextDisabled("%s", text);
            ImGui::PopTextWrapPos();
        } else {
            // The idle headspeeds of the current model.
            std::array<int, 3> speeds = modelHeadspeeds(settings, flightParams);
            const int lo = minHeadspeed(flightParams);
            const int hi = maxHeadspeed(flightParams);
            // The position dot lights only when captureSwitchStates reports a source.
            const bool radioPresent = captureSwitchStates().hasSource();
            beginCard("##hsIdleCard", cardWidth, 10.0f * s, 0);
            ImGui::TextDisabled("%s", tr("IDLE HEADSPEEDS"));
            char widestLabel[48];
            // Label width is taken from the "IDLE 3" text, so every row's input field starts at
            // the same x.
            std::snprintf(widestLabel, sizeof widestLabel, tr("IDLE %d"), 3);
            const float labelWidth = ImGui::CalcTextSize(widestLabel).x;
            for (int j = 0; j < 3; ++j) {
                // Without channel B, only IDLE 1 and 2 exist (as the tooltip states), so the third
                // row is disabled.
                const bool disabled = j == 2 && input->headspeedChannelB < 0;
                ImGui::PushID(j);
                ImGui::BeginDisabled(disabled);
                ImDrawList* draw = ImGui::GetWindowDrawList();
                const ImVec2 p = ImGui::GetCursorScreenPos();
                const float rowHeight = ImGui::GetFrameHeight();
                const ImVec2 dot(p.x + 0.35f * lineHeight, p.y + rowHeight / 2.0f);
                // headspeedPosition is compared with the row index 0..2, so position 0 lights IDLE
                // 1.
                const bool glowing = radioPresent && !disabled && input->headspeedPosition == j;
                if (glowing) {
                    // Three concentric discs form a halo: each is smaller and more opaque than the
                    // one before, ending in a solid core.
                    draw->AddCircleFilled(dot, 0.6f * lineHeight, IM_COL32(80, 240, 90, 40), 24);
                    draw->AddCircleFilled(dot, 0.435f * lineHeight, IM_COL32(60, 240, 90, 70), 24);
                    draw->AddCircleFilled(dot, 0.3f * lineHeight, IM_COL32(80, 240, 110, 255), 24);
                } else {
                    draw->AddCircleFilled(dot, 0.3f * lineHeight, IM_COL32(70, 74, 84, 255), 24);
                }
                draw->AddCircle(dot, 0.3f * lineHeight, IM_COL32(0, 0, 0, 120), 24, 1.0f);
                char label[48];
                std::snprintf(label, sizeof label, tr("IDLE %d"), j + 1);
                // BeginDisabled lowers style.Alpha, and raw draw-list text does not pick that up
                // by itself. Multiplying it in here dims the label of a disabled row to match its
                // widgets.
                const ImVec4 labelColour = glowing ? ImVec4(0.45f, 0.85f, 1.0f, 1.0f) : style.Colors[ImGuiCol_Text];
                draw->AddText(ImVec2(dot.x + 0.7f * lineHeight, p.y + (rowHeight - lineHeight) / 2.0f),
                              ImGui::ColorConvertFloat4ToU32(ImVec4(labelColour.x, labelColour.y, labelColour.z,
                                                                    labelColour.w * style.Alpha)),
                              label);
                ImGui::SetCursorScreenPos(ImVec2(dot.x + lineHeight + labelWidth + 14.0f * s, p.y));
                ImGui::SetNextItemWidth(210.0f * s);
                int value = speeds[j];
                // The step is 10 RPM, and the fast step is 100. The value is clamped to [lo, hi]
                // and saved only when the clamped result differs, so typing past hi while hi is
                // already stored writes nothing.
                if (ImGui::InputInt("##rpm", &value, 10, 100)) {
                    value = clampIdleHeadspeed(value, lo, hi);
                    if (value != speeds[j]) {
                        speeds[j] = value;
                        saveIdleHeadspeeds(speeds[0], speeds[1], speeds[2]);
                    }
                }
                ImGui::SameLine();
                ImGui::TextUnformatted(tr("RPM"));
                ImGui::EndDisabled();
                // Disabled items report no hover. The row's rectangle is therefore hit-tested by
                // hand across the full card width, together with a window-hover check that allows
                // disabled items.
                if (disabled && ImGui::IsMouseHoveringRect(p, ImVec2(p.x + cardWidth, p.y + rowHeight)) &&
                    ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenDisabled))
                    ImGui::SetTooltip("%s", tr("A 2-position switch has IDLE 1 and IDLE 2 only."));
                ImGui::PopID();
            }
            // Sets all three idle speeds back to the model's rated RPM, in memory and on disk.
            if (ImGui::Button(tr("Reset to model headspeed"))) saveIdleHeadspeeds(rated, rated, rated);
            endCard();
        }
    }
    ImGui::End();
    // Recorded after End, so a close button pressed this frame is seen on the next frame. The
    // switch window is drawn only while this window stays open; closing this one also closes it.
    headspeedWindowWasOpen = showHeadspeedWindow;
    if (showHeadspeedWindow)
        drawHeadspeedSwitchWindow();
    else
        showHeadspeedSwitchWindow = false;
}

void HelloTriangleApplication::saveIdleHeadspeeds(int idle1, int idle2, int idle3) {
    // Does nothing without settings. The three speeds go into the map entry for the current model
    // and are saved under "headspeed_" plus the model name, so each model keeps its own trio.
    if (!settings) return;
    const std::array<int, 3> rpm{idle1, idle2, idle3};
    settings->headspeeds[settings->model] = {idle1, idle2, idle3};
    saveSetting("headspeed_" + settings->model, idleHeadspeedsValue(rpm));
}

void HelloTriangleApplication::drawHeadspeedSwitchWindow() {
    if (!showHeadspeedSwitchWindow || !inputState) return;
    const float s = uiHandOver.scale;
    const ImGuiStyle& style = ImGui::GetStyle();
    InputState* input = inputState;

    const SwitchStates states = captureSwitchStates();
    // Kept for headspeedSwitchPickerButton, which the grid calls back, so every picker button
    // lights from the same snapshot taken this frame.
    switchFrameOn = states.on;
    // Automatic detection runs only outside manual mode and while a source exists. It fills
    // switchPicks from changes against switchBaseline.
    if (!switchManualPick && states.hasSource()) detectHeadspeedSwitch(states.on, switchBaseline, switchPicks);

    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(display.x / 2.0f, display.y / 2.0f), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    // Cleared by the window's close button and applied after End, like Cancel.
    bool open = true;
    if (beginStyledWindow("Headspeed Switch", &open, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse)) {
        // Content width is at least 320*s, or the width of the longer instruction if that is
        // wider.
        const float c = std::max(320.0f * s, ImGui::CalcTextSize(tr("Select the switch positions of IDLE 1 and IDLE 3.")).x);
        const float lineHeight = ImGui::GetTextLineHeight();
        const float pillHeight = lineHeight + 12.0f * s;
        centredSwitchText(c, tr(switchManualPick ? "Select the switch positions of IDLE 1 and IDLE 3."
                                           : "Move the switch through all its positions."));

        // The two slots.
        const float slotWidth = (c - style.ItemSpacing.x) / 2.0f;
        for (int slot = 0; slot < 2; ++slot) {
            const int pick = switchPicks[slot];
            std::string value = pick >= 0 ? switchSourceName(pick) : "...";
            // Once IDLE 1 is picked, an empty IDLE 3 shows "none" rather than dots, because Apply
            // needs only the first slot.
            if (slot == 1 && pick < 0 && switchPicks[0] >= 0) value = tr("none");
            // The "##slot" suffix keeps each button's ID fixed while its visible text changes.
            const std::string label = std::string(tr(slot == 0 ? "IDLE 1:" : "IDLE 3:")) + "  " + value + "##slot" +
                                      std::to_string(slot);
            ImVec4 colour(1, 1, 1, 0.08f);
            // A slot turns green while its picked source is on. In manual mode, the slot being
            // filled takes the ButtonActive colour instead.
            if (switchSourceOn(states.on, pick))
                colour = ImVec4(0.16f, 0.62f, 0.32f, 1.0f);
            else if (switchManualPick && switchPickSlot == slot)
                colour = style.Colors[ImGuiCol_ButtonActive];
            if (slot == 1) ImGui::SameLine();
            ImGui::PushStyleColor(ImGuiCol_Button, colour);
            ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, pillHeight / 2.0f);
            // Clicks choose the slot to fill only in manual mode; in detection mode the pills only
            // display.
            if (ImGui::Button(label.c_str(), ImVec2(slotWidth, pillHeight)) && switchManualPick) switchPickSlot = slot;
            ImGui::PopStyleVar();
            ImGui::PopStyleColor();
        }

        if (switchPicks[0] >= 0) {
            const std::string lead = std::string(tr("Switch now:")) + "  ";
            char position[32];
            // Shows the IDLE number that headspeedSwitchNow derives from the picks and the current
            // switch states.
            std::snprintf(position, sizeof position, "%s %d", tr("IDLE"), headspeedSwitchNow(switchPicks, states.on));
            centerNextItem(c, ImGui::CalcTextSize(lead.c_str()).x + ImGui::CalcTextSize(position).x);
            ImGui::TextUnformatted(lead.c_str());
            ImGui::SameLine(0.0f, 0.0f);
            ImGui::TextColored(ImVec4(0.45f, 0.85f, 1.0f, 1.0f), "%s", position);
        }

        if (switchManualPick) {
            drawSwitchPickGrid(c, s, [this](int source, float width) { headspeedSwitchPickerButton(source, width); });
        } else {
            // The last argument is true until the second end position has been found.
            drawSwitchIcon(c, 90.0f * s, switchPicks[1] < 0);
            const char* hint = switchPicks[0] < 0   ? tr("Waiting for the switch...")
                               : switchPicks[1] < 0 ? tr("Now its other end position...")
                                                    : tr("Got it - IDLE 1 and 3 the wrong way round? Swap.");
            centerNextItem(c, ImGui::CalcTextSize(hint).x);
            ImGui::TextDisabled("%s", hint);
        }

        ImGui::Separator();
        const float buttonWidth = switchWindowButtonWidth();
        centerNextItem(c, 4.0f * buttonWidth + 3.0f * style.ItemSpacing.x);

        ImGui::PushStyleColor(ImGuiCol_Button, style.Colors[ImGuiCol_ButtonActive]);
        // Apply needs only IDLE 1. It turns the picks into channels, stores them in InputState,
        // saves them, and closes the window.
        ImGui::BeginDisabled(switchPicks[0] < 0);
        if (ImGui::Button(tr("Apply"), ImVec2(buttonWidth, 0.0f))) {
            const std::array<int, 2> channels = headspeedPicksToChannels(switchPicks);
            input->headspeedChannelA = channels[0];
            input->headspeedChannelB = channels[1];
            saveSetting("headspeed_switch", headspeedSwitchValue(channels[0], channels[1]));
            showHeadspeedSwitchWindow = false;
        }
        ImGui::EndDisabled();
        ImGui::PopStyleColor();

        ImGui::SameLine();
        ImGui::BeginDisabled(switchPicks[0] < 0 || switchPicks[1] < 0);
        // Swap needs both slots filled; it exchanges which end is IDLE 1 and which is IDLE 3.
        if (ImGui::Button(tr("Swap"), ImVec2(buttonWidth, 0.0f))) std::swap(switchPicks[0], switchPicks[1]);
        ImGui::EndDisabled();

        ImGui::SameLine();
        // Every toggle restarts at slot 0. Entering detection empties both picks and takes a new
        // baseline, so positions held now are not read as movement. Entering manual mode keeps the
        // current picks.
        if (switchModeButton(switchManualPick, states.hasSource(), buttonWidth)) {
            switchPickSlot = 0;
            switchManualPick = !switchManualPick;
            if (!switchManualPick) {
                switchPicks = {kNoPick, kNoPick};
                switchBaseline = switchBaselineFrom(states.on);
            }
        }

        ImGui::SameLine();
        if (ImGui::Button(tr("Cancel"), ImVec2(buttonWidth, 0.0f))) showHeadspeedSwitchWindow = false;
    }
    ImGui::End();
    if (!open) showHeadspeedSwitchWindow = false;
}

void HelloTriangleApplication::headspeedSwitchPickerButton(int source, float width) {
    const float s = uiHandOver.scale;
    const std::string label = switchPickLabel(source) + "##hspick" + std::to_string(source);
    const float height = ImGui::GetTextLineHeight() + 12.0f * s;
    // Negative sources are the grid's "none" entry. That entry shows as chosen while the active
    // slot is empty.
    const int activePick = switchPicks[switchPickSlot];
    const bool chosen = source < 0 ? activePick < 0 : activePick == source;
    if (switchPickButton(label, ImVec2(width, height), chosen, switchSourceOn(switchFrameOn, source))) {
        // A pick into slot 0 moves the cursor to slot 1, so two clicks fill both ends. Later picks
        // keep replacing slot 1.
        switchPicks[switchPickSlot] = source < 0 ? kNoPick : source;
        if (switchPickSlot == 0) switchPickSlot = 1;
    }
}
