#pragma once
// The frame loop's view of the user-interface library: whether it wants the keyboard or the mouse,
// and handing it events. Before the user interface is set up it wants nothing and takes nothing.
#include <SDL_events.h>

// True when the user interface has keyboard focus (last frame's answer).
bool uiWantsKeyboard();
// True when the user interface is using the mouse (last frame's answer).
bool uiWantsMouse();
// Passes an event to the user interface's platform back end.
void uiProcessEvent(const SDL_Event& event);
