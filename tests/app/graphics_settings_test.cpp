/*
 * Checks graphics settings: the preset for each level, parsing the 13-number graphics_user text
 * with clamping and formatting it back, how fixActiveGraphics picks the active copy from the
 * level, and the lighter default on GPUs that are not discrete. activeGraphics and
 * activeGraphicsLevel are shared globals, so the fixture resets them before and after each test. A
 * derived fixture points XDG_CONFIG_HOME at a scratch directory and loads a real settings file
 * through loadSettings. It then runs fixActiveGraphics and applyNonDedicatedGpuDefault in that
 * order, as start-up does.
 */
#include "app/graphics_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Settings.h"
#include "app/settings_store.h"
#include "sim/CameraState.h"
#include "sim/FlightParams.h"
#include "sim/HeliState.h"
#include "sim/InputState.h"
#include "support/temp_home.h"

namespace {

// The presets in graphics_user form, field by field as the graphics-level table gives them.
const char* const kLow = "1,512,1,1,1024,1024,1,1,2048,0,0,600,1";
const char* const kMedium = "4,1024,0,0,2048,0,1,0,2048,0,1,3000,0";
const char* const kHigh = "64,2048,0,0,8192,0,0,0,4096,1,1,3000,0";
// Differs from kHigh only in the seventh field, lighterTerrain.
const char* const kHighLighter = "64,2048,0,0,8192,0,1,0,4096,1,1,3000,0";
const char* const kHighLighterCpu = "1,1024,0,0,8192,0,1,0,4096,1,1,3000,0";  // single-sample, medium shadows

class GraphicsSettingsTest : public testing::Test {
protected:
    void SetUp() override { resetActiveGraphics(); }
    void TearDown() override { resetActiveGraphics(); }
};

TEST_F(GraphicsSettingsTest, PresetsByLevel) {
    EXPECT_EQ(formatGraphicsUser(graphicsPreset(GraphicsLow)), kLow);
    EXPECT_EQ(formatGraphicsUser(graphicsPreset(GraphicsMedium)), kMedium);
    EXPECT_EQ(formatGraphicsUser(graphicsPreset(GraphicsHigh)), kHigh);
    // A default-constructed record and the default graphics_user in Settings both match the High
    // preset.
    EXPECT_EQ(formatGraphicsUser(GraphicsSettings{}), kHigh);  // the record's defaults
    EXPECT_EQ(formatGraphicsUser(Settings{}.graphics_user), kHigh);
}

struct ParseCase {
    const char* value;
    const char* expected;  // graphics_user form after clamping; nullptr: refused, record unchanged
};

// Clamped ranges traced from these cases: antialiasing 1..64, shadowQuality 256..4096,
// modelTextures 256..8192, terrainShadows 512..4096, pilotRange 100..3000, airfieldPhotos 0 or
// 256..8192 (100 becomes 256 but -5 becomes 0). Any nonzero flag, even -1 or 7, becomes 1. Short
// input, a trailing comma, wrong separators or empty text are refused.
TEST_F(GraphicsSettingsTest, ParseClampsEveryValue) {
    const ParseCase cases[] = {
        {"2,100,1,0,20000,-5,0,0,9000,1,0,50,1", "2,256,1,0,8192,0,0,0,4096,1,0,100,1"},
        {"0,512,0,0,1024,100,0,0,512,0,0,600,0", "1,512,0,0,1024,256,0,0,512,0,0,600,0"},
        {"65,5000,7,-1,100,9000,2,3,100,-4,5,4000,9", "64,4096,1,1,256,8192,1,1,512,1,1,3000,1"},
        {"4,1024,0,0,2048,0,1,0,2048,0,1,3000,0,99", kMedium},  // numbers after the 13th are ignored
        {"1,512,1,1,1024,1024,1,1,2048,0,0,600", nullptr},       // 12 numbers
        {"1,512,1,1,1024,1024,1,1,2048,0,0,600,", nullptr},
        {"1;512;1;1;1024;1024;1;1;2048;0;0;600;1", nullptr},
        {"", nullptr},
    };
    for (const ParseCase& c : cases) {
        // Starting every case from Medium lets a refused parse be checked by the record still
        // formatting as kMedium.
        GraphicsSettings g = graphicsPreset(GraphicsMedium);
        bool ok = parseGraphicsUser(c.value, g);
        EXPECT_EQ(ok, c.expected != nullptr) << c.value;
        EXPECT_EQ(formatGraphicsUser(g), c.expected ? c.expected : kMedium) << c.value;
    }
}

// The field order of the text form is the order of these checks, with the same clamping as the
// first parse case.
TEST_F(GraphicsSettingsTest, ParsedExampleFieldByField) {
    GraphicsSettings g;
    ASSERT_TRUE(parseGraphicsUser("2,100,1,0,20000,-5,0,0,9000,1,0,50,1", g));
    EXPECT_EQ(g.antialiasing, 2);
    EXPECT_EQ(g.shadowQuality, 256u);
    EXPECT_TRUE(g.slowShadows);
    EXPECT_FALSE(g.simpleLighting);
    EXPECT_EQ(g.modelTextures, 8192);
    EXPECT_EQ(g.airfieldPhotos, 0);
    EXPECT_FALSE(g.lighterTerrain);
    EXPECT_FALSE(g.preRenderedTerrain);
    EXPECT_EQ(g.terrainShadows, 4096u);
    EXPECT_TRUE(g.animatedSea);
    EXPECT_FALSE(g.rotorDustAndSmoke);
    EXPECT_FLOAT_EQ(g.pilotRange, 100.0f);
    EXPECT_TRUE(g.simplifiedPilots);
}

// 1234.9 is written as 1234, so the range is truncated rather than rounded.
TEST_F(GraphicsSettingsTest, FormatWritesTheRangeInWholeUnits) {
    GraphicsSettings g;
    g.pilotRange = 1234.9f;
    EXPECT_EQ(formatGraphicsUser(g), "64,2048,0,0,8192,0,0,0,4096,1,1,1234,0");
}

// Levels 0 to 3 select Low, Medium, High and the user record. Out-of-range levels such as 5 or -1
// fall back to High with activeGraphicsLevel 2, while s.graphics keeps the raw value.
TEST_F(GraphicsSettingsTest, ActiveCopyFollowsTheLevel) {
    Settings s;
    ASSERT_TRUE(parseGraphicsUser("8,1024,1,0,4096,2048,0,1,2048,0,1,500,0", s.graphics_user));
    const std::pair<int32_t, std::string> cases[] = {
        {0, kLow}, {1, kMedium}, {2, kHigh}, {3, "8,1024,1,0,4096,2048,0,1,2048,0,1,500,0"}, {5, kHigh}, {-1, kHigh},
    };
    for (const auto& [level, expected] : cases) {
        s.graphics = level;
        fixActiveGraphics(s);
        EXPECT_EQ(formatGraphicsUser(activeGraphics), expected) << level;
        EXPECT_EQ(activeGraphicsLevel, level >= 0 && level <= 3 ? level : 2) << level;
        EXPECT_EQ(s.graphics, level);  // the setting keeps its value
    }
}

// In these cases the default applies only when the device is not discrete, no graphics key was
// seen and the level is High or user. It then overwrites even a user record and switches the level
// to GraphicsUser. A CPU device gets the single-sample variant.
TEST_F(GraphicsSettingsTest, NonDedicatedGpuDefault) {
    struct Case {
        const char* name;
        bool discrete;
        bool cpu;
        bool keySeen;
        int32_t level;
        bool applies;
    };
    const Case cases[] = {
        {"integrated, no key, high", false, false, false, 2, true},
        {"integrated, no key, user", false, false, false, 3, true},
        {"integrated, key seen", false, false, true, 2, false},
        {"integrated, medium", false, false, false, 1, false},
        {"discrete", true, false, false, 2, false},
        {"CPU device, no key, high", false, true, false, 2, true},
        {"CPU device, key seen", false, true, true, 2, false},
    };
    for (const Case& c : cases) {
        resetActiveGraphics();
        Settings s;
        s.graphicsKeySeen = c.keySeen;
        s.graphics = c.level;
        fixActiveGraphics(s);
        // Snapshot taken so a refused default can be shown to leave the active copy untouched.
        const std::string before = formatGraphicsUser(activeGraphics);
        EXPECT_EQ(applyNonDedicatedGpuDefault(c.discrete, c.cpu, s), c.applies) << c.name;
        if (c.applies) {
            const char* expected = c.cpu ? kHighLighterCpu : kHighLighter;
            EXPECT_EQ(s.graphics, GraphicsUser) << c.name;
            EXPECT_EQ(formatGraphicsUser(s.graphics_user), expected) << c.name;
            EXPECT_EQ(formatGraphicsUser(activeGraphics), expected) << c.name;
            EXPECT_EQ(activeGraphicsLevel, GraphicsUser) << c.name;
        } else {
            EXPECT_EQ(s.graphics, c.level) << c.name;
            EXPECT_EQ(formatGraphicsUser(activeGraphics), before) << c.name;
        }
    }
}

// From the settings file to the active copy, as start-up does it.
class GraphicsFromFileTest : public GraphicsSettingsTest {
protected:
    // The old value is saved so TearDown can restore it. Pointing XDG_CONFIG_HOME at
    // scratch/config makes loadSettings read the file these tests write at file().
    void SetUp() override {
        GraphicsSettingsTest::SetUp();
        const char* old = std::getenv("XDG_CONFIG_HOME");
        oldXdg_ = old ? old : "";
        setenv("XDG_CONFIG_HOME", (scratch_.path() / "config").c_str(), 1);
    }
    void TearDown() override {
        setenv("XDG_CONFIG_HOME", oldXdg_.c_str(), 1);
        GraphicsSettingsTest::TearDown();
    }
    // Location under the config root that the tests rely on loadSettings reading.
    std::filesystem::path file() const { return scratch_.path() / "config" / "halvex-air" / "halvex-air.cfg"; }
    Settings loadFile(const std::string& text) {
        halvex::test::writeFileBytes(file(), text);
        FlightParams params;
        HeliState heli;
        Settings settings;
        CameraState camera;
        InputState input;
        // Whatever loadSettings prints is captured and thrown away to keep test output quiet.
        testing::internal::CaptureStdout();
        loadSettings(&params, &heli, &settings, &camera, &input);
        testing::internal::GetCapturedStdout();
        return settings;
    }

