// Start-up and reload steps with the real loaders, in a scratch program folder with its own
// settings file (the test main's private XDG_CONFIG_HOME).
#include "app/entry/program.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/data_pack.h"
#include "app/entry/ProgramRecords.h"
#include "app/entry/ReloadState.h"
#include "app/entry/configuration.h"
#include "app/graphics_settings.h"
#include "app/settings_store.h"
#include "capture/screen_share.h"
#include "capture/screenshot.h"
#include "sim/heli_reset.h"
#include "support/loose_content.h"
#include "support/temp_home.h"

namespace {

using halvex::test::writeFileBytes;

// Each test starts and ends with graphics reset, no settings file, and the three ZEMRA_ variables
// unset. This keeps one test's settings or environment from reaching the next.
class ProgramFolder : public testing::Test {
protected:
    void SetUp() override {
        resetActiveGraphics();
        settingsFile_ = std::filesystem::path(settingsFolder()) / "halvex-air.cfg";
        std::filesystem::remove(settingsFile_);
        for (const char* name : {"ZEMRA_HOLD", "ZEMRA_RESCUE", "ZEMRA_MODE"}) unsetenv(name);
    }
    void TearDown() override {
        for (const char* name : {"ZEMRA_HOLD", "ZEMRA_RESCUE", "ZEMRA_MODE"}) unsetenv(name);
        std::filesystem::remove(settingsFile_);
        resetActiveGraphics();
    }
    void writeSettings(const std::string& text) { writeFileBytes(settingsFile_, text); }
    // No test here names a model in its settings, so this is the model.cfg that prepareRecords
    // reads, as ratedRpm 1800 below confirms.
    void writeModelCfg(const std::string& text) { writeFileBytes(folder_ / "model/vortex-nitro/model.cfg", text); }

    // Where a helicopter reset puts it with these settings.
    static glm::vec3 startPosition(const Settings& settings) {
        // The tests compare positions against a fresh resetHeli with the same settings, not
        // against fixed coordinates.
        auto fresh = std::make_unique<HeliState>();
        resetHeli(fresh.get(), &settings);
        return fresh->position;
    }

