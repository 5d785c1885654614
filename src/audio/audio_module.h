#pragma once
// Shared by the sound module's own files only; not part of its interface.
#include "audio/AudioState.h"

// The one module state.
AudioState& audioModuleState();
