// The heads-up display: the status strip (foreground), the headspeed panel, the gimbal captions and
// the wind panel (background). The rules live in hud_logic; this file only draws.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <imgui.h>

#include "app/localisation.h"
#include "render/HelloTriangleApplication.h"
#include "replay/replay_player.h"
#include "scene/gimbal_geometry.h"
#include "sim/stick_input.h"
#include "ui/hud_logic.h"
#include "ui/ui_draw_helpers.h"

namespace {

// Fill and outline shared by the headspeed and wind panels; the wind panel scales their alpha by
// its fade.
constexpr ImU32 kPanelFill = IM_COL32(14, 18, 28, 175);
constexpr ImU32 kPanelOutline = IM_COL32(255, 255, 255, 28);
constexpr ImU32 kLabel = IM_COL32(200, 210, 225, 170);

// True in every replay mode except None. It hides the wind panel and is passed to
// trainingHudItems.
bool replaying() { return replayMode() != ReplayMode::None; }

float frameDelta() {
    // A NaN, infinite, zero or negative frame time counts as 0, so history sampling, fades and
    // streaks just pause rather than jump.
    const float dt = ImGui::GetIO().DeltaTime;
    return std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
}

// colour with its alpha multiplied by fade (truncated).
ImU32 fadeAlpha(ImU32 colour, float fade) {
    // For example, an alpha of 175 at fade 0.5 gives 87.5, truncated to 87. The clamp keeps a fade
    // outside 0..1 within 0..255.
    const int alpha = int(float((colour >> IM_COL32_A_SHIFT) & 0xFF) * fade);
    return (colour & ~IM_COL32_A_MASK) | (ImU32(std::clamp(alpha, 0, 255)) << IM_COL32_A_SHIFT);
}

ImU32 withAlpha(ImU32 colour, int alpha) {
    // Replaces the alpha outright, clamped to 0..255, while keeping the RGB.
    return (colour & ~IM_COL32_A_MASK) | (ImU32(std::clamp(alpha, 0, 255)) << IM_COL32_A_SHIFT);
}

}  // namespace

void HelloTriangleApplication::drawTrainingHud() {
    if (!inputState || !heliState) return;
    // Returns before any drawing when there is no input or heli state, or nothing to show.
    const std::vector<HudPill> items = trainingHudItems(*inputState, *heliState, replaying());
    if (items.empty()) return;
    const float s = uiHandOver.scale;
    const float fs = ImGui::GetFontSize();
    const ImVec2 display = ImGui::GetIO().DisplaySize;

    // Each pill is measured in a first pass, so the whole row can be centred before anything is
    // drawn. The text buffer holds 160 bytes, and longer text is cut by snprintf.
    struct Laid {
        char text[160];
        ImVec2 size;
        ImU32 fill;
    };
    std::vector<Laid> laid(items.size());
    float total = 0.0f;
    for (size_t i = 0; i < items.size(); ++i) {
        Laid& l = laid[i];
        // Items with failureCounts use their translated text as a format string that takes the
        // passed count, then the attempted count.
        if (items[i].failureCounts)
            std::snprintf(l.text, sizeof l.text, tr(items[i].text), int(heliState->failuresPassed),
                          int(heliState->failuresAttempted));
        else
            std::snprintf(l.text, sizeof l.text, "%s", tr(items[i].text));
        const ImVec2 t = textSizeAt(fs, l.text);
        // Padding is 14*s on each side and 6*s above and below. The corner radius used later is
        // half the height, giving fully rounded ends.
        l.size = ImVec2(t.x + 2.0f * 14.0f * s, t.y + 2.0f * 6.0f * s);
        l.fill = items[i].fill;
        // Gaps of 10*s are counted only between pills. Two 100-pixel pills at s=1 total 210.
        total += l.size.x + (i > 0 ? 10.0f * s : 0.0f);
    }
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    // Floored to whole pixels so edges and text stay sharp. The row sits one frame height plus
    // 10*s from the top.
    float x = std::floor((display.x - total) / 2.0f);
    const float y = std::floor(ImGui::GetFrameHeight() + 10.0f * s);
    for (const Laid& l : laid) {
        draw->AddRectFilled(ImVec2(x, y), ImVec2(x + l.size.x, y + l.size.y), l.fill, l.size.y / 2.0f);
        drawTextAt(draw, fs, ImVec2(x + 14.0f * s, y + 6.0f * s), IM_COL32(255, 255, 255, 255), l.text);
        x += l.size.x + 10.0f * s;
    }
}

