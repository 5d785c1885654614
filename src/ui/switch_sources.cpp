/*
 * Reads the switch sources for the set-up windows, once per call. A joystick the program has
 * opened takes priority, and the network radio is read only when no joystick is found. The result
 * records which kind answered, and its on-states feed the switch-setup rules.
 */
#include "ui/switch_sources.h"

#include <algorithm>

#include <SDL.h>

#include "sim/radio_link.h"
#include "ui/switch_setup_logic.h"

SDL_Joystick* firstOpenJoystick() {
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        // Looks the device up among the opened ones; opens nothing.
        SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
        // The attached check skips a joystick that is still open but was unplugged.
        if (joystick && SDL_JoystickGetAttached(joystick)) return joystick;
    }
    return nullptr;
}

SwitchStates captureSwitchStates() {
    SwitchStates states;
    if (SDL_Joystick* joystick = firstOpenJoystick()) {
        states.joystick = true;
        // SDL reports an error with a negative count, which is treated here as no buttons.
        const int buttons = std::max(0, SDL_JoystickNumButtons(joystick));
        std::vector<bool> down(static_cast<std::size_t>(buttons));
        for (int j = 0; j < buttons; ++j) down[j] = SDL_JoystickGetButton(joystick, j) != 0;
        states.on = joystickSwitchStates(down);
        return states;
    }
    if (radioLinkStatus() == RadioLinkConnected) {
        states.radio = true;
        int16_t axes[6];
        uint16_t word = 0;
        // If the read fails, radioSwitchStates reports sixteen off sources whatever the word
        // holds.
        const bool read = readRadioLinkChannels(axes, &word);
        states.on = radioSwitchStates(read, word);
    }
    return states;
}
