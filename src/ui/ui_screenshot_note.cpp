// The screenshot note at the top centre and the recording pill at the top right.
#include <imgui.h>

#include <algorithm>
#include <string>

#include "app/localisation.h"
#include "capture/screenshot.h"
#include "render/HelloTriangleApplication.h"
#include "replay/recorder.h"
#include "ui/recordings_logic.h"
#include "ui/screenshot_note_logic.h"
#include "ui/ui_window.h"

namespace {

// Overlay windows: no decoration, never focused, never saved, no keyboard navigation.
constexpr ImGuiWindowFlags kOverlayFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                           ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                                           ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                           ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;

}  // namespace

void HelloTriangleApplication::drawScreenshotNote() {
    const double now = ImGui::GetTime();
    ScreenshotResult delivered;
    // A delivered result restarts the note: it stays up for as long as that result calls for,
    // counted from now.
    if (pollScreenshotResult(delivered)) {
        screenshotNote.noteUntil = now + screenshotNoteSeconds(delivered);
        screenshotNote.result = std::move(delivered);
    }
    const double remaining = screenshotNote.noteUntil - now;
    // Whether it shows depends on both the time left and the readback's screenshot countdown.
    if (!screenshotNoteVisible(remaining, readback.screenshotCountdown)) return;

    const float s = uiHandOver.scale;
    const ImGuiIO& io = ImGui::GetIO();
    const float frameHeight = ImGui::GetFrameHeight();
    const ScreenshotResult& result = screenshotNote.result;
    const char* message = tr(screenshotNoteMessage(result));
    const std::string pathLine = screenshotNotePathLine(result);
    const float wrap = screenshotNoteWrapWidth(io.DisplaySize.x, s);
    // The note is sized to the longer of the message and the path line, limited by the wrap width.
    float longest = ImGui::CalcTextSize(message).x;
    if (!pathLine.empty()) longest = std::max(longest, ImGui::CalcTextSize(pathLine.c_str()).x);
    const float width = screenshotNoteWidth(longest, wrap, s);

    // A pivot of (0.5, 0) centres the note horizontally and hangs it just below the top frame
    // height.
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x / 2.0f, frameHeight + 12.0f * s), ImGuiCond_Always,
                            ImVec2(0.5f, 0.0f));
    // A height of 0 lets the window fit its text.
    ImGui::SetNextWindowSize(ImVec2(width, 0.0f), ImGuiCond_Always);
    // The alpha comes from the time left, so the note can fade out.
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, screenshotNoteAlpha(remaining));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 12.0f * s);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(16.0f * s, 10.0f * s));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
    ImGui::PushStyleColor(ImGuiCol_Border, IM_COL32(255, 255, 255, int(0.13f * 255.0f)));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.055f, 0.07f, 0.11f, 0.9f));
    // NoMouseInputs lets clicks pass through the note to what lies beneath.
    if (ImGui::Begin("##screenshotNote", nullptr, kOverlayFlags | ImGuiWindowFlags_NoMouseInputs)) {
        // Green for a saved picture, red otherwise.
        const ImVec4 colour = result.saved ? ImVec4(0.62f, 0.92f, 0.70f, 1.0f) : ImVec4(1.0f, 0.62f, 0.55f, 1.0f);
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap);
        ImGui::TextColored(colour, "%s", message);
        if (!pathLine.empty()) ImGui::TextDisabled("%s", pathLine.c_str());
        ImGui::PopTextWrapPos();
    }
    ImGui::End();
    // The pop counts must match the 2 colours and 4 style variables pushed above.
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(4);
}

void HelloTriangleApplication::noteUnreadableScreenshot() {
    // A default result counts as not saved, so the note shows in red for kUnreadFrameNoteSeconds.
    screenshotNote.result = ScreenshotResult{};
    // Without a context the deadline counts from time 0.
    const double now = ImGui::GetCurrentContext() ? ImGui::GetTime() : 0.0;
    screenshotNote.noteUntil = now + kUnreadFrameNoteSeconds;
}

void HelloTriangleApplication::drawRecordingPill() {
    if (!isRecording()) return;
    const float s = uiHandOver.scale;
    const ImGuiIO& io = ImGui::GetIO();
    const float frameHeight = ImGui::GetFrameHeight();
    const std::string label = recordingPillLabel(tr("REC"), recordingElapsed());
    const RecordingPillGeometry g = recordingPillGeometry(s, frameHeight, ImGui::CalcTextSize(label.c_str()).x);

    // A pivot of (1, 0) anchors the pill's top-right corner 14 units (scaled) from the right edge.
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - 14.0f * s, frameHeight + 10.0f * s), ImGuiCond_Always,
                            ImVec2(1.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    const bool shown = ImGui::Begin("##recpill", nullptr,
                                    kOverlayFlags | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_AlwaysAutoResize);
    // Popped straight after Begin, because padding and border are only read as the window begins.
    ImGui::PopStyleVar(2);
    if (shown) {
        const ImVec2 origin = ImGui::GetCursorScreenPos();
        ImDrawList* draw = ImGui::GetWindowDrawList();
        const float middle = origin.y + g.height / 2.0f;
        // A rounding of half the height makes both ends of the pill semicircles.
        draw->AddRectFilled(origin, ImVec2(origin.x + g.width, origin.y + g.height), IM_COL32(200, 30, 28, 225),
                            g.height / 2.0f);
        // The dot switches between full and faint white according to recordingPillDotLit, making
        // it blink.
        const ImU32 dot = recordingPillDotLit(ImGui::GetTime()) ? IM_COL32(255, 255, 255, 255)
                                                                : IM_COL32(255, 255, 255, 70);
        draw->AddCircleFilled(ImVec2(origin.x + g.dotX, middle), g.dotRadius, dot, 16);
        draw->AddText(ImVec2(origin.x + g.labelX, middle - ImGui::GetTextLineHeight() / 2.0f),
                      IM_COL32(255, 255, 255, 255), label.c_str());
        // Reserves the pill's area so the auto-resizing window takes on its size.
        ImGui::Dummy(ImVec2(g.width, g.height));
        // Moves the cursor back into the pill so the stop button sits on top of it.
        ImGui::SetCursorScreenPos(ImVec2(origin.x + g.buttonX, origin.y + g.buttonY));
        if (roundIconButton("##recstop", IconShape::Stop, g.buttonDiameter, IM_COL32(0, 0, 0, 70), true))
            toggleRecording();
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr("Stop recording (Ctrl+R)"));
    }
    ImGui::End();
}
