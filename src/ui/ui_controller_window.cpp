// The Controller Settings page: stick mode and live channel bars, the throttle-hold and rescue switch
// rows whose "Set" starts switch detection, and the radio's connection state. Every change is
// written to InputState (or Settings) and the settings file in the same frame.
#include <algorithm>
#include <cstdio>
#include <string>

#include <imgui.h>

#include "app/localisation.h"
#include "app/settings_store.h"
#include "render/HelloTriangleApplication.h"
#include "sim/radio_link.h"
#include "ui/switch_picker.h"
#include "ui/switch_setup_logic.h"
#include "ui/switch_sources.h"
#include "ui/ui_style.h"
#include "ui/ui_window.h"

namespace {

// Widest "+100%": the percentage column's width.
constexpr const char* kWidestPercent = "+100%";

// The style colour packed as ImU32, the form the draw-list calls take.
ImU32 styleColour(ImGuiCol colour) { return ImGui::GetColorU32(colour); }

}  // namespace

void HelloTriangleApplication::drawControllerSettings() {
    // Every pixel size below is multiplied by this UI scale.
    const float s = uiHandOver.scale;
    const ImGuiStyle& style = ImGui::GetStyle();
    // May be null; each read below checks it, so the bars show zero and no mode is selected.
    InputState* input = inputState;

    // Card sizes.
    float c = 0.0f;
    // The label column fits the widest translated axis name, so the four bars line up in any
    // language.
    for (const char* label : {"Aileron", "Elevator", "Rudder", "Pitch"}) c = std::max(c, ImGui::CalcTextSize(tr(label)).x);
    const float labelWidth = c + 12.0f * s;
    const float barWidth = 150.0f * s;
    char modeLabel[96];
    // "Mode 4" is measured as the sample item width; the buffer is then reused for each label.
    std::snprintf(modeLabel, sizeof modeLabel, tr("Mode %d"), 4);
    const float modeItemWidth = ImGui::CalcTextSize(modeLabel).x + 2.0f * style.FramePadding.x + 40.0f * s;
    const float percentWidth = ImGui::CalcTextSize(kWidestPercent).x;
    // Sums the paddings, the mode column, the 24 s gap between groups, the 8 s gap before the
    // percentages, the label, the bar and the percentage column, plus 4 px of slack. These figures
    // must match the SameLine gap and drawChannelBar's reserved width.
    const float cardWidth = 2.0f * style.WindowPadding.x + modeItemWidth + 24.0f * s + 8.0f * s + labelWidth +
                            barWidth + percentWidth + 4.0f;

    // STICKS
    beginCard("##SticksCard", cardWidth, 10.0f * s, 0);
    ImGui::TextDisabled("%s", tr("STICKS"));
    ImGui::Spacing();
    ImGui::BeginGroup();
    ImGui::TextUnformatted(tr("Stick Mode"));
    for (int mode = 1; mode <= 4; ++mode) {
        std::snprintf(modeLabel, sizeof modeLabel, tr("Mode %d"), mode);
        // The ID keeps the four selectables distinct even if translations give them the same text.
        ImGui::PushID(mode);
        // A click only takes effect when there is input state to change.
        if (ImGui::Selectable(modeLabel, input && input->stickMode == mode, 0, ImVec2(modeItemWidth, 0.0f)) && input) {
            input->stickMode = mode;  // readSticks maps by it from its next call
            uiHandOver.tuning.stickMode = mode;
            // Saved in the same frame, so the choice survives a restart.
            saveSetting("stick_mode", std::to_string(mode));
        }
        ImGui::PopID();
    }
    ImGui::EndGroup();
    // This gap must stay equal to the 24 s in cardWidth, or the bars overflow the card.
    ImGui::SameLine(0.0f, 24.0f * s);
    ImGui::BeginGroup();
    ImGui::TextUnformatted(tr("Channels"));
    drawChannelBar("Aileron", input ? input->aileron : 0.0f, labelWidth, barWidth);
    drawChannelBar("Elevator", input ? input->elevator : 0.0f, labelWidth, barWidth);
    drawChannelBar("Rudder", input ? input->rudder : 0.0f, labelWidth, barWidth);
    drawChannelBar("Pitch", input ? input->collective : 0.0f, labelWidth, barWidth);
    ImGui::EndGroup();
    endCard();

    // FUNCTION SWITCHES
    SDL_Joystick* joystick = firstOpenJoystick();
    const int linkStatus = radioLinkStatus();
    beginCard("##SwitchCard", cardWidth, 10.0f * s, 0);
    ImGui::TextDisabled("%s", tr("FUNCTION SWITCHES"));
    ImGui::Spacing();
    // The rows fill the card's inner width, less 2 px.
    const float rowWidth = cardWidth - 2.0f * style.WindowPadding.x - 2.0f;
    // The id 1 or 2 becomes the detection target when Set is clicked; 1 maps to the hold switch
    // and 2 to the rescue switch.
    drawSwitchAssignmentRow(1, "Throttle Hold", input ? input->holdChannel : -1, input && input->hold,
                            IM_COL32(230, 150, 20, 255), rowWidth);
    drawSwitchAssignmentRow(2, "Rescue", input ? input->rescueChannel : -1, input && input->rescue,
                            IM_COL32(220, 40, 35, 255), rowWidth);
    // Shown only when neither a joystick nor the radio can report switches, so Set opens the
    // manual list.
    if (!joystick && linkStatus != RadioLinkConnected) ImGui::TextWrapped("%s", tr("Radio not connected - use Set, then Manual."));
    endCard();

    // Connection status.
    if (joystick) {
        const char* name = SDL_JoystickName(joystick);
        ImGui::Text("%s: %s", tr("Connected"), name ? name : "?");
    } else if (linkStatus == RadioLinkConnected) {
        char line[160];
        std::snprintf(line, sizeof line, tr("Connected over WiFi (Sim Over WiFi, %s)"), radioLinkPeerAddress().c_str());
        ImGui::TextColored(ImVec4(0.45f, 0.85f, 0.5f, 1.0f), "%s", line);
    } else {
        ImGui::TextUnformatted(tr("Radio not connected"));
        // The checkbox edits a local copy, which is written back only when settings exist.
        bool simOverWifi = settings && settings->sim_over_wifi;
        if (ImGui::Checkbox(tr("Sim Over WiFi support"), &simOverWifi) && settings) {
            settings->sim_over_wifi = simOverWifi;  // the frame loop starts or stops the link from it
            saveSetting("sim_over_wifi", simOverWifi ? "1" : "0");
        }
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
            ImGui::SetTooltip("%s", tr("Fly with the radio over the local network: on the radio, start Applications > "
                                       "Sim > Sim Over WiFi. Your firewall may ask to allow Halvex Air."));
        // A busy port and an unanswered link get different hints.
        if (settings && settings->sim_over_wifi) {
            if (linkStatus == RadioLinkPortBusy)
                ImGui::TextColored(ImVec4(1.0f, 0.7f, 0.3f, 1.0f), "%s",
                                   tr("Sim Over WiFi: port 2600 is in use - close Zemra Studio."));
            else
                ImGui::TextUnformatted(tr("Waiting for the radio - start Sim Over WiFi on it."));
        }
    }

    // Called after the rows, so a Set click in this frame already has its detection state set.
    drawSwitchDetectionWindow();
}

