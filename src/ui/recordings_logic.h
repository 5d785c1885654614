#pragma once
// Rules of the Flight Recordings window, the replay player bar and the recording pill that do not
// depend on the drawing: time texts, which recording ids may switch the airfield or model, the list's
// selection and table size, the speed options and the timeline's arithmetic. Pure functions.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "replay/RecordingInfo.h"

// The replay speeds the player offers, with their labels.
inline constexpr std::array<float, 5> kReplaySpeeds = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f};
inline constexpr std::array<const char*, 5> kReplaySpeedLabels = {"0.25x", "0.5x", "1x", "2x", "4x"};

// Airfields and models a replay may switch to.
inline constexpr std::array<const char*, 6> kReplayAirfieldIds = {"base", "snow", "road", "valley", "lake", "beach"};
inline constexpr std::array<const char*, 4> kReplayModelIds = {"raw-700", "vortex-nitro", "vortex-580", "il-700"};

// "%02d:%02d" whole minutes and seconds (more digits above 99 minutes); "00:00" when negative or not finite.
std::string formatMinutesSeconds(float seconds);
// "%02d:%04.1f" whole minutes and seconds rounded down to a tenth; "00:00.0" when negative or not finite.
std::string formatReplayClock(float seconds);
// A start time (s since 1970) in local time with strftime `format`; `whenZero` for 0 or a time the
// C library cannot convert.
std::string formatStartTime(int64_t startTime, const char* format, const char* whenZero);

// True for the built-in airfield ids (exact, case-sensitive).
bool isReplayAirfieldId(const std::string& id);
// True for the built-in model ids (exact, case-sensitive).
bool isReplayModelId(const std::string& id);

// What opening a recording changes: the airfield and the model switch only to a built-in plain id
// that differs from the current one.
struct ReplaySwitch {
    bool airfield = false;
    bool model = false;
};
// The switches for a recording made on recordedAirfield with recordedModel.
ReplaySwitch replaySwitchFor(const std::string& recordedAirfield, const std::string& recordedModel,
                             const std::string& currentAirfield, const std::string& currentModel);

// A recording may start only without a replay (mode 0) and with no model or airfield reload pending.
bool recordingStartAllowed(int replayMode, int modelReload, int airfieldReload);

// The URL that opens a folder in the desktop's file browser: a relative folder is taken inside
// workingFolder (when given), '\' become '/', and "file://" plus a '/' unless the path begins with one.
std::string folderUrl(const std::string& folder, const std::string& workingFolder);

// The index in kReplaySpeeds of the option within 0.001 of speed; the "1x" option when none is.
size_t speedOptionIndex(float speed);

// Height of the recordings table in row heights: min(n, 7) + 1.3 for 3 or more recordings, 4.3 for 1
// or 2, 0 for none (no table is drawn).
float recordingsTableRows(size_t count);
// The index of the entry whose path is keptPath (byte-exact); -1 for an empty path or none.
int selectionAfterReread(const std::vector<RecordingInfo>& list, const std::string& keptPath);
// True when index selects an entry of a list of `count`.
bool isValidSelection(int index, size_t count);

// The time the timeline seeks to for a mouse at mouseX over a track from left, width wide:
// clamp((mouseX - left) / width, 0, 1) x max(0.001, duration).
float timelineSeekTime(float mouseX, float left, float width, float duration);
// Where a time lies on the timeline: clamp(time / max(0.001, duration), 0, 1).
float timelineFraction(float time, float duration);

// The player's info line "%s  -  %s  -  %s%s%s": start date (already formatted), model, airfield
// display name, and "  -  " plus the pilot when there is one.
std::string replayInfoLine(const std::string& startText, const std::string& model, const std::string& airfieldName,
                           const std::string& pilot);

// The recording pill's label: recText, two blanks, the elapsed time as minutes and seconds.
std::string recordingPillLabel(const char* recText, float elapsedSeconds);
// The pill's dot is bright for the first 0.6 s of every second of the UI clock.
bool recordingPillDotLit(double uiClockSeconds);

// The recording pill's measures, in pixels, for UI scale s, the frame height and the label's width.
struct RecordingPillGeometry {
    float height = 0.0f;          // p = 1.15 x frame height
    float dotRadius = 0.0f;       // 0.17 p
    float buttonDiameter = 0.0f;  // 0.8 p
    float width = 0.0f;           // 14 s + 2 dot radii + 8 s + label + 10 s + button + 4 s
    float labelX = 0.0f;          // label offset from the pill's left edge
    float dotX = 0.0f;            // dot centre offset from the left edge
    float buttonX = 0.0f;         // button offset from the left edge
    float buttonY = 0.0f;         // button offset from the top edge (equal margins above and below)
};
RecordingPillGeometry recordingPillGeometry(float s, float frameHeight, float labelWidth);
