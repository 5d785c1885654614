// The selection lists, the tuning fields with their ranges, keys and formats, the reload requests,
// and the round trip of every key these windows write through the settings file.
#include <cmath>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "app/Settings.h"
#include "app/localisation.h"
#include "app/settings_store.h"
#include "sim/CameraState.h"
#include "sim/FlightParams.h"
#include "sim/HeliState.h"
#include "sim/InputState.h"
#include "support/temp_home.h"
#include "ui/model_windows_logic.h"

namespace {

// Finds a tuning field by exact key; an unknown key fails the current test but still returns the
// first field, so the caller keeps a valid reference and the test goes on.
const TuningField& fieldFor(const char* key) {
    for (const TuningField& f : tuningFields())
        if (std::string(f.key) == key) return f;
    ADD_FAILURE() << "no field " << key;
    return tuningFields()[0];
}

TEST(SelectionLists, RowOfTheCurrentIdOrTheRowAsItWas) {
    EXPECT_EQ(selectionRowOfId(kBuiltInModels, "vortex-580", 0), 2);
    EXPECT_EQ(selectionRowOfId(kBuiltInModels, "il-700", 1), 3);
    // An id that matches no entry returns the row passed in, so the list keeps the selection it
    // had.
    EXPECT_EQ(selectionRowOfId(kBuiltInModels, "unknown-heli", 3), 3);
    EXPECT_EQ(selectionRowOfId(kBuiltInModels, "vortex", 1), 1);          // byte-exact, no prefixes
    EXPECT_EQ(selectionRowOfId(kBuiltInModels, "VORTEX-580", 0), 0);
    EXPECT_EQ(selectionRowOfId(kBuiltInAirfields, "beach", 0), 5);
    EXPECT_STREQ(kBuiltInAirfields[3].name, "Green Valley (3D)");
}

TEST(SelectionLists, HeightFitsTheRowsButNeverBelow200Scaled) {
    // The expected values fit rows × (30 + 4) + 2 × 3 + 4: 4 rows give 146, which the floor of 200
    // × scale lifts to 200, while 6 rows give 214.
    EXPECT_FLOAT_EQ(selectionListHeight(1.0f, 30.0f, 4.0f, 3.0f, 4), 200.0f);  // 146 rows -> 200
    EXPECT_FLOAT_EQ(selectionListHeight(1.0f, 30.0f, 4.0f, 3.0f, 6), 214.0f);
    // At scale 0.5 the floor halves to 100, and six rows of 15 + 2 plus 2 × 1.5 + 4 give 109.
    EXPECT_FLOAT_EQ(selectionListHeight(0.5f, 15.0f, 2.0f, 1.5f, 6), 109.0f);
    EXPECT_FLOAT_EQ(selectionListHeight(0.5f, 15.0f, 2.0f, 1.5f, 4), 100.0f);
    // Two columns are used only below a width of 1000; exactly 1000 stays single.
    EXPECT_FALSE(modelConfigTwoColumns(1080.0f));
    EXPECT_FALSE(modelConfigTwoColumns(1000.0f));
    EXPECT_TRUE(modelConfigTwoColumns(999.0f));
}

TEST(TuningFields, EditsAreClampedAndSavedInTheKeysUnits) {
    struct Case {
        const char* key;
        float typed;
        float kept;
        const char* saved;
    } const cases[] = {
        {"cyclic_rate", 5000.0f, 1000.0f, "1000.000000"}, {"cyclic_rate", 10.0f, 150.0f, "150.000000"},
        {"pitch_range", 12.5f, 12.5f, "125.000000"},      {"pitch_range", 30.0f, 15.0f, "150.000000"},
        {"cyclic_expo", -150.0f, -100.0f, "-100.000000"}, {"rudder_expo", 35.0f, 35.0f, "35.000000"},
        {"rudder_rate", 2500.0f, 2000.0f, "2000.000000"}, {"cyclic_ff", 0.0f, 5.0f, "5.000000"},
        {"rudder_ff", 21.0f, 20.0f, "20.000000"},         {"pitch_response", 0.5f, 1.0f, "1.000000"},
        {"pitch_response", NAN, 1.0f, "1.000000"},
    };
    for (const Case& c : cases) {
        const TuningField& f = fieldFor(c.key);
        // Out-of-range input is clamped to the field's limits; NaN comes back as the lower limit,
        // as the pitch_response cases show.
        const float kept = clampTuningValue(f, c.typed);
        EXPECT_FLOAT_EQ(kept, c.kept) << c.key << " " << c.typed;
        // The saved text is in the key's own units with six decimals: pitch_range is edited in
        // degrees but stored ten times larger, 12.5 → "125.000000".
        EXPECT_EQ(tuningSettingText(f, kept), c.saved) << c.key;
    }
    // Camera speed is held between 50 and 600.
    EXPECT_FLOAT_EQ(clampCameraSpeed(20.0f), 50.0f);
    EXPECT_FLOAT_EQ(clampCameraSpeed(900.0f), 600.0f);
    EXPECT_FLOAT_EQ(clampCameraSpeed(250.0f), 250.0f);
}

TEST(TuningFields, CardsOrderAndDisplayFormatsPrintOneNumber) {
    const char* labels[] = {"Cyclic Rate", "Cyclic Feed Forward", "Cyclic Expo", "Pitch Range",
                            "Pitch Response", "Tail Rate", "Tail Feed Forward", "Tail Expo"};
    const char* shown[] = {"300 \xC2\xB0/s", "6.0", "30 %", "12.0 \xC2\xB0", "6.0", "300 \xC2\xB0/s", "6.0", "30 %"};
    const float values[] = {300, 6, 30, 12, 6, 300, 6, 30};
    for (size_t i = 0; i < tuningFields().size(); ++i) {
        const TuningField& f = tuningFields()[i];
        EXPECT_STREQ(f.label, labels[i]);
        char text[64];
        std::snprintf(text, sizeof text, f.format, double(values[i]));  // the percent sign is escaped
        EXPECT_STREQ(text, shown[i]) << f.label;
    }
}

TEST(TuningReload, SettingsOnlyWhenIdleOtherwiseDeferredUntilTheReloadEnds) {
    bool deferred = false;
    // When the reload state is 0 or already 10, a tuning change asks for 10 at once; a busy state
    // from 1 to 4 is returned unchanged and the deferred flag is set instead.
    EXPECT_EQ(reloadAfterTuning(0, &deferred), 10);
    EXPECT_EQ(reloadAfterTuning(10, &deferred), 10);
    EXPECT_FALSE(deferred);
    for (int busy : {1, 2, 3, 4}) {
        deferred = false;
        EXPECT_EQ(reloadAfterTuning(busy, &deferred), busy);
        EXPECT_TRUE(deferred);
        EXPECT_EQ(serveDeferredTuningReload(busy, &deferred), busy);  // still busy: wait
        EXPECT_TRUE(deferred);
        // Once the state drops to 0 the deferred request becomes 10 and the flag clears; a further
        // call with nothing deferred leaves 0 as it is.
        EXPECT_EQ(serveDeferredTuningReload(0, &deferred), 10);
        EXPECT_FALSE(deferred);
        EXPECT_EQ(serveDeferredTuningReload(0, &deferred), 0);
    }
}

TEST(HeadspeedCard, SwitchPositionOrNoSwitch) {
    // The switch position is shown one-based and the speed rounded to the nearest rpm: 2100.4 →
    // 2100, 1849.6 → 1850.
    EXPECT_EQ(headspeedCardText(true, 1, 2100.4f), "IDLE 2 - 2100 RPM");
    EXPECT_EQ(headspeedCardText(true, 0, 1849.6f), "IDLE 1 - 1850 RPM");
    EXPECT_EQ(headspeedCardText(false, 1, 1950.0f), "1950 RPM (no switch)");
}

// Each test gets its own settings folder.
class WindowKeysRoundTrip : public testing::Test {
protected:
    void load() {
        // loadSettings writes to stdout; capturing and discarding that output keeps the test log
        // quiet.
        testing::internal::CaptureStdout();
        loadSettings(&params, &heli, &settings, &camera, &input);
        testing::internal::GetCapturedStdout();
    }
    FlightParams params;
    HeliState heli;
    Settings settings;
    CameraState camera;
    InputState input;

private:
    halvex::test::ScratchConfigHome configHome_;
};

TEST_F(WindowKeysRoundTrip, TuningCameraAndSelectionKeysReachTheRecords) {
    const float pi = 3.14159265f;
    // Each value goes through the same clamp and text conversion as an edit in the window before
    // it is saved.
    const auto save = [](const char* key, float typed) {
        const TuningField& f = fieldFor(key);
        saveSetting(f.key, tuningSettingText(f, clampTuningValue(f, typed)));
    };
    save("cyclic_rate", 5000.0f);
    save("rudder_rate", 720.0f);
    save("cyclic_ff", 12.5f);
    save("rudder_ff", 4.0f);
    save("pitch_range", 12.5f);
    save("pitch_response", 3.5f);
    save("cyclic_expo", -150.0f);
    save("rudder_expo", 45.0f);
    saveSetting("cam_speed", settingNumberText(clampCameraSpeed(450.0f)));
    saveSetting("cam_adaptive", "0");
    saveSetting("model", kBuiltInModels[2].id);
    saveSetting("airfield", kBuiltInAirfields[1].id);
    load();
    // cyclic_rate, clamped to 1000, fills both the roll and the pitch rate limits, read as degrees
    // per second and converted to radians.
    EXPECT_NEAR(params.rollRateMax, 1000.0f * pi / 180.0f, 1e-4f);
    EXPECT_NEAR(params.pitchRateMax, 1000.0f * pi / 180.0f, 1e-4f);
    EXPECT_NEAR(params.yawRateMax, 720.0f * pi / 180.0f, 1e-4f);
    EXPECT_FLOAT_EQ(params.cyclicFF, 12.5f);
    // The typed 4 for rudder_ff was raised to its lower limit of 5 before saving.
    EXPECT_FLOAT_EQ(params.rudderFF, 5.0f);
    EXPECT_FLOAT_EQ(params.maxCollectiveDeg, 12.5f);
    EXPECT_FLOAT_EQ(params.pitchResponse, 3.5f);
    EXPECT_EQ(input.cyclicExpo, -100);
    EXPECT_EQ(input.rudderExpo, 45);
    EXPECT_FLOAT_EQ(camera.camSpeed, 450.0f);
    EXPECT_FALSE(camera.camAdaptive);
    // The model and airfield are stored by id, taken from rows 2 and 1 of the built-in lists.
    EXPECT_EQ(settings.model, "vortex-580");
    EXPECT_EQ(settings.airfield, "snow");
    // The later save of the same key wins on the next load.
    saveSetting("cam_adaptive", "1");
    load();
    EXPECT_TRUE(camera.camAdaptive);
}

}  // namespace
