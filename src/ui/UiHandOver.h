#pragma once
// What the user interface hands to the rest of the program and keeps between frames: whether its
// draw-data renderer exists, its scale, the tuning values' working copies and the heads-up layout.
// Held by the application object as `uiHandOver`.
#include "render/UiTuning.h"

struct UiHandOver {
    // Set by initUi once the UI's draw-data renderer exists; the post-effect images are registered as
    // UI textures (post.blurUiTextures, post.shimmerUiTextures) only while it is set.
    bool backendReady = false;
    float scale = 1.0f;  // the UI's size for the window (fonts, spacing, windows), 1 = the base size
    UiTuning tuning;     // read by the uniforms (pitch range) and the model windows
    // Heads-up layout, written by the heads-up display and the replay bar, read next frame by the
    // gimbal row (gimbalScreen).
    float headspeedPanelRight = 0.0f;  // right edge of the headspeed panel, UI units, 0 = hidden
    float windPanelLeft = 0.0f;        // left edge of the wind panel, UI units, 0 = hidden
    float replayBarHeight = 0.0f;      // height of the replay player bar, pixels, 0 = no replay
};
