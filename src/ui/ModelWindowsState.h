#pragma once
// Module state of the Model and Airfield Selection windows (main thread only; tests reset it).
struct ModelWindowsState {
    int selectedModelRow = 0;            // highlighted row of the model list
    bool modelSelectionWasOpen = false;  // the Model Selection window was drawn in the previous frame
    int selectedAirfieldRow = 0;         // highlighted row of the airfield list; keeps the last click
    bool settingsReloadDeferred = false; // a tuning value was saved while a model reload was under way
};
