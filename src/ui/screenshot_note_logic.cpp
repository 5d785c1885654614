/*
 * Turns a ScreenshotResult, the time left and the display size into the note's timing, visibility,
 * opacity, text and width. Each function stands alone and keeps no state, so the caller combines
 * them on each frame.
 */
#include "ui/screenshot_note_logic.h"

#include <algorithm>
#include <cmath>

double screenshotNoteSeconds(const ScreenshotResult& result) { return result.saved ? 4.0 : 6.0; }

bool screenshotNoteVisible(double remainingSeconds, int screenshotCountdown) {
    return remainingSeconds > 0.0 && screenshotCountdown <= 0;
}

float screenshotNoteAlpha(double remainingSeconds) {
    // The negated test also catches NaN, which then gives full transparency.
    if (!(remainingSeconds > 0.0)) return 0.0f;
    // With 0.2 s left the alpha is 0.2 / 0.4 = 0.5; with 1 s or more left it stays at 1.
    return float(std::min(1.0, remainingSeconds / 0.4));
}

const char* screenshotNoteMessage(const ScreenshotResult& result) {
    if (!result.saved) return "The screenshot could not be saved";
    return result.savedToDesktop ? "Screenshot saved to the Desktop" : "Screenshot saved";
}

std::string screenshotNotePathLine(const ScreenshotResult& result) {
    if (!result.saved) return {};
    if (!result.savedToDesktop) return result.path;
    // For "Desktop/shot.png" the line shows "shot.png"; a path with no separator is shown whole.
    const size_t slash = result.path.find_last_of("/\\");
    return slash == std::string::npos ? result.path : result.path.substr(slash + 1);
}

float screenshotNoteWidth(float longestLineWidth, float wrapWidth, float s) {
    return std::min(longestLineWidth, wrapWidth) + 2.0f * 16.0f * s + 1.0f;
}

float screenshotNoteWrapWidth(float displayWidth, float s) {
    // On a 500 px display at s = 1 this is min(760, 476) - 32 = 444; a very narrow display clamps
    // to 0 rather than going negative.
    return std::max(0.0f, std::min(760.0f * s, displayWidth - 24.0f * s) - 2.0f * 16.0f * s);
}
