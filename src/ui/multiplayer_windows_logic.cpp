/*
 * Holds the rules of the multiplayer windows as plain functions of the values passed in, plus one
 * shared state object reached through an accessor and cleared by the reset function. Text helpers
 * cut UTF-8 on character boundaries and build widget labels whose identity suffix cannot be forged
 * by a peer's name. Predicates decide when the server list refreshes, when its error shows, which
 * connect buttons apply and when chat is sent. Sizing functions turn display and frame sizes into
 * pixel layouts and overlay shapes. serverAirfieldStep returns the next "applied for" pilot id and
 * whether to switch airfields.
 */
#include "ui/multiplayer_windows_logic.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <imgui.h>

#include "app/plain_id.h"
#include "net/GameConnectionState.h"
#include "net/ServerListState.h"

// The function-local static is built on first call and shared by every caller; the reset assigns a
// fresh default over it instead of replacing it, so references already handed out stay valid.
MultiplayerWindowsState& multiplayerWindowsState() {
    static MultiplayerWindowsState state;
    return state;
}

void resetMultiplayerWindowsState() { multiplayerWindowsState() = MultiplayerWindowsState{}; }

bool serverListRefreshDue(bool wasOpen, uint32_t nowMs, uint32_t lastRefreshMs) {
    // Unsigned subtraction wraps, so the elapsed time stays right across a counter wrap: now 5 and
    // last 4294967290 give 11 ms. Exactly kServerListRefreshMs elapsed is not yet due.
    return !wasOpen || uint32_t(nowMs - lastRefreshMs) > kServerListRefreshMs;
}

std::string truncateUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    // Because text is longer than maxBytes, text[cut] is the first dropped byte; if it is a
    // continuation byte (10xxxxxx), its character began earlier and is dropped whole. Example:
    // "aé" (61 C3 A9) with maxBytes 2 gives cut 1 and "a". Stepping back to 0 yields an empty
    // string.
    std::size_t cut = maxBytes;
    // Step back over continuation bytes so the cut lands on the start of a character.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut));
}

void copyToField(char* buffer, std::size_t bufferSize, std::string_view text) {
    // A zero-size field has no room even for the terminator, so it is left untouched.
    if (bufferSize == 0) return;
    // One byte stays free for the terminator, so the copy plus '\0' never exceeds bufferSize.
    const std::string cut = truncateUtf8(text, bufferSize - 1);
    std::memcpy(buffer, cut.data(), cut.size());
    buffer[cut.size()] = '\0';
}

bool serverListErrorShown(int listState, bool hasError) {
    // Failed shows the error regardless of hasError; while a new query runs, an earlier failure
    // stays visible until a result replaces it.
    return listState == ServerListState::Failed || (listState == ServerListState::Querying && hasError);
}

// A negative row such as -1 (no selection) is rejected before the cast, which would otherwise turn
// it into a huge unsigned index.
bool isValidServerRow(int row, std::size_t rowCount) { return row >= 0 && std::size_t(row) < rowCount; }

bool disconnectShown(int connectionState) {
    return connectionState == GameConnectionState::Connecting || connectionState == GameConnectionState::Connected;
}

// Join is defined through disconnectShown, so Join and Disconnect are never both available.
bool joinButtonEnabled(int connectionState, int selectedRow, std::size_t rowCount) {
    return !disconnectShown(connectionState) && isValidServerRow(selectedRow, rowCount);
}

std::string uniqueLabel(std::string_view text, const char* tag, uint64_t n) {
    std::string label;
    label.reserve(text.size() + 24);
    for (char c : text) {
        // A blank goes between any two adjacent '#', so no "##" from text survives: "a##b" becomes
        // "a# #b", and the only "##" left is the suffix.
        if (c == '#' && !label.empty() && label.back() == '#') label += ' ';
        label += c;
    }
    // A trailing '#' would join the suffix's "##".
    if (!label.empty() && label.back() == '#') label += ' ';
    // Example: text "Bob", tag "pilot", n 7 give "Bob##pilot7".
    label += "##";
    label += tag;
    label += std::to_string(n);
    return label;
}

void serverTableSize(float displayHeight, float s, float& width, float& height) {
    // From 700 pixels high the table keeps a fixed, unscaled size; lower displays scale it with s.
    if (displayHeight >= 700.0f) {
        width = 560.0f;
        height = 220.0f;
    } else {
        width = 700.0f * s;
        height = 110.0f * s;
    }
}

bool isBuiltInAirfield(std::string_view id) {
    static constexpr std::string_view kIds[] = {"base", "snow", "road", "valley", "lake", "beach"};
    return std::find(std::begin(kIds), std::end(kIds), id) != std::end(kIds);
}

