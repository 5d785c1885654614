#pragma once
// Drawing helpers of the overlays that draw straight into a draw list (heads-up display, welcome,
// radio card): text at any size with the nearest baked font, centred wrapped text, gradients on
// rounded shapes, colours with a faded alpha, and the blurred backdrop behind a card.
#include <imgui.h>

// The baked font whose size is nearest to `pixels` (the current font before the fonts are baked).
ImFont* fontNear(float pixels);
// Size of `text` drawn at `pixels`; lines break at wrapWidth when it is above 0.
ImVec2 textSizeAt(float pixels, const char* text, float wrapWidth = 0.0f);
// Draws `text` at `pixels` with its top-left corner at pos.
void drawTextAt(ImDrawList* draw, float pixels, ImVec2 pos, ImU32 colour, const char* text);
// Draws `text` wrapped at wrapWidth, each line centred on centreX and floored, lines lineStep apart
// (0: the font's line height); returns the height taken (lines x step).
float drawCentredWrapped(ImDrawList* draw, float pixels, float centreX, float top, ImU32 colour, const char* text,
                         float wrapWidth, float lineStep = 0.0f);
// colour (its alpha ignored) with alpha = 255 x alpha01, clamped.
ImU32 fadedColour(ImU32 colour, float alpha01);
// The number of lines `text` takes at `pixels` when wrapped at wrapWidth (at least 1).
int wrappedLineCount(float pixels, const char* text, float wrapWidth);
// Recolours the vertices added since vertexStart with a vertical gradient (alpha included) from `top`
// at y0 to `bottom` at y1: a gradient on a rounded shape.
void shadeVerticalGradient(ImDrawList* draw, int vertexStart, float y0, float y1, ImU32 top, ImU32 bottom);
// Fills a quad whose colours run from `top` on the edge a-b to `bottom` on the edge d-c (any shape).
void fillGradientQuad(ImDrawList* draw, ImVec2 a, ImVec2 b, ImVec2 c, ImVec2 d, ImU32 top, ImU32 bottom);
// Asks for the blurred scene behind a card: a BackdropRect and the renderer's callback in `draw`;
// nothing when the renderer has no backdrop.
void requestCardBackdrop(ImDrawList* draw, ImVec2 min, ImVec2 max, float rounding);
