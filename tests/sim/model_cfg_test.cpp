/*
 * Tests loadModelCfg, which reads model/<id>/model.cfg for the id in settings.model and writes
 * what it finds into FlightParams, HeliState and Settings, along with matchPartName. The fixture
 * writes the file into a scratch folder, calls loadModelCfg, and captures what it prints. The
 * tests cover how numbers and words are read, and which lines count. They also cover which fields
 * each load resets and which keep the previous model's values, and which values are refused. Many
 * tests run a table through one fixture, so they reset the records before each row.
 */
#include "sim/model_cfg.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Settings.h"
#include "app/data_pack.h"
#include "sim/FlightParams.h"
#include "sim/HeliState.h"
#include "support/loose_content.h"
#include "support/temp_home.h"

namespace {

using halvex::test::writeFileBytes;

constexpr float kTol = 1e-6f;

// The three records loadModelCfg writes, with model files read as loose files from a scratch
// folder that is the working directory for the test.
class ModelCfgTest : public ::testing::Test {
protected:
    // Matches the default id of writeModel, so load(text) writes the very file loadModelCfg then
    // looks for.
    void SetUp() override { settings.model = "testheli"; }

    // The path is relative to the scratch folder, so id "other" gives model/other/model.cfg there;
    // tests that switch models pass the id and change settings.model to match.
    void writeModel(const std::string& text, const std::string& id = "testheli") {
        writeFileBytes(scratch / ("model/" + id + "/model.cfg"), text);
    }
    // Writes the file and loads it into the records.
    void load(const std::string& text) {
        writeModel(text);
        load();
    }
    // Reads whatever file exists for the current settings.model, or none at all, and keeps the
    // printed text in lastOutput for tests that check the "Loading model data" line.
    void load() {
        ::testing::internal::CaptureStdout();
        loadModelCfg(&params, &heli, &settings);
        lastOutput = ::testing::internal::GetCapturedStdout();
    }

