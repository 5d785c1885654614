// Placeholder until the screenshot writer lands: frames handed in are dropped.
#include "capture/screenshot.h"

void captureScreenshot(int, int, const void*, int, bool) {}
bool pollScreenshotResult(ScreenshotResult&) { return false; }
void joinScreenshotWriter() {}
