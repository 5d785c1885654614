#pragma once
// Module state of the frame composition: the windows' open flags and what the composition keeps from
// one frame to the next (main thread only; tests reset it). Open flags are not saved.
struct UiFrameState {
    bool showModelSelectionWindow = false;
    bool showAirfieldSelectionWindow = false;
    bool showModelConfigurationWindow = false;  // menu item "Model Tuning"
    bool showCameraConfigurationWindow = false;
    bool showGraphicsWindow = false;
    bool showControllerSettingsWindow = false;
    bool showScreenSharingWindow = false;
    bool showAboutWindow = false;
    bool showServerBrowserWindow = false;
    bool showChatWindow = false;
    bool showRecordingsWindow = false;
    int previousConnectionState = 0;  // game-client state of the previous frame
    bool radioPopupOpened = false;    // the radio popup was opened and no radio has connected since
};
