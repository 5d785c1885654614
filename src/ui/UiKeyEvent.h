#pragma once
// One keyboard event of the windowing library kept for the user interface: a key going down (also a
// held key's repeat) or up, or typed text.
#include <array>
#include <cstdint>

enum class UiKeyEventKind : uint8_t { Down, Up, Text };

struct UiKeyEvent {
    UiKeyEventKind kind = UiKeyEventKind::Down;
    int scancode = 0;                // Down, Up: the SDL scancode (the library's key index)
    uint16_t modifiers = 0;          // Down, Up: SDL KMOD_ bits with this event applied
    std::array<char, 32> text = {};  // Text: UTF-8, zero-terminated (SDL's text-event size)
};
