#pragma once
// The fonts baked into the atlas at start-up: one per size the user interface draws text at, so no
// text is drawn scaled from another size.
#include <imgui.h>

struct UiFonts {
    ImFont* base = nullptr;    // base size (30 x UI scale), the default font
    ImFont* small = nullptr;   // base x 0.78
    ImFont* medium = nullptr;  // base x 1.15
    ImFont* large = nullptr;   // base x 1.7
    ImFont* title = nullptr;   // base x 1.9
    float baseSize = 0.0f;     // pixels
    bool fromFile = false;     // false: the library's built-in font stands in
};