    // gtest builds a new fixture for each test, so each test gets its own scratch folder and fresh
    // records.
    halvex::test::LooseContentDir scratch;
    FlightParams params;
    HeliState heli;
    Settings settings;
    std::string lastOutput;
};

// The field accessor takes all three records, so a single table can check fields of FlightParams,
// HeliState and Settings alike.
struct KeyCase {
    const char* line;  // one line after "type heli"
    std::function<float(const FlightParams&, const HeliState&, const Settings&)> field;
    float expected;
};

// govRpmBase appears twice because one line fills both govRpm and ratedRpm. The smoke_enabled rows
// show that any nonzero number, even -3, turns smoke on, and that "on" reads as 0 and turns it
// off.
TEST_F(ModelCfgTest, EveryNumberKeyFillsItsField) {
    const std::vector<KeyCase> cases = {
        {"mass 7.5", [](auto& p, auto&, auto&) { return p.mass; }, 7.5f},
        {"thrustK 0.0012", [](auto& p, auto&, auto&) { return p.thrustK; }, 0.0012f},
        {"thrustKpumpf 0.03", [](auto& p, auto&, auto&) { return p.thrustKpumpf; }, 0.03f},
        {"dragLin 5", [](auto& p, auto&, auto&) { return p.dragLin; }, 5.0f},
        {"inflowTau 0.2", [](auto& p, auto&, auto&) { return p.inflowTau; }, 0.2f},
        {"pumpGain 0.25", [](auto& p, auto&, auto&) { return p.pumpGain; }, 0.25f},
        {"heaveDamp 0.4", [](auto& p, auto&, auto&) { return p.heaveDamp; }, 0.4f},
        {"dragQuadAxial 0.005", [](auto& p, auto&, auto&) { return p.dragQuadAxial; }, 0.005f},
        {"dragQuadPlane 0.003", [](auto& p, auto&, auto&) { return p.dragQuadPlane; }, 0.003f},
        {"maxSpeedAxial 90", [](auto& p, auto&, auto&) { return p.maxSpeedAxial; }, 90.0f},
        {"maxSpeedPlane 140", [](auto& p, auto&, auto&) { return p.maxSpeedPlane; }, 140.0f},
        {"worldScale 3", [](auto& p, auto&, auto&) { return p.worldScale; }, 3.0f},
        {"inertiaI 0.5", [](auto& p, auto&, auto&) { return p.inertiaI; }, 0.5f},
        {"dampW 1.2", [](auto& p, auto&, auto&) { return p.dampW; }, 1.2f},
        {"govRpmDroop 150", [](auto& p, auto&, auto&) { return p.govRpmDroop; }, 150.0f},
        {"govRpmAccel 3", [](auto& p, auto&, auto&) { return p.govRpmAccel; }, 3.0f},
        {"tailRpmRatio 4.2", [](auto& p, auto&, auto&) { return p.tailRpmRatio; }, 4.2f},
        {"maxCollectiveDeg 13", [](auto& p, auto&, auto&) { return p.maxCollectiveDeg; }, 13.0f},
        {"crashVel 20", [](auto& p, auto&, auto&) { return p.crashVel; }, 20.0f},
        {"hoverInflow 4", [](auto& p, auto&, auto&) { return p.hoverInflow; }, 4.0f},
        {"rotorProfile 6", [](auto& p, auto&, auto&) { return p.rotorProfile; }, 6.0f},
        {"rotorEnergyTime 9", [](auto& p, auto&, auto&) { return p.rotorEnergyTime; }, 9.0f},
        {"liftDrag 0.2", [](auto& p, auto&, auto&) { return p.liftDrag; }, 0.2f},
        {"motorPower 14", [](auto& p, auto&, auto&) { return p.motorPower; }, 14.0f},
        {"motorLag 0.1", [](auto& p, auto&, auto&) { return p.motorLag; }, 0.1f},
        {"torqueKick 2", [](auto& p, auto&, auto&) { return p.torqueKick; }, 2.0f},
        {"govRpmBase 2500", [](auto& p, auto&, auto&) { return p.govRpm; }, 2500.0f},
        {"govRpmBase 2500", [](auto& p, auto&, auto&) { return p.ratedRpm; }, 2500.0f},
        {"regRoll_p 7", [](auto&, auto& h, auto&) { return h.rollPid.kp; }, 7.0f},
        {"regRoll_i 0.5", [](auto&, auto& h, auto&) { return h.rollPid.ki; }, 0.5f},
        {"regRoll_d 0.02", [](auto&, auto& h, auto&) { return h.rollPid.kd; }, 0.02f},
        {"regPitch_p 8", [](auto&, auto& h, auto&) { return h.pitchPid.kp; }, 8.0f},
        {"regPitch_i 0.6", [](auto&, auto& h, auto&) { return h.pitchPid.ki; }, 0.6f},
        {"regPitch_d 0.03", [](auto&, auto& h, auto&) { return h.pitchPid.kd; }, 0.03f},
        {"regYaw_p 9", [](auto&, auto& h, auto&) { return h.yawPid.kp; }, 9.0f},
        {"regYaw_i 0.7", [](auto&, auto& h, auto&) { return h.yawPid.ki; }, 0.7f},
        {"regYaw_d 0.04", [](auto&, auto& h, auto&) { return h.yawPid.kd; }, 0.04f},
        {"modelScale 0.005", [](auto&, auto&, auto& s) { return s.modelScale; }, 0.005f},
        {"mainPos 200.5", [](auto&, auto&, auto& s) { return s.mainPos; }, 200.5f},
        {"tailPos -900.25", [](auto&, auto&, auto& s) { return s.tailPos; }, -900.25f},
        {"tailPos2 12.5", [](auto&, auto&, auto& s) { return s.tailPos2; }, 12.5f},
        {"smoke_enabled 1", [](auto&, auto&, auto& s) { return s.smoke_enabled ? 1.0f : 0.0f; }, 1.0f},
        {"smoke_enabled -3", [](auto&, auto&, auto& s) { return s.smoke_enabled ? 1.0f : 0.0f; }, 1.0f},
        {"smoke_enabled 0", [](auto&, auto&, auto& s) { return s.smoke_enabled ? 1.0f : 0.0f; }, 0.0f},
        {"smoke_enabled on", [](auto&, auto&, auto& s) { return s.smoke_enabled ? 1.0f : 0.0f; }, 0.0f},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.line);
        // Resetting per row keeps a value left by an earlier row from satisfying this row's
        // expectation.
        params = FlightParams{};
        heli = HeliState{};
        // Expected 1 starts smoke off and expected 0 starts it on, so a smoke row passes only if
        // the load really wrote the flag; for other rows the flag is irrelevant.
        settings.smoke_enabled = !(c.expected != 0.0f);  // start from the opposite state
        load(std::string("type heli\n") + c.line + "\n");
        EXPECT_NEAR(c.field(params, heli, settings), c.expected, kTol * std::max(1.0f, std::fabs(c.expected)));
    }
}

