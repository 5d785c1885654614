#pragma once
// The event step of the frame loop: quit, resize, Esc, the developer keys that trim the model's
// display, joystick removal, mouse motion showing the cursor, and the hand-over to the user interface.
#include <cstdint>
#include <functional>

#include <SDL.h>

struct Settings;

// Where events take their effect. The loop keeps one for the whole run.
struct EventState {
    bool running = true;               // cleared by quit and Esc
    int width = 0;                     // window size, pixels
    int height = 0;
    SDL_Joystick* joystick = nullptr;  // the radio's joystick; closed and cleared on its removal
    int lastMouseX = 0;                // position of the last motion that changed it
    int lastMouseY = 0;
    uint32_t lastMouseMotion = 0;      // ms tick of the last mouse activity
    uint32_t previousTick = 0;         // ms tick of the previous pass
};

// What the event step asks of the user interface; defaults to the user-interface library.
struct EventHooks {
    std::function<bool()> uiWantsKeyboard;
    std::function<void(const SDL_Event&)> uiProcessEvent;
    std::function<void(bool)> setRelativeMouseMode;  // true hides and captures the cursor
};
// The hooks that reach the real user interface and SDL.
EventHooks defaultEventHooks();

// Applies a developer key (no modifier test) to the display trims and prints "label=value" on
// standard output. False when the key is not one of them.
bool applyDeveloperKey(SDL_Keycode key, Settings& settings);

// Handles one event. Returns false for a quit: the caller stops polling for this pass.
bool handleEvent(const SDL_Event& event, EventState& state, Settings& settings, const EventHooks& hooks);

// Polls and handles pending events until none is left or a quit arrives. `next` fetches one event
// (SDL_PollEvent by default).
void pollEvents(EventState& state, Settings& settings, const EventHooks& hooks,
                const std::function<bool(SDL_Event&)>& next = {});
