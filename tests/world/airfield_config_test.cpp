// airfield.cfg: the line rules, every key, the folder fallback and the hand-over to the world.
#include <cmath>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "app/Settings.h"
#include "app/data_pack.h"
#include "app/graphics_settings.h"
#include "support/loose_content.h"
#include "support/temp_home.h"
#include "world/airfield_config.h"
#include "world/terrain.h"
#include "world/trees.h"

namespace {

// Parses the text into a fresh AirfieldSettings, so each case begins from the defaults and its
// lines only override fields.
AirfieldSettings parsed(const std::string& text) {
    AirfieldSettings a;
    std::istringstream in(text);
    parseAirfieldConfig(in, a);
    return a;
}

// Exact float equality holds because the defaults are assigned directly, not computed; the
// record's sunDir is compared with a freshly built one and the terrain's copy with its literal.
void expectDefaults(const AirfieldSettings& a) {
    const AirfieldSettings d;
    EXPECT_EQ(a.sunDir, d.sunDir);
    EXPECT_EQ(a.sunBloom, true);
    EXPECT_EQ(a.dust, true);
    EXPECT_EQ(a.snow, false);
    EXPECT_EQ(a.proceduralTerrain, false);
    const TerrainParams& p = a.terrainParams;
    EXPECT_EQ(p.seed, 1337u);
    EXPECT_EQ(p.hills, 1.0f);
    EXPECT_EQ(p.trees, 1.0f);
    EXPECT_EQ(p.grass, 1.0f);
    EXPECT_EQ(p.fog, 1.0f);
    EXPECT_EQ(p.exposure, 1.3f);
    EXPECT_EQ(p.clouds, 0.45f);
    EXPECT_EQ(p.wind, 0.35f);
    EXPECT_EQ(p.water, false);
    EXPECT_EQ(p.waterLevel, -0.8f);
    EXPECT_EQ(p.beach, false);
    EXPECT_EQ(p.lighterTerrain, false);
    EXPECT_EQ(p.sunDir, glm::vec3(0.5f, -1.0f, 0.3f));
}

TEST(AirfieldParseTest, RecordsStartWithTheDefaults) { expectDefaults(AirfieldSettings{}); }

// Each key gets a non-default value: the seed is above the signed 32-bit range but fits an
// unsigned one, snow 7 shows any non-zero integer switches a flag on, and sun_dir takes exponent
// notation.
TEST(AirfieldParseTest, EveryKey) {
    const AirfieldSettings a = parsed(
        "sun_dir 0.1 -2 3e-1\n"
        "sun_bloom 0\n"
        "dust 0\n"
        "snow 7\n"
        "type terrain\n"
        "seed 4000000000\n"
        "hills 2.5\n"
        "trees 0.5\n"
        "grass 1.5\n"
        "fog 0.25\n"
        "exposure 1.1\n"
        "clouds 0.9\n"
        "wind 0.05\n"
        "water 1\n"
        "water_level -2.25\n"
        "beach 1\n");
    // The direction is stored as written, not normalised.
    EXPECT_EQ(a.sunDir, glm::vec3(0.1f, -2.0f, 0.3f));
    EXPECT_FALSE(a.sunBloom);
    EXPECT_FALSE(a.dust);
    EXPECT_TRUE(a.snow);
    EXPECT_TRUE(a.proceduralTerrain);
    const TerrainParams& p = a.terrainParams;
    EXPECT_EQ(p.seed, 4000000000u);
    EXPECT_EQ(p.hills, 2.5f);
    EXPECT_EQ(p.trees, 0.5f);
    EXPECT_EQ(p.grass, 1.5f);
    EXPECT_EQ(p.fog, 0.25f);
    EXPECT_EQ(p.exposure, 1.1f);
    EXPECT_EQ(p.clouds, 0.9f);
    EXPECT_EQ(p.wind, 0.05f);
    EXPECT_TRUE(p.water);
    EXPECT_EQ(p.waterLevel, -2.25f);
    EXPECT_TRUE(p.beach);
    EXPECT_EQ(p.sunDir, glm::vec3(0.5f, -1.0f, 0.3f));  // copied only by loadAirfield
}

// Each case parses only its own text; its name is printed if the check fails.
TEST(AirfieldParseTest, LineRules) {
    struct Case {
        const char* what;
        const char* text;
        bool (*check)(const AirfieldSettings&);
    };
    const Case cases[] = {
        {"type terrain", "type terrain\n", [](const AirfieldSettings& a) { return a.proceduralTerrain; }},
        {"another type word", "type terrain\ntype photo\n", [](const AirfieldSettings& a) { return !a.proceduralTerrain; }},
        {"type without a word changes nothing", "type terrain\ntype\n",
         [](const AirfieldSettings& a) { return a.proceduralTerrain; }},
        {"keys are case-sensitive", "Type terrain\n", [](const AirfieldSettings& a) { return !a.proceduralTerrain; }},
        {"water 0.5 is on", "water 0.5\n", [](const AirfieldSettings& a) { return a.terrainParams.water; }},
        {"water 0 is off", "water 1\nwater 0\n", [](const AirfieldSettings& a) { return !a.terrainParams.water; }},
        {"beach -1 is on", "beach -1\n", [](const AirfieldSettings& a) { return a.terrainParams.beach; }},
        {"words after the value", "seed 42 and more words\n",
         [](const AirfieldSettings& a) { return a.terrainParams.seed == 42u; }},
        {"comment line", "#seed 5\n", [](const AirfieldSettings& a) { return a.terrainParams.seed == 1337u; }},
        {"blanks before '#' read a key '#seed'", "  #seed 5\n  # seed 6\n",
         [](const AirfieldSettings& a) { return a.terrainParams.seed == 1337u; }},
        {"the last valid line wins", "hills 2\nhills 3\nhills x\n",
         [](const AirfieldSettings& a) { return a.terrainParams.hills == 3.0f; }},
        {"bad value changes nothing", "fog abc\nexposure\n",
         [](const AirfieldSettings& a) { return a.terrainParams.fog == 1.0f && a.terrainParams.exposure == 1.3f; }},
        {"unknown keys change nothing", "sky 3\nsun_dirx 1 1 1\n",
         [](const AirfieldSettings& a) { return a.sunDir == glm::vec3(0.5f, -1.0f, 0.3f); }},
        {"short sun_dir keeps the direction", "sun_dir 1 2 3\nsun_dir 4 5\n",
         [](const AirfieldSettings& a) { return a.sunDir == glm::vec3(1.0f, 2.0f, 3.0f); }},
        {"zero sun_dir gives the default", "sun_dir 0 0 0\n",
         [](const AirfieldSettings& a) { return a.sunDir == glm::vec3(0.5f, -1.0f, 0.3f); }},
        {"zero sun_dir after another falls back to the default", "sun_dir 1 2 3\nsun_dir 0 1e-7 0\n",
         [](const AirfieldSettings& a) { return a.sunDir == glm::vec3(0.5f, -1.0f, 0.3f); }},
        {"huge sun_dir keeps its direction at a length that can be normalised", "sun_dir 1e20 -2e20 -1e38\n",
         [](const AirfieldSettings& a) {
             // Scaled down from components near 1e38 whose squared length would overflow, so the
             // stored vector must have a finite length above 0.5 and the same direction as the
             // input divided by 1e38.
             const float length2 = glm::dot(a.sunDir, a.sunDir);
             const glm::vec3 expected = glm::normalize(glm::vec3(1e-18f, -2e-18f, -1.0f));
             return std::isfinite(length2) && length2 > 0.5f &&
                    glm::length(glm::normalize(a.sunDir) - expected) < 1e-6f;
         }},
        {"huge sun_dir components within the float range", "sun_dir 3e20 -4e20 0\n",
         [](const AirfieldSettings& a) {
             // The squared length of (3e20, -4e20, 0) is 2.5e41, beyond the float range, so
             // rescaling is needed here too; the 3:4:5 ratio gives the direction (0.6, -0.8, 0).
             return glm::length(glm::normalize(a.sunDir) - glm::vec3(0.6f, -0.8f, 0.0f)) < 1e-6f;
         }},
        {"integer flags read integers", "sun_bloom 0.9\ndust x\n",
         [](const AirfieldSettings& a) { return !a.sunBloom && a.dust; }},
        {"CR line ends", "type terrain\r\nseed 9\r\n\r\n",
         [](const AirfieldSettings& a) { return a.proceduralTerrain && a.terrainParams.seed == 9u; }},
        {"tabs separate words", "hills\t4\n", [](const AirfieldSettings& a) { return a.terrainParams.hills == 4.0f; }},
        {"last line without a line feed", "wind 0.5", [](const AirfieldSettings& a) { return a.terrainParams.wind == 0.5f; }},
        {"out-of-range float is refused", "hills 1e999\n",
         [](const AirfieldSettings& a) { return a.terrainParams.hills == 1.0f; }},
        {"out-of-range seed is refused", "seed 4294967296\n",
         [](const AirfieldSettings& a) { return a.terrainParams.seed == 1337u; }},
        {"trees are clamped from above", "trees 1e9\n", [](const AirfieldSettings& a) { return a.terrainParams.trees == 4.0f; }},
        {"trees are clamped from below", "trees -3\n", [](const AirfieldSettings& a) { return a.terrainParams.trees == 0.0f; }},
        {"grass is clamped", "grass 500\n", [](const AirfieldSettings& a) { return a.terrainParams.grass == 4.0f; }},
        {"nan is not a number here", "hills nan\n", [](const AirfieldSettings& a) { return a.terrainParams.hills == 1.0f; }},
    };
    for (const Case& c : cases) EXPECT_TRUE(c.check(parsed(c.text))) << c.what;
}

// type terrain alone changes only proceduralTerrain; once that is reset, everything else must
// still be the defaults.
TEST(AirfieldParseTest, OnlyTypeTerrainGivesTheDefaultLandscape) {
    AirfieldSettings a = parsed("type terrain\n");
    EXPECT_TRUE(a.proceduralTerrain);
    a.proceduralTerrain = false;
    expectDefaults(a);
}

// The fixed seed makes the 2000 rounds repeatable; the alphabet mixes keys, number characters,
// comment and line-end characters with raw bytes, and one character in four is a random byte.
TEST(AirfieldParseTest, GarbageNeverCrashes) {
    std::mt19937 gen(12345);
    const std::string alphabet = "type terrain seed hills trees sun_dir water beach 0123456789.-+eE#\n\r\t \x01\xff";
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        // Lengths run from 0 to 299, so empty input is included.
        const int length = int(gen() % 300);
        for (int i = 0; i < length; ++i) {
            text.push_back(gen() % 4 == 0 ? char(gen() & 0xFF) : alphabet[gen() % alphabet.size()]);
        }
        // Whatever the text, trees and grass must stay within 0 to 4.
        const AirfieldSettings a = parsed(text);
        ASSERT_GE(a.terrainParams.trees, 0.0f);
        ASSERT_LE(a.terrainParams.trees, 4.0f);
        ASSERT_GE(a.terrainParams.grass, 0.0f);
        ASSERT_LE(a.terrainParams.grass, 4.0f);
    }
}

