#pragma once
// One key press as the windowing library reported it: the SDL scancode (the physical key), the SDL
// key code (what the keyboard layout puts on that key, e.g. 'a' for a letter) and the modifier state
// (SDL KMOD_ bits) at the moment of the press.
#include <cstdint>

struct UiKeyPress {
    int scancode = 0;
    int keycode = 0;
    uint16_t modifiers = 0;
};
