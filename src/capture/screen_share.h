#pragma once
// Screen sharing: keeps the target and hands frames over; there is no encoder or sender, so a start
// only reports that it is not available.
#include <cstdint>
#include <string>

#include "capture/ScreenShareRequest.h"

// Whether an H.264 encoder exists (never, here).
bool isH264Available();
// True while a stream runs.
bool isScreenShareActive();
// True once per 1/fps seconds of steady-clock time while active; false otherwise.
bool screenShareFrameDue();
// The status text ("Off", or the last start's outcome).
std::string screenShareStatus();
// Copies a frame into the stream's back buffer and swaps it to the front while active.
void submitScreenShareFrame(int width, int height, const void* pixels, int rowStride, bool isRgba);
// Stops a running sender; the status becomes "Off" unless it begins with "Error:".
void stopScreenShare();
// Splits "host:port" at its last colon; true when a host exists and the port is 1..65535. Without a
// usable colon host and port are left untouched; otherwise both are written.
bool parseStreamTarget(const std::string& text, std::string& host, uint32_t& port);
// Stops any stream and reports "Not available in the Windows build"; returns 0.
int startScreenShare(const ScreenShareRequest& request);
// Returns the module to its start state; for tests.
void resetScreenShare();
