#pragma once
// What a keyboard shortcut of the user interface does.
#include <cstdint>

enum class UiShortcut : uint8_t {
    None,
    ToggleRecording,                  // Ctrl+R
    ToggleRecordingsWindow,           // Ctrl+L
    ToggleModelSelectionWindow,       // Ctrl+M
    ToggleModelConfigurationWindow,   // Ctrl+T
    ToggleAirfieldSelectionWindow,    // Ctrl+A
    ToggleCameraConfigurationWindow,  // Ctrl+C
    ToggleControllerSettingsWindow,   // Ctrl+J
    ToggleServerBrowserWindow,        // Ctrl+P
    ToggleChatWindow,                 // Ctrl+H
    ToggleAboutWindow,                // Ctrl+/, Ctrl+Shift+/, Ctrl+Shift+Comma
    Screenshot,                       // F10, with or without modifiers
};
