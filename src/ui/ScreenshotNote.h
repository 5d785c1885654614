#pragma once
// The screenshot note's content: the last delivered outcome and until when it shows.
#include "capture/ScreenshotResult.h"

struct ScreenshotNote {
    ScreenshotResult result;  // the outcome shown
    double noteUntil = 0.0;   // seconds of the UI clock (ImGui::GetTime) until which it shows
};