// Only the leading decimal is taken: "abc" gives 0, "3.5kg" stops at the k, exponents, signs and a
// bare leading dot are accepted, and "7 8 9" gives 7.
TEST_F(ModelCfgTest, NumbersAreLeadingDecimals) {
    const std::vector<std::pair<const char*, float>> cases = {
        {"dragLin abc", 0.0f}, {"dragLin 3.5kg", 3.5f}, {"dragLin 1e3", 1000.0f},
        {"dragLin -2", -2.0f}, {"dragLin .5", 0.5f},    {"dragLin +4", 4.0f},
        {"dragLin 7 8 9", 7.0f},  // further words are ignored
    };
    for (const auto& [line, expected] : cases) {
        SCOPED_TRACE(line);
        params = FlightParams{};
        load(std::string("type heli\n") + line + "\n");
        EXPECT_NEAR(params.dragLin, expected, 1e-5f);
    }
}

// The second load proves that missing components are set to 0 rather than kept: smoke_pos[1] was
// -2 from the first load and becomes exactly 0.
TEST_F(ModelCfgTest, SmokeVectorsTakeThreeNumbersMissingOnesZero) {
    load("type heli\nsmoke_pos 1.5 -2 3\nsmoke_dir 0.25 0.5 -1\n");
    EXPECT_NEAR(settings.smoke_pos[0], 1.5f, kTol);
    EXPECT_NEAR(settings.smoke_pos[1], -2.0f, kTol);
    EXPECT_NEAR(settings.smoke_pos[2], 3.0f, kTol);
    EXPECT_NEAR(settings.smoke_dir[0], 0.25f, kTol);
    EXPECT_NEAR(settings.smoke_dir[1], 0.5f, kTol);
    EXPECT_NEAR(settings.smoke_dir[2], -1.0f, kTol);

    load("type heli\nsmoke_pos 4\nsmoke_dir 7 8\n");
    EXPECT_NEAR(settings.smoke_pos[0], 4.0f, kTol);
    EXPECT_EQ(settings.smoke_pos[1], 0.0f);
    EXPECT_EQ(settings.smoke_pos[2], 0.0f);
    EXPECT_NEAR(settings.smoke_dir[0], 7.0f, kTol);
    EXPECT_NEAR(settings.smoke_dir[1], 8.0f, kTol);
    EXPECT_EQ(settings.smoke_dir[2], 0.0f);
}

// Each partname line appends one name, so the two partname_mrotor lines give {"hub", "*rotor"} in
// file order; a leading asterisk is stored as written.
TEST_F(ModelCfgTest, WordKeysAndPartNames) {
    load("type heli\nobj_file vortex\npartname_mrotor hub\npartname_mrotor *rotor\npartname_mclip clip\n"
         "partname_mblades *blade\npartname_trotor thub\npartname_tclip tclip\npartname_tblades *tb\n"
         "partname_canopy canopy\npartname_skids *skid\npartname_boom boom\n");
    EXPECT_EQ(heli.objFile, "vortex");
    EXPECT_EQ(heli.partNames.mainRotorNames, (std::vector<std::string>{"hub", "*rotor"}));
    EXPECT_EQ(heli.partNames.mainClipNames, (std::vector<std::string>{"clip"}));
    EXPECT_EQ(heli.partNames.mainBladeNames, (std::vector<std::string>{"*blade"}));
    EXPECT_EQ(heli.partNames.tailRotorNames, (std::vector<std::string>{"thub"}));
    EXPECT_EQ(heli.partNames.tailClipNames, (std::vector<std::string>{"tclip"}));
    EXPECT_EQ(heli.partNames.tailBladeNames, (std::vector<std::string>{"*tb"}));
    EXPECT_EQ(heli.partNames.canopyNames, (std::vector<std::string>{"canopy"}));
    EXPECT_EQ(heli.partNames.skidNames, (std::vector<std::string>{"*skid"}));
    EXPECT_EQ(heli.partNames.boomNames, (std::vector<std::string>{"boom"}));
}

