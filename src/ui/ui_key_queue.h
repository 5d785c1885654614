#pragma once
// The keyboard as the user-interface library sees it. Version 1.86 of the library reads only the key
// state at each frame: a key pressed and released between two frames would never be seen, so every
// key and text event waits in a queue and the library is handed at most one press per frame, in the
// order typed. Main thread only.
#include <vector>

#include <SDL_events.h>
#include <imgui.h>

#include "ui/UiKeyEvent.h"

// The queue's record of a key-down, key-up or text event of the windowing library.
UiKeyEvent uiKeyEventFromSdl(const SDL_Event& event);
// Keeps an event for the coming frames. At most 256 wait; later presses and text are dropped (a
// key's release is kept up to 512, so no key stays down).
void queueUiKeyEvent(const UiKeyEvent& event);
// Takes the events of the next frame from the front of the queue: in order, up to (not including) a
// second key press, a second text, text that does not follow the frame's press directly, a second
// change of one key, or a change of the modifiers after the frame's press.
std::vector<UiKeyEvent> takeUiKeyEventsForFrame();
// Hands the events to the library before its frame starts: key states, the modifiers of the last key
// event, the typed characters. The library's letter keys (Ctrl+A, C, V, X, Y, Z in text fields)
// follow the keyboard layout's letters.
void feedUiKeyEvents(ImGuiIO& io, const std::vector<UiKeyEvent>& events);
// Empties the queue. For tests and shutdown.
void resetUiKeyQueue();