// ---- loadAirfield through loose files ----

// Runs each test in an empty folder with its own skybox tree and no data pack.
class LoadAirfieldTest : public ::testing::Test {
protected:
    // loadAirfield writes the tree world and reads active graphics, both global, so each test
    // starts with them reset.
    void SetUp() override {
        resetTreeWorld();
        resetActiveGraphics();
    }
    // Resets the same globals so tests after this one do not inherit a terrain or trees.
    void TearDown() override {
        resetTreeWorld();
        resetActiveGraphics();
    }
    // The file goes to skybox/<folder>/airfield.cfg inside the test folder, where loadAirfield
    // looks for it.
    void writeConfig(const std::string& folder, const std::string& text) {
        halvex::test::writeFileBytes(dir_ / ("skybox/" + folder + "/airfield.cfg"), text);
    }

    halvex::test::LooseContentDir dir_;
};

// Values set before the load are overwritten even without a file, and no terrain is enabled.
TEST_F(LoadAirfieldTest, NoFileGivesAPhotoAirfieldWithDefaults) {
    Settings s;
    s.airfield = "nowhere";
    s.airfieldSettings.dust = false;
    s.airfieldSettings.terrainParams.seed = 5;
    loadAirfield(s);
    expectDefaults(s.airfieldSettings);
    EXPECT_FALSE(isTerrainEnabled());
}

