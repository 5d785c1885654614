#pragma once
// One item of the heads-up status strip: an English text (translated when drawn) on a coloured pill.
#include <imgui.h>

struct HudPill {
    const char* text = "";      // English key; the random-failure line is a format of passed/total
    ImU32 fill = 0;             // pill colour
    bool failureCounts = false; // text takes the passed and total failure counts
};
