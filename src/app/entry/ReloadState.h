#pragma once
// The model and airfield reload handshake. Two copies exist: HeliState::modelReload and
// Settings::airfieldReload. The user interface requests (1) and closes its window (2 -> 3), the
// frame loop re-reads the configuration (1 -> 2, 10 -> 0), the frame drawing shows the loading screen
// (3 -> 4) and rebuilds the graphics side (4 -> 0). Main thread only.
#include <cstdint>

enum ReloadState : int32_t {
    ReloadIdle = 0,             // nothing pending
    ReloadRequested = 1,        // the new model or airfield id is in the settings file
    ReloadReloaded = 2,         // the configuration was re-read on the CPU side
    ReloadLoadingScreen = 3,    // the user interface has seen 2 and closed its selection window
    ReloadGraphicsRebuild = 4,  // the loading screen is up; the next frame rebuilds the graphics
    ReloadSettingsOnly = 10,    // model copy only: a tuning value was written; re-read the settings
};