// lighterTerrain comes from activeGraphics, not the file, and loadAirfield copies sun_dir into the
// terrain parameters; the world receives these parameters and plants trees.
TEST_F(LoadAirfieldTest, ProceduralAirfieldReachesTheWorld) {
    writeConfig("valley", "type terrain\nseed 77\nhills 0.5\nsun_dir 0 -1 0\n");
    activeGraphics.lighterTerrain = true;
    Settings s;
    s.airfield = "valley";
    loadAirfield(s);
    const AirfieldSettings& a = s.airfieldSettings;
    EXPECT_TRUE(a.proceduralTerrain);
    EXPECT_TRUE(a.terrainParams.lighterTerrain);
    EXPECT_EQ(a.terrainParams.sunDir, glm::vec3(0.0f, -1.0f, 0.0f));
    EXPECT_TRUE(isTerrainEnabled());
    EXPECT_EQ(worldTerrainParams().seed, 77u);
    EXPECT_EQ(worldTerrainParams().hills, 0.5f);
    EXPECT_TRUE(worldTerrainParams().lighterTerrain);
    EXPECT_FALSE(treeWorld().treeInstances.empty());
}

// There is no base folder, so base_pc is read; its seed is stored although the airfield stays
// photographic and the terrain off.
TEST_F(LoadAirfieldTest, PhotoFolderIsTheFallback) {
    writeConfig("base_pc", "sun_bloom 0\nsnow 1\nseed 3\n");
    Settings s;
    s.airfield = "base";
    loadAirfield(s);
    EXPECT_FALSE(s.airfieldSettings.sunBloom);
    EXPECT_TRUE(s.airfieldSettings.snow);
    EXPECT_FALSE(s.airfieldSettings.proceduralTerrain);
    EXPECT_EQ(s.airfieldSettings.terrainParams.seed, 3u);  // stored even on a photo airfield
    EXPECT_FALSE(isTerrainEnabled());
}

