#pragma once
// What the gimbal row's layout depends on: window and heads-up panel edges, pixels.
struct GimbalScreen {
    float width = 0.0f;                 // swap-chain width
    float height = 0.0f;                // swap-chain height
    float replayBarHeight = 0.0f;       // 0 without a replay
    float headspeedPanelRight = 0.0f;   // 0 when hidden (UI units)
    float windPanelLeft = 0.0f;         // 0 when hidden (UI units)
    float framebufferScale = 1.0f;      // UI units to pixels, taken as 1 when not positive
};