void HelloTriangleApplication::drawHeadspeedHud() {
    if (!heliState || !settings || !flightParams || !inputState) {
        // Reporting 0 tells readers of uiHandOver that no headspeed panel is on screen.
        uiHandOver.headspeedPanelRight = 0.0f;
        return;
    }
    HeadspeedHistory& history = hudState().headspeed;
    // A NaN or negative rotor RPM is taken as 0, both for the readout and for the history.
    const float rpm = std::isfinite(heliState->rotorRpm) ? std::max(0.0f, heliState->rotorRpm) : 0.0f;
    sampleHeadspeed(history, rpm, frameDelta());

    float target = targetHeadspeed(settings, flightParams, inputState);
    // Written as a negated test so that NaN also falls to 1. This keeps the percentage division
    // and the graph scale finite.
    if (!(target >= 1.0f)) target = 1.0f;
    const float scaleTop = headspeedGraphScale(history, target);

    const float s = uiHandOver.scale;
    const float fs = ImGui::GetFontSize();
    const float labelSize = 0.78f * fs, valueSize = 1.7f * fs;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    char value[16], percent[16];
    std::snprintf(value, sizeof value, "%d", int(std::lround(rpm)));
    // For example, 1710 RPM against a target of 1800 prints "95%".
    std::snprintf(percent, sizeof percent, "%d%%", int(std::lround(100.0f * rpm / target)));
    const char* title = tr("HEADSPEED");
    const char* unit = tr("RPM");
    const ImVec2 valueText = textSizeAt(valueSize, value);
    const ImVec2 unitText = textSizeAt(labelSize, unit);
    // The value column reserves the width of "8888", so the panel does not change size as the
    // digits change. It widens only when the value text itself is wider. The total is never under
    // 300*s.
    const float width =
        std::ceil(std::max(std::max(textSizeAt(valueSize, "8888").x, valueText.x) + textSizeAt(labelSize, title).x +
                               12.0f * s + 16.0f * s + 5.0f * s + unitText.x + 12.0f * s,
                           300.0f * s));
    const float height = 132.0f * s;
    const float left = std::floor(16.0f * s);
    // Anchored bottom-left, lifted by the replay bar's height when one is shown.
    const float top = std::floor(display.y - 16.0f * s - uiHandOver.replayBarHeight - height);
    const float right = left + width, bottom = top + height;
    // Published so other HUD layout can see where the panel ends.
    uiHandOver.headspeedPanelRight = right;

    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    draw->AddRectFilled(ImVec2(left, top), ImVec2(right, bottom), kPanelFill, 14.0f * s);
    draw->AddRect(ImVec2(left, top), ImVec2(right, bottom), kPanelOutline, 14.0f * s, 0, 1.0f);

    const float labelY = top + 0.8f * 12.0f * s;
    drawTextAt(draw, labelSize, ImVec2(left + 12.0f * s, labelY), kLabel, title);
    drawTextAt(draw, labelSize, ImVec2(left + 12.0f * s, labelY + 0.95f * fs),
               headspeedDeviationColour(target, rpm, 230), percent);
    const float unitX = right - 12.0f * s - unitText.x;
    const float valueY = top + 6.0f * s;
    drawTextAt(draw, valueSize, ImVec2(unitX - 5.0f * s - valueText.x, valueY), IM_COL32(255, 255, 255, 240), value);
    drawTextAt(draw, labelSize, ImVec2(unitX, valueY + valueText.y - unitText.y - 0.12f * fs), kLabel, unit);

    // The graph: values map linearly from the area's bottom (0) to its top (full scale).
    const float areaLeft = left + 12.0f * s, areaRight = right - 12.0f * s;
    // The graph starts below the large value text and ends 12*s above the panel's bottom.
    const float areaTop = top + 6.0f * s + valueText.y + 6.0f * s, areaBottom = bottom - 12.0f * s;
    const float areaHeight = std::max(0.0f, areaBottom - areaTop);
    // Values above scaleTop pin to the top edge. With scaleTop 2000, 1000 RPM lands halfway up the
    // area.
    auto yOf = [&](float v) { return areaBottom - std::min(1.0f, v / scaleTop) * areaHeight; };

    // A faint line at half the target, then a dashed target line of 5*s dashes every 10*s.
    const float half = yOf(0.5f * target);
    draw->AddLine(ImVec2(areaLeft, half), ImVec2(areaRight, half), IM_COL32(255, 255, 255, 18), 1.0f);
    const float targetY = yOf(target);
    for (float x = areaLeft; x < areaRight; x += 10.0f * s)
        draw->AddLine(ImVec2(x, targetY), ImVec2(std::min(x + 5.0f * s, areaRight), targetY),
                      IM_COL32(255, 255, 255, 70), 1.0f);

    const int count = history.count;
    // At least two samples are needed for a segment. The panel and guide lines are already drawn
    // by this point.
    if (count < 2) return;
    // Spacing is set by the full capacity kHeadspeedSamples, with the newest sample at areaRight.
    // A partly filled history occupies only the right-hand part of the graph.
    const float step = (areaRight - areaLeft) / float(kHeadspeedSamples - 1);
    auto point = [&](int i) {
        return ImVec2(areaRight - float(count - 1 - i) * step, yOf(headspeedSample(history, i)));
    };
    for (int i = 1; i < count; ++i) {
        const ImVec2 a = point(i - 1), b = point(i);
        const ImU32 colour = headspeedDeviationColour(target, headspeedSample(history, i), 70);
        // Each segment is filled down to the baseline, fading to transparent. It is coloured by
        // the deviation of its later sample.
        fillGradientQuad(draw, a, b, ImVec2(b.x, areaBottom), ImVec2(a.x, areaBottom), colour, withAlpha(colour, 0));
    }
    // The first pass draws a wide, faint glow; the second draws the sharp 2*s line over it.
    for (int pass = 0; pass < 2; ++pass) {
        const int alpha = pass == 0 ? 55 : 255;
        const float thickness = (pass == 0 ? 6.0f : 2.0f) * s;
        for (int i = 1; i < count; ++i)
            draw->AddLine(point(i - 1), point(i), headspeedDeviationColour(target, headspeedSample(history, i), alpha),
                          thickness);
    }
    // The marker sits on the newest sample, its halo coloured by the current RPM.
    const ImVec2 now = point(count - 1);
    draw->AddCircleFilled(now, 6.0f * s, headspeedDeviationColour(target, rpm, 60));
    draw->AddCircleFilled(now, 3.0f * s, IM_COL32(255, 255, 255, 240));
}

