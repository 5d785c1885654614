#pragma once
// The radio connection card's rules without drawing: its layout, the tiles, the waiting line, the
// entry animation and the Wi-Fi switch label's size.
#include <array>
#include <cstdint>

#include "ui/RadioCardLayout.h"
#include "ui/RadioStatusLine.h"
#include "ui/RadioTile.h"

// The three tiles: USB cable, Sim Over BT, Sim Over WiFi (the network radio's switch is on tile 2).
const std::array<RadioTile, 3>& radioTiles();
// False when the display is too small for the card (narrower than 240 or lower than 200).
bool radioCardFits(float displayW, float displayH);
// The card's width, tile arrangement, fonts and picture height (tile and card heights come from
// finishRadioCardLayout once the descriptions are measured at wrapWidth).
RadioCardLayout radioCardLayout(float displayW, float displayH, float s, float f);
// Fills the tile height, the tile area and the card height from the tallest wrapped description.
void finishRadioCardLayout(RadioCardLayout& layout, float s, float f, float tallestDescription, bool hasPicture);
// Entry of tile i, a seconds after the card first showed: easeOut((a - 0.12 - 0.08 i) / 0.45).
float radioTileEntry(float a, int i);
// The waiting line for the network radio's setting and the link status (RadioLinkStatus).
RadioStatusLine radioStatusLine(bool simOverWifi, int32_t linkStatus);
// Font size of the Wi-Fi switch label: D, or shrunk to fit `room` (never below 0.6 D).
float wifiLabelFontSize(float descFont, float room, float labelWidthAtDescFont);
