#pragma once
// Drawing shared by the switch set-up windows (Switch Detection and Headspeed Switch) and the switch
// cards that open them: the grid of switch positions to pick from, its buttons, the pulsing switch
// icon while waiting for a flip, the Detect/Manual mode button, and a card's face. Main thread,
// inside a window.
#include <functional>
#include <string>

#include <imgui.h>

// Text centred in a column `width` wide; in `colour` when given.
void centredSwitchText(float width, const char* text, const ImVec4* colour = nullptr);
// The sixteen positions in grid order, four to a row, then the full-width entry of no switch (-1);
// `button` draws one entry at the width given. `scale` is the UI scale.
void drawSwitchPickGrid(float width, float scale, const std::function<void(int source, float width)>& button);
// A rounded pick button: the active button colour when `chosen`, green text while the switch is `lit`;
// true when clicked.
bool switchPickButton(const std::string& label, ImVec2 size, bool chosen, bool lit);
// The switch icon `height` pixels high centred in `width`, pulsing while `waiting`; nothing without the icon.
void drawSwitchIcon(float width, float height, bool waiting);
// The width of the buttons under a switch window: room for the widest of Apply, Manual and Cancel.
float switchWindowButtonWidth();
// "Detect" in the manual mode, else "Manual"; disabled while it cannot switch. True when clicked.
bool switchModeButton(bool manualPick, bool hasSource, float width);
// The face of a switch card at `corner`, `size` in pixels: a faint rounded background, the `accent`
// bar on the left, the switch icon, and `title` over a second line of the font's height, the pair
// centred in the height. Returns the title's top-left corner; the second line starts one font height
// plus 4 x `scale` below it.
ImVec2 drawSwitchCardFace(ImDrawList* draw, ImVec2 corner, ImVec2 size, ImU32 accent, const char* title, float scale);
