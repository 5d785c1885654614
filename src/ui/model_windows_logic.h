#pragma once
// The rules of the Model and Airfield Selection, Model Configuration and Camera Configuration
// windows, apart from drawing: the built-in lists, the tuning fields with their ranges and keys.
#include <array>
#include <span>
#include <string>

#include "ui/ModelWindowsState.h"
#include "ui/SelectionEntry.h"
#include "ui/TuningField.h"

// The built-in models in list order; their names are not translated.
inline constexpr std::array<SelectionEntry, 4> kBuiltInModels = {{
    {"raw-700", "Halvex Stinger 700 RAW"},
    {"vortex-nitro", "Halvex Vortex 700 Nitro"},
    {"vortex-580", "Halvex Vortex 580"},
    {"il-700", "Halvex Stinger 700 IL"},
}};
// The built-in airfields in list order; their names pass through tr.
inline constexpr std::array<SelectionEntry, 6> kBuiltInAirfields = {{
    {"base", "City Park"},
    {"snow", "Snowy Plains"},
    {"road", "Road"},
    {"valley", "Green Valley (3D)"},
    {"lake", "Lakeside (3D)"},
    {"beach", "Sandy Beach (3D)"},
}};

// Camera follow speed range, degrees per second.
inline constexpr float kCameraSpeedMin = 50.0f;
inline constexpr float kCameraSpeedMax = 600.0f;

// The row whose id equals id byte for byte; currentRow when none does.
int selectionRowOfId(std::span<const SelectionEntry> entries, const std::string& id, int currentRow);
// Height of a selection list box of `rows` rows: max(200 s, (font + item spacing y) x rows +
// 2 x frame padding y + 4), pixels; `fontSize` is the base font size (30 s), not the window's
// scaled one.
float selectionListHeight(float scale, float fontSize, float itemSpacingY, float framePaddingY, int rows);
// True when the Model Configuration cards go in two columns (display lower than 1000 pixels).
bool modelConfigTwoColumns(float displayHeight);

// The eight tuning fields in the order the cards show them: Cyclic Rate, Cyclic Feed Forward,
// Cyclic Expo, Pitch Range, Pitch Response, Tail Rate, Tail Feed Forward, Tail Expo.
const std::array<TuningField, 8>& tuningFields();
// The value clamped into the field's range.
float clampTuningValue(const TuningField& field, float value);
// The text a clamped value is saved as: value x storedScale in "%f".
std::string tuningSettingText(const TuningField& field, float value);
// A number as the settings file takes it from these windows ("%f", six decimals).
std::string settingNumberText(float value);
// The camera speed clamped to 50..600 degrees per second.
float clampCameraSpeed(float value);
// The headspeed card's status: "IDLE %d - %d RPM" (position + 1, rpm) with a switch assigned, else
// "%d RPM (no switch)"; translated, rpm rounded.
std::string headspeedCardText(bool switchAssigned, int position, float rpm);

// The model reload state after a tuning value was saved: 10 (re-read the settings) when idle or
// already 10; otherwise unchanged, with the re-read deferred (*deferred set) until the reload is over,
// so a tuning edit never cuts a model change short.
int reloadAfterTuning(int modelReload, bool* deferred);
// The model reload state at the start of a frame: 10 when a deferred re-read is due now (idle), which
// clears *deferred; otherwise unchanged.
int serveDeferredTuningReload(int modelReload, bool* deferred);

// The module's state.
ModelWindowsState& modelWindowsState();
// Back to start-up values. For tests.
void resetModelWindowsState();
