#pragma once
// The rules of the Screen Sharing window, apart from drawing: filling its fields from the saved
// target, the target they give, the commit step and the status line.
#include <string>

#include "capture/ScreenShareRequest.h"
#include "ui/ScreenShareWindowState.h"

struct Settings;

// Fills the fields from stream_url (the default host and port when it does not parse); marks them loaded.
void loadScreenShareFields(ScreenShareWindowState& state, const std::string& streamUrl);
// The request the fields give (defaults, then host and port parsed from "ip:port"); true when the IP
// field is not empty and the target parses.
bool screenShareTargetOf(const ScreenShareWindowState& state, ScreenShareRequest& request);
// The stream_url text of the fields: ip + ":" + port.
std::string screenShareUrlOf(const ScreenShareWindowState& state);
// The window's commit step: saves stream_url, stream_type and stream_format, then starts sharing
// when it is on and the target is valid, else stops it.
void applyScreenShareSettings(const Settings& settings, ScreenShareWindowState& state);
// The status line: the request for an address without a valid target, else "Status: " with "Off"
// (sharing off) or the sharing status; translated.
std::string screenShareStatusLine(bool targetValid, bool sharingOn, const std::string& status);

// The module's state.
ScreenShareWindowState& screenShareWindowState();
// Back to start-up values. For tests.
void resetScreenShareWindowState();