    halvex::test::ScratchDir scratch_;
    std::string oldXdg_;
};

TEST_F(GraphicsFromFileTest, UserLevelFromFile) {
    // Level 3 selects the user record, and it comes out clamped exactly as in the first parse
    // case.
    Settings s = loadFile("graphics 3\ngraphics_user 2,100,1,0,20000,-5,0,0,9000,1,0,50,1\n");
    fixActiveGraphics(s);
    EXPECT_EQ(formatGraphicsUser(activeGraphics), "2,256,1,0,8192,0,0,0,4096,1,0,100,1");
}

// A file with no graphics keys gets the lighter High default, and the file's bytes are unchanged
// afterwards, so applying the default does not write settings back.
TEST_F(GraphicsFromFileTest, IntegratedGpuWithoutKeysUsesLighterHighAndLeavesTheFile) {
    const std::string text = "model alpha\n";
    Settings s = loadFile(text);
    fixActiveGraphics(s);
    EXPECT_TRUE(applyNonDedicatedGpuDefault(false, false, s));
    EXPECT_EQ(formatGraphicsUser(activeGraphics), kHighLighter);
    EXPECT_EQ(s.graphics, GraphicsUser);
    EXPECT_EQ(halvex::test::readFileBytes(file()), text);
}

// An explicit medium level in the file blocks the integrated-GPU default.
TEST_F(GraphicsFromFileTest, IntegratedGpuWithMediumInFileUsesMedium) {
    Settings s = loadFile("graphics 1\n");
    fixActiveGraphics(s);
    EXPECT_FALSE(applyNonDedicatedGpuDefault(false, false, s));
    EXPECT_EQ(formatGraphicsUser(activeGraphics), kMedium);
}

// An out-of-range level line is dropped, but it still counts as a seen key.
TEST_F(GraphicsFromFileTest, LevelOutsideRangeInFileRunsHigh) {
    Settings s = loadFile("graphics 5\n");
    fixActiveGraphics(s);
    EXPECT_EQ(s.graphics, 2);  // the reader ignored the line
    EXPECT_EQ(formatGraphicsUser(activeGraphics), kHigh);
    EXPECT_FALSE(applyNonDedicatedGpuDefault(false, false, s));  // a graphics line was seen
}

}  // namespace