    halvex::test::LooseContentDir folder_;
    std::filesystem::path settingsFile_;
};

// ZEMRA_HOLD 12 loses to hold_switch 3. heli_gov_rpm 2500 overrides govRpm while ratedRpm still
// takes govRpmBase 1800 from model.cfg. Graphics level 5 is out of range.
TEST_F(ProgramFolder, SettingsWinOverEnvironmentDefaultsAndTheModelsValues) {
    setenv("ZEMRA_HOLD", "12", 1);
    setenv("ZEMRA_RESCUE", "13", 1);
    writeSettings("hold_switch 3\nheli_gov_rpm 2500\ngraphics 5\nstick_mode 3\n");
    writeModelCfg("type heli\ngovRpmBase 1800\n");

    auto records = std::make_unique<ProgramRecords>();
    prepareRecords(*records);

    EXPECT_EQ(records->input.holdChannel, 3) << "hold_switch wins over ZEMRA_HOLD";
    EXPECT_EQ(records->input.rescueChannel, 6) << "ZEMRA_RESCUE=13 is button 6";
    EXPECT_FLOAT_EQ(records->params.govRpm, 2500.0f) << "the second settings read wins over model.cfg";
    EXPECT_FLOAT_EQ(records->params.ratedRpm, 1800.0f) << "model.cfg was read";
    EXPECT_EQ(formatGraphicsUser(activeGraphics), formatGraphicsUser(graphicsPreset(GraphicsHigh)))
        << "an invalid graphics level runs as High";
    EXPECT_EQ(records->input.stickMode, 3);
}

// prepareRecords takes stick_mode 3 from the file. Only settleRecordsAfterRenderer applies
// ZEMRA_MODE, and 7 passes unchecked.
TEST_F(ProgramFolder, ZemraModeAfterTheRendererWinsWithoutRangeTest) {
    setenv("ZEMRA_MODE", "7", 1);
    writeSettings("stick_mode 3\n");
    auto records = std::make_unique<ProgramRecords>();
    prepareRecords(*records);
    EXPECT_EQ(records->input.stickMode, 3);
    settleRecordsAfterRenderer(*records);
    EXPECT_EQ(records->input.stickMode, 7);
}

// Settling overwrites whatever trims were set: the main rotor goes to zero, the tail to (0.1, 0,
// 0) along x, and both swash cutoffs to 15. The modelScale read from model.cfg survives.
TEST_F(ProgramFolder, RotorTrimsAndSwashCutoffsAreFixedAfterTheRenderer) {
    writeModelCfg("type heli\nmodelScale 0.01\n");
    auto records = std::make_unique<ProgramRecords>();
    prepareRecords(*records);
    records->settings.mainY = 0.5f;
    records->settings.tailX = 3.0f;
    records->settings.tailAxisAlongX = false;
    settleRecordsAfterRenderer(*records);
    const Settings& s = records->settings;
    EXPECT_EQ(s.mainX, 0.0f);
    EXPECT_EQ(s.mainY, 0.0f);
    EXPECT_EQ(s.mainZ, 0.0f);
    EXPECT_FLOAT_EQ(s.tailX, 0.1f);
    EXPECT_EQ(s.tailY, 0.0f);
    EXPECT_EQ(s.tailZ, 0.0f);
    EXPECT_TRUE(s.tailAxisAlongX);
    EXPECT_FLOAT_EQ(s.modelScale, 0.01f) << "the model's scale is not a rotor trim";
    EXPECT_FLOAT_EQ(records->heli.swashRollCutoff, 15.0f);
    EXPECT_FLOAT_EQ(records->heli.swashPitchCutoff, 15.0f);
}

// With nothing written, prepareRecords prints both loading lines. Its records match a
// value-initialized ProgramRecords, with the helicopter at its reset start.
TEST_F(ProgramFolder, MissingContentAndSettingsGiveTheDefaults) {
    testing::internal::CaptureStdout();
    auto records = std::make_unique<ProgramRecords>();
    prepareRecords(*records);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Loading\n"), std::string::npos);
    EXPECT_NE(out.find("Loading model data\n"), std::string::npos);
    const ProgramRecords defaults{};
    EXPECT_EQ(records->settings.model, defaults.settings.model);
    EXPECT_EQ(records->settings.airfield, defaults.settings.airfield);
    EXPECT_FLOAT_EQ(records->params.govRpm, defaults.params.govRpm);
    EXPECT_EQ(records->input.holdChannel, defaults.input.holdChannel);
    EXPECT_EQ(records->heli.position, startPosition(records->settings));
}

TEST_F(ProgramFolder, GarbageSettingsAndModelCfgGiveDefaultsWithoutCrashing) {
    // The explicit length of 13 keeps the leading NUL and the control bytes in the string.
    std::string junk("\x00\xff\xfe\x01 \x02\x03\n\n\t\t\r\n", 13);
    for (int i = 0; i < 512; ++i) junk.push_back(char((i * 73 + 11) & 0xFF));
    // After 512 bytes of patterned noise come entries whose values are missing or malformed. Every
    // checked field must still equal its default.
    writeSettings(junk + "\nstick_mode\nhold_switch banana\ngraphics_user 1,2\n");
    writeModelCfg(junk + "\ntype heli\nmass\n");
    testing::internal::CaptureStdout();
    auto records = std::make_unique<ProgramRecords>();
    prepareRecords(*records);
    testing::internal::GetCapturedStdout();
    const ProgramRecords defaults{};
    EXPECT_EQ(records->settings.model, defaults.settings.model);
    EXPECT_EQ(records->input.stickMode, defaults.input.stickMode);
    EXPECT_FLOAT_EQ(records->params.mass, defaults.params.mass);
    EXPECT_FLOAT_EQ(records->params.govRpm, defaults.params.govRpm);
}

// A requested model reload ends as ReloadReloaded. It takes the rewritten model.cfg (ratedRpm
// 1900) and leaves the position untouched.
TEST_F(ProgramFolder, ModelReloadLeavesTheHelicopterWhereItIs) {
    auto records = std::make_unique<ProgramRecords>();
    prepareRecords(*records);
    writeModelCfg("type heli\ngovRpmBase 1900\n");
    records->heli.position = {40.0f, 12.0f, -7.0f};
    records->heli.modelReload = ReloadRequested;
    testing::internal::CaptureStdout();
    serviceReloads(*records, defaultConfigSteps());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(records->heli.modelReload, ReloadReloaded);
    EXPECT_EQ(records->heli.position, glm::vec3(40.0f, 12.0f, -7.0f));
    EXPECT_FLOAT_EQ(records->params.ratedRpm, 1900.0f);
}

// The airfield reload rereads the settings and moves the helicopter to the new airfield's start.
// The inequality check makes sure the equality above is not just the old position.
TEST_F(ProgramFolder, AirfieldReloadPutsTheHelicopterAtTheNewStart) {
    auto records = std::make_unique<ProgramRecords>();
    prepareRecords(*records);
    writeSettings("airfield meadow\nreset_pos_meadow 12,-30,0.5\n");
    records->heli.position = {40.0f, 12.0f, -7.0f};
    records->settings.airfieldReload = ReloadRequested;
    testing::internal::CaptureStdout();
    serviceReloads(*records, defaultConfigSteps());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(records->settings.airfieldReload, ReloadReloaded);
    EXPECT_EQ(records->settings.airfield, "meadow");
    EXPECT_EQ(records->heli.position, startPosition(records->settings));
    EXPECT_NE(records->heli.position, glm::vec3(40.0f, 12.0f, -7.0f));
}

// A settings-only reload ends as ReloadIdle, not ReloadReloaded. It reads cyclic_expo back and
// keeps the position.
TEST_F(ProgramFolder, SettingsOnlyReloadReadsTuningBackFromTheFile) {
    auto records = std::make_unique<ProgramRecords>();
    prepareRecords(*records);
    writeSettings("cyclic_expo 55\n");
    records->heli.position = {1.0f, 2.0f, 3.0f};
    records->heli.modelReload = ReloadSettingsOnly;
    testing::internal::CaptureStdout();
    serviceReloads(*records, defaultConfigSteps());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(records->heli.modelReload, ReloadIdle);
    EXPECT_EQ(records->input.cyclicExpo, 55);
    EXPECT_EQ(records->heli.position, glm::vec3(1.0f, 2.0f, 3.0f));
}

struct ShareCase {
    int streamType;
    const char* url;
    bool started;
};

// Only stream type 1 with a non-empty host and a nonzero port starts sharing. A started share
// reports the build's "not available" text; anything else reports "Off". resetScreenShare runs
// before each case so the previous case's state does not carry over.
TEST(ScreenShareAtStartup, StartsOnlyForAValidTarget) {
    const ShareCase cases[] = {
        {0, "10.0.0.5:5000", false},
        {1, "10.0.0.5:5000", true},
        {1, "10.0.0.5", false},
        {1, "10.0.0.5:0", false},
        {1, ":5000", false},
        {1, "", false},
    };
    for (const ShareCase& c : cases) {
        resetScreenShare();
        Settings settings;
        settings.stream_type = c.streamType;
        settings.stream_url = c.url;
        startScreenShareFromSettings(settings);
        EXPECT_EQ(screenShareStatus(), c.started ? "Not available in the Windows build" : "Off") << c.url;
    }
    resetScreenShare();
}

// What the stand-in restart found when it was called: the screenshot's result, if one was there.
bool g_restartSawScreenshot = false;
std::string g_restartScreenshotPath;

// This replaces the real restart. It records whether a saved screenshot result was ready at the
// moment it was called.
bool standInRestart() {
    ScreenshotResult r;
    g_restartSawScreenshot = pollScreenshotResult(r) && r.saved;
    g_restartScreenshotPath = r.path;
    // Returning false makes restartWhenScreenshotWritten return false as well, which the test
    // checks.
    return false;  // as a failed exec: the caller goes on
}

TEST(RestartAfterRun, WaitsForTheScreenshotBeingWritten) {
    resetScreenshots();
    halvex::test::ScratchDir folder;
    const std::filesystem::path previous = std::filesystem::current_path();
    // The saved file lands in the scratch folder and is removed below. The previous folder is
    // restored before the test ends.
    std::filesystem::current_path(folder.path());  // the last folder the writer falls back to
    // A large, busy picture takes the writer a while to encode.
    const int w = 2400, h = 1600;
    // The frame is 4 bytes per pixel, and a row's stride is w * 4.
    std::vector<uint8_t> frame(size_t(w) * h * 4);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t((i * 2654435761u) >> 13);
    captureScreenshot(w, h, frame.data(), w * 4, true);
    EXPECT_FALSE(restartWhenScreenshotWritten(standInRestart));
    EXPECT_TRUE(g_restartSawScreenshot) << "the restart came before the screenshot was written";
    if (!g_restartScreenshotPath.empty()) {
        // The written picture must be a real file of some size, not an empty one.
        EXPECT_GT(std::filesystem::file_size(g_restartScreenshotPath), 1000u);
        std::filesystem::remove(g_restartScreenshotPath);
    }
    std::filesystem::current_path(previous);
    resetScreenshots();
}

}  // namespace
