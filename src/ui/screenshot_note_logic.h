#pragma once
// Rules of the screenshot note: how long it shows, when it is hidden, its fade and its two lines.
// Pure functions.
#include <string>

#include "capture/ScreenshotResult.h"

// Seconds a delivered result stays up: 4 when saved, 6 when not.
double screenshotNoteSeconds(const ScreenshotResult& result);
// Seconds a note stays up when the frame could not be read back at all (a not-saved note, no path).
inline constexpr double kUnreadFrameNoteSeconds = 5.0;
// The note shows while time remains and no screenshot is counting down (so it is never captured).
bool screenshotNoteVisible(double remainingSeconds, int screenshotCountdown);
// Opacity: min(1, remaining / 0.4 s), so the note fades out in its last 0.4 s; 0 when none remains.
float screenshotNoteAlpha(double remainingSeconds);
// The English message (to be translated): failed, saved to the Desktop, or saved elsewhere.
const char* screenshotNoteMessage(const ScreenshotResult& result);
// The path line: empty when not saved; the file name (after the last '/' or '\') for the Desktop;
// else the full path.
std::string screenshotNotePathLine(const ScreenshotResult& result);
// The note's width: the longer line (at most the wrap width) plus 2 x 16 s + 1.
float screenshotNoteWidth(float longestLineWidth, float wrapWidth, float s);
// The wrap width on a display `displayWidth` wide: min(760 s, W - 24 s) - 2 x 16 s.
float screenshotNoteWrapWidth(float displayWidth, float s);
