#pragma once
// One key press as the windowing library reported it: the SDL scancode and the modifier state (SDL
// KMOD_ bits) at the moment of the press.
#include <cstdint>

struct UiKeyPress {
    int scancode = 0;
    uint16_t modifiers = 0;
};
