/*
 * Computes the radio connection card without drawing: three fixed tiles, a two-pass layout,
 * staggered tile entry, the waiting line and the Wi-Fi label's font size. radioCardLayout fixes
 * widths, arrangement and fonts; the caller measures the tile descriptions at wrapWidth and passes
 * the tallest to finishRadioCardLayout, which derives the tile, tile-area and card heights.
 */
#include "ui/radio_card_logic.h"

#include <algorithm>

#include "sim/radio_link.h"
#include "ui/ui_anim.h"

const std::array<RadioTile, 3>& radioTiles() {
    // Built once on first call; the returned reference stays valid for the program's lifetime.
    static const std::array<RadioTile, 3> tiles = {{
        {"USB cable", "Plug the cable into the radio.", "LOWEST LATENCY", true, IM_COL32(90, 210, 160, 255)},
        {"Sim Over BT", "On the radio: Applications > Sim > Sim Over BT.", "RECOMMENDED", true,
         IM_COL32(80, 160, 255, 255)},
        {"Sim Over WiFi", "On the radio: Applications > Sim > Sim Over WiFi.", "HIGHER LATENCY", false,
         IM_COL32(190, 140, 255, 255)},
    }};
    return tiles;
}

bool radioCardFits(float displayW, float displayH) { return displayW >= 240.0f && displayH >= 200.0f; }

RadioCardLayout radioCardLayout(float displayW, float displayH, float s, float f) {
    RadioCardLayout l;
    // Display width minus margins, capped at 760 s and never below 200. Example: width 1280, s 1
    // give card 760, inner 692, column (692 - 28) / 3 ≈ 221.3, at least 175, so side by side.
    l.cardWidth = std::max(200.0f, std::min(displayW - 32.0f * s, 760.0f * s));
    l.innerWidth = l.cardWidth - 68.0f * s;
    const float w = (l.innerWidth - 28.0f * s) / 3.0f;
    // Too narrow a column stacks the tiles at full inner width with the icon beside the text,
    // hence the larger indent.
    l.sideBySide = w >= 175.0f * s;
    if (l.sideBySide) {
        l.tileWidth = w;
        l.iconRadius = 28.0f * s;
        l.textIndent = 12.0f * s;
        l.wrapWidth = w - 24.0f * s;
    } else {
        l.tileWidth = l.innerWidth;
        l.iconRadius = 22.0f * s;
        l.textIndent = 78.0f * s;
        l.wrapWidth = l.innerWidth - 90.0f * s;
    }
    l.titleFont = 1.6f * f;
    l.tileTitleFont = 1.05f * f;
    l.descFont = 0.8f * f;
    l.badgeFont = 0.88f * l.descFont;
    // Displays lower than 650 get the shorter picture.
    l.pictureHeight = displayH < 650.0f ? 86.0f * s : 128.0f * s;
    return l;
}

void finishRadioCardLayout(RadioCardLayout& l, float s, float f, float dMax, bool hasPicture) {
    const float D = l.descFont, B = l.badgeFont, R = l.iconRadius;
    if (l.sideBySide) {
        // A side-by-side tile stacks padding, icon diameter, title, tallest description, badge
        // line and button row; a stacked tile leaves the icon out because it sits beside the text.
        l.tileHeight = 16.0f * s + 2.0f * R + 12.0f * s + 1.05f * f + 6.0f * s + dMax + 12.0f * s + 1.44f * B +
                       10.0f * s + 22.0f * s + 14.0f * s;
        l.tileArea = l.tileHeight;
    } else {
        l.tileHeight = 12.0f * s + 1.05f * f + 6.0f * s + dMax + 10.0f * s + 22.0f * s + 12.0f * s;
        // Stacked tiles are three tiles plus 28 s of spacing in total.
        l.tileArea = 3.0f * l.tileHeight + 28.0f * s;
    }
    // The picture and its spacing count only when a picture is shown.
    const float pictureBlock = hasPicture ? l.pictureHeight + 14.0f * s : 0.0f;
    l.cardHeight = pictureBlock + 23.8f * s + 1.6f * f + 6.0f * s + f + 22.0f * s + l.tileArea + 18.0f * s + 1.25f * D +
                   10.0f * s + 1.25f * D + 20.4f * s;
}

// Tile i begins 0.12 + 0.08 i seconds in and runs 0.45 s; tile 2 at a = 0.5 passes (0.5 - 0.28) /
// 0.45 ≈ 0.49 to easeOut.
float radioTileEntry(float a, int i) { return easeOut((a - 0.12f - 0.08f * float(i)) / 0.45f); }

RadioStatusLine radioStatusLine(bool simOverWifi, int32_t linkStatus) {
    const ImU32 grey = IM_COL32(150, 165, 190, 255);
    // The port-busy warning matters only with the network radio setting on; otherwise the plain
    // grey line shows.
    if (!simOverWifi) return {"Waiting for the radio", grey};
    if (linkStatus == RadioLinkPortBusy)
        return {"Sim Over WiFi: port 2600 is in use - close Zemra Studio.", IM_COL32(255, 190, 90, 255)};
    return {"Waiting for the radio - USB, Bluetooth or Sim Over WiFi", grey};
}

float wifiLabelFontSize(float descFont, float room, float labelWidth) {
    // The negated comparisons also catch NaN, so a fitting, zero or NaN width keeps D. Example: D
    // 16, room 80: label 100 gives 12.8; label 200 gives 6.4, raised to 9.6.
    if (!(labelWidth > room) || !(labelWidth > 0.0f)) return descFont;
    return std::max(0.6f * descFont, descFont * room / labelWidth);
}
