#pragma once
// Where the first-start welcome's card and flag row go, UI pixels.
struct WelcomeCardGeometry {
    float flagCell = 0.0f;    // I: width of one flag cell
    float flagGap = 0.0f;     // H: gap between cells
    float rowWidth = 0.0f;    // J: n I + (n - 1) H
    float width = 0.0f;       // W: card width
    float height = 0.0f;      // card height
    float logoHeight = 0.0f;  // P: logo height (also when there is no logo)
    float left = 0.0f;        // card left, whole pixels
    float top = 0.0f;         // card top with slide and exit lift, whole pixels
};
