#include "app/entry/configuration.h"

#include <cstdio>
#include <string>

#include "app/entry/ProgramRecords.h"
#include "app/entry/ReloadState.h"
#include "app/graphics_settings.h"
#include "app/localisation.h"
#include "app/plain_id.h"
#include "app/settings_store.h"
#include "audio/audio.h"
#include "sim/heli_reset.h"
#include "sim/model_cfg.h"
#include "world/airfield_config.h"

namespace {

// The model setting becomes a content path (./model/<id>/) and a settings key (headspeed_<id>), so
// only a plain id may stay in the records. Any other name keeps the model that flew before it was
// read (the default model before the first read), and the file is mended as a model that fails to
// load mends it: the setting removed when the default is kept (as at start), else the kept model
// written back (as on a model change).
void holdModelSetting(ProgramRecords& r, const std::string& flown) {
    if (isPlainId(r.settings.model)) return;
    const std::string fallback = Settings{}.model;
    const std::string keep = isPlainId(flown) ? flown : fallback;
    const bool keepsDefault = keep == fallback;
    std::fprintf(stderr, "Model %s could not be loaded (not a model folder name): flying %s instead\n",
                 r.settings.model.c_str(), keep.c_str());
    std::fflush(stderr);
    std::printf(keepsDefault ? "> Model %s failed to load, flying %s\n"
                             : "> Model %s failed to load, keeping %s\n",
                r.settings.model.c_str(), keep.c_str());
    if (keepsDefault)
        removeSetting("model");
    else
        saveSetting("model", keep);
    r.settings.model = keep;
}

// What the reload service keeps from one pass to the next.
struct ReloadService {
    // The model whose sound the last model reload opened, until the graphics have rebuilt; empty
    // when no model reload is on its way. A model that fails to load is given up for the flown one
    // by that rebuild, and the sound has to follow.
    std::string soundModel;
};

ReloadService& reloadService() {
    static ReloadService service;
    return service;
}

// True while a model reload is between its request and the end of the graphics rebuild.
bool modelReloadInFlight(int32_t state) {
    return state == ReloadRequested || state == ReloadReloaded || state == ReloadLoadingScreen ||
           state == ReloadGraphicsRebuild;
}

}  // namespace

ConfigSteps defaultConfigSteps() {
    ConfigSteps steps;
    steps.loadSettings = [](ProgramRecords& r) {
        const std::string flown = r.settings.model;
        loadSettings(&r.params, &r.heli, &r.settings, &r.camera, &r.input);
        holdModelSetting(r, flown);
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
    ReloadService& service = reloadService();
    if (!service.soundModel.empty() && !modelReloadInFlight(r.heli.modelReload)) {
        // The graphics kept the flown model: its sound again in place of the failed model's.
        if (r.settings.model != service.soundModel) steps.restartSound(r);
        service.soundModel.clear();
    }
    if (r.heli.modelReload == ReloadRequested) {
        steps.loadSettings(r);
        steps.loadModelCfg(r);
        steps.loadSettings(r);
        steps.restartSound(r);
        service.soundModel = r.settings.model;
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

void resetReloadService() {
    reloadService() = ReloadService{};
}
