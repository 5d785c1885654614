// The menu bar's shortcuts: letters by the layout's letter, F10 and the slash key on every layout,
// each chord with exactly its modifiers.
#include <SDL_keyboard.h>
#include <SDL_keycode.h>
#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include "ui/ui_shortcuts.h"

namespace {

// Letter chords are matched by keycode, meaning the letter the layout types, not by the physical
// scancode. On AZERTY the Q key typing "a" opens the airfield window, and the A key typing "q"
// does nothing. The About chord works on the slash scancode whatever it types, unless it types a
// letter, and also on Shift plus the comma keycode. F10 is matched by either code and ignores
// modifiers.
TEST(ShortcutForKey, LettersByTheLayoutsLetterChordsWithExactlyTheirModifiers) {
    // Only the left Ctrl is set here, and KMOD_RCTRL alone is used in the Ctrl+C case, so either
    // side satisfies the Ctrl requirement.
    const uint16_t ctrl = KMOD_LCTRL;
    // Right Ctrl with left Shift shows that sides may mix. Ctrl+Shift is accepted only for the
    // About chord; Ctrl+Shift+R yields None.
    const uint16_t ctrlShift = KMOD_RCTRL | KMOD_LSHIFT;
    using S = UiShortcut;
    // The `what` label is streamed into each failure message, so a broken case names its layout
    // and chord.
    struct Case {
        const char* what;
        int scancode, keycode;
        uint16_t modifiers;
        UiShortcut expected;
    } const cases[] = {
        {"US Ctrl+M", SDL_SCANCODE_M, SDLK_m, ctrl, S::ToggleModelSelectionWindow},
        {"US Ctrl+T", SDL_SCANCODE_T, SDLK_t, ctrl, S::ToggleModelConfigurationWindow},
        {"US Ctrl+A", SDL_SCANCODE_A, SDLK_a, ctrl, S::ToggleAirfieldSelectionWindow},
        {"US Ctrl+C", SDL_SCANCODE_C, SDLK_c, KMOD_RCTRL, S::ToggleCameraConfigurationWindow},
        {"US Ctrl+J", SDL_SCANCODE_J, SDLK_j, ctrl, S::ToggleControllerSettingsWindow},
        {"US Ctrl+P", SDL_SCANCODE_P, SDLK_p, ctrl, S::ToggleServerBrowserWindow},
        {"US Ctrl+H", SDL_SCANCODE_H, SDLK_h, ctrl, S::ToggleChatWindow},
        {"US Ctrl+L", SDL_SCANCODE_L, SDLK_l, ctrl, S::ToggleRecordingsWindow},
        {"US Ctrl+R", SDL_SCANCODE_R, SDLK_r, ctrl, S::ToggleRecording},
        {"US Ctrl+/", SDL_SCANCODE_SLASH, SDLK_SLASH, ctrl, S::ToggleAboutWindow},
        {"US Ctrl+?", SDL_SCANCODE_SLASH, SDLK_SLASH, ctrlShift, S::ToggleAboutWindow},
        {"US Ctrl+Shift+,", SDL_SCANCODE_COMMA, SDLK_COMMA, ctrlShift, S::ToggleAboutWindow},
        // French AZERTY: A and Q, M and ";" trade places; "?" is Shift+",", on the US "M" key.
        {"FR Ctrl+A", SDL_SCANCODE_Q, SDLK_a, ctrl, S::ToggleAirfieldSelectionWindow},
        {"FR Ctrl+Q", SDL_SCANCODE_A, SDLK_q, ctrl, S::None},
        {"FR Ctrl+M", SDL_SCANCODE_SEMICOLON, SDLK_m, ctrl, S::ToggleModelSelectionWindow},
        {"FR Ctrl+,", SDL_SCANCODE_M, SDLK_COMMA, ctrl, S::None},
        {"FR Ctrl+?", SDL_SCANCODE_M, SDLK_COMMA, ctrlShift, S::ToggleAboutWindow},
        {"FR Ctrl+! (the slash key)", SDL_SCANCODE_SLASH, SDLK_EXCLAIM, ctrl, S::ToggleAboutWindow},
        // German QWERTZ: Y and Z trade places; the slash key types "-".
        {"DE Ctrl+Z", SDL_SCANCODE_Y, SDLK_z, ctrl, S::None},
        {"DE Ctrl+- (the slash key)", SDL_SCANCODE_SLASH, SDLK_MINUS, ctrl, S::ToggleAboutWindow},
        {"DE Ctrl+H", SDL_SCANCODE_H, SDLK_h, ctrl, S::ToggleChatWindow},
        // A layout with a letter on the slash key: that letter, not "/".
        {"letter on the slash key", SDL_SCANCODE_SLASH, SDLK_z, ctrl, S::None},
        {"letter chord on the slash key", SDL_SCANCODE_SLASH, SDLK_a, ctrl, S::ToggleAirfieldSelectionWindow},
        // F10 by its key or its code, with any modifiers.
        {"F10", SDL_SCANCODE_F10, SDLK_F10, 0, S::Screenshot},
        {"Ctrl+Shift+F10", SDL_SCANCODE_F10, SDLK_F10, ctrlShift, S::Screenshot},
        {"F10 code elsewhere", SDL_SCANCODE_UNKNOWN, SDLK_F10, KMOD_LALT, S::Screenshot},
        // Exactly the chord's modifiers.
        {"Ctrl+Alt+A", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL | KMOD_LALT, S::None},
        {"Ctrl+AltGr+A", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL | KMOD_RALT, S::None},
        {"Ctrl+Mode+A", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL | KMOD_MODE, S::None},
        {"Ctrl+Super+A", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL | KMOD_LGUI, S::None},
        {"Ctrl+Shift+R", SDL_SCANCODE_R, SDLK_r, ctrlShift, S::None},
        {"Ctrl+Alt+/", SDL_SCANCODE_SLASH, SDLK_SLASH, KMOD_LCTRL | KMOD_LALT, S::None},
        {"Ctrl+A with Caps Lock", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL | KMOD_CAPS | KMOD_NUM, S::ToggleAirfieldSelectionWindow},
        {"Ctrl+,", SDL_SCANCODE_COMMA, SDLK_COMMA, ctrl, S::None},
        {"plain R", SDL_SCANCODE_R, SDLK_r, 0, S::None},
        {"Shift+M", SDL_SCANCODE_M, SDLK_m, KMOD_LSHIFT, S::None},
        {"Alt+M", SDL_SCANCODE_M, SDLK_m, KMOD_LALT, S::None},
        {"? alone", SDL_SCANCODE_SLASH, SDLK_SLASH, KMOD_LSHIFT, S::None},
        {"Ctrl+F9", SDL_SCANCODE_F9, SDLK_F9, ctrl, S::None},
        {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, S::None},
        {"unknown", SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, ctrl, S::None},
        {"out of range", -1, -1, ctrlShift, S::None},
        {"huge", 100000, 0x40000000 | 100000, ctrl, S::None},
    };
    // Each case is converted into a key event of scancode, keycode and modifier mask. Caps Lock
    // and Num Lock pass, while Alt, AltGr, Mode or Super turn a chord into None. The negative and
    // very large codes must fall through to None rather than index anything.
    for (const Case& c : cases) EXPECT_EQ(shortcutForKey({c.scancode, c.keycode, c.modifiers}), c.expected) << c.what;
}

}  // namespace
