#pragma once
// The low-frame-rate advice: measuring, shown or off for the rest of the run (main thread only).
struct FpsAdviceState {
    float settleDelay = 8.0f;      // seconds of eligible frames still to wait before measuring
    float windowTime = 0.0f;       // seconds summed in the current measuring window
    int windowFrames = 0;          // frames counted in the current window
    float measuredFps = 0.0f;      // the average that raised the advice
    float slideIn = 0.0f;          // appearance animation, 0..1
    bool shown = false;            // the advice is on screen
    bool dismissedThisRun = false; // "Not now" was pressed in this run
};
