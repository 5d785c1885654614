#pragma once
// The radio's switch sources as one frame sees them (main thread).
#include <vector>

struct SwitchStates {
    bool joystick = false;  // a joystick is open: its buttons are the sources
    bool radio = false;     // no joystick, the network radio is connected: its sixteen switch bits
    std::vector<bool> on;   // on-state per source; empty without a source
    bool hasSource() const { return joystick || radio; }
};
