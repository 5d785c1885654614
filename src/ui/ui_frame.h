#pragma once
// The frame composition's state (which windows are open), the fonts baked at set-up, and the key
// presses the frame's shortcuts act on.
#include <cstdint>

#include "ui/UiFonts.h"
#include "ui/UiFrameState.h"

// The module's state (main thread only).
UiFrameState& uiFrameState();
// Every flag back to its start-up value. For tests and shutdown.
void resetUiFrameState();
// The fonts baked by initUi (all null before it).
const UiFonts& uiFonts();
// Remembers a key press (SDL scancode and modifier state at the press, no repeats) for the next UI
// frame's shortcuts; presses and releases between two frames are not lost this way.
void queueUiKeyPress(int scancode, uint16_t modifiers);