void HelloTriangleApplication::drawChannelBar(const char* label, float value, float labelWidth, float barWidth) {
    const float s = uiHandOver.scale;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 o = ImGui::GetCursorScreenPos();
    // Row height: font size plus 6 s. The label, track and percentage are each centred in it.
    const float e = ImGui::GetFontSize() + 6.0f * s;
    const float percentWidth = ImGui::CalcTextSize(kWidestPercent).x;

    const char* text = tr(label);
    const ImVec2 labelSize = ImGui::CalcTextSize(text);
    draw->AddText(ImVec2(o.x, o.y + (e - labelSize.y) / 2.0f), styleColour(ImGuiCol_Text), text);

    // The track is 42% of the row high; its rounding is half that, so the ends are fully round.
    const float trackHeight = 0.42f * e;
    const float rounding = 0.21f * e;
    const float x0 = o.x + labelWidth;
    const float x1 = x0 + barWidth;
    const float y0 = o.y + (e - trackHeight) / 2.0f;
    const float y1 = y0 + trackHeight;
    draw->AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y1), styleColour(ImGuiCol_FrameBg), rounding);

    // Clamped to -1..1, with NaN read as 0.
    const float v = channelBarValue(value);
    const float centre = x0 + barWidth / 2.0f;
    if (channelBarFilled(v)) {
        // At v = -0.5 with a 150 px bar, the end is 37.5 px left of centre; min and max order the
        // corners, so negative values fill leftward.
        const float end = centre + v * barWidth / 2.0f;
        draw->AddRectFilled(ImVec2(std::min(centre, end), y0), ImVec2(std::max(centre, end), y1),
                            styleColour(ImGuiCol_CheckMark), rounding);
    }
    // The centre tick overhangs the track by 2 px above and below.
    draw->AddLine(ImVec2(centre, y0 - 2.0f), ImVec2(centre, y1 + 2.0f), styleColour(ImGuiCol_TextDisabled), 1.0f);

    char percent[16];
    // %+d always prints a sign: "+0%", "-37%".
    std::snprintf(percent, sizeof percent, "%+d%%", channelBarPercent(v));
    const ImVec2 percentSize = ImGui::CalcTextSize(percent);
    // Right-aligned in a column sized for "+100%", so the digits keep their place as the value
    // changes.
    const float percentEnd = x1 + 8.0f * s + percentWidth;
    draw->AddText(ImVec2(percentEnd - percentSize.x, o.y + (e - percentSize.y) / 2.0f), styleColour(ImGuiCol_Text),
                  percent);

    // Draw-list calls do not move the cursor, so this reserves the row's full size for layout.
    ImGui::Dummy(ImVec2(labelWidth + barWidth + 8.0f * s + percentWidth, e));
}

