#pragma once
// Screenshots: a copied-back frame is encoded as PNG by a writer thread.
#include "capture/ScreenshotResult.h"

// Copies width x height pixels of 4 bytes (rows rowStride bytes apart, R,G,B,A when isRgba, else
// B,G,R,A) and hands them to the writer thread; nothing for a null pointer or a zero size.
void captureScreenshot(int width, int height, const void* pixels, int rowStride, bool isRgba);
// True, with the result copied out, once per finished screenshot.
bool pollScreenshotResult(ScreenshotResult& out);
// Joins a still-running writer thread.
void joinScreenshotWriter();