void HelloTriangleApplication::drawGimbalCaptions() {
    if (!settings || !inputState) return;
    const std::vector<int32_t> modes =
        gimbalSlotModes(inputState->stickMode, settings->show_stick_gimbals, settings->gimbal_other_modes);
    // Captions are drawn only when two or more gimbal slots are shown.
    if (modes.size() < 2) return;
    const GimbalScreen screen = gimbalScreen();
    // The layout is in framebuffer pixels. Dividing by this scale, which falls back to 1 when not
    // positive, converts it to ImGui coordinates.
    const float f = screen.framebufferScale > 0.0f ? screen.framebufferScale : 1.0f;
    const GimbalLayout layout = gimbalLayout(modes, screen);
    const int n = int(modes.size());
    const float slotWidth = layout.width / float(n);
    const float rowMiddle = (layout.y + layout.height / 2.0f) / f;
    // A stick mode outside 1..4 highlights mode 2.
    const int32_t current = inputState->stickMode >= 1 && inputState->stickMode <= 4 ? inputState->stickMode : 2;

    // b scales with the gimbal height per 190 units. The fonts never shrink below 10 and 17
    // pixels.
    const float b = layout.height / 190.0f / f;
    const float modeSize = std::max(14.0f * b, 10.0f), numberSize = std::max(32.0f * b, 17.0f);
    const char* modeText = tr("MODE");
    const ImVec2 modeExtent = textSizeAt(modeSize, modeText);
    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    for (int i = 0; i < n; ++i) {
        const bool own = modes[size_t(i)] == current;
        char number[8];
        std::snprintf(number, sizeof number, "%d", int(modes[size_t(i)]));
        const ImVec2 numberExtent = textSizeAt(numberSize, number);
        // Each badge fits the wider of "MODE" and the number, plus padding that grows with b.
        const float w = 22.0f * b + std::max(modeExtent.x, numberExtent.x) + 6.0f;
        const float h = numberExtent.y + modeExtent.y + 4.0f * b + 4.0f;
        const float cx = (layout.x + (float(i) + 0.5f) * slotWidth) / f;
        const ImVec2 lo(cx - w / 2.0f, rowMiddle - h / 2.0f), hi(cx + w / 2.0f, rowMiddle + h / 2.0f);
        const float radius = 10.0f * b + 2.0f;

        // Drop shadow, offset 1 right and 3 down.
        draw->AddRectFilled(ImVec2(lo.x + 1.0f, lo.y + 3.0f), ImVec2(hi.x + 1.0f, hi.y + 3.0f), IM_COL32(0, 0, 0, 70),
                            radius);
        // The current mode gets three outward rings, each further out and fainter, drawn as a
        // glow.
        if (own) {
            const float grow[3] = {1.5f, 3.0f, 4.5f};
            const int alpha[3] = {78, 52, 26};
            for (int k = 0; k < 3; ++k)
                draw->AddRect(ImVec2(lo.x - grow[k], lo.y - grow[k]), ImVec2(hi.x + grow[k], hi.y + grow[k]),
                              IM_COL32(70, 160, 255, alpha[k]), radius + grow[k], 0, 2.0f);
        }
        // Remembering the first vertex lets shadeVerticalGradient recolour only the vertices of
        // the body drawn next.
        const int start = draw->VtxBuffer.Size;
        draw->AddRectFilled(lo, hi, own ? IM_COL32(255, 255, 255, 235) : IM_COL32(255, 255, 255, 215), radius);
        shadeVerticalGradient(draw, start, lo.y, hi.y, own ? IM_COL32(64, 150, 240, 255) : IM_COL32(44, 50, 64, 255),
                              own ? IM_COL32(30, 98, 200, 255) : IM_COL32(18, 22, 32, 255));
        // Gloss over the top 42% of the badge, rounded only at its top corners.
        draw->AddRectFilled(ImVec2(lo.x + 2.0f, lo.y + 2.0f), ImVec2(hi.x - 2.0f, lo.y + 0.42f * h),
                            own ? IM_COL32(255, 255, 255, 38) : IM_COL32(255, 255, 255, 16),
                            std::max(0.0f, radius - 2.0f), ImDrawFlags_RoundCornersTop);
        draw->AddRect(lo, hi, own ? IM_COL32(150, 205, 255, 200) : IM_COL32(255, 255, 255, 46), radius, 0, 1.0f);
        const float modeTop = lo.y + 3.0f * b + 2.0f;
        drawTextAt(draw, modeSize, ImVec2(cx - modeExtent.x / 2.0f, modeTop),
                   own ? IM_COL32(225, 240, 255, 230) : IM_COL32(180, 190, 205, 200), modeText);
        // The number sits under "MODE", pulled up by 2*b.
        drawTextAt(draw, numberSize, ImVec2(cx - numberExtent.x / 2.0f, modeTop + modeExtent.y - 2.0f * b),
                   IM_COL32(255, 255, 255, 245), number);
    }
}

