/*
 * Pure geometry for the frame's overlays: it places the frame-rate box from text size and scale,
 * maps framebuffer rectangles to UI pixels, and projects clip-space positions to window pixels for
 * name tags.
 */
#include "ui/ui_overlay_geometry.h"

#include <cmath>

UiRect fpsBoxRect(ImVec2 textSize, float frameHeight, float displayWidth, float scale) {
    const float padX = 12.0f * scale;
    const float padY = 5.0f * scale;
    UiRect box;
    box.maxY = std::floor(frameHeight + 10.0f * scale + textSize.y + 2.0f * padY);
    box.maxX = std::floor(displayWidth - 12.0f * scale);
    box.minY = box.maxY - textSize.y - 2.0f * padY;
    box.minX = box.maxX - textSize.x - 2.0f * padX;
    return box;
}

UiRect framebufferRectToUi(float x0, float y0, float x1, float y1, ImVec2 framebufferScale) {
    const float sx = framebufferScale.x > 0.0f ? framebufferScale.x : 1.0f;
    const float sy = framebufferScale.y > 0.0f ? framebufferScale.y : 1.0f;
    return UiRect{x0 / sx, y0 / sy, x1 / sx, y1 / sy};
}

bool nameTagCentre(float clipX, float clipY, float clipW, float width, float height, ImVec2& centre) {
    // The negated test also rejects a NaN w.
    if (!(clipW > 0.01f)) return false;
    const float nx = clipX / clipW;
    const float ny = clipY / clipW;
    if (!(nx >= -1.2f && nx <= 1.2f && ny >= -1.2f && ny <= 1.2f)) return false;
    // For example, nx = ny = 0 on an 800 x 600 window gives (400, 300). ny = -1 maps to y = 0, the
    // top.
    centre = ImVec2(width * (nx * 0.5f + 0.5f), height * (ny * 0.5f + 0.5f));
    return true;
}
