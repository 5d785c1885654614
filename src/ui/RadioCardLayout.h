#pragma once
// The radio connection card's measures, UI pixels (s = UI scale, f = font size).
struct RadioCardLayout {
    float cardWidth = 0.0f;     // C
    float innerWidth = 0.0f;    // C - 68 s
    bool sideBySide = true;     // tiles in one row, else stacked
    float tileWidth = 0.0f;     // side by side: (inner - 28 s) / 3; stacked: the inner width
    float iconRadius = 0.0f;    // R
    float textIndent = 0.0f;    // from the tile's left edge
    float wrapWidth = 0.0f;     // of the tile descriptions
    float titleFont = 0.0f;     // 1.6 f
    float tileTitleFont = 0.0f; // 1.05 f
    float descFont = 0.0f;      // D = 0.8 f
    float badgeFont = 0.0f;     // B = 0.88 D
    float pictureHeight = 0.0f; // P
    float tileHeight = 0.0f;    // after finishRadioCardLayout
    float tileArea = 0.0f;      // one row, or three stacked tiles with their gaps
    float cardHeight = 0.0f;
};
