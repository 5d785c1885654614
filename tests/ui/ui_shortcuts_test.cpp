// The menu bar's shortcuts on scancodes with the Ctrl and Shift state.
#include <vector>

#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include "ui/ui_shortcuts.h"

namespace {

TEST(ShortcutForKey, ChordsNeedExactlyTheirModifiers) {
    struct Case {
        int scancode;
        bool ctrl, shift;
        UiShortcut expected;
    } const cases[] = {
        {SDL_SCANCODE_M, true, false, UiShortcut::ToggleModelSelectionWindow},
        {SDL_SCANCODE_T, true, false, UiShortcut::ToggleModelConfigurationWindow},
        {SDL_SCANCODE_A, true, false, UiShortcut::ToggleAirfieldSelectionWindow},
        {SDL_SCANCODE_C, true, false, UiShortcut::ToggleCameraConfigurationWindow},
        {SDL_SCANCODE_J, true, false, UiShortcut::ToggleControllerSettingsWindow},
        {SDL_SCANCODE_P, true, false, UiShortcut::ToggleServerBrowserWindow},
        {SDL_SCANCODE_H, true, false, UiShortcut::ToggleChatWindow},
        {SDL_SCANCODE_L, true, false, UiShortcut::ToggleRecordingsWindow},
        {SDL_SCANCODE_R, true, false, UiShortcut::ToggleRecording},
        {SDL_SCANCODE_SLASH, true, false, UiShortcut::ToggleAboutWindow},
        {SDL_SCANCODE_SLASH, true, true, UiShortcut::ToggleAboutWindow},
        {SDL_SCANCODE_COMMA, true, true, UiShortcut::ToggleAboutWindow},
        {SDL_SCANCODE_F10, false, false, UiShortcut::Screenshot},
        {SDL_SCANCODE_F10, true, true, UiShortcut::Screenshot},
        {SDL_SCANCODE_COMMA, true, false, UiShortcut::None},   // Ctrl+Comma is no chord
        {SDL_SCANCODE_R, false, false, UiShortcut::None},      // plain letters type
        {SDL_SCANCODE_M, false, true, UiShortcut::None},
        {SDL_SCANCODE_R, true, true, UiShortcut::None},        // Ctrl+Shift+R is not Ctrl+R
        {SDL_SCANCODE_H, true, true, UiShortcut::None},
        {SDL_SCANCODE_SLASH, false, true, UiShortcut::None},   // "?" alone
        {SDL_SCANCODE_F9, true, false, UiShortcut::None},
        {SDL_SCANCODE_ESCAPE, false, false, UiShortcut::None},
        {SDL_SCANCODE_UNKNOWN, true, false, UiShortcut::None},
        {-1, true, true, UiShortcut::None},
        {100000, true, false, UiShortcut::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shortcutForKey(c.scancode, c.ctrl, c.shift), c.expected)
            << c.scancode << " ctrl " << c.ctrl << " shift " << c.shift;
}

TEST(ShortcutsForFrame, AboutOnceChordsGatedScreenshotAlways) {
    using V = std::vector<UiShortcut>;
    // Two About chords in one frame toggle it once.
    EXPECT_EQ(shortcutsForFrame({SDL_SCANCODE_SLASH, SDL_SCANCODE_COMMA}, true, true, true),
              V{UiShortcut::ToggleAboutWindow});
    // With a text field active (or at the first start) only F10 acts.
    EXPECT_EQ(shortcutsForFrame({SDL_SCANCODE_H, SDL_SCANCODE_F10}, true, false, false), V{UiShortcut::Screenshot});
    EXPECT_EQ(shortcutsForFrame({SDL_SCANCODE_H, SDL_SCANCODE_F10}, true, false, true),
              (V{UiShortcut::ToggleChatWindow, UiShortcut::Screenshot}));
    EXPECT_EQ(shortcutsForFrame({SDL_SCANCODE_M, SDL_SCANCODE_J}, true, false, true),
              (V{UiShortcut::ToggleModelSelectionWindow, UiShortcut::ToggleControllerSettingsWindow}));
    EXPECT_TRUE(shortcutsForFrame({SDL_SCANCODE_M}, false, false, true).empty());
    EXPECT_TRUE(shortcutsForFrame({}, true, true, true).empty());
}

}  // namespace
