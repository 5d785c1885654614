/*
 * Turns SDL events into changes of EventState and Settings and forwards them to the user
 * interface. pollEvents drains the queue through handleEvent, which updates the loop's state, may
 * trim the model's display and then decides whether the user interface sees the event. Each hook
 * is a std::function that is skipped when empty, so a partly filled EventHooks works.
 */
#include "app/entry/events.h"

#include <cstdio>
#include <iostream>

#include "app/Settings.h"
#include "app/entry/ui_bridge.h"
#include "render/renderer.h"

namespace {

constexpr float kDegree = 0.0174533f;  // radians per developer-key step of yaw, pitch and roll

void printTrim(const char* label, double value) { std::cout << label << value << '\n'; }

}  // namespace

EventHooks defaultEventHooks() {
    EventHooks hooks;
    hooks.uiWantsKeyboard = [] { return uiWantsKeyboard(); };
    hooks.uiProcessEvent = [](const SDL_Event& e) { uiProcessEvent(e); };
    hooks.setRelativeMouseMode = [](bool on) { SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE); };
    return hooks;
}

// Angles step by one degree, scale by 1 percent multiplicatively (1.0, 0.99, 0.9801 going down),
// offsets by 0.01, and x flips the tail axis; each change prints the new value.
bool applyDeveloperKey(SDL_Keycode key, Settings& s) {
    switch (key) {
    case SDLK_LEFT:  s.modelYaw -= kDegree; printTrim("modelYaw=", s.modelYaw); return true;
    case SDLK_RIGHT: s.modelYaw += kDegree; printTrim("modelYaw=", s.modelYaw); return true;
    case SDLK_UP:    s.modelPitch -= kDegree; printTrim("modelPitch=", s.modelPitch); return true;
    case SDLK_DOWN:  s.modelPitch += kDegree; printTrim("modelPitch=", s.modelPitch); return true;
    case SDLK_q:     s.modelRoll -= kDegree; printTrim("modelRoll=", s.modelRoll); return true;
    case SDLK_e:     s.modelRoll += kDegree; printTrim("modelRoll=", s.modelRoll); return true;
    case SDLK_LEFTBRACKET:  s.modelScale *= 0.99f; printTrim("modelScale=", s.modelScale); return true;
    case SDLK_RIGHTBRACKET: s.modelScale *= 1.01f; printTrim("modelScale=", s.modelScale); return true;
    case SDLK_j: s.mainX -= 0.01f; printTrim("mainX=", s.mainX); return true;
    case SDLK_l: s.mainX += 0.01f; printTrim("mainX=", s.mainX); return true;
    case SDLK_u: s.mainY -= 0.01f; printTrim("mainY=", s.mainY); return true;
    case SDLK_o: s.mainY += 0.01f; printTrim("mainY=", s.mainY); return true;
    case SDLK_k: s.mainZ -= 0.01f; printTrim("mainZ=", s.mainZ); return true;
    case SDLK_i: s.mainZ += 0.01f; printTrim("mainZ=", s.mainZ); return true;
    case SDLK_f: s.tailX -= 0.01f; printTrim("tailX=", s.tailX); return true;
    case SDLK_h: s.tailX += 0.01f; printTrim("tailX=", s.tailX); return true;
    case SDLK_g: s.tailY -= 0.01f; printTrim("tailY=", s.tailY); return true;
    case SDLK_t: s.tailY += 0.01f; printTrim("tailY=", s.tailY); return true;
    case SDLK_r: s.tailZ -= 0.01f; printTrim("tailZ=", s.tailZ); return true;
    case SDLK_y: s.tailZ += 0.01f; printTrim("tailZ=", s.tailZ); return true;
    case SDLK_x:
        s.tailAxisAlongX = !s.tailAxisAlongX;
        std::cout << "tailAxisAlongX=" << (s.tailAxisAlongX ? 1 : 0) << '\n';
        return true;
    default:
        return false;
    }
}

bool handleEvent(const SDL_Event& event, EventState& state, Settings& settings, const EventHooks& hooks) {
    switch (event.type) {
    // Returning false stops pollEvents before any later queued event, and the quit never reaches
    // the user interface.
    case SDL_QUIT:
        state.running = false;
        return false;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_RESIZED) {
            state.width = event.window.data1;
            state.height = event.window.data2;
            onWindowResized(uint32_t(state.width), uint32_t(state.height));
        }
        break;
    case SDL_KEYDOWN: {
        const SDL_Keycode key = event.key.keysym.sym;
        // Esc clears running like a quit but still reaches the user interface, and polling goes
        // on.
        if (key == SDLK_ESCAPE) {
            state.running = false;
        } else if ((event.key.keysym.mod & KMOD_CTRL) == 0 && !(hooks.uiWantsKeyboard && hooks.uiWantsKeyboard())) {
            // Typing into a text field must not trim the model.
            applyDeveloperKey(key, settings);
        }
        break;
    }
    case SDL_JOYDEVICEREMOVED:
        std::printf("Joystick odpojen! ID = %d\n", int(event.jdevice.which));
        std::fflush(stdout);
        // Only the joystick the loop holds is closed; readRadio in the frame loop then tries to
        // open one again on its next pass.
        if (state.joystick && SDL_JoystickInstanceID(state.joystick) == event.jdevice.which) {
            SDL_JoystickClose(state.joystick);
            state.joystick = nullptr;
        }
        break;
    case SDL_MOUSEMOTION:
        // A motion to the last recorded position changes nothing: it neither shows the cursor nor
        // restarts the hide timer.
        if (event.motion.x != state.lastMouseX || event.motion.y != state.lastMouseY) {
            if (!settings.cursorShown) {
                if (hooks.setRelativeMouseMode) hooks.setRelativeMouseMode(false);
                settings.cursorShown = true;
            }
            state.lastMouseX = event.motion.x;
            state.lastMouseY = event.motion.y;
            // previousTick, set by the frame loop before polling, is the time that cursorHideDue
            // later compares against.
            state.lastMouseMotion = state.previousTick;
        }
        break;
    default:
        break;
    }
    // While the cursor is hidden only keyboard and text events reach the user interface; mouse and
    // other events are withheld.
    const bool passOn = settings.cursorShown || event.type == SDL_KEYDOWN || event.type == SDL_KEYUP ||
                        event.type == SDL_TEXTINPUT;
    if (passOn && hooks.uiProcessEvent) hooks.uiProcessEvent(event);
    return true;
}

void pollEvents(EventState& state, Settings& settings, const EventHooks& hooks,
                const std::function<bool(SDL_Event&)>& next) {
    // Reset at each call, so running reads false afterwards only when this call saw a quit or Esc.
    state.running = true;
    SDL_Event event;
    for (;;) {
        // A next that returns false ends polling as an empty SDL queue does.
        const bool got = next ? next(event) : SDL_PollEvent(&event) != 0;
        if (!got || !handleEvent(event, state, settings, hooks)) break;
    }
}
