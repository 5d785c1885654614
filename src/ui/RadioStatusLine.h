#pragma once
// The radio card's waiting line: an English text (translated when drawn) and its colour.
#include <imgui.h>

struct RadioStatusLine {
    const char* text = "";
    ImU32 colour = 0;  // opaque
};