// The second file's canopy line replaces the list instead of adding to {"a"}, boom is emptied
// though that file never names it, and objFile stays "first" because no obj_file line overrides
// it.
TEST_F(ModelCfgTest, PartNameListsStartEmptyOnEveryLoadObjFileKeptWhenAbsent) {
    load("type heli\nobj_file first\npartname_canopy a\npartname_boom b\n");
    load("type heli\npartname_canopy c\n");
    EXPECT_EQ(heli.partNames.canopyNames, (std::vector<std::string>{"c"}));
    EXPECT_TRUE(heli.partNames.boomNames.empty());
    EXPECT_EQ(heli.objFile, "first");
}

TEST_F(ModelCfgTest, KeysCountOnlyInsideHeliSection) {
    struct Case {
        const char* text;
        float mass;
        float dragLin;
    };
    // Default-built params give the expected value for every field a case must leave untouched.
    const FlightParams d;
    // Keys count only between "type heli" and the next type line; the type value and the key names
    // are compared case-sensitively; an unknown or miscased key is skipped and reading goes on.
    const std::vector<Case> cases = {
        {"mass 9\ntype heli\ndragLin 5\n", d.mass, 5.0f},                  // before the type line
        {"type plane\nmass 9\n", d.mass, d.dragLin},                       // another type
        {"type heli\nmass 9\ntype plane\ndragLin 5\n", 9.0f, d.dragLin},   // after another type
        {"type plane\nmass 9\ntype heli\ndragLin 5\n", d.mass, 5.0f},
        {"type Heli\nmass 9\n", d.mass, d.dragLin},                        // case-sensitive value
        {"type heli\nMass 9\nmass 8\n", 8.0f, d.dragLin},                  // case-sensitive key
        {"type heli\nunknown 3\nmass 8\n", 8.0f, d.dragLin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        params = FlightParams{};
        load(c.text);
        EXPECT_NEAR(params.mass, c.mass, kTol);
        EXPECT_NEAR(params.dragLin, c.dragLin, kTol);
    }
}

TEST_F(ModelCfgTest, LineWithoutValueEndsReadingEmptyLineDoesNot) {
    struct Case {
        const char* text;
        float dragLin;
    };
    const FlightParams d;
    // A key with no value ends reading, and so does a line holding only blanks or a tab. A truly
    // empty line is skipped, and a last line with no line feed is still read.
    const std::vector<Case> cases = {
        {"type heli\nmass 9\n\ndragLin 5\n", 5.0f},       // empty line skipped
        {"type heli\nmass 9\nlonely\ndragLin 5\n", d.dragLin},
        {"type heli\nmass 9\n   \t\ndragLin 5\n", d.dragLin},  // only blanks
        {"type heli\nmass 9\ndragLin 5", 5.0f},           // no final line feed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        params = FlightParams{};
        load(c.text);
        EXPECT_NEAR(params.mass, 9.0f, kTol);
        EXPECT_NEAR(params.dragLin, c.dragLin, kTol);
    }
}

// Both texts hold an empty line between mass and dragLin. Because a blank-only line stops reading,
// dragLin 5 is reached only if a lone CR, or CR LF, is taken as an empty line.
TEST_F(ModelCfgTest, CrLfAndCrOnlyFilesReadLikeLf) {
    for (const char* text : {"type heli\r\nmass 9\r\n\r\ndragLin 5\r\npartname_boom b\r\n",
                             "type heli\rmass 9\r\rdragLin 5\rpartname_boom b\r"}) {
        params = FlightParams{};
        load(text);
        EXPECT_NEAR(params.mass, 9.0f, kTol);
        EXPECT_NEAR(params.dragLin, 5.0f, kTol);
        EXPECT_EQ(heli.partNames.boomNames, (std::vector<std::string>{"b"}));
    }
}

// The first model sets many keys; the second sets only dragLin. The keys checked against d are
// reset on every load, and tailPos2 returns to 0. Mass, mainPos, the yaw gain and smoke keep the
// first model's values.
TEST_F(ModelCfgTest, PerLoadKeysReturnToDefaultsOthersKeepPreviousModel) {
    load("type heli\nmass 9\nmotorLag 0.1\nhoverInflow 4\nrotorProfile 6\nliftDrag 0.2\n"
         "rotorEnergyTime 9\nmotorPower 14\ntorqueKick 2\ntailPos2 5\nmainPos 100\nregYaw_p 3\n"
         "smoke_enabled 1\n");
    // Changing settings.model makes the next load() read model/other/model.cfg instead of the
    // testheli file.
    settings.model = "other";
    writeModel("type heli\ndragLin 5\n", "other");
    load();

    const FlightParams d;
    EXPECT_NEAR(params.motorLag, d.motorLag, kTol);
    EXPECT_NEAR(params.hoverInflow, d.hoverInflow, kTol);
    EXPECT_NEAR(params.rotorProfile, d.rotorProfile, kTol);
    EXPECT_NEAR(params.liftDrag, d.liftDrag, kTol);
    EXPECT_NEAR(params.rotorEnergyTime, d.rotorEnergyTime, kTol);
    EXPECT_NEAR(params.motorPower, d.motorPower, kTol);
    EXPECT_NEAR(params.torqueKick, d.torqueKick, kTol);
    EXPECT_EQ(settings.tailPos2, 0.0f);
    // Not reset: the previous model's values stand.
    EXPECT_NEAR(params.mass, 9.0f, kTol);
    EXPECT_NEAR(settings.mainPos, 100.0f, kTol);
    EXPECT_NEAR(heli.yawPid.kp, 3.0f, kTol);
    EXPECT_TRUE(settings.smoke_enabled);
    EXPECT_NEAR(params.dragLin, 5.0f, kTol);
}

// With no file, the loading line is still printed. motorLag gets its reset value 0.02, tailPos2
// becomes 0 and the part lists are emptied, while mass, mainPos and objFile are left alone.
TEST_F(ModelCfgTest, MissingFileAppliesOnlyTheResets) {
    params.mass = 9.0f;
    params.motorLag = 0.1f;
    settings.tailPos2 = 3.0f;
    settings.mainPos = 100.0f;
    heli.objFile = "kept";
    heli.partNames.canopyNames = {"old"};
    load();  // nothing written
    EXPECT_EQ(lastOutput, "Loading model data\n");
    EXPECT_NEAR(params.mass, 9.0f, kTol);
    EXPECT_NEAR(params.motorLag, 0.02f, kTol);
    EXPECT_EQ(settings.tailPos2, 0.0f);
    EXPECT_NEAR(settings.mainPos, 100.0f, kTol);
    EXPECT_EQ(heli.objFile, "kept");
    EXPECT_TRUE(heli.partNames.canopyNames.empty());
}

TEST_F(ModelCfgTest, PrintsLoadingLine) {
    load("type heli\nmass 9\n");
    EXPECT_EQ(lastOutput, "Loading model data\n");
}

TEST_F(ModelCfgTest, EmbeddedNulEndsTheNumberNotTheFile) {
    // sizeof − 1 drops only the literal's final NUL; the string constructor with a length keeps
    // the NUL after "7", so the file really contains it.
    static const char kText[] = "type heli\nmass 7\0junk\ndragLin 5\n";
    load(std::string(kText, sizeof kText - 1));
    EXPECT_NEAR(params.mass, 7.0f, kTol);
    EXPECT_NEAR(params.dragLin, 5.0f, kTol);
}

TEST_F(ModelCfgTest, NumbersKeepTheirDecimalPointUnderACommaLocale) {
    // Copied into a string because the pointer setlocale returns can be overwritten by the next
    // setlocale call.
    const std::string old = std::setlocale(LC_NUMERIC, nullptr);
    bool comma = false;
    // The first installed locale whose decimal point is a comma is used; if none exists, the test
    // restores the locale and skips.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "cs_CZ.UTF-8", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name) && std::localeconv()->decimal_point[0] == ',') {
            comma = true;
            break;
        }
    }
    if (!comma) {
        std::setlocale(LC_NUMERIC, old.c_str());
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    load("type heli\nmass 7.5\nsmoke_pos 0.25 -1.5 2.75\n");
    // Restored before the checks, so the comma locale does not leak into later tests whatever the
    // outcome.
    std::setlocale(LC_NUMERIC, old.c_str());
    EXPECT_NEAR(params.mass, 7.5f, kTol);
    EXPECT_NEAR(settings.smoke_pos[0], 0.25f, kTol);
    EXPECT_NEAR(settings.smoke_pos[1], -1.5f, kTol);
    EXPECT_NEAR(settings.smoke_pos[2], 2.75f, kTol);
}

