#pragma once
// The frame composition's state: which windows are open.
#include "ui/UiFrameState.h"

// The module's state (main thread only).
UiFrameState& uiFrameState();
// Every flag back to its start-up value. For tests and shutdown.
void resetUiFrameState();
