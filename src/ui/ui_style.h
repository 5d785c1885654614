#pragma once
// The user interface's scale, fonts and style, and the small lookups every window shares.
#include <array>
#include <string>
#include <vector>

#include <imgui.h>

#include "ui/UiFonts.h"

// The size factors of the baked fonts relative to the base size, in UiFonts order.
inline constexpr std::array<float, 5> kUiFontFactors = {1.0f, 0.78f, 1.15f, 1.7f, 1.9f};
// Base font size at UI scale 1, pixels.
inline constexpr float kUiBaseFontSize = 30.0f;

// The UI scale: min(height / 1000, width / 1600) clamped to 0.5..1; the stored size stands in when a
// side of the window is not positive.
float uiScaleFor(int windowWidth, int windowHeight, int storedWidth, int storedHeight);
// Glyph ranges baked for every font: Basic Latin, Latin-1 Supplement and Latin Extended-A (Czech, Polish).
const ImWchar* uiGlyphRanges();
// Adds the five fonts at baseSize x kUiFontFactors from a TrueType file's bytes (each font gets its own
// copy for the atlas to own); with no bytes, a damaged file (one line says so) or bytes the atlas
// refuses, the built-in font at the same sizes. The first font added becomes the atlas's default.
UiFonts addUiFonts(ImFontAtlas& atlas, const std::vector<char>& ttf, float baseSize);
// The baked font closest to `pixels`; null when none was baked.
ImFont* uiFontForSize(const UiFonts& fonts, float pixels);
// The dark theme with the system's sizes and colours, then every size scaled by `scale`.
void applyUiStyle(ImGuiStyle& style, float scale);
// A switch source's display name: "None", the positions LD..RD, "<pos> (reversed)", "Button <n>".
std::string switchSourceName(int source);
// The translated name of a built-in airfield id, else the id itself (the same pointer).
const char* airfieldDisplayName(const std::string& id);