void HelloTriangleApplication::drawWindHud() {
    WindHudState& state = hudState().wind;
    const float dt = frameDelta();
    const bool shown = heliState && heliState->wind.running && !replaying();
    // The fade is advanced only when both heli and camera state exist. A false result from
    // updateWindHudFade leaves nothing to draw and reports no panel through windPanelLeft.
    if (!heliState || !cameraState || !updateWindHudFade(state, shown, dt)) {
        uiHandOver.windPanelLeft = 0.0f;
        return;
    }
    const float fade = state.fade;
    const WindState& wind = heliState->wind;
    // A non-finite wind speed reads as 0 for the text, colour, streaks and gust peak.
    const float v = std::isfinite(wind.outSpeed) ? wind.outSpeed : 0.0f;
    updateGustPeak(state, v, dt);

    const float s = uiHandOver.scale;
    const float fs = ImGui::GetFontSize();
    const float bigSize = 1.7f * fs, labelSize = 0.78f * fs;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    char speed[16], gusts[48];
    std::snprintf(speed, sizeof speed, "%.1f", double(v));
    std::snprintf(gusts, sizeof gusts, tr("gusts %.1f"), double(state.gustPeak));
    const char* unit = tr("m/s");
    const char* title = tr("WIND");
    const char* preset = tr(windPresetName(wind.preset));
    const ImVec2 speedExtent = textSizeAt(bigSize, speed);
    const ImVec2 unitExtent = textSizeAt(labelSize, unit);

    // Height fits the title, large speed, preset and gusts lines with margins, and is never under
    // 132*s.
    const float height = std::ceil(std::max(
        textSizeAt(bigSize, "0").y + 0.95f * fs + 2.0f * s + 0.95f * fs + labelSize + 1.6f * 12.0f * s, 132.0f * s));
    // Compass radius: with s=1 and height 132, (132 - 24) / 2 gives 54, leaving 12 at the top and
    // bottom.
    const float r = (std::min(132.0f * s, height) - 2.0f * 12.0f * s) / 2.0f;
    // The text column fits its widest line and is never under 110*s.
    const float column = std::max({5.0f * s + speedExtent.x + unitExtent.x, textSizeAt(labelSize, title).x,
                                   textSizeAt(labelSize, preset).x, textSizeAt(labelSize, gusts).x, 110.0f * s});
    const float width = std::ceil(2.0f * r + 12.0f * s + 14.0f * s + column + 12.0f * s);
    // Anchored bottom-right, above the replay bar.
    const float right = std::floor(display.x - 16.0f * s);
    const float bottom = std::floor(display.y - 16.0f * s - uiHandOver.replayBarHeight);
    const float left = right - width, top = bottom - height;
    uiHandOver.windPanelLeft = left;

    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    auto faded = [&](ImU32 colour) { return fadeAlpha(colour, fade); };
    draw->AddRectFilled(ImVec2(left, top), ImVec2(right, bottom), faded(kPanelFill), 14.0f * s);
    draw->AddRect(ImVec2(left, top), ImVec2(right, bottom), faded(kPanelOutline), 14.0f * s, 0, 1.0f);
    const ImU32 windColour = windSpeedColour(v, int(255.0f * fade));

    // Compass: its top is the camera's view direction.
    const ImVec2 c(left + 12.0f * s + r, top + height / 2.0f);
    draw->AddCircleFilled(c, r, faded(IM_COL32(255, 255, 255, 10)), 48);
    draw->AddCircle(c, r, faded(IM_COL32(255, 255, 255, 60)), 48, 1.2f);
    // Twelve ticks, 30 degrees (0.5235988 rad) apart, starting at the top. Every third tick is
    // longer and brighter.
    for (int k = 0; k < 12; ++k) {
        const float angle = float(k) * 0.5235988f;
        const ImVec2 dir(std::sin(angle), -std::cos(angle));
        const bool major = k % 3 == 0;
        const float inner = (major ? 0.82f : 0.9f) * r, outer = 0.97f * r;
        draw->AddLine(ImVec2(c.x + dir.x * inner, c.y + dir.y * inner),
                      ImVec2(c.x + dir.x * outer, c.y + dir.y * outer),
                      faded(major ? IM_COL32(255, 255, 255, 90) : IM_COL32(255, 255, 255, 45)), 1.0f);
    }
    // A small triangle above the ring marks the top, which is the camera's view direction.
    draw->AddTriangleFilled(ImVec2(c.x, c.y - r + 1.0f), ImVec2(c.x - 4.0f * s, c.y - r - 6.0f * s),
                            ImVec2(c.x + 4.0f * s, c.y - r - 6.0f * s), faded(IM_COL32(255, 255, 255, 150)));

    const glm::vec2 D = windArrowDirection(cameraState->view, wind.outDirection);
    // across is D rotated a quarter turn. It spaces the streaks sideways and widens the arrow
    // head.
    const glm::vec2 across(-D.y, D.x);
    // Air streaks: seven chords of the compass along the wind, drifting with its speed.
    state.streakPhase = std::fmod(state.streakPhase + (0.09f * v + 0.15f) * dt, 1.0f);
    for (int j = 0; j < 7; ++j) {
        // Each streak is offset in phase by 0.37 and placed at a sideways offset q from -0.78 to
        // 0.78. h is the half-chord of a 0.82 circle at that offset, so for j=3 (q=0) h is 0.82.
        const float p = std::fmod(0.37f * float(j) + state.streakPhase, 1.0f);
        const float q = float(j - 3) * 0.26f;
        const float h = 0.82f * std::sqrt(1.0f - q * q);
        const float x = 2.4f * p - 1.2f;
        // The head sweeps from -1.2 to 1.2 along the wind and is hidden while outside the chord.
        if (std::fabs(x) > h) continue;
        // The tail trails by 0.02*v + 0.18 and is cut off at the chord's edge.
        const float y = std::max(-h, x - (0.02f * v + 0.18f));
        const glm::vec2 from = x * D + q * across, to = y * D + q * across;
        // Alpha ramps to 70 near the middle of the chord and falls to 0 at its ends, so streaks
        // fade in and out.
        const int alpha = int(70.0f * std::min(1.0f, 4.0f * (h - std::fabs(x))));
        draw->AddLine(ImVec2(c.x + r * from.x, c.y + r * from.y), ImVec2(c.x + r * to.x, c.y + r * to.y),
                      faded(IM_COL32(200, 220, 255, alpha)), 1.5f * s);
    }
    // The arrow runs from 72% of the radius on one side to 72% on the other. The shaft stops 14*s
    // short of the tip, where the 14*s-wide head begins; a faint wide stroke under the core line
    // gives it a glow.
    const ImVec2 A(c.x - 0.72f * r * D.x, c.y - 0.72f * r * D.y);
    const ImVec2 B(c.x + 0.72f * r * D.x, c.y + 0.72f * r * D.y);
    const ImVec2 neck(B.x - 14.0f * s * D.x, B.y - 14.0f * s * D.y);
    draw->AddLine(A, neck, withAlpha(windColour, int(60.0f * fade)), 7.0f * s);
    draw->AddLine(A, neck, windColour, 2.6f * s);
    draw->AddTriangleFilled(B, ImVec2(neck.x + 7.0f * s * across.x, neck.y + 7.0f * s * across.y),
                            ImVec2(neck.x - 7.0f * s * across.x, neck.y - 7.0f * s * across.y), windColour);
    // A dot marks the arrow's tail.
    draw->AddCircleFilled(A, 3.0f * s, windColour, 12);

    const float textX = left + 12.0f * s + 2.0f * r + 14.0f * s;
    const float titleY = top + 0.8f * 12.0f * s;
    drawTextAt(draw, labelSize, ImVec2(textX, titleY), faded(kLabel), title);
    const float speedY = titleY + 0.95f * fs;
    drawTextAt(draw, bigSize, ImVec2(textX, speedY), faded(IM_COL32(255, 255, 255, 240)), speed);
    drawTextAt(draw, labelSize,
               ImVec2(textX + speedExtent.x + 5.0f * s, speedY + speedExtent.y - unitExtent.y - 0.12f * fs),
               faded(kLabel), unit);
    const float presetY = speedY + speedExtent.y + 2.0f * s;
    // The preset name takes the speed colour, which already includes the fade.
    drawTextAt(draw, labelSize, ImVec2(textX, presetY), windColour, preset);
    drawTextAt(draw, labelSize, ImVec2(textX, presetY + 0.95f * fs), faded(IM_COL32(200, 210, 225, 150)), gusts);
}
