// The App > Language rows and the first-start welcome; both choose through applyLanguage. The
// welcome's rules live in welcome_logic; this file draws and wires the choice to the settings.
#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "app/localisation.h"
#include "app/settings_store.h"
#include "render/HelloTriangleApplication.h"
#include "render/renderer.h"
#include "ui/ui_anim.h"
#include "ui/ui_draw_helpers.h"
#include "ui/ui_images.h"
#include "ui/welcome_logic.h"

namespace {

// The colour of the disc drawn in place of a flag whose picture is missing.
constexpr ImU32 kMissingFlag = IM_COL32(96, 112, 144, 255);

// Each code is read at most once. A missing file stays an empty entry, so its disc is drawn every
// frame without touching the disk.
UiImage* flagImage(const std::string& code) { return loadUiImage("__flag_" + code, "./misc/flags/" + code + ".png"); }

// A flag picture in a square of `side` centred on centre.x whose top lies 0.47 side above centre.y;
// a plain disc of discRadius when the picture is missing.
void drawFlag(ImDrawList* draw, UiImage* image, ImVec2 centre, float side, float discRadius, float alpha) {
    if (image && image->textureId) {
        // With side 100, the picture spans from 47 above the centre to 53 below it.
        const ImVec2 lo(centre.x - side / 2.0f, centre.y - 0.47f * side);
        draw->AddImage(image->textureId, lo, ImVec2(lo.x + side, lo.y + side), ImVec2(0, 0), ImVec2(1, 1),
                       fadedColour(IM_COL32(255, 255, 255, 255), alpha));
    } else {
        draw->AddCircleFilled(centre, discRadius, fadedColour(kMissingFlag, alpha), 48);
    }
}

// Unpacks 0xRRGGBB into an opaque colour. For example, 0xAAC8EB gives 170, 200, 235.
ImU32 rgb(uint32_t colour) { return IM_COL32((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF, 255); }

// Any other value, including Welcome, gives the greeting.
const std::string& welcomeTextOf(const LanguageInfo& info, WelcomeText which) {
    switch (which) {
        case WelcomeText::Prompt:
            return info.chooseText;
        case WelcomeText::Hint:
            return info.hintText;
        default:
            return info.welcomeText;
    }
}

}  // namespace

// The language switches at once. Then the settings object, if there is one, and the stored setting
// follow.
void HelloTriangleApplication::applyLanguage(const std::string& code) {
    setLanguage(code);
    if (settings) settings->language = code;
    saveSetting("language", code);
}

void HelloTriangleApplication::drawLanguageList() {
    const std::vector<LanguageInfo>& table = languageTable();
    const float s = uiHandOver.scale;
    const float c = ImGui::GetFrameHeight();
    const float fontSize = ImGui::GetFontSize();
    float widestNative = 0.0f, widestEnglish = 0.0f;
    for (const LanguageInfo& info : table) {
        widestNative = std::max(widestNative, ImGui::CalcTextSize(info.nativeName.c_str()).x);
        widestEnglish = std::max(widestEnglish, ImGui::CalcTextSize(info.englishName.c_str()).x);
    }
    // The row width is the flag column 0.95c, a 10s gap, the widest native name, a 20s gap, the
    // widest English name, a 10s gap and 0.8c for the tick. With c=20, s=1 and widths 80 and 60,
    // that is 19+10+80+20+60+10+16 = 215.
    const float rowWidth = 0.95f * c + 10.0f * s + widestNative + 20.0f * s + widestEnglish + 10.0f * s + 0.8f * c;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // Copies: a click switches the language, and the rows below still draw from this frame's codes.
    const std::string current = currentLanguage();
    for (const LanguageInfo& info : table) {
        ImGui::PushID(info.code.c_str());
        const bool selected = info.code == current;
        // Clicking the row that is already chosen does nothing.
        if (ImGui::Selectable("##lang", selected, 0, ImVec2(rowWidth, c)) && !selected) applyLanguage(info.code);
        const ImVec2 lo = ImGui::GetItemRectMin();
        const float middle = lo.y + c / 2.0f;
        // The side is 0.95c/0.8, so the 0.475c fallback disc covers 0.8 of the picture's side.
        // With c=20, the side is 23.75 and the disc radius is 9.5.
        drawFlag(draw, flagImage(info.code), ImVec2(lo.x + 0.475f * c, middle), 0.95f * c / 0.8f, 0.475f * c, 1.0f);
        // The text is centred vertically in the row height c.
        const float textY = lo.y + (c - fontSize) / 2.0f;
        const float nameX = lo.x + 0.95f * c + 10.0f * s;
        draw->AddText(ImVec2(nameX, textY), ImGui::GetColorU32(ImGuiCol_Text), info.nativeName.c_str());
        // The English name is drawn only when it differs, so a name is never shown twice.
        if (info.englishName != info.nativeName)
            draw->AddText(ImVec2(nameX + widestNative + 20.0f * s, textY), ImGui::GetColorU32(ImGuiCol_TextDisabled),
                          info.englishName.c_str());
        if (selected) {
            const float k = 0.42f * c;
            // The tick starts 0.7c from the row's right end and rises past k = 0.42c on the right.
            const float x0 = lo.x + rowWidth - 0.7f * c;
            const ImVec2 points[3] = {ImVec2(x0, middle), ImVec2(x0 + 0.38f * k, middle + 0.36f * k),
                                      ImVec2(x0 + k, middle - 0.42f * k)};
            // The line is never thinner than 2 pixels on small fonts.
            draw->AddPolyline(points, 3, ImGui::GetColorU32(ImGuiCol_CheckMark), 0, std::max(0.085f * c, 2.0f));
        }
        ImGui::PopID();
    }
}

void HelloTriangleApplication::drawLanguageCrossfadeText(float fontSize, float y, uint32_t colour, float alpha,
                                                         WelcomeText which) {
    const std::vector<LanguageInfo>& table = languageTable();
    const int n = int(table.size());
    const float s = uiHandOver.scale;
    const float q = welcome.crossfade;
    auto line = [&](int index, float lineAlpha, float lineY) {
        // An index out of the table, or a fully faded line, draws nothing.
        if (index < 0 || index >= n || lineAlpha <= 0.0f) return;
        const char* text = welcomeTextOf(table[size_t(index)], which).c_str();
        const float width = textSizeAt(fontSize, text).x;
        // Positions are floored to whole pixels.
        drawTextAt(ImGui::GetWindowDrawList(), fontSize,
                   ImVec2(std::floor(welcome.cardCentreX - width / 2.0f), std::floor(lineY)),
                   fadedColour(rgb(colour), lineAlpha), text);
    };
    // As q goes from 0 to 1, the old greeting fades out and rises 6s, while the new one fades in
    // from 6s below. With q=0.5 and s=1, the old line sits at y−3 and the new at y+3, each at half
    // of alpha.
    if (welcome.previousGreetingIndex >= 0 && q < 1.0f)
        line(welcome.previousGreetingIndex, (1.0f - q) * alpha, y - 6.0f * s * q);
    line(welcome.greetingIndex, q * alpha, y + 6.0f * s * (1.0f - q));
}

void HelloTriangleApplication::drawWelcomeScreen() {
    if (!isFirstStart()) return;
    const std::vector<LanguageInfo>& table = languageTable();
    // The number of flags is capped by kWelcomeMaxLanguages. The flagHover entries are indexed by
    // the flags below.
    const int n = std::min(int(table.size()), kWelcomeMaxLanguages);
    if (n == 0) return;
    const ImGuiIO& io = ImGui::GetIO();
    const double t = ImGui::GetTime();
    // A non-finite or negative frame time counts as zero, so the hover easing never jumps.
    const float dt = std::isfinite(io.DeltaTime) ? std::max(0.0f, io.DeltaTime) : 0.0f;
    // A negative start time means the welcome has not begun. It starts on the first drawn frame,
    // from the current language.
    if (welcome.welcomeStartTime < 0.0) startWelcome(welcome, t, languageIndexOf(table, currentLanguage()));
    if (welcomeFinished(welcome, t)) {
        firstStart = false;  // over for good: the menu bar, shortcuts and radio popup take over
        return;
    }
    const float e = float(t - welcome.welcomeStartTime);
    const float m = std::clamp(welcomeExitProgress(welcome, t), 0.0f, 1.0f);
    const float A = welcomeAlpha(welcome, t);
    const float s = uiHandOver.scale;
    const ImVec2 display = io.DisplaySize;

    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(display);
    // The overlay is focused again each frame, so it stays above the other windows while shown.
    ImGui::SetNextWindowFocus();
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                                   ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNav;
    const bool open = ImGui::Begin("##welcome", nullptr, flags);
    // The style values take effect at Begin, so they are popped right after.
    ImGui::PopStyleVar(2);
    if (!open) {
        // End is required even when Begin returns false.
        ImGui::End();
        return;
    }
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const float f = ImGui::GetFontSize();

    // Backdrop: a dark veil with darker bands at the top and the bottom.
    draw->AddRectFilled(ImVec2(0, 0), display, fadedColour(IM_COL32(6, 10, 18, 255), 0.62f * A));
    const ImU32 band = fadedColour(IM_COL32(4, 6, 12, 255), 0.45f * A);
    const ImU32 clear = IM_COL32(4, 6, 12, 0);
    // The top band runs from band colour at the top edge to clear at 35% of the height. The bottom
    // band mirrors it from 65% down.
    draw->AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(display.x, 0.35f * display.y), band, band, clear, clear);
    draw->AddRectFilledMultiColor(ImVec2(0, 0.65f * display.y), display, clear, clear, band, band);