// With both folders present only the main one is read.
TEST_F(LoadAirfieldTest, MainFolderWinsOverThePhotoFolder) {
    writeConfig("lake", "seed 1\n");
    writeConfig("lake_pc", "seed 2\n");
    Settings s;
    s.airfield = "lake";
    loadAirfield(s);
    EXPECT_EQ(s.airfieldSettings.terrainParams.seed, 1u);
}

// Loading b after a returns water and fog to their defaults and switches the terrain off, after
// which the height is 0 and the water level -1e9.
TEST_F(LoadAirfieldTest, EveryLoadStartsFromTheDefaults) {
    writeConfig("a", "type terrain\nwater 1\nfog 0.2\n");
    writeConfig("b", "dust 0\n");
    Settings s;
    s.airfield = "a";
    loadAirfield(s);
    EXPECT_TRUE(isTerrainEnabled());
    s.airfield = "b";
    loadAirfield(s);
    EXPECT_FALSE(s.airfieldSettings.dust);
    EXPECT_FALSE(s.airfieldSettings.terrainParams.water);
    EXPECT_EQ(s.airfieldSettings.terrainParams.fog, 1.0f);
    EXPECT_FALSE(isTerrainEnabled());
    EXPECT_EQ(getTerrainHeight(-200.0f, 0.0f), 0.0f);
    EXPECT_EQ(getWaterLevel(), -1e9f);
}

// 5000 random bytes come before the valid lines; those lines are still read, and trees 1e30 is
// clamped to 4.
TEST_F(LoadAirfieldTest, BinaryFileLoadsWithoutHarm) {
    std::string bytes;
    std::mt19937 gen(7);
    for (int i = 0; i < 5000; ++i) bytes.push_back(char(gen() & 0xFF));
    writeConfig("junk", bytes + "\ntype terrain\ntrees 1e30\n");
    Settings s;
    s.airfield = "junk";
    loadAirfield(s);
    EXPECT_TRUE(s.airfieldSettings.proceduralTerrain);
    EXPECT_EQ(s.airfieldSettings.terrainParams.trees, 4.0f);
    EXPECT_TRUE(isTerrainEnabled());
}

// A missing file turns the terrain off and clears the trees, yet the world's parameters keep water
// on; isUnderWater is still false.
TEST_F(LoadAirfieldTest, MissingFileAfterAProceduralAirfieldSwitchesTheTerrainOff) {
    writeConfig("lake", "type terrain\nwater 1\n");
    Settings s;
    s.airfield = "lake";
    loadAirfield(s);
    ASSERT_TRUE(isTerrainEnabled());
    s.airfield = "gone";
    loadAirfield(s);
    EXPECT_FALSE(isTerrainEnabled());
    EXPECT_TRUE(worldTerrainParams().water);  // the world keeps its previous copy
    EXPECT_TRUE(treeWorld().treeInstances.empty());
    EXPECT_FALSE(isUnderWater(-200.0f, 0.0f));
}

}  // namespace
