// The radio connection card: the three ways to connect the radio, the network radio's switch and
// a live waiting line. Drawn into the open modal popup of the frame composition; the rules (layout,
// tiles, waiting line) live in radio_card_logic.
#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "app/localisation.h"
#include "app/settings_store.h"
#include "render/HelloTriangleApplication.h"
#include "sim/radio_link.h"
#include "ui/radio_card_logic.h"
#include "ui/ui_anim.h"
#include "ui/ui_draw_helpers.h"
#include "ui/ui_images.h"

namespace {

// Opaque white, used by the glyphs and text.
constexpr ImU32 kWhite = IM_COL32(255, 255, 255, 255);
// Radio red, used by the "not connected" badge.
constexpr ImU32 kRadioRed = IM_COL32(228, 45, 38, 255);

// Linear blend of each channel, alpha included, with t not clamped: t = 0 gives a, t = 1 gives b,
// and 0.5 gives the midpoint. The Wi-Fi switch track uses it.
ImU32 mix(ImU32 a, ImU32 b, float t) {
    const ImVec4 x = ImGui::ColorConvertU32ToFloat4(a), y = ImGui::ColorConvertU32ToFloat4(b);
    return ImGui::ColorConvertFloat4ToU32(
        ImVec4(x.x + (y.x - x.x) * t, x.y + (y.y - x.y) * t, x.z + (y.z - x.z) * t, x.w + (y.w - x.w) * t));
}

// The tile's glyph in white: 0 the USB trident, 1 the Bluetooth rune, 2 the Wi-Fi arcs.
void drawTileGlyph(ImDrawList* draw, int tile, ImVec2 c, float R, float alpha, double t, bool wifiOn) {
    // The glyph size g is 72% of the icon radius. The stroke is 13% of g but never under 1.5
    // pixels; for example, R = 20 gives g = 14.4 and a stroke of about 1.87.
    const float g = 0.72f * R;
    const float th = std::max(0.13f * g, 1.5f);
    const ImU32 white = fadedColour(kWhite, alpha);
    const float x = c.x, y = c.y;
    // Any tile index other than 0 or 1 draws the Wi-Fi arcs.
    if (tile == 0) {
        // Trident: a vertical shaft, an arrowhead at its top, a round foot, and two bent branches,
        // the left one ending in a dot and the right one in a square.
        draw->AddLine(ImVec2(x, y - 0.5f * g), ImVec2(x, y + 0.62f * g), white, th);
        draw->AddTriangleFilled(ImVec2(x, y - 0.82f * g), ImVec2(x - 0.17f * g, y - 0.5f * g),
                                ImVec2(x + 0.17f * g, y - 0.5f * g), white);
        draw->AddCircleFilled(ImVec2(x, y + 0.62f * g), 0.17f * g, white, 16);
        const ImVec2 left[3] = {ImVec2(x, y + 0.3f * g), ImVec2(x - 0.36f * g, y + 0.04f * g),
                                ImVec2(x - 0.36f * g, y - 0.16f * g)};
        draw->AddPolyline(left, 3, white, 0, th);
        draw->AddCircleFilled(ImVec2(x - 0.36f * g, y - 0.16f * g), 0.11f * g, white, 12);
        const ImVec2 right[3] = {ImVec2(x, y + 0.1f * g), ImVec2(x + 0.36f * g, y - 0.12f * g),
                                 ImVec2(x + 0.36f * g, y - 0.3f * g)};
        draw->AddPolyline(right, 3, white, 0, th);
        draw->AddRectFilled(ImVec2(x + 0.26f * g, y - 0.4f * g), ImVec2(x + 0.46f * g, y - 0.2f * g), white);
    } else if (tile == 1) {
        const float m = 0.36f * g;
        const ImVec2 rune[6] = {ImVec2(x - 0.36f * g, y - m), ImVec2(x + 0.36f * g, y + m),
                                ImVec2(x, y + 2.0f * m),      ImVec2(x, y - 2.0f * m),
                                ImVec2(x + 0.36f * g, y - m), ImVec2(x - 0.36f * g, y + m)};
        // The six points form one open zig-zag polyline, closed through neither end.
        draw->AddPolyline(rune, 6, white, 0, th);
    } else {
        const ImVec2 dot(x, y + 0.48f * g);
        draw->AddCircleFilled(dot, 0.12f * g, white, 12);
        // Arc j has radius (0.32 + 0.27 j) g, giving 0.59g, 0.86g and 1.13g. When Wi-Fi is on,
        // each arc's phase lags by 0.9 behind the one inside it, so the brightness ripples outward
        // over time. When it is off, the phase is frozen. The brightness never drops below 0.45.
        for (int j = 1; j <= 3; ++j) {
            const float c2 = wifiOn ? std::sin(4.0f * float(t) - 0.9f * float(j)) : std::sin(2.4f - 0.9f * float(j));
            const float arcAlpha = c2 > 0.0f ? 0.45f + 0.55f * c2 : 0.45f;
            draw->PathArcTo(dot, (0.32f + 0.27f * float(j)) * g, -2.4504423f, -0.6911504f, 20);
            draw->PathStroke(fadedColour(kWhite, alpha * arcAlpha), 0, th);
        }
    }
}

}  // namespace