// A model reload starts over whatever a bad step left NaN or infinite in the controllers, and keeps
// the rest.
TEST_F(ModelCfgTest, ReloadClearsNonFiniteControllerState) {
    // The roll integral is NaN and the yaw controller's previous error is infinite; the pitch
    // integral of 0.5 is finite and must survive, and the yaw controller also loses hasPrevious.
    heli.rollPid.integral = std::numeric_limits<float>::quiet_NaN();
    heli.yawPid.previousError = std::numeric_limits<float>::infinity();
    heli.yawPid.hasPrevious = true;
    heli.pitchPid.integral = 0.5f;
    heli.tailRpm = std::numeric_limits<float>::quiet_NaN();
    load("type heli\nmass 6\n");
    EXPECT_EQ(heli.rollPid.integral, 0.0f);
    EXPECT_EQ(heli.yawPid.previousError, 0.0f);
    EXPECT_FALSE(heli.yawPid.hasPrevious);
    EXPECT_EQ(heli.pitchPid.integral, 0.5f);
    EXPECT_EQ(heli.tailRpm, 0.0f);
}

// One bad line must not put a zero, NaN or infinity into the flight model: nan, inf and hexadecimal
// are not numbers here (they read as 0), a number beyond the float range is refused, and a value
// that is divided by is taken only above zero. A refused line leaves the field as it was.
TEST_F(ModelCfgTest, BadValuesNeverReachTheFlightModel) {
    // Worked limits: 1e-60 lies below the smallest float, so inertiaI refuses it, and 1e39 and
    // 1e40 lie above the float maximum of about 3.4e38. Fields that are not divided by take -4 and
    // also take the 0 that nan, inf or hex text reads as.
    const FlightParams d;
    const std::vector<KeyCase> cases = {
        {"mass 0", [](auto& p, auto&, auto&) { return p.mass; }, d.mass},
        {"mass -3", [](auto& p, auto&, auto&) { return p.mass; }, d.mass},
        {"mass nan", [](auto& p, auto&, auto&) { return p.mass; }, d.mass},
        {"mass inf", [](auto& p, auto&, auto&) { return p.mass; }, d.mass},
        {"mass 0x10", [](auto& p, auto&, auto&) { return p.mass; }, d.mass},
        {"mass 1e999", [](auto& p, auto&, auto&) { return p.mass; }, d.mass},
        {"inertiaI 0", [](auto& p, auto&, auto&) { return p.inertiaI; }, d.inertiaI},
        {"inertiaI 1e-60", [](auto& p, auto&, auto&) { return p.inertiaI; }, d.inertiaI},
        {"worldScale 0", [](auto& p, auto&, auto&) { return p.worldScale; }, d.worldScale},
        {"worldScale -infinity", [](auto& p, auto&, auto&) { return p.worldScale; }, d.worldScale},
        {"govRpmBase 0", [](auto& p, auto&, auto&) { return p.govRpm; }, d.govRpm},
        {"govRpmBase nan", [](auto& p, auto&, auto&) { return p.ratedRpm; }, d.ratedRpm},
        {"modelScale 0", [](auto&, auto&, auto& s) { return s.modelScale; }, Settings{}.modelScale},
        {"dragLin -1e60", [](auto& p, auto&, auto&) { return p.dragLin; }, d.dragLin},
        {"dragLin -4", [](auto& p, auto&, auto&) { return p.dragLin; }, -4.0f},
        {"thrustK nan", [](auto& p, auto&, auto&) { return p.thrustK; }, 0.0f},
        {"thrustK 0x1p-3", [](auto& p, auto&, auto&) { return p.thrustK; }, 0.0f},
        {"regRoll_p inf", [](auto&, auto& h, auto&) { return h.rollPid.kp; }, 0.0f},
        {"regYaw_d 1e39", [](auto&, auto& h, auto&) { return h.yawPid.kd; }, HeliState{}.yawPid.kd},
        {"mainPos 1e39", [](auto&, auto&, auto& s) { return s.mainPos; }, Settings{}.mainPos},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.line);
        params = FlightParams{};
        heli = HeliState{};
        // Settings{} replaces the whole record, including the model id SetUp set, so the id is put
        // back before loading.
        settings = Settings{};
        settings.model = "testheli";
        load(std::string("type heli\n") + c.line + "\n");
        // Exact comparison: a refused line must leave the field bit for bit as it was, not merely
        // close to it.
        EXPECT_EQ(c.field(params, heli, settings), c.expected);
    }
    // A refused line keeps a value from the previous model rather than the default.
    params = FlightParams{};
    load("type heli\nmass 9\n");
    // mass 0 is refused, so the 9 from the previous load stands rather than the default.
    load("type heli\nmass 0\n");
    EXPECT_EQ(params.mass, 9.0f);
    // A smoke vector with a number beyond the float range is left as it was.
    settings.smoke_pos = {1.0f, 2.0f, 3.0f};
    // The middle component is out of range, so the whole vector is left untouched, including the 4
    // and 6 that are valid.
    load("type heli\nsmoke_pos 4 1e40 6\n");
    EXPECT_EQ(settings.smoke_pos, (std::array<float, 3>{1.0f, 2.0f, 3.0f}));
}

