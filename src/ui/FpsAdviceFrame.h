#pragma once
// What the low-frame-rate advice looks at in one user-interface frame.
struct FpsAdviceFrame {
    bool adviceEnabled = true;  // the fps_advice setting
    int level = 2;              // the graphics level in Settings, 0..3
    bool focused = true;        // the window has input focus and is not minimised
    bool modelLoaded = true;    // the own model's parts are loaded
    bool reloadsIdle = true;    // the model and airfield reload states are both 0
    bool firstStart = false;    // the first-start welcome is pending
    int fpsCap = 0;             // frame cap, 0 = none
    bool vsync = false;
    int refreshHz = 0;          // the display mode's refresh rate, 0 = unknown
};
