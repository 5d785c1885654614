#pragma once
// Where the frame's overlays go: the frame-rate box, the heat-shimmer picture and the pilots' name tags.
#include <imgui.h>

#include "ui/UiRect.h"

// The frame-rate box for a text of `textSize`: its right edge floor(display width - 12 s), its bottom
// floor(frame height + 10 s + text height + 10 s), padded 12 s across and 5 s up and down.
UiRect fpsBoxRect(ImVec2 textSize, float frameHeight, float displayWidth, float scale);
// A framebuffer-pixel rectangle (x0, y0, x1, y1) in UI pixels: divided by the framebuffer scale, a
// scale that is not positive counting as 1.
UiRect framebufferRectToUi(float x0, float y0, float x1, float y1, ImVec2 framebufferScale);
// The centre of a name tag from a clip-space position (x, y, w) on a window of width x height pixels;
// false when w is not above 0.01 or x / w or y / w lies outside [-1.2, 1.2].
bool nameTagCentre(float clipX, float clipY, float clipW, float width, float height, ImVec2& centre);
