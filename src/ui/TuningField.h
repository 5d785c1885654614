#pragma once
// One float field of the Model Configuration window and the settings key it writes.
#include "render/UiTuning.h"

struct TuningField {
    const char* label = "";             // English label
    float UiTuning::*value = nullptr;   // the working copy it edits
    float step = 1.0f;                  // step and fast step of the - and + buttons
    const char* format = "%.1f";        // display format
    float min = 0.0f;                   // allowed range; edits are clamped into it
    float max = 0.0f;
    const char* key = "";               // settings key
    float storedScale = 1.0f;           // the key holds value x storedScale
};