void HelloTriangleApplication::drawSwitchAssignmentRow(int id, const char* title, int source, bool engaged,
                                                       uint32_t accent, float width) {
    const float s = uiHandOver.scale;
    const ImGuiStyle& style = ImGui::GetStyle();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 o = ImGui::GetCursorScreenPos();
    const float f = ImGui::GetFontSize();
    // Two font lines plus 14 s; the card face centres the title and the pill line within this
    // height.
    const float h = 2.0f * f + 14.0f * s;

    // Background, accent bar, icon, title, and the source's pill under the title.
    const ImVec2 titleAt = drawSwitchCardFace(draw, o, ImVec2(width, h), accent, tr(title), s);
    const float textX = titleAt.x;
    const float titleY = titleAt.y;
    const std::string name = switchSourceName(source);
    const ImVec2 nameSize = ImGui::CalcTextSize(name.c_str());
    // The pill starts one font height plus 4 s below the title, the second-line position the card
    // face leaves room for.
    const float pillY = titleY + f + 4.0f * s;
    const ImVec2 pillMin(textX, pillY - 1.0f);
    const ImVec2 pillMax(textX + 8.0f * s + nameSize.x + 8.0f * s, pillY + nameSize.y + 1.0f);
    // An unassigned pill is faint white; an assigned one keeps the accent's RGB at alpha 80, e.g.
    // (230, 150, 20, 255) becomes (230, 150, 20, 80).
    const ImU32 pillColour = source < 0 ? IM_COL32(255, 255, 255, 20) : ((accent & ~IM_COL32_A_MASK) | IM_COL32(0, 0, 0, 80));
    // A rounding of half the height makes a capsule.
    draw->AddRectFilled(pillMin, pillMax, pillColour, (pillMax.y - pillMin.y) / 2.0f);
    draw->AddText(ImVec2(textX + 8.0f * s, pillY),
                  source < 0 ? styleColour(ImGuiCol_TextDisabled) : IM_COL32(255, 255, 255, 255), name.c_str());

    // "Set", right-aligned and vertically centred.
    const char* setLabel = tr("Set");
    const float buttonWidth = ImGui::CalcTextSize(setLabel).x + 2.0f * style.FramePadding.x + 12.0f * s;
    const float buttonHeight = ImGui::GetFrameHeight();
    // The button's right edge sits 12 s in from the row's right edge.
    const float buttonX = o.x + width - 12.0f * s - buttonWidth;
    ImGui::SetCursorScreenPos(ImVec2(buttonX, o.y + (h - buttonHeight) / 2.0f));
    // The ID keeps the two rows' identical "Set" buttons apart.
    ImGui::PushID(id);
    const bool setClicked = ImGui::Button(setLabel, ImVec2(buttonWidth, 0.0f));
    ImGui::PopID();

    // Status lamp.
    const float k = 0.32f * f;
    // The lamp sits 16 s plus its radius left of the button, centred in the row height.
    const ImVec2 lamp(buttonX - 16.0f * s - k, o.y + h / 2.0f);
    if (engaged) {
        // When engaged, two translucent halos of 2k and 1.45k around the solid lamp give a glow.
        draw->AddCircleFilled(lamp, 2.0f * k, IM_COL32(60, 230, 90, 40), 24);
        draw->AddCircleFilled(lamp, 1.45f * k, IM_COL32(60, 230, 90, 70), 24);
        draw->AddCircleFilled(lamp, k, IM_COL32(80, 240, 110, 255), 24);
    } else {
        draw->AddCircleFilled(lamp, k, IM_COL32(70, 74, 84, 255), 24);
    }
    // The dark outline is drawn in both states.
    draw->AddCircle(lamp, k, IM_COL32(0, 0, 0, 120), 24, 1.0f);

    if (setClicked) {
        // Detection starts from what is on now, so a switch already on never counts until it was off.
        const SwitchStates states = captureSwitchStates();
        // With no joystick and no connected radio, the window opens in the manual list.
        manualSwitchPick = !states.hasSource();
        switchDetectTarget = id;
        // -2 means nothing detected yet; detectFunctionSwitch returns it unchanged until a switch
        // flips.
        detectedSwitch = -2;
        // The baseline is built from the present states, so detection only reacts to later flips.
        functionSwitchBaseline = switchBaselineFrom(states.on);
    }

    // The cursor was moved to the button, so it is put back below the row; the zero-height Dummy
    // registers the row's width with the layout.
    ImGui::SetCursorScreenPos(ImVec2(o.x, o.y + h + style.ItemSpacing.y));
    ImGui::Dummy(ImVec2(width, 0.0f));
}
