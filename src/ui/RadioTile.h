#pragma once
// One way of connecting the radio on the radio card (English texts, translated when drawn).
#include <imgui.h>

struct RadioTile {
    const char* title = "";
    const char* description = "";
    const char* badge = "";
    bool good = true;   // badge style: good (green) or caution (amber)
    ImU32 accent = 0;   // opaque accent colour
};
