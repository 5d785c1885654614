#pragma once
// Where the switch set-up windows read the radio's switches: the first open joystick in device
// order, else the connected network radio. Main thread.
#include <SDL_joystick.h>

#include "ui/SwitchStates.h"

// The first joystick in device order that the program has opened; nullptr when none is open.
SDL_Joystick* firstOpenJoystick();
// This frame's switch sources: the joystick's buttons (at most kMaxSwitchSources), else the network
// radio's switch word while it is connected, else none.
SwitchStates captureSwitchStates();
