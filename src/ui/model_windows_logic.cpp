/*
 * Holds the rules of the model, airfield and camera windows without drawing: row lookup by id,
 * list-box height, the tuning fields and their clamping, and the texts that values are saved and
 * shown as. Tuning saves work with the model reload state through a deferred flag.
 * reloadAfterTuning either requests state 10 at once or sets the flag, and
 * serveDeferredTuningReload issues the 10 once the state is back to 0.
 */
#include "ui/model_windows_logic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/localisation.h"

namespace {
ModelWindowsState g_state;

// The expo formats end in "%%": a lone "%" would make the formatter read an argument that is not there.
const std::array<TuningField, 8> kTuningFields = {{
    {"Cyclic Rate", &UiTuning::cyclicRate, 50.0f, "%.0f \xC2\xB0/s", 150.0f, 1000.0f, "cyclic_rate", 1.0f},
    {"Cyclic Feed Forward", &UiTuning::cyclicFF, 1.0f, "%.1f", 5.0f, 20.0f, "cyclic_ff", 1.0f},
    {"Cyclic Expo", &UiTuning::cyclicExpo, 5.0f, "%.0f %%", -100.0f, 100.0f, "cyclic_expo", 1.0f},
    {"Pitch Range", &UiTuning::pitchRange, 0.5f, "%.1f \xC2\xB0", 6.0f, 15.0f, "pitch_range", 10.0f},
    {"Pitch Response", &UiTuning::pitchResponse, 1.0f, "%.1f", 1.0f, 6.0f, "pitch_response", 1.0f},
    {"Tail Rate", &UiTuning::rudderRate, 50.0f, "%.0f \xC2\xB0/s", 150.0f, 2000.0f, "rudder_rate", 1.0f},
    {"Tail Feed Forward", &UiTuning::rudderFF, 1.0f, "%.1f", 5.0f, 20.0f, "rudder_ff", 1.0f},
    {"Tail Expo", &UiTuning::rudderExpo, 5.0f, "%.0f %%", -100.0f, 100.0f, "rudder_expo", 1.0f},
}};
}  // namespace

// The first match wins; e.g. "snow" in kBuiltInAirfields gives row 1, and an unknown id keeps
// currentRow.
int selectionRowOfId(std::span<const SelectionEntry> entries, const std::string& id, int currentRow) {
    for (size_t i = 0; i < entries.size(); ++i)
        if (id == entries[i].id) return int(i);
    return currentRow;
}

float selectionListHeight(float scale, float fontSize, float itemSpacingY, float framePaddingY, int rows) {
    // e.g. scale 1, font 30, spacing 4, padding 3 and 6 rows give 34 x 6 + 6 + 4 = 214 pixels,
    // above the 200 floor.
    return std::max(200.0f * scale, (fontSize + itemSpacingY) * float(rows) + 2.0f * framePaddingY + 4.0f);
}

bool modelConfigTwoColumns(float displayHeight) { return displayHeight < 1000.0f; }

const std::array<TuningField, 8>& tuningFields() { return kTuningFields; }

float clampTuningValue(const TuningField& field, float value) {
    // std::clamp would return NaN unchanged, so NaN is mapped to the minimum.
    if (std::isnan(value)) return field.min;
    return std::clamp(value, field.min, field.max);
}

std::string settingNumberText(float value) {
    char text[64];
    // "%f" always writes six decimals, e.g. 8.5 becomes "8.500000"; even the largest float fits in
    // 64 characters.
    std::snprintf(text, sizeof text, "%f", double(value));
    return text;
}

std::string tuningSettingText(const TuningField& field, float value) {
    return settingNumberText(value * field.storedScale);
}

float clampCameraSpeed(float value) {
    // NaN maps to the minimum because std::clamp would pass it through.
    if (std::isnan(value)) return kCameraSpeedMin;
    return std::clamp(value, kCameraSpeedMin, kCameraSpeedMax);
}

std::string headspeedCardText(bool switchAssigned, int position, float rpm) {
    char text[128];
    // lround rounds halves away from zero, e.g. 1999.5 shows as 2000.
    const int rounded = int(std::lround(rpm));
    if (switchAssigned) std::snprintf(text, sizeof text, tr("IDLE %d - %d RPM"), position + 1, rounded);
    else std::snprintf(text, sizeof text, tr("%d RPM (no switch)"), rounded);
    return text;
}

int reloadAfterTuning(int modelReload, bool* deferred) {
    // Only 0 (idle) and 10 (a re-read already asked for) may become 10; any other reload under way
    // is left alone.
    if (modelReload == 0 || modelReload == 10) return 10;
    *deferred = true;
    // With the flag set, serveDeferredTuningReload issues the re-read once the state returns to 0.
    return modelReload;
}

int serveDeferredTuningReload(int modelReload, bool* deferred) {
    // The flag stays set over frames for as long as another reload is running.
    if (!*deferred || modelReload != 0) return modelReload;
    *deferred = false;
    return 10;
}

ModelWindowsState& modelWindowsState() { return g_state; }

void resetModelWindowsState() { g_state = ModelWindowsState{}; }
