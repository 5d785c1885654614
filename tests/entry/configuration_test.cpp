#include "app/entry/configuration.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/entry/ProgramRecords.h"
#include "app/entry/ReloadState.h"

namespace {

// Steps that only note their names, in call order.
struct Recorder {
    std::vector<std::string> calls;
    ConfigSteps steps() {
        ConfigSteps s;
        auto note = [this](const char* name) {
            return [this, name](ProgramRecords&) { calls.emplace_back(name); };
        };
        s.loadSettings = note("settings");
        s.fixGraphics = note("graphics");
        s.loadAirfield = note("airfield");
        s.loadModelCfg = note("model");
        s.resetHeli = note("reset");
        s.selectLanguage = note("language");
        s.restartSound = note("sound");
        return s;
    }
};

using Calls = std::vector<std::string>;

TEST(StartupConfiguration, ReadsInOrderSoThatTheSettingsWinOverTheModel) {
    auto records = std::make_unique<ProgramRecords>();
    Recorder rec;
    loadStartupConfiguration(*records, rec.steps());
    EXPECT_EQ(rec.calls, (Calls{"settings", "graphics", "airfield", "model", "settings", "reset", "language"}));
}

struct ReloadCase {
    const char* name;
    int32_t model;
    int32_t airfield;
    Calls calls;
    int32_t modelAfter;
    int32_t airfieldAfter;
};

TEST(ReloadService, ServesEachStateOfTheHandshake) {
    const ReloadCase cases[] = {
        {"idle", ReloadIdle, ReloadIdle, {}, ReloadIdle, ReloadIdle},
        {"model", ReloadRequested, ReloadIdle, {"settings", "model", "settings", "sound"}, ReloadReloaded, ReloadIdle},
        {"settings only", ReloadSettingsOnly, ReloadIdle, {"settings"}, ReloadIdle, ReloadIdle},
        {"airfield", ReloadIdle, ReloadRequested, {"settings", "airfield", "reset"}, ReloadIdle, ReloadReloaded},
        {"model and airfield in one pass, model first", ReloadRequested, ReloadRequested,
         {"settings", "model", "settings", "sound", "settings", "airfield", "reset"}, ReloadReloaded, ReloadReloaded},
        {"settings only and airfield", ReloadSettingsOnly, ReloadRequested,
         {"settings", "settings", "airfield", "reset"}, ReloadIdle, ReloadReloaded},
        {"later states belong to the user interface and the frame", ReloadReloaded, ReloadLoadingScreen, {},
         ReloadReloaded, ReloadLoadingScreen},
        {"graphics rebuild", ReloadGraphicsRebuild, ReloadGraphicsRebuild, {}, ReloadGraphicsRebuild,
         ReloadGraphicsRebuild},
        {"settings only is a model state", ReloadIdle, ReloadSettingsOnly, {}, ReloadIdle, ReloadSettingsOnly},
    };
    for (const ReloadCase& c : cases) {
        auto records = std::make_unique<ProgramRecords>();
        records->heli.modelReload = c.model;
        records->settings.airfieldReload = c.airfield;
        Recorder rec;
        serviceReloads(*records, rec.steps());
        EXPECT_EQ(rec.calls, c.calls) << c.name;
        EXPECT_EQ(records->heli.modelReload, c.modelAfter) << c.name;
        EXPECT_EQ(records->settings.airfieldReload, c.airfieldAfter) << c.name;
    }
}

TEST(ReloadService, AirfieldIsMarkedReloadedBeforeTheHelicopterIsReset) {
    auto records = std::make_unique<ProgramRecords>();
    records->settings.airfieldReload = ReloadRequested;
    int32_t seenByReset = -1;
    Recorder rec;
    ConfigSteps steps = rec.steps();
    steps.resetHeli = [&](ProgramRecords& r) { seenByReset = r.settings.airfieldReload; };
    serviceReloads(*records, steps);
    EXPECT_EQ(seenByReset, ReloadReloaded);
}

}  // namespace