    UiImage* logo = aboutLogoTexture();
    const bool hasLogo = logo && logo->textureId;
    const WelcomeCardGeometry g = welcomeCardGeometry(display.x, display.y, s, f, n, hasLogo, e, m);
    const ImVec2 cardMin(g.left, g.top), cardMax(g.left + g.width, g.top + g.height);
    const float cx = g.left + g.width / 2.0f;
    // No backdrop is requested once the card is almost fully faded.
    if (A > 0.02f) requestCardBackdrop(draw, cardMin, cardMax, 22.0f * s);
    draw->AddRectFilled(cardMin, cardMax, fadedColour(IM_COL32(14, 18, 28, 255), 0.55f * A), 22.0f * s);
    draw->AddRect(cardMin, cardMax, fadedColour(IM_COL32(255, 255, 255, 255), 0.14f * A), 22.0f * s, 0, 1.0f);
    draw->AddLine(ImVec2(cardMin.x + 22.0f * s, cardMin.y + 1.0f), ImVec2(cardMax.x - 22.0f * s, cardMin.y + 1.0f),
                  fadedColour(IM_COL32(255, 255, 255, 255), 0.28f * A), 1.0f);

    // y moves down the card: logo, greeting, prompt, then the flag row at Y0.
    float y = g.top + 35.2f * s;
    if (hasLogo) {
        const float P = g.logoHeight;
        const ImVec2 glowCentre(cx, y + P / 2.0f);
        // The glow's strength pulses between 0.75 and 1.0 of 0.035A. Five discs with radius 0.8P
        // down to 0.44P are drawn largest first, so overlaps brighten the middle.
        const float glowAlpha = 0.035f * A * (0.75f + 0.25f * std::sin(1.6f * float(t)));
        for (int k = 5; k >= 1; --k)
            draw->AddCircleFilled(glowCentre, (0.35f + 0.09f * float(k)) * P,
                                  fadedColour(IM_COL32(220, 40, 60, 255), glowAlpha), 48);
        const float w = P * logo->aspect;
        draw->AddImage(logo->textureId, ImVec2(cx - w / 2.0f, y), ImVec2(cx + w / 2.0f, y + P), ImVec2(0, 0),
                       ImVec2(1, 1), fadedColour(IM_COL32(255, 255, 255, 255), A));
        y += P + 18.0f * s;
    }