TEST_F(ModelCfgTest, GarbageGivesDefaults) {
    // A fixed seed makes every run feed the same bytes, so a failure can be reproduced.
    std::mt19937 rng(1234);
    const FlightParams d;
    for (int round = 0; round < 200; ++round) {
        // Lengths run from 0 to 4095, so the empty file is among the inputs.
        std::string bytes(rng() % 4096, '\0');
        for (char& c : bytes) c = static_cast<char>(rng() & 0xFF);
        params = FlightParams{};
        heli = HeliState{};
        load(bytes);
        // Random bytes never form "type heli", so nothing but the resets is applied.
        EXPECT_EQ(params.mass, d.mass);
        EXPECT_EQ(params.govRpm, d.govRpm);
        // A reset HeliState followed by a load that applies nothing must leave the roll gain at 6.
        EXPECT_EQ(heli.rollPid.kp, 6.0f);
        EXPECT_TRUE(heli.objFile.empty());
    }
    // Garbage after a valid header is parsed word by word without fault.
    for (int round = 0; round < 200; ++round) {
        std::string bytes = "type heli\n";
        const size_t n = rng() % 2048;
        for (size_t i = 0; i < n; ++i) {
            // Three draws in four come from key names, digits, number characters and line breaks,
            // so many draws form lines that are read; sizeof − 1 keeps the literal's final NUL out
            // of the alphabet.
            static const char kAlphabet[] = "mass dragLin smoke_pos partname_boom obj_file 0123456789.eE+-\n\r\t *";
            bytes += (rng() % 4 == 0) ? static_cast<char>(rng() & 0xFF) : kAlphabet[rng() % (sizeof kAlphabet - 1)];
        }
        load(bytes);
    }
}

