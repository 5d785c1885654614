#include "app/entry/configuration.h"

#include "app/entry/ProgramRecords.h"
#include "app/entry/ReloadState.h"
#include "app/graphics_settings.h"
#include "app/localisation.h"
#include "app/settings_store.h"
#include "audio/audio.h"
#include "sim/heli_reset.h"
#include "sim/model_cfg.h"
#include "world/airfield_config.h"

ConfigSteps defaultConfigSteps() {
    ConfigSteps steps;
    steps.loadSettings = [](ProgramRecords& r) {
        loadSettings(&r.params, &r.heli, &r.settings, &r.camera, &r.input);
    };
    steps.fixGraphics = [](ProgramRecords& r) { fixActiveGraphics(r.settings); };
    steps.loadAirfield = [](ProgramRecords& r) { loadAirfield(r.settings); };
    steps.loadModelCfg = [](ProgramRecords& r) { loadModelCfg(&r.params, &r.heli, &r.settings); };
    steps.resetHeli = [](ProgramRecords& r) { resetHeli(&r.heli, &r.settings); };
    steps.selectLanguage = [](ProgramRecords& r) {
        setLanguage(r.settings.language.empty() ? systemLanguage() : r.settings.language);
    };
    steps.restartSound = [](ProgramRecords& r) {
        shutdownAudio();
        initAudio(r.settings);
    };
    return steps;
}

void loadStartupConfiguration(ProgramRecords& r, const ConfigSteps& steps) {
    steps.loadSettings(r);
    steps.fixGraphics(r);
    steps.loadAirfield(r);  // first content read: opens the data pack
    steps.loadModelCfg(r);
    steps.loadSettings(r);
    steps.resetHeli(r);
    steps.selectLanguage(r);
}

void serviceReloads(ProgramRecords& r, const ConfigSteps& steps) {
    if (r.heli.modelReload == ReloadRequested) {
        steps.loadSettings(r);
        steps.loadModelCfg(r);
        steps.loadSettings(r);
        steps.restartSound(r);
        r.heli.modelReload = ReloadReloaded;
    } else if (r.heli.modelReload == ReloadSettingsOnly) {
        // Tuning sliders reach FlightParams only through the settings file.
        steps.loadSettings(r);
        r.heli.modelReload = ReloadIdle;
    }
    if (r.settings.airfieldReload == ReloadRequested) {
        steps.loadSettings(r);
        steps.loadAirfield(r);
        r.settings.airfieldReload = ReloadReloaded;
        steps.resetHeli(r);
    }
}