ServerAirfieldStep serverAirfieldStep(int connectionState, uint32_t ownPilotId, uint32_t appliedForPilotId,
                                      std::string_view serverAirfield, std::string_view currentAirfield,
                                      int airfieldReloadState) {
    ServerAirfieldStep step;
    // Not connected: the default step carries appliedForPilotId 0, clearing the marker so the
    // server airfield is considered again after the next connection.
    if (connectionState != GameConnectionState::Connected) return step;
    step.appliedForPilotId = appliedForPilotId;
    // No own pilot id yet, or this id already handled: the marker is kept and nothing switches.
    if (ownPilotId == 0 || ownPilotId == appliedForPilotId) return step;
    // An empty or equal name needs no switch, so the id is only marked done and not checked again.
    if (serverAirfield.empty() || serverAirfield == currentAirfield) {
        step.appliedForPilotId = ownPilotId;
        return step;
    }
    // The name comes from a peer: it becomes a setting only as a plain, built-in id.
    if (isPlainId(serverAirfield) && isBuiltInAirfield(serverAirfield) && airfieldReloadState == 0) {
        step.appliedForPilotId = ownPilotId;
        step.switchAirfield = true;
    }
    return step;
}

bool chatSendDue(bool enterPressed, bool sendClicked, const char* buffer) {
    // A null or empty buffer never sends, even when Enter or Send was pressed.
    return (enterPressed || sendClicked) && buffer != nullptr && buffer[0] != '\0';
}

// The own pilot is always counted, so the result is at least 1.
int pilotsOnline(std::size_t remotePilots) { return static_cast<int>(remotePilots) + 1; }

std::string ownPilotLabel(const char* format, std::string_view name) {
    // The format is ours (a translation of "%s (you)"); only its first %s is filled.
    std::string out;
    // A null format falls back to "%s", giving just the name.
    const std::string_view f = format ? format : "%s";
    const std::size_t at = f.find("%s");
    if (at == std::string_view::npos) {
        out = std::string(f);
    } else {
        out = std::string(f.substr(0, at));
        out += name;
        // Skips the two characters of "%s"; later "%s" stay as text. Example: "%s (you)" with
        // "Ann" gives "Ann (you)", then cut to 39 bytes on a character boundary.
        out += f.substr(at + 2);
    }
    return truncateUtf8(out, 39);
}

std::string chatLogLine(std::string_view time, std::string_view name, std::string_view text) {
    std::string line;
    line.reserve(time.size() + name.size() + text.size() + 6);
    line += '[';
    line += time;
    line += "] [";
    line += name;
    line += "] ";
    line += text;
    return line;
}

// A 1-pixel tolerance keeps following at the bottom despite float rounding of the scroll position.
bool chatLogFollows(float scrollY, float scrollMaxY) { return scrollY >= scrollMaxY - 1.0f; }

ChatLayout chatLayout(float width, float height, float frameHeightWithSpacing, float itemSpacingX, float s) {
    ChatLayout l;
    // The lists get the height left after one frame row with spacing, but at least 50 pixels.
    // Example: width 800, s 1, spacing 8 give pilots 200 and log 592.
    l.listHeight = std::max(50.0f, height - frameHeightWithSpacing);
    l.pilotsWidth = std::max(100.0f * s, 0.25f * width);
    l.logWidth = std::max(100.0f * s, width - l.pilotsWidth - itemSpacingX);
    return l;
}

float chatInputWidth(float width, float sendWidth, float itemSpacingX) {
    return std::max(50.0f, width - sendWidth - itemSpacingX);
}

PilotOverlayMetrics pilotOverlayMetrics(float frameHeight) {
    // Brace order matches the fields: avatar, gap, rowHeight.
    return PilotOverlayMetrics{0.8f * frameHeight, 0.3f * frameHeight, frameHeight};
}

// The 4-pixel padding is fixed and not scaled.
float pilotRowWidth(const PilotOverlayMetrics& m, float textWidth) { return m.avatar + m.gap + textWidth + 4.0f; }

// At least one pixel so the shadow stays visible on small avatars.
float avatarShadowOffset(float avatar) { return std::max(1.0f, 0.05f * avatar); }

float nameShadowOffset(float frameHeight) { return std::max(1.0f, 0.035f * frameHeight); }

PilotRowColours pilotRowColours(bool selected, bool hovered, bool remote, uint32_t accent) {
    // A selected row draws both text and icon in the accent colour.
    if (selected) return PilotRowColours{accent, accent};
    PilotRowColours c;
    c.text = hovered ? IM_COL32(255, 255, 255, 255) : IM_COL32(242, 245, 250, 235);
    // The own pilot's icon is green; a remote pilot's icon follows the text colour.
    c.icon = remote ? c.text : IM_COL32(80, 230, 110, 255);
    return c;
}

PilotAvatarShape pilotAvatarShape(float cx, float cy, float r, float dx, float dy, bool remote) {
    PilotAvatarShape a;
    // A remote avatar moves left by 0.26 r to leave room for the signal dot and arcs on its right.
    const float x = cx + dx - (remote ? 0.26f * r : 0.0f);
    const float y = cy + dy;
    a.headX = x;
    a.headY = y - 0.36f * r;
    a.headRadius = 0.32f * r;
    a.shouldersX = x;
    a.shouldersY = y + 0.82f * r;
    a.shouldersRadius = 0.66f * r;
    a.signal = remote;
    // The dot and arc fields are filled only for remote pilots; otherwise they stay zero and
    // signal is false.
    if (remote) {
        a.dotX = x + 0.62f * r;
        a.dotY = y - 0.3f * r;
        a.dotRadius = std::max(1.2f, 0.09f * r);
        a.innerArcRadius = 0.3f * r;
        a.outerArcRadius = 0.58f * r;
        a.arcThickness = std::max(1.5f, 0.12f * r);
    }
    return a;
}
