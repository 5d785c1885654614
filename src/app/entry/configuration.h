#pragma once
// Reading the configuration into the records: at start-up (settings, graphics level, airfield,
// model, settings again, start position, language) and when the frame loop serves a reload.
#include <functional>

struct ProgramRecords;

// The steps that read configuration, as callable pieces so that their order can be observed.
struct ConfigSteps {
    std::function<void(ProgramRecords&)> loadSettings;   // the settings file into the records
    std::function<void(ProgramRecords&)> fixGraphics;    // the run's graphics values from `graphics`
    std::function<void(ProgramRecords&)> loadAirfield;   // airfield.cfg of the `airfield` setting
    std::function<void(ProgramRecords&)> loadModelCfg;   // model.cfg of the `model` setting
    std::function<void(ProgramRecords&)> resetHeli;      // the helicopter to its start position
    std::function<void(ProgramRecords&)> selectLanguage; // `language`, else the system's language
    std::function<void(ProgramRecords&)> restartSound;   // sound shut down and opened for the model
};
// The steps that call the real loaders. Their settings step holds the `model` setting to a plain id:
// any other name keeps the model of the records (the default model at start), says why on both
// outputs and mends the file (the setting removed when the default is kept, else the kept model
// written back).
ConfigSteps defaultConfigSteps();

// Start-up: the settings file, the run's graphics values, the airfield, model.cfg, the settings file
// again (the user's values win over the model's defaults), the start position, the language.
void loadStartupConfiguration(ProgramRecords& records, const ConfigSteps& steps);

// Serves pending reloads: a model reload (1: settings, model.cfg, settings, sound; then 2; the
// helicopter stays where it is), a settings-only reload (10: settings; then 0), then an airfield
// reload (1: settings, airfield.cfg; then 2; then the start position). Both may run in one call.
// The first call after a model reload's graphics rebuild (the model state back at 0 or 10) opens
// the sound again when the records fly another model than the reload opened it for: the graphics
// keep the flown model when the new one fails to load.
void serviceReloads(ProgramRecords& records, const ConfigSteps& steps);
// Forgets a model reload whose graphics rebuild is still awaited, as at process start; for tests.
void resetReloadService();