    // drawLanguageCrossfadeText reads cardCentreX and crossfade, so both are set before the first
    // call.
    advanceGreeting(welcome, n, t);
    welcome.cardCentreX = cx;
    welcome.crossfade = greetingCrossfade(welcome, t);
    drawLanguageCrossfadeText(1.9f * f, y, 0xFFFFFF, A, WelcomeText::Welcome);
    y += 8.0f * s + 1.9f * f;
    drawLanguageCrossfadeText(1.15f * f, y, 0xAAC8EB, A, WelcomeText::Prompt);
    const float Y0 = y + 1.15f * f + 30.0f * s;

    const float I = g.flagCell, H = g.flagGap;
    const bool exiting = welcome.welcomeChoice >= 0;
    int clicked = -1;
    for (int i = 0; i < n; ++i) {
        const LanguageInfo& info = table[size_t(i)];
        // Cells sit I+H apart, and the whole row is centred on cx.
        const float cellLeft = cx - g.rowWidth / 2.0f + (I + H) * float(i);
        const float a = flagAppearance(e, i);
        float B = A * a;
        // During the exit, the flags not chosen fade out completely by m = 0.5.
        if (exiting && i != welcome.welcomeChoice) B *= std::max(0.0f, 1.0f - 2.0f * m);

        ImGui::PushID(i);
        // The button reaches 0.4H into each gap. Its height covers the flag, the native name and
        // the English name.
        ImGui::SetCursorScreenPos(ImVec2(cellLeft - 0.4f * H, Y0 - 4.0f * s));
        const bool pressed = ImGui::InvisibleButton(
            "##flag", ImVec2(std::max(1.0f, I + 0.8f * H), 1.12f * I + 12.0f * s + 1.02f * f + 0.84f * f));
        const bool hovered = ImGui::IsItemHovered();
        const bool held = ImGui::IsItemActive();
        ImGui::PopID();
        // Only the first flag pressed in a frame counts, and no press counts once a choice is
        // leaving.
        if (pressed && !exiting && clicked < 0) clicked = i;

        float& hover = welcome.flagHover[size_t(i)];
        // Hover eases toward 1 only for a flag more than 60% appeared, and never during the exit.
        hover = approachExp(hover, hovered && !exiting && a > 0.6f ? 1.0f : 0.0f, 14.0f, dt);
        const float h = hover;
        const float r = flagSizeFactor(a, h, held, exiting && i == welcome.welcomeChoice, m) * I / 2.0f;
        // Full hover lifts the flag 7s.
        const ImVec2 centre(cellLeft + I / 2.0f, Y0 + I / 2.0f - 7.0f * s * h);
        const bool isDefault = i == welcome.defaultIndex;
        if (h > 0.01f)
            for (int k = 6; k >= 1; --k)
                draw->AddCircleFilled(centre, (1.0f + 0.07f * float(k)) * r,
                                      fadedColour(IM_COL32(70, 160, 255, 255), 0.045f * h * B), 64);
        if (isDefault && !exiting) {
            const float pulse = 0.55f + 0.35f * (0.5f + 0.5f * std::sin(3.0f * float(t)));
            draw->AddCircle(centre, r + 6.0f * s,
                            fadedColour(IM_COL32(70, 160, 255, 255), pulse * B * (1.0f - h / 2.0f)), 64, 2.0f * s);
        }
        // The side is 2r/0.8, the same picture-to-disc ratio as in the settings list.
        drawFlag(draw, flagImage(info.code), centre, 2.0f * r / 0.8f, r, B);

        const float nameSize = 1.02f * f;
        const float nameY = Y0 + 1.12f * I + 6.0f * s;
        // The hovered flag and the default flag get full white names.
        const ImU32 nameColour = h > 0.5f || isDefault ? IM_COL32(255, 255, 255, 255) : IM_COL32(215, 222, 235, 255);
        const float nameWidth = textSizeAt(nameSize, info.nativeName.c_str()).x;
        drawTextAt(draw, nameSize, ImVec2(std::floor(centre.x - nameWidth / 2.0f), std::floor(nameY)),
                   fadedColour(nameColour, B), info.nativeName.c_str());
        if (info.englishName != info.nativeName) {
            const float englishSize = 0.84f * f;
            const float englishWidth = textSizeAt(englishSize, info.englishName.c_str()).x;
            drawTextAt(draw, englishSize,
                       ImVec2(std::floor(centre.x - englishWidth / 2.0f), std::floor(nameY + nameSize + 2.0f * s)),
                       fadedColour(IM_COL32(150, 160, 180, 255), B), info.englishName.c_str());
        }
    }
    // The hint sits 26s below the bottom of the flag buttons.
    drawLanguageCrossfadeText(0.84f * f, Y0 + 1.12f * I + 12.0f * s + 1.02f * f + 0.84f * f + 26.0f * s, 0x8C96AA, A,
                              WelcomeText::Hint);

    if (clicked < 0) {
        // Enter counts only when no flag was clicked this frame. welcomeEnterChoice picks the
        // index, or a negative value for none.
        const bool enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                           ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
        if (enter) clicked = welcomeEnterChoice(welcome, n, e);
    }
    // The language switches only when chooseWelcomeFlag accepts the choice.
    if (clicked >= 0 && chooseWelcomeFlag(welcome, clicked, n, t)) applyLanguage(table[size_t(clicked)].code);
    ImGui::End();
}
