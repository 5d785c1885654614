#include "ui/ui_shortcuts.h"

#include <algorithm>

#include <SDL_scancode.h>

namespace {

struct Chord {
    int scancode;
    bool shift;
    UiShortcut action;
};

// Every chord holds Ctrl; the About box has three, tried in this order.
constexpr Chord kChords[] = {
    {SDL_SCANCODE_R, false, UiShortcut::ToggleRecording},
    {SDL_SCANCODE_L, false, UiShortcut::ToggleRecordingsWindow},
    {SDL_SCANCODE_M, false, UiShortcut::ToggleModelSelectionWindow},
    {SDL_SCANCODE_T, false, UiShortcut::ToggleModelConfigurationWindow},
    {SDL_SCANCODE_A, false, UiShortcut::ToggleAirfieldSelectionWindow},
    {SDL_SCANCODE_C, false, UiShortcut::ToggleCameraConfigurationWindow},
    {SDL_SCANCODE_J, false, UiShortcut::ToggleControllerSettingsWindow},
    {SDL_SCANCODE_P, false, UiShortcut::ToggleServerBrowserWindow},
    {SDL_SCANCODE_H, false, UiShortcut::ToggleChatWindow},
    {SDL_SCANCODE_SLASH, false, UiShortcut::ToggleAboutWindow},
    {SDL_SCANCODE_SLASH, true, UiShortcut::ToggleAboutWindow},
    {SDL_SCANCODE_COMMA, true, UiShortcut::ToggleAboutWindow},
};

}  // namespace

UiShortcut shortcutForKey(int scancode, bool ctrl, bool shift) {
    if (scancode == SDL_SCANCODE_F10) return UiShortcut::Screenshot;
    if (!ctrl) return UiShortcut::None;
    for (const Chord& chord : kChords)
        if (chord.scancode == scancode && chord.shift == shift) return chord.action;
    return UiShortcut::None;
}

std::vector<UiShortcut> shortcutsForFrame(const std::vector<int>& pressedScancodes, bool ctrl, bool shift,
                                          bool chordsAllowed) {
    std::vector<UiShortcut> actions;
    bool about = false;
    for (int scancode : pressedScancodes) {
        const UiShortcut action = shortcutForKey(scancode, ctrl, shift);
        if (action == UiShortcut::None) continue;
        if (action != UiShortcut::Screenshot && !chordsAllowed) continue;
        if (action == UiShortcut::ToggleAboutWindow) {
            if (about) continue;
            about = true;
        }
        actions.push_back(action);
    }
    return actions;
}
