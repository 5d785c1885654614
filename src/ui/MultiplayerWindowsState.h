#pragma once
// Module state of the multiplayer windows (main thread only; tests reset it).
#include <cstdint>
#include <string>
#include <vector>

#include "net/ServerEntry.h"

struct MultiplayerWindowsState {
    bool serverBrowserWasOpen = false;    // the Server Browser flag was set in the previous frame
    uint32_t lastServerListRefresh = 0;   // ms tick of the last refresh request
    char pilotNameBuffer[32] = {};        // text of the pilot-name field
    bool pilotNameLoaded = false;         // filled from mp_pilot_name once in this run
    std::vector<ServerEntry> shownServers;  // the list on display
    int selectedServerRow = -1;           // highlighted row of shownServers, -1 = none
    char passwordBuffer[32] = {};         // text of the password field; never logged
    bool passwordTargetSet = false;       // the password popup was opened for passwordTarget
    ServerEntry passwordTarget;           // the locked row the open password popup belongs to
    char chatInputBuffer[128] = {};       // text of the chat input
    bool chatRefocus = false;             // give the keyboard focus back to the chat input next frame
    uint32_t airfieldAppliedForPilotId = 0;  // own pilot id whose server airfield has been dealt with
};
