#pragma once
// Module state of the Screen Sharing window: its text fields and the target worked out from them
// (main thread only; tests reset it).
struct ScreenShareWindowState {
    char viewerIpText[64] = "";   // the viewer's address as typed
    char viewerPortText[8] = "";  // the viewer's port as typed (digits)
    bool fieldsLoaded = false;    // the fields were filled from stream_url once
    bool targetValid = false;     // the fields give a usable target (worked out every frame)
};
