/*
 * Pure helpers for the recordings window, replay player bar and recording pill: minute-second and
 * date text, allow-lists deciding whether a recording's airfield or model replaces the current
 * one, folder URLs, speed lookup, table height, selection restore after re-reading the list,
 * timeline arithmetic and pill geometry. Nothing here keeps state; callers pass current values
 * each frame.
 */
#include "ui/recordings_logic.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "app/plain_id.h"
#include "arch/platform.h"

namespace {

// Times are shown from float seconds; a float just below a tenth (0.7f is 0.69999999) would otherwise
// be shown a tenth early.
constexpr double kTenthTolerance = 1e-4;

// Compares id with each listed C string in turn through std::string's equality with const char*.
bool inList(const std::string& id, const char* const* first, const char* const* last) {
    return std::any_of(first, last, [&id](const char* known) { return id == known; });
}

}  // namespace

std::string formatMinutesSeconds(float seconds) {
    int64_t whole = 0;
    // NaN, infinite and non-positive seconds all show zero; floor, not rounding, so 59.9 shows
    // "00:59".
    if (std::isfinite(seconds) && seconds > 0.0f) whole = int64_t(std::floor(double(seconds)));
    char text[48];
    // 64-bit minutes avoid overflow on huge values. Example: 125.7 gives whole 125, "02:05".
    std::snprintf(text, sizeof text, "%02" PRId64 ":%02d", whole / 60, int(whole % 60));
    return text;
}

std::string formatReplayClock(float seconds) {
    int64_t tenths = 0;
    // The tolerance lifts 0.7f × 10 = 6.9999999 to 7 tenths before floor. Example: 75.3 gives 753
    // tenths, "01:15.3".
    if (std::isfinite(seconds) && seconds > 0.0f) tenths = int64_t(std::floor(double(seconds) * 10.0 + kTenthTolerance));
    char text[48];
    // tenths % 600 is the tenths within the minute; "%04.1f" pads seconds to "05.3".
    std::snprintf(text, sizeof text, "%02" PRId64 ":%04.1f", tenths / 600, double(tenths % 600) / 10.0);
    return text;
}

std::string formatStartTime(int64_t startTime, const char* format, const char* whenZero) {
    std::tm local{};
    char text[64];
    // 0 means unknown; a failed conversion or a strftime result of 0 (output empty or longer than
    // 63 characters) also gives whenZero.
    if (startTime == 0 || !localTime(static_cast<std::time_t>(startTime), &local) ||
        std::strftime(text, sizeof text, format, &local) == 0)
        return whenZero;
    return text;
}

bool isReplayAirfieldId(const std::string& id) {
    return inList(id, kReplayAirfieldIds.data(), kReplayAirfieldIds.data() + kReplayAirfieldIds.size());
}

bool isReplayModelId(const std::string& id) {
    return inList(id, kReplayModelIds.data(), kReplayModelIds.data() + kReplayModelIds.size());
}

ReplaySwitch replaySwitchFor(const std::string& recordedAirfield, const std::string& recordedModel,
                             const std::string& currentAirfield, const std::string& currentModel) {
    ReplaySwitch result;
    // Each switch is decided alone: the recorded id must be plain, on its list and differ from the
    // current one.
    result.airfield = isPlainId(recordedAirfield) && isReplayAirfieldId(recordedAirfield) &&
                      recordedAirfield != currentAirfield;
    result.model = isPlainId(recordedModel) && isReplayModelId(recordedModel) && recordedModel != currentModel;
    return result;
}

bool recordingStartAllowed(int replayMode, int modelReload, int airfieldReload) {
    return replayMode == 0 && modelReload == 0 && airfieldReload == 0;
}

