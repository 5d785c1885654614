/*
 * Keeps the screen-share window's text fields in one file-level state object and turns them into a
 * stream target, saved settings and a status line. loadScreenShareFields fills the IP and port
 * fields from a saved URL; applyScreenShareSettings saves the fields and settings, records whether
 * the target parses, and starts or stops sharing; screenShareStatusLine reads that result.
 */
#include "ui/screen_share_logic.h"

#include <cstdio>

#include "app/Settings.h"
#include "app/localisation.h"
#include "app/settings_store.h"
#include "capture/screen_share.h"

namespace {
// The single instance, reached through screenShareWindowState and cleared by
// resetScreenShareWindowState.
ScreenShareWindowState g_state;
}

void loadScreenShareFields(ScreenShareWindowState& state, const std::string& streamUrl) {
    ScreenShareRequest request;
    parseStreamTarget(streamUrl, request.host, request.port);
    // snprintf cuts the host to the field's size and always terminates it.
    std::snprintf(state.viewerIpText, sizeof state.viewerIpText, "%s", request.host.c_str());
    std::snprintf(state.viewerPortText, sizeof state.viewerPortText, "%d", int(request.port));
    state.fieldsLoaded = true;
}

std::string screenShareUrlOf(const ScreenShareWindowState& state) {
    return std::string(state.viewerIpText) + ":" + state.viewerPortText;
}

bool screenShareTargetOf(const ScreenShareWindowState& state, ScreenShareRequest& request) {
    // An empty IP field is no target, without parsing.
    if (state.viewerIpText[0] == '\0') return false;
    return parseStreamTarget(screenShareUrlOf(state), request.host, request.port);
}

void applyScreenShareSettings(const Settings& settings, ScreenShareWindowState& state) {
    // The URL is saved as the typed "ip:port" text, whether or not it parses.
    saveSetting("stream_url", screenShareUrlOf(state));
    saveSetting("stream_type", settings.stream_type != 0 ? "1" : "0");
    saveSetting("stream_format", std::to_string(settings.stream_format));
    ScreenShareRequest request;
    request.format = settings.stream_format;
    // targetValid is kept for the status line; sharing starts only with stream type on and a valid
    // target, and every other case stops it.
    state.targetValid = screenShareTargetOf(state, request);
    if (settings.stream_type != 0 && state.targetValid) startScreenShare(request);
    else stopScreenShare();
}

std::string screenShareStatusLine(bool targetValid, bool sharingOn, const std::string& status) {
    if (!targetValid) return tr("Enter the viewer's IP address and port.");
    char line[256];
    // The translated format must hold exactly one %s; snprintf cuts the line to 255 characters.
    std::snprintf(line, sizeof line, tr("Status: %s"), sharingOn ? status.c_str() : tr("Off"));
    return line;
}

ScreenShareWindowState& screenShareWindowState() { return g_state; }

void resetScreenShareWindowState() { g_state = ScreenShareWindowState{}; }
