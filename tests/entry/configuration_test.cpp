#include "app/entry/configuration.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/entry/ProgramRecords.h"
#include "app/entry/ReloadState.h"
#include "support/temp_home.h"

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
        resetReloadService();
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

// A model change opens the new model's sound with the configuration. When the new model then fails
// to load, the graphics rebuild keeps the flown one (its id back in the records and in the settings
// file), and the next pass opens the flown model's sound again.
TEST(ReloadService, TheSoundFollowsTheModelTheGraphicsKeep) {
    struct Case {
        const char* name;
        const char* flownAfterRebuild;  // the model the graphics rebuild ended with
        int32_t stateAfterRebuild;      // the model state the next pass finds
        Calls sounds;                   // the models the sound was opened for, in order
    };
    const Case cases[] = {
        {"the new model loads", "raw-700", ReloadIdle, {"raw-700"}},
        {"the new model fails to load", "vortex-nitro", ReloadIdle, {"raw-700", "vortex-nitro"}},
        {"it fails, and a tuning value is written in the same frame", "vortex-nitro", ReloadSettingsOnly,
         {"raw-700", "vortex-nitro"}},
    };
    for (const Case& c : cases) {
        resetReloadService();
        auto records = std::make_unique<ProgramRecords>();
        records->settings.model = "vortex-nitro";
        std::string fileModel = "raw-700";  // the user interface wrote the choice
        Calls sounds;
        Recorder rec;  // notes the steps this test does not replace
        ConfigSteps steps = rec.steps();
        steps.loadSettings = [&](ProgramRecords& r) { r.settings.model = fileModel; };
        steps.restartSound = [&](ProgramRecords& r) { sounds.push_back(r.settings.model); };

        records->heli.modelReload = ReloadRequested;
        serviceReloads(*records, steps);
        EXPECT_EQ(sounds, Calls{"raw-700"}) << c.name;
        // The user interface and the frame's graphics take the handshake on; each pass serves nothing.
        for (int32_t state : {ReloadReloaded, ReloadLoadingScreen, ReloadGraphicsRebuild}) {
            records->heli.modelReload = state;
            serviceReloads(*records, steps);
        }
        EXPECT_EQ(sounds, Calls{"raw-700"}) << c.name;
        // The rebuild: on a failure the flown model is adopted again and written back.
        records->settings.model = c.flownAfterRebuild;
        fileModel = c.flownAfterRebuild;
        records->heli.modelReload = c.stateAfterRebuild;
        serviceReloads(*records, steps);
        EXPECT_EQ(sounds, c.sounds) << c.name;
        EXPECT_EQ(records->settings.model, c.flownAfterRebuild) << c.name;
        EXPECT_EQ(records->heli.modelReload, ReloadIdle) << c.name;
        // Later passes leave the sound alone.
        for (int pass = 0; pass < 3; ++pass) serviceReloads(*records, steps);
        EXPECT_EQ(sounds, c.sounds) << c.name;
    }
    resetReloadService();
}

// The real settings step reads the model setting as a folder name: only a plain id may name the model,
// any other keeps the model the records held (the default at start) and mends the file.
TEST(SettingsStep, HoldsTheModelSettingToAPlainId) {
    ASSERT_EQ(Settings{}.model, "vortex-nitro") << "the cases name the default model";
    const std::string longId(64, 'a');
    const std::string longLine = "model " + longId + "\n";
    const std::string longMessage = "> Model " + longId + " failed to load, flying vortex-nitro\n";
    struct Case {
        const char* name;
        const char* flown;    // the records' model before the read
        const char* written;  // the settings file's model line
        const char* model;    // the records' model after the read
        const char* fileAfter;
        const char* line;     // on standard output; empty for none
    };
    const Case cases[] = {
        {"plain id", "vortex-nitro", "model raw-700\n", "raw-700", "model raw-700\n", ""},
        {"path at start", "vortex-nitro", "model ../model/raw-700\n", "vortex-nitro", "",
         "> Model ../model/raw-700 failed to load, flying vortex-nitro\n"},
        {"outside the models folder", "vortex-nitro", "model ../../../etc\n", "vortex-nitro", "",
         "> Model ../../../etc failed to load, flying vortex-nitro\n"},
        {"too long for an id", "vortex-nitro", longLine.c_str(), "vortex-nitro", "", longMessage.c_str()},
        {"folder in a folder", "vortex-nitro", "model raw-700/x\n", "vortex-nitro", "",
         "> Model raw-700/x failed to load, flying vortex-nitro\n"},
        {"path on a model change", "il-700", "model ../il-700\n", "il-700", "model il-700\n",
         "> Model ../il-700 failed to load, keeping il-700\n"},
        {"no model line keeps the model", "il-700", "", "il-700", "", ""},
    };
    for (const Case& c : cases) {
        halvex::test::ScratchConfigHome home;
        halvex::test::writeFileBytes(home.settingsFile(), c.written);
        auto records = std::make_unique<ProgramRecords>();
        records->settings.model = c.flown;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        defaultConfigSteps().loadSettings(*records);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(records->settings.model, c.model) << c.name;
        EXPECT_EQ(halvex::test::readFileBytes(home.settingsFile()), c.fileAfter) << c.name;
        const std::string line = c.line;
        if (line.empty()) {
            EXPECT_EQ(out.find("> Model"), std::string::npos) << c.name << ": " << out;
            EXPECT_TRUE(err.empty()) << c.name << ": " << err;
        } else {
            EXPECT_NE(out.find(line), std::string::npos) << c.name << ": " << out;
            EXPECT_NE(err.find("could not be loaded (not a model folder name)"), std::string::npos)
                << c.name << ": " << err;
        }
    }
}

}  // namespace