std::string folderUrl(const std::string& folder, const std::string& workingFolder) {
    std::string path = folder;
    // The recordings folder falls back to one inside the working directory; a bare "file:///Recordings/"
    // would name a folder at the root instead.
    if (!path.empty() && path[0] != '/' && path[0] != '\\' && !workingFolder.empty()) {
        path = workingFolder + (workingFolder.back() == '/' ? "" : "/") + path;
    }
    std::replace(path.begin(), path.end(), '\\', '/');
    return path.empty() || path[0] != '/' ? "file:///" + path : "file://" + path;
}

size_t speedOptionIndex(float speed) {
    for (size_t i = 0; i < kReplaySpeeds.size(); ++i)
        if (std::fabs(kReplaySpeeds[i] - speed) <= 0.001f) return i;
    // Index 2 holds 1.0f in kReplaySpeeds.
    return 2;  // "1x"
}

float recordingsTableRows(size_t count) {
    if (count == 0) return 0.0f;
    if (count < 3) return 4.3f;
    // Up to 7 rows show before scrolling: 10 recordings give 8.3, 3 give 4.3, like 1 or 2.
    return float(std::min<size_t>(count, 7)) + 1.3f;
}

int selectionAfterReread(const std::vector<RecordingInfo>& list, const std::string& keptPath) {
    if (keptPath.empty()) return -1;
    // The first match in list order wins when paths repeat.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].path == keptPath) return int(i);
    return -1;
}

bool isValidSelection(int index, size_t count) { return index >= 0 && size_t(index) < count; }

float timelineSeekTime(float mouseX, float left, float width, float duration) {
    const float d = std::max(0.001f, duration);
    // Zero, negative or NaN widths return 0 before dividing; a non-positive duration still seeks
    // within 0.001.
    if (!(width > 0.0f)) return 0.0f;
    const float f = std::clamp((mouseX - left) / width, 0.0f, 1.0f);
    // A NaN mouse position passes through clamp unchanged, so the finite check returns 0 then.
    return std::isfinite(f) ? f * d : 0.0f;
}

float timelineFraction(float time, float duration) {
    const float f = time / std::max(0.001f, duration);
    // An infinite quotient maps to 1 when positive, to 0 when negative; NaN also maps to 0.
    return std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : (f > 0.0f ? 1.0f : 0.0f);
}

std::string replayInfoLine(const std::string& startText, const std::string& model, const std::string& airfieldName,
                           const std::string& pilot) {
    std::string line = startText + "  -  " + model + "  -  " + airfieldName;
    // The separator is added only with a pilot, so no trailing "  -  " appears.
    if (!pilot.empty()) line += "  -  " + pilot;
    return line;
}

std::string recordingPillLabel(const char* recText, float elapsedSeconds) {
    // recText must not be null, as it constructs a std::string.
    return std::string(recText) + "  " + formatMinutesSeconds(elapsedSeconds);
}

bool recordingPillDotLit(double uiClockSeconds) {
    if (!std::isfinite(uiClockSeconds)) return true;
    // The fractional part is taken with floor, so negative clocks work too: 3.4 is lit, 3.7 dark,
    // -0.3 (fraction 0.7) dark.
    const double within = uiClockSeconds - std::floor(uiClockSeconds);
    return within < 0.6;
}

RecordingPillGeometry recordingPillGeometry(float s, float frameHeight, float labelWidth) {
    RecordingPillGeometry g;
    // Example: frame height 20, s 1, label 50 give height 23, dot radius 3.91, button 18.4, labelX
    // 29.82, buttonX 89.82, width 112.22, buttonY 2.3.
    g.height = 1.15f * frameHeight;
    g.dotRadius = 0.17f * g.height;
    g.buttonDiameter = 0.8f * g.height;
    g.dotX = 14.0f * s + g.dotRadius;
    g.labelX = 14.0f * s + 2.0f * g.dotRadius + 8.0f * s;
    g.buttonX = g.labelX + labelWidth + 10.0f * s;
    g.width = g.buttonX + g.buttonDiameter + 4.0f * s;
    g.buttonY = (g.height - g.buttonDiameter) / 2.0f;
    return g;
}