void HelloTriangleApplication::drawRadioConnectPopup() {
    const ImGuiIO& io = ImGui::GetIO();
    const ImVec2 display = io.DisplaySize;
    // When the card does not fit the display, or settings are missing, only a 1 x 1 dummy is
    // submitted instead of the card.
    if (!radioCardFits(display.x, display.y) || !settings) {
        ImGui::Dummy(ImVec2(1.0f, 1.0f));
        return;
    }
    const double t = ImGui::GetTime();
    // A non-finite or negative frame time becomes 0, so the hover and switch easing never steps
    // backwards or jumps.
    const float dt = std::isfinite(io.DeltaTime) ? std::max(0.0f, io.DeltaTime) : 0.0f;
    // A negative open time marks the first drawn frame; the time is stored then, and a counts
    // seconds since opening.
    if (radioPopupOpenTime < 0.0) radioPopupOpenTime = t;
    const float a = float(t - radioPopupOpenTime);
    // easeOut is fed twice the elapsed time, so the fade-in runs at double speed. L then scales
    // the opacity and slide of the whole card.
    const float L = easeOut(2.0f * a);
    const float s = uiHandOver.scale;
    const float f = ImGui::GetFontSize();

    RadioCardLayout layout = radioCardLayout(display.x, display.y, s, f);
    const float D = layout.descFont, B = layout.badgeFont, R = layout.iconRadius;
    const float C = layout.cardWidth, inner = layout.innerWidth;
    const std::array<RadioTile, 3>& tiles = radioTiles();
    float dMax = 0.0f;
    // dMax is the tallest description over all tiles, so every tile reserves the same text height.
    // Side by side, the lines are spaced 1.18D apart with the last one D tall; three lines at D =
    // 14 give 2 * 1.18 * 14 + 14 = 47.04. Stacked, three lines give 42.
    for (const RadioTile& tile : tiles) {
        const int lines = wrappedLineCount(D, tr(tile.description), layout.wrapWidth);
        dMax = std::max(dMax, layout.sideBySide ? float(lines - 1) * 1.18f * D + D : float(lines) * D);
    }
    UiImage* picture = loadUiImage("__radio_icon__", "./misc/radio.png");
    // The picture counts only when it loaded with a texture. finishRadioCardLayout gets this flag
    // and dMax to finish the heights.
    const bool hasPicture = picture && picture->textureId;
    finishRadioCardLayout(layout, s, f, dMax, hasPicture);

    // Texts that wrap to more lines than the layout allows for push what follows down, and the card grows.
    const char* title = tr("Halvex Zemra not connected");
    const char* subtitle = tr("Connect your radio to start flying.");
    const char* info = tr("For the lowest latency, a USB cable or Sim Over BT is recommended.");
    // The extra height is the wrapped height minus one line, never negative. For example, a
    // 24-pixel title that wraps to 48 adds 24.
    const float titleExtra = std::max(0.0f, textSizeAt(layout.titleFont, title, inner).y - layout.titleFont);
    const float subtitleExtra = std::max(0.0f, textSizeAt(f, subtitle, inner).y - f);
    // The advice wraps 102s narrower than the card, leaving room for the disc and the margins.
    const float infoWrap = C - 102.0f * s;
    const ImVec2 infoExtent = textSizeAt(D, info, infoWrap);
    const float infoExtra = std::max(0.0f, infoExtent.y - 1.25f * D);
    const float cardHeight = layout.cardHeight + titleExtra + subtitleExtra + infoExtra;

    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float x0 = origin.x;
    // The card starts 22s lower and slides up to its place as L goes from 0 to 1.
    const float cardTop = origin.y + 22.0f * s * (1.0f - L);
    const ImVec2 cardMin(x0, cardTop), cardMax(x0 + C, cardTop + cardHeight);
    const float cx = x0 + C / 2.0f;
    ImDrawList* draw = ImGui::GetWindowDrawList();

    // The backdrop is requested only once the card is more than 2% visible.
    if (L > 0.02f) requestCardBackdrop(draw, cardMin, cardMax, 22.0f * s);
    draw->AddRectFilled(cardMin, cardMax, fadedColour(IM_COL32(12, 16, 26, 255), 0.82f * L), 22.0f * s);
    const ImU32 glowTop = fadedColour(IM_COL32(220, 50, 60, 255), 0.07f * L);
    const ImU32 glowClear = IM_COL32(220, 50, 60, 0);
    // A faint red glow fades from the top edge to clear at 45% of the card height. It is inset by
    // the 22s corner radius on each side.
    draw->AddRectFilledMultiColor(ImVec2(cardMin.x + 22.0f * s, cardTop),
                                  ImVec2(cardMax.x - 22.0f * s, cardTop + 0.45f * cardHeight), glowTop, glowTop,
                                  glowClear, glowClear);
    draw->AddRect(cardMin, cardMax, fadedColour(kWhite, 0.13f * L), 22.0f * s, 0, 1.0f);
    draw->AddLine(ImVec2(cardMin.x + 22.0f * s, cardTop + 1.0f), ImVec2(cardMax.x - 22.0f * s, cardTop + 1.0f),
                  fadedColour(kWhite, 0.3f * L), 1.0f);

    float y = cardTop + 23.8f * s;
    if (hasPicture) {
        const float P = layout.pictureHeight;
        const float pw = P * picture->aspect;
        const ImVec2 centre(cx, y + P / 2.0f);
        const float glowAlpha = 0.03f * (0.6f + 0.4f * std::sin(2.0f * float(t))) * L;
        // Six translucent discs are drawn largest first. Their overlap makes the glow brighter
        // toward the centre, and it pulses with sin(2t).
        for (int n = 6; n >= 1; --n)
            draw->AddCircleFilled(centre, (0.32f + 0.1f * float(n)) * P,
                                  fadedColour(IM_COL32(230, 50, 60, 255), glowAlpha), 48);
        draw->AddImage(picture->textureId, ImVec2(cx - pw / 2.0f, y), ImVec2(cx + pw / 2.0f, y + P), ImVec2(0, 0),
                       ImVec2(1, 1), fadedColour(kWhite, L));
        // The "not connected" badge on the picture's lower right corner.
        const ImVec2 bc(cx + pw / 2.0f - 0.08f * P, y + P - 0.08f * P);
        // u swings between 0 and 1. The badge radius k is 15% of the picture height and swells by
        // up to 12% with u.
        const float u = 0.5f + 0.5f * std::sin(3.0f * float(t));
        const float k = 0.15f * P * (1.0f + 0.12f * u);
        // The outer halo grows with u while it fades, as a pulse around the badge.
        draw->AddCircleFilled(bc, (1.5f + 0.4f * u) * k, fadedColour(kRadioRed, 0.18f * (1.0f - u) * L), 32);
        // A dark ring slightly larger than the red disc separates the badge from the picture.
        draw->AddCircleFilled(bc, k + std::max(0.15f * k, 1.5f), fadedColour(IM_COL32(0, 0, 0, 255), 0.55f * L), 24);
        draw->AddCircleFilled(bc, k, fadedColour(kRadioRed, L), 24);
        const float d = 0.42f * k, cross = std::max(0.24f * k, 1.5f);
        draw->AddLine(ImVec2(bc.x - d, bc.y - d), ImVec2(bc.x + d, bc.y + d), fadedColour(kWhite, L), cross);
        draw->AddLine(ImVec2(bc.x + d, bc.y - d), ImVec2(bc.x - d, bc.y + d), fadedColour(kWhite, L), cross);
        y += P + 14.0f * s;
    }
    drawCentredWrapped(draw, layout.titleFont, cx, y, fadedColour(kWhite, L), title, inner);
    y += 6.0f * s + layout.titleFont + titleExtra;
    drawCentredWrapped(draw, f, cx, y, fadedColour(IM_COL32(170, 195, 230, 255), L), subtitle, inner);
    // tileRow is the top of the tile area, below the subtitle and any extra lines it wrapped to.
    const float tileRow = y + f + subtitleExtra + 22.0f * s;

    const bool wifiOn = settings->sim_over_wifi;
    for (int i = 0; i < 3; ++i) {
        const RadioTile& tile = tiles[size_t(i)];
        // Each tile has its own entry factor h. It multiplies the tile's opacity and lowers the
        // tile by 14s * (1 - h) until it settles.
        const float h = radioTileEntry(a, i);
        const float alpha = L * h;
        const float tileW = layout.tileWidth, tileH = layout.tileHeight;
        // Side by side, the tiles sit 14s apart in a row. Otherwise they stack vertically with the
        // same gap.
        const float left = layout.sideBySide ? x0 + 34.0f * s + float(i) * (tileW + 14.0f * s) : x0 + 34.0f * s;
        const float baseTop =
            (layout.sideBySide ? tileRow : tileRow + float(i) * (tileH + 14.0f * s)) + 14.0f * s * (1.0f - h);

        ImGui::PushID(i);
        ImGui::SetCursorScreenPos(ImVec2(left, baseTop));
        // The button size is clamped to at least one pixel, because ImGui's InvisibleButton
        // rejects a zero size.
        const bool clicked = ImGui::InvisibleButton("##tile", ImVec2(std::max(1.0f, tileW), std::max(1.0f, tileH)));
        const bool hovered = ImGui::IsItemHovered();
        ImGui::PopID();
        // Each tile's hover value persists between frames and eases toward 1 or 0 at rate 12.
        float& hover = radioTileHover[size_t(i)];
        hover = approachExp(hover, hovered ? 1.0f : 0.0f, 12.0f, dt);
        const float v = hover;
        // Only the third tile reacts beyond hover: it shows the tooltip and toggles Wi-Fi. Clicks
        // on the other two change nothing here.
        if (i == 2) {
            if (hovered) {
                ImGui::BeginTooltip();
                ImGui::PushTextWrapPos(ImGui::GetFontSize() * 22.0f);
                ImGui::TextUnformatted(
                    tr("Fly with the radio over the local network: on the radio, start "
                       "Applications > Sim > Sim Over WiFi. Your firewall may ask to allow Halvex Air."));
                ImGui::PopTextWrapPos();
                ImGui::EndTooltip();
            }
            if (clicked) {
                settings->sim_over_wifi = !settings->sim_over_wifi;
                // The setting is stored as "1" or "0".
                saveSetting("sim_over_wifi", settings->sim_over_wifi ? "1" : "0");
            }
        }

        // A hovered tile lifts by up to 3s.
        const float top = baseTop - 3.0f * s * v;
        const ImVec2 lo(left, top), hi(left + tileW, top + tileH);
        // Three outlines grow outward by 2, 4 and 6 pixels, widest first, as a glow in the tile's
        // accent.
        if (v > 0.01f)
            for (int n = 3; n >= 1; --n) {
                const float grow = 2.0f * float(n);
                draw->AddRect(ImVec2(lo.x - grow, lo.y - grow), ImVec2(hi.x + grow, hi.y + grow),
                              fadedColour(tile.accent, 0.05f * v * alpha), grow + 16.0f * s, 0, 2.0f);
            }
        // The vertex count before the fill lets shadeVerticalGradient recolour only the vertices
        // this rounded rectangle added. The white fill becomes a top-to-bottom gradient inside the
        // rounded shape.
        const int fillStart = draw->VtxBuffer.Size;
        draw->AddRectFilled(lo, hi, kWhite, 16.0f * s);
        shadeVerticalGradient(draw, fillStart, lo.y, hi.y, fadedColour(kWhite, (0.07f + 0.04f * v) * alpha),
                              fadedColour(kWhite, 0.02f * alpha));
        const ImU32 border =
            tile.good ? fadedColour(IM_COL32(110, 220, 150, 255), 0.28f * alpha) : fadedColour(kWhite, 0.12f * alpha);
        draw->AddRect(lo, hi, border, 16.0f * s, 0, 1.0f);

        // The icon is centred near the top when the tiles are side by side. When they are stacked,
        // it sits at the tile's left.
        const ImVec2 icon = layout.sideBySide ? ImVec2(left + tileW / 2.0f, top + 16.0f * s + R)
                                              : ImVec2(left + 18.0f * s + R, top + 12.0f * s + 0.9f * R);
        draw->AddCircleFilled(icon, (1.25f + 0.08f * v) * R, fadedColour(tile.accent, 0.1f * alpha), 40);
        draw->AddCircleFilled(icon, R, fadedColour(tile.accent, 0.2f * alpha), 40);
        draw->AddCircle(icon, R, fadedColour(tile.accent, 0.55f * alpha), 40, 1.2f);
        drawTileGlyph(draw, i, icon, R, alpha, t, wifiOn);

        const char* tileTitle = tr(tile.title);
        const char* description = tr(tile.description);
        const char* badge = tr(tile.badge);
        const ImVec2 badgeText = textSizeAt(B, badge);
        const float pillW = badgeText.x + 1.2f * B, pillH = badgeText.y + 0.44f * B;
        const ImU32 badgeInk = tile.good ? IM_COL32(130, 235, 165, 255) : IM_COL32(255, 200, 110, 255);
        const ImU32 badgeFill = tile.good ? IM_COL32(60, 190, 110, 255) : IM_COL32(230, 160, 40, 255);
        // The lambda captures the pill size, colours and badge by reference, so both layouts draw
        // the same pill at different places.
        auto drawPill = [&](ImVec2 pillMin) {
            draw->AddRectFilled(pillMin, ImVec2(pillMin.x + pillW, pillMin.y + pillH),
                                fadedColour(badgeFill, 0.22f * alpha), pillH / 2.0f);
            drawTextAt(draw, B, ImVec2(pillMin.x + 0.6f * B, pillMin.y + 0.22f * B), fadedColour(badgeInk, alpha),
                       badge);
        };
        float contentEnd = 0.0f;
        if (layout.sideBySide) {
            const float titleTop = icon.y + R + 12.0f * s;
            const float titleW = textSizeAt(layout.tileTitleFont, tileTitle).x;
            drawTextAt(draw, layout.tileTitleFont, ImVec2(std::floor(icon.x - titleW / 2.0f), titleTop),
                       fadedColour(kWhite, alpha), tileTitle);
            const float descTop = titleTop + layout.tileTitleFont + 6.0f * s;
            drawCentredWrapped(draw, D, icon.x, descTop, fadedColour(IM_COL32(170, 185, 210, 255), alpha), description,
                               layout.wrapWidth, 1.18f * D);
            // The pill sits below dMax rather than this tile's own description, so the pills line
            // up across the tiles.
            const float pillTop = descTop + dMax + 12.0f * s;
            drawPill(ImVec2(std::floor(icon.x - pillW / 2.0f), pillTop));
            // 1.44B matches the pill height when the badge text is B tall; contentEnd is where the
            // Wi-Fi switch starts.
            contentEnd = pillTop + 1.44f * B + 10.0f * s;
        } else {
            const float textLeft = left + layout.textIndent;
            const float titleTop = top + 12.0f * s;
            const ImVec2 titleExtent = textSizeAt(layout.tileTitleFont, tileTitle);
            drawTextAt(draw, layout.tileTitleFont, ImVec2(textLeft, titleTop), fadedColour(kWhite, alpha), tileTitle);
            drawPill(ImVec2(textLeft + titleExtent.x + 10.0f * s, titleTop + (layout.tileTitleFont - pillH) / 2.0f));
            const float descTop = titleTop + layout.tileTitleFont + 6.0f * s;
            draw->AddText(fontNear(D), D, ImVec2(textLeft, descTop), fadedColour(IM_COL32(170, 185, 210, 255), alpha),
                          description, nullptr, layout.wrapWidth);
            contentEnd = descTop + dMax + 10.0f * s;
        }

        if (i == 2) {
            // The switch position persists in wifiSwitchAnim and eases toward the setting at rate
            // 14.
            wifiSwitchAnim = approachExp(wifiSwitchAnim, wifiOn ? 1.0f : 0.0f, 14.0f, dt);
            const float q = wifiSwitchAnim;
            const char* label = tr("Sim Over WiFi support");
            // The label's room is the tile width minus 24s of margins, the 40s track and the 8s
            // gap, and also the indent when stacked.
            float room = tileW - 24.0f * s - 40.0f * s - 8.0f * s;
            if (!layout.sideBySide) room -= layout.textIndent;
            const float labelSize = wifiLabelFontSize(D, room, textSizeAt(D, label).x);
            const ImVec2 labelExtent = textSizeAt(labelSize, label);
            // Side by side, the track, the gap and the label are centred together in the tile.
            const float trackLeft = layout.sideBySide ? left + (tileW - (40.0f * s + 8.0f * s + labelExtent.x)) / 2.0f
                                                      : left + layout.textIndent;
            const ImVec2 trackMin(trackLeft, contentEnd), trackMax(trackLeft + 40.0f * s, contentEnd + 22.0f * s);
            const float middle = contentEnd + 11.0f * s;
            draw->AddRectFilled(
                trackMin, trackMax,
                fadedColour(mix(IM_COL32(90, 100, 120, 255), IM_COL32(150, 110, 255, 255), q), 0.9f * alpha),
                11.0f * s);
            // The knob centre moves from 11s to 29s as q goes from 0 to 1. With a radius of 8.8s,
            // that leaves 2.2s of track on either side at both ends.
            const ImVec2 knob(trackLeft + 11.0f * s + 18.0f * s * q, middle);
            draw->AddCircleFilled(ImVec2(knob.x, knob.y + 1.0f), 9.24f * s,
                                  fadedColour(IM_COL32(0, 0, 0, 255), 0.3f * alpha), 20);
            draw->AddCircleFilled(knob, 8.8f * s, fadedColour(kWhite, alpha), 20);
            drawTextAt(draw, labelSize, ImVec2(trackMax.x + 8.0f * s, middle - labelExtent.y / 2.0f),
                       fadedColour(wifiOn ? IM_COL32(225, 216, 255, 255) : IM_COL32(205, 212, 228, 255), alpha), label);
        }
    }

    // The information line: a green "i" disc and the advice, centred together.
    const float infoTop = tileRow + layout.tileArea + 18.0f * s;
    // The 1.4D before the text holds the disc and its gap, and the pair is centred on the card.
    const float infoLeft = std::floor(cx - (1.4f * D + infoExtent.x) / 2.0f);
    const ImVec2 disc(infoLeft + 0.5f * D, infoTop + 0.62f * D);
    draw->AddCircleFilled(disc, 0.5f * D, fadedColour(IM_COL32(110, 220, 150, 255), 0.85f * L), 16);
    const ImVec2 iExtent = textSizeAt(0.85f * D, "i");
    drawTextAt(draw, 0.85f * D, ImVec2(disc.x - iExtent.x / 2.0f, infoTop + 0.2f * D),
               fadedColour(IM_COL32(12, 30, 20, 255), L), "i");
    draw->AddText(fontNear(D), D, ImVec2(infoLeft + 1.4f * D, infoTop), fadedColour(IM_COL32(150, 225, 175, 255), L),
                  info, nullptr, infoWrap);

    // The waiting line with three bouncing dots.
    const RadioStatusLine status = radioStatusLine(wifiOn, radioLinkStatus());
    const char* statusText = tr(status.text);
    // The status line sits below the larger of the reserved 1.25D and the measured height of the
    // advice.
    const float statusTop = infoTop + std::max(1.25f * D, infoExtent.y) + 10.0f * s;
    const ImVec2 statusExtent = textSizeAt(D, statusText);
    const float statusLeft = std::floor(cx - (statusExtent.x + 1.4f * D) / 2.0f);
    drawTextAt(draw, D, ImVec2(statusLeft, statusTop), fadedColour(status.colour, L), statusText);
    for (int i = 0; i < 3; ++i) {
        // Each dot lags the previous one by 0.7 in phase. Only the positive half of the sine lifts
        // it, and its opacity never drops below half.
        const float b = std::sin(5.0f * float(t) - 0.7f * float(i));
        const ImVec2 dot(statusLeft + statusExtent.x + 0.4f * D + 0.45f * D * float(i),
                         statusTop + 0.72f * statusExtent.y - std::max(b, 0.0f) * 0.22f * D);
        draw->AddCircleFilled(dot, 0.1f * D, fadedColour(status.colour, (b > 0.0f ? 0.5f + 0.5f * b : 0.5f) * L), 8);
    }

    // Drawing through the draw list does not move the layout cursor. The cursor is reset and a
    // dummy reserves the card plus its 22s slide, so the popup sizes itself to the card.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(ImVec2(C, 22.0f * s + cardHeight));
}
