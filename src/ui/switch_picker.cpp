/*
 * ImGui drawing helpers for the switch windows and cards, drawn into the current window on each
 * frame. The pick grid takes its order from switchPickGridOrder and leaves each entry to the
 * caller's callback, so the caller decides labels and clicks. Each style push here is matched by a
 * pop of the same count before return. The icon and the card face both read switchIconTexture and
 * still lay out when it is absent.
 */
#include "ui/switch_picker.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/localisation.h"
#include "ui/switch_setup_logic.h"
#include "ui/ui_images.h"
#include "ui/ui_window.h"

void centredSwitchText(float width, const char* text, const ImVec4* colour) {
    centerNextItem(width, ImGui::CalcTextSize(text).x);
    if (colour)
        ImGui::TextColored(*colour, "%s", text);
    else
        ImGui::TextUnformatted(text);
}

void drawSwitchPickGrid(float width, float scale, const std::function<void(int source, float width)>& button) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6.0f * scale, 6.0f * scale));
    // Four buttons share the row with three 6 s gaps: 400 px at scale 1 gives (400 - 18) / 4 =
    // 95.5 px each.
    const float buttonWidth = (width - 18.0f * scale) / 4.0f;
    const std::array<int, 16> grid = switchPickGridOrder();
    for (int i = 0; i < 16; ++i) {
        // Every entry except the first of each group of four joins the previous line, giving four
        // rows.
        if (i % 4 != 0) ImGui::SameLine();
        button(grid[i], buttonWidth);
    }
    // The "none" entry comes after the grid and still inside the spacing push, so its gap matches
    // the rows.
    button(-1, width);
    ImGui::PopStyleVar();
}

bool switchPickButton(const std::string& label, ImVec2 size, bool chosen, bool lit) {
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGui::PushStyleColor(ImGuiCol_Button, chosen ? style.Colors[ImGuiCol_ButtonActive] : ImVec4(1, 1, 1, 0.07f));
    if (lit) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.35f, 1.0f, 0.45f, 1.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, size.y / 2.0f);
    const bool clicked = ImGui::Button(label.c_str(), size);
    ImGui::PopStyleVar();
    // Pops the text colour as well when it was pushed, keeping ImGui's colour stack balanced.
    ImGui::PopStyleColor(lit ? 2 : 1);
    return clicked;
}

void drawSwitchIcon(float width, float height, bool waiting) {
    const UiImage* icon = switchIconTexture();
    if (!icon || !icon->textureId) return;
    const float iconWidth = height * icon->aspect;
    const float t = static_cast<float>(ImGui::GetTime());
    // Alpha swings between 0.75 and 1.0 at 4 rad/s, a period of about 1.6 s; when not waiting it
    // is solid.
    const float alpha = waiting ? 0.75f + 0.25f * (0.5f + 0.5f * std::sin(4.0f * t)) : 1.0f;
    centerNextItem(width, iconWidth);
    ImGui::Image(icon->textureId, ImVec2(iconWidth, height), ImVec2(0, 0), ImVec2(1, 1), ImVec4(1, 1, 1, alpha));
}

float switchWindowButtonWidth() {
    float widest = 0.0f;
    for (const char* label : {"Apply", "Manual", "Cancel"}) widest = std::max(widest, ImGui::CalcTextSize(tr(label)).x);
    // Four frame paddings are added, two more than a button needs for its label, so the widest
    // translated label still has room.
    return widest + 4.0f * ImGui::GetStyle().FramePadding.x;
}

bool switchModeButton(bool manualPick, bool hasSource, float width) {
    ImGui::BeginDisabled(!switchModeButtonEnabled(manualPick, hasSource));
    const bool clicked = ImGui::Button(tr(manualPick ? "Detect" : "Manual"), ImVec2(width, 0.0f));
    ImGui::EndDisabled();
    return clicked;
}

ImVec2 drawSwitchCardFace(ImDrawList* draw, ImVec2 corner, ImVec2 size, ImU32 accent, const char* title, float scale) {
    const ImVec2 o = corner;
    const float s = scale;
    const float h = size.y;
    draw->AddRectFilled(o, ImVec2(o.x + size.x, o.y + h), IM_COL32(255, 255, 255, 12), 8.0f * s);
    draw->AddRectFilled(o, ImVec2(o.x + 4.0f * s, o.y + h), accent, 8.0f * s, ImDrawFlags_RoundCornersLeft);
    const float iconHeight = h - 10.0f * s;
    float x = o.x + 14.0f * s;
    const UiImage* icon = switchIconTexture();
    if (icon && icon->textureId) {
        const float iconWidth = iconHeight * icon->aspect;
        const float iconTop = o.y + (h - iconHeight) / 2.0f;
        draw->AddImage(icon->textureId, ImVec2(x, iconTop), ImVec2(x + iconWidth, iconTop + iconHeight));
        x += iconWidth;
    } else {
        // Without a texture the title keeps a gap of 0.6 icon heights, so it sits near where it
        // would with the icon.
        x += 0.6f * iconHeight;
    }
    // The title and a second line below it (two font heights plus a 4 s gap) are centred as a
    // pair: at h = 2f + 14s the title starts 5s below the top.
    const ImVec2 titleAt(x + 12.0f * s, o.y + (h - 2.0f * ImGui::GetFontSize() - 4.0f * s) / 2.0f);
    draw->AddText(titleAt, ImGui::GetColorU32(ImGuiCol_Text), title);
    return titleAt;
}
