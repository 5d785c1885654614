#pragma once
// The frame composition's state (which windows are open), the fonts baked at set-up, and the key
// presses the frame's shortcuts act on.
#include <cstdint>
#include <string>

#include "ui/UiFonts.h"
#include "ui/UiFrameState.h"
#include "ui/UiKeyPress.h"

// The module's state (main thread only).
UiFrameState& uiFrameState();
// Every flag back to its start-up value. For tests and shutdown.
void resetUiFrameState();
// The fonts baked by initUi (all null before it).
const UiFonts& uiFonts();
// The library's window-layout file: "imgui.ini" in the settings folder; empty (no file kept) when
// there is no settings folder.
std::string uiLayoutFilePath(const std::string& settingsFolder);
// Remembers a key press (no repeats) for the next UI frame's shortcuts; presses and releases between
// two frames are not lost this way.
void queueUiKeyPress(const UiKeyPress& press);
