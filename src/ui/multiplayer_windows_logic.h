#pragma once
// The rules of the multiplayer windows (server browser, password popup, chat, pilot list overlay,
// server airfield) as plain functions; the windows themselves only draw and call these.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/MultiplayerWindowsState.h"

// The module's state.
MultiplayerWindowsState& multiplayerWindowsState();
// Back to start-up values. For tests and shutdown.
void resetMultiplayerWindowsState();

// Master-server refresh interval: a new request once more than this many ms have passed.
inline constexpr uint32_t kServerListRefreshMs = 9999;

// True when the Server Browser should ask the master server now: it has just opened, or more than
// 9999 ms passed since the last request (tick counter wrap-around safe).
bool serverListRefreshDue(bool wasOpen, uint32_t nowMs, uint32_t lastRefreshMs);
// text cut to at most maxBytes bytes without splitting a UTF-8 character.
std::string truncateUtf8(std::string_view text, std::size_t maxBytes);
// Copies text into a zero-terminated field of bufferSize bytes (at most bufferSize - 1 bytes, on a
// UTF-8 character boundary).
void copyToField(char* buffer, std::size_t bufferSize, std::string_view text);
// True when the Server Browser shows the last query's error (hasError: serverListError is not
// empty): in state Failed, and in Querying while a failure is still the latest outcome.
bool serverListErrorShown(int listState, bool hasError);
// True when row indexes one of rowCount rows.
bool isValidServerRow(int row, std::size_t rowCount);
// "Join Selected Server" is enabled: not Connecting or Connected, and a valid row selected.
bool joinButtonEnabled(int connectionState, int selectedRow, std::size_t rowCount);
// "Disconnect" is shown: Connecting or Connected.
bool disconnectShown(int connectionState);
// A widget label showing `text` with the identity suffix "##<tag><n>"; "##" inside text (a peer's
// name) is broken up so it cannot hide the rest of the name or change the identity.
std::string uniqueLabel(std::string_view text, const char* tag, uint64_t n);
// The server table's outer size in pixels: 560 x 220 (not scaled) when the display is at least 700
// high, else 700 s x 110 s.
void serverTableSize(float displayHeight, float s, float& width, float& height);

// The six built-in airfield ids.
bool isBuiltInAirfield(std::string_view id);
// What the server-airfield step does this frame.
struct ServerAirfieldStep {
    uint32_t appliedForPilotId = 0;  // the new value of airfieldAppliedForPilotId
    bool switchAirfield = false;     // save "airfield" = the server's airfield and request a reload
};
// The server airfield is adopted once per own pilot id when it is a built-in id (a plain id from
// the peer) different from the current one and no airfield reload is running; an empty or equal one
// only marks the id done; another name, or a reload in progress, waits for the next frame.
ServerAirfieldStep serverAirfieldStep(int connectionState, uint32_t ownPilotId, uint32_t appliedForPilotId,
                                      std::string_view serverAirfield, std::string_view currentAirfield,
                                      int airfieldReloadState);

// The chat message is sent: Enter or Send and a non-empty buffer.
bool chatSendDue(bool enterPressed, bool sendClicked, const char* buffer);
// Pilots online in the chat window: the remote ones plus the own pilot.
int pilotsOnline(std::size_t remotePilots);
// "%s (you)" (translated) filled with the own name, at most 39 bytes.
std::string ownPilotLabel(const char* format, std::string_view name);
// "[time] [name] text", the chat log line.
std::string chatLogLine(std::string_view time, std::string_view name, std::string_view text);
// The chat log follows new lines while its scroll position is within 1 pixel of the maximum.
bool chatLogFollows(float scrollY, float scrollMaxY);
// Sizes of the chat window's content for an available region of width x height (pixels).
struct ChatLayout {
    float listHeight = 0.0f;    // h of both children
    float pilotsWidth = 0.0f;   // w1
    float logWidth = 0.0f;      // w2
};
ChatLayout chatLayout(float width, float height, float frameHeightWithSpacing, float itemSpacingX, float s);
// Width of the chat input field beside a Send button of sendWidth.
float chatInputWidth(float width, float sendWidth, float itemSpacingX);

// Pilot list overlay sizes for a frame height f (pixels): avatar 0.8 f, gap 0.3 f, row height f.
struct PilotOverlayMetrics {
    float avatar = 0.0f;
    float gap = 0.0f;
    float rowHeight = 0.0f;
};
PilotOverlayMetrics pilotOverlayMetrics(float frameHeight);
// Width of one overlay row whose name is textWidth wide.
float pilotRowWidth(const PilotOverlayMetrics& m, float textWidth);
// Offset of the avatar's four shadow copies: max(1, 0.05 avatar).
float avatarShadowOffset(float avatar);
// Offset of the name's four shadow copies: max(1, 0.035 frame height).
float nameShadowOffset(float frameHeight);
// Colours (packed RGBA as the UI library packs them) of one overlay row.
struct PilotRowColours {
    uint32_t text = 0;
    uint32_t icon = 0;
};
PilotRowColours pilotRowColours(bool selected, bool hovered, bool remote, uint32_t accent);
// The avatar symbol around centre (cx, cy) with radius r, moved by (dx, dy).
struct PilotAvatarShape {
    float headX = 0.0f, headY = 0.0f, headRadius = 0.0f;
    float shouldersX = 0.0f, shouldersY = 0.0f, shouldersRadius = 0.0f;  // upper half disc
    bool signal = false;                                                // remote pilots only
    float dotX = 0.0f, dotY = 0.0f, dotRadius = 0.0f;
    float innerArcRadius = 0.0f, outerArcRadius = 0.0f, arcThickness = 0.0f;
};
PilotAvatarShape pilotAvatarShape(float cx, float cy, float r, float dx, float dy, bool remote);