struct MatchCase {
    std::vector<std::string> patterns;
    const char* name;
    bool matches;
};

// A pattern with a leading asterisk matches any name ending in the rest, even with nothing in
// front, so "*blade" matches "blade"; otherwise the whole name must be equal. On a match the id 3
// is written to out; on no match out keeps -5.
TEST(MatchPartName, PatternTable) {
    const std::vector<MatchCase> cases = {
        {{"*blade"}, "main_blade_1", true},
        {{"blade"}, "main_blade_1", false},
        {{"blade"}, "blade", true},
        {{"blade"}, "blade2", false},
        {{"*blade"}, "blade", true},
        {{"*Blade"}, "main_blade", false},  // case-sensitive
        {{"bl*"}, "blade", false},          // the asterisk counts only in front
        {{"*"}, "anything", true},
        {{"*"}, "", true},
        {{}, "blade", false},
        {{"hub", "*skid"}, "left_skid", true},
        {{"hub", "*skid"}, "rotor", false},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t out = -5;
        EXPECT_EQ(matchPartName(&out, c.patterns, c.name, 3), c.matches);
        EXPECT_EQ(out, c.matches ? 3 : -5);
    }
}

// "ab" ends in "b", so only the second pattern matches; out receives the id 11 passed in, not that
// pattern's index 1.
TEST(MatchPartName, ReportsTheCallersIdOnFirstMatch) {
    int32_t out = 0;
    const std::vector<std::string> patterns = {"*a", "*b"};
    EXPECT_TRUE(matchPartName(&out, patterns, "ab", 11));
    EXPECT_EQ(out, 11);
}

}  // namespace
