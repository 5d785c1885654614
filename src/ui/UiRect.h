#pragma once
// An axis-aligned rectangle in UI pixels.
struct UiRect {
    float minX = 0.0f, minY = 0.0f;  // top-left corner
    float maxX = 0.0f, maxY = 0.0f;  // bottom-right corner
};
