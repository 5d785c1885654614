#pragma once
// Screenshots: a copied-back frame becomes a PNG file, written by one writer thread at a time to the
// Desktop, else to Documents/Halvex Air/Screenshots, else to "Screenshots" in the working directory.
#include <cstdint>
#include <string>
#include <vector>

#include "capture/ScreenshotResult.h"

// Folder ids understood by shellFolderPath.
constexpr int kDesktopFolderId = 16;
constexpr int kDocumentsFolderId = 5;

// Copies width x height pixels of 4 bytes (rows rowStride bytes apart, R,G,B,A when isRgba, else
// B,G,R,A; alpha dropped), names the file by the local time, waits for the previous writer and hands
// the picture to a new one. Nothing for a null pointer or a size of 0; a stride shorter than a row
// leaves a not-saved result with an empty path.
void captureScreenshot(int width, int height, const void* pixels, int rowStride, bool isRgba);
// Writer thread body: encodes packed RGB, writes "<baseName>.png" (or " (n)" 2..99) to the first
// folder that takes it, logs the outcome and leaves the result for pollScreenshotResult.
void screenshotWriterThread(std::vector<uint8_t> rgb, int width, int height, std::string baseName);
// True, with the result copied out, exactly once per finished screenshot.
bool pollScreenshotResult(ScreenshotResult& out);
// Joins a still-running writer thread; also runs at exit.
void joinScreenshotWriter();
// The Desktop (kDesktopFolderId) or Documents (kDocumentsFolderId) folder; empty when unknown.
std::string shellFolderPath(int folderId);
// Writes bytes as a new file folder/baseName.png, or "baseName (n).png" for the first free n of 2..99;
// returns the path written, or empty (folder missing, all names taken, open or write failed; a
// partial file is removed). Never replaces an existing file.
std::string writeUniqueFile(const std::string& folder, const std::string& baseName,
                            const std::vector<uint8_t>& bytes);
// Joins the writer and drops a waiting result; for tests.
void resetScreenshots();
