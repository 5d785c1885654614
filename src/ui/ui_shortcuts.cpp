#include "ui/ui_shortcuts.h"

#include <SDL_keyboard.h>
#include <SDL_keycode.h>
#include <SDL_scancode.h>

namespace {

struct Chord {
    int keycode;
    bool shift;
    UiShortcut action;
};

// Every chord holds Ctrl; the About box has three, tried in this order.
constexpr Chord kChords[] = {
    {SDLK_r, false, UiShortcut::ToggleRecording},
    {SDLK_l, false, UiShortcut::ToggleRecordingsWindow},
    {SDLK_m, false, UiShortcut::ToggleModelSelectionWindow},
    {SDLK_t, false, UiShortcut::ToggleModelConfigurationWindow},
    {SDLK_a, false, UiShortcut::ToggleAirfieldSelectionWindow},
    {SDLK_c, false, UiShortcut::ToggleCameraConfigurationWindow},
    {SDLK_j, false, UiShortcut::ToggleControllerSettingsWindow},
    {SDLK_p, false, UiShortcut::ToggleServerBrowserWindow},
    {SDLK_h, false, UiShortcut::ToggleChatWindow},
    {SDLK_SLASH, false, UiShortcut::ToggleAboutWindow},
    {SDLK_SLASH, true, UiShortcut::ToggleAboutWindow},
    {SDLK_COMMA, true, UiShortcut::ToggleAboutWindow},
};

bool isLetter(int keycode) { return keycode >= SDLK_a && keycode <= SDLK_z; }

}  // namespace

UiShortcut shortcutForKey(const UiKeyPress& press) {
    if (press.scancode == SDL_SCANCODE_F10 || press.keycode == SDLK_F10) return UiShortcut::Screenshot;
    const uint16_t mods = press.modifiers;
    // Exactly Ctrl, with or without Shift: Alt (and AltGr, which types characters) or the system key
    // make another chord. Caps Lock and Num Lock are states, not modifiers.
    if ((mods & KMOD_CTRL) == 0 || (mods & (KMOD_ALT | KMOD_GUI | KMOD_MODE)) != 0) return UiShortcut::None;
    const bool shift = (mods & KMOD_SHIFT) != 0;
    // Layouts that type "/" with Shift have no key whose code is "/": the key at the slash's place
    // stands in, unless the layout puts a letter there.
    int keycode = press.keycode;
    if (press.scancode == SDL_SCANCODE_SLASH && !isLetter(keycode)) keycode = SDLK_SLASH;
    for (const Chord& chord : kChords)
        if (chord.keycode == keycode && chord.shift == shift) return chord.action;
    return UiShortcut::None;
}
