/*
 * Tests the settings store. loadSettings reads a key-value text file from the application-data
 * folder located through XDG_CONFIG_HOME and applies each known key to five records, each key by
 * its own rule. saveSetting and removeSetting rewrite the file through a temporary file, and
 * settingsFolder creates the folder and an empty file. Each test points XDG_CONFIG_HOME at its own
 * scratch folder and restores the variable afterwards. The reading tests use a parameterised table
 * of file texts, plus garbage and random input that must leave every value within range. The
 * writing tests cover duplicates, refused keys and failing files, and the last tests check that
 * numbers round-trip under a decimal-comma locale.
 */
#include "app/settings_store.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <locale>
#include <random>
#include <string>
#include <vector>

#include "app/Settings.h"
#include "app/graphics_settings.h"
#include "sim/CameraState.h"
#include "sim/FlightParams.h"
#include "sim/HeliState.h"
#include "sim/InputState.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using halvex::test::readFileBytes;
using halvex::test::ScratchDir;
using halvex::test::writeFileBytes;

namespace {

// Converts degrees to radians: the rate keys are given in degrees and stored in radians, so
// cyclic_rate 360 gives 360 * kDeg.
constexpr float kDeg = 3.14159265358979f / 180.0f;

// The records loadSettings writes, at their start-up values.
struct Records {
    FlightParams params;
    HeliState heli;
    Settings settings;
    CameraState camera;
    InputState input;
};

// Saves an environment variable and puts it back on destruction.
class EnvGuard {
public:
    // Records whether the variable existed at all, so the destructor can unset it instead of
    // setting it to an empty string.
    explicit EnvGuard(const char* name) : name_(name) {
        const char* v = std::getenv(name);
        had_ = v != nullptr;
        if (had_) old_ = v;
    }
    ~EnvGuard() {
        if (had_) setenv(name_.c_str(), old_.c_str(), 1);
        else unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::string old_;
    bool had_ = false;
};

// Every test gets its own application-data folder.
class SettingsStoreTest : public testing::Test {
protected:
    // Each test gets a fresh XDG_CONFIG_HOME under its scratch folder; folder() and file() name
    // the paths the store uses below it.
    void SetUp() override { setenv("XDG_CONFIG_HOME", (scratch_.path() / "config").c_str(), 1); }

    fs::path folder() const { return scratch_.path() / "config" / "halvex-air"; }
    fs::path file() const { return folder() / "halvex-air.cfg"; }
    fs::path tempFile() const { return folder() / "halvex-air-tmp.cfg"; }
    void writeFile(const std::string& text) const { writeFileBytes(file(), text); }
    std::string fileText() const { return readFileBytes(file()); }

    // Standard output is captured during the load so tests can compare what loadSettings printed,
    // and the load must return 0.
    Records load() {
        Records r;
        testing::internal::CaptureStdout();
        EXPECT_EQ(loadSettings(&r.params, &r.heli, &r.settings, &r.camera, &r.input), 0);
        lastOutput_ = testing::internal::GetCapturedStdout();
        return r;
    }
    // Writes the text as the settings file and loads it into default-constructed records.
    Records loadText(const std::string& text) {
        writeFile(text);
        return load();
    }

    std::string lastOutput_;

private:
    // Declared before scratch_, so it is destroyed after it, and the variable is restored only
    // once the scratch folder is gone.
    EnvGuard xdg_{"XDG_CONFIG_HOME"};
    ScratchDir scratch_;
};

// ---- reading ----

struct ReadCase {
    const char* name;
    const char* file;
    std::function<void(const Records&)> check;
};

// Lets gtest name a failing case by its name field instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// Each ReadCase runs as its own test with a fresh folder.
class SettingsReadTable : public SettingsStoreTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(SettingsReadTable, AppliesKeyByItsRule) {
    Records r = loadText(GetParam().file);
    GetParam().check(r);
}

// Default-constructed records hold the start-up values, which ignored lines must leave unchanged.
const Records kDefaults{};

// Each entry holds a test name, a whole file text and a check on the loaded records. A later line
// for the same key usually replaces an earlier one unless it is refused.
const ReadCase kReadCases[] = {
    {"model_word", "model alpha\n", [](const Records& r) { EXPECT_EQ(r.settings.model, "alpha"); }},
    {"model_only_second_word", "model alpha beta\n", [](const Records& r) { EXPECT_EQ(r.settings.model, "alpha"); }},
    {"headspeed_switch_one_number", "headspeed_switch 5\n",
     [](const Records& r) {
         // With one number, channel A takes it and channel B ends up at -1.
         EXPECT_EQ(r.input.headspeedChannelA, 5);
         EXPECT_EQ(r.input.headspeedChannelB, -1);
     }},
    {"headspeed_switch_first_out_of_range", "headspeed_switch 70,3\n",
     [](const Records& r) {
         // 70 is outside the channel range 0 to 63, so A becomes -1 while B still takes 3.
         EXPECT_EQ(r.input.headspeedChannelA, -1);
         EXPECT_EQ(r.input.headspeedChannelB, 3);
     }},
    {"headspeed_switch_two_numbers", "headspeed_switch 4,63\n",
     [](const Records& r) {
         // 63 is the highest accepted channel.
         EXPECT_EQ(r.input.headspeedChannelA, 4);
         EXPECT_EQ(r.input.headspeedChannelB, 63);
     }},
    {"headspeed_switch_no_number_ignored", "headspeed_switch 4,5\nheadspeed_switch x\n",
     [](const Records& r) {
         // A second line with no number is ignored, so the first line's channels stay.
         EXPECT_EQ(r.input.headspeedChannelA, 4);
         EXPECT_EQ(r.input.headspeedChannelB, 5);
     }},
    {"headspeed_model", "headspeed_alpha 1500,1800,2100\n",
     [](const Records& r) {
         // The model id after 'headspeed_' becomes the map key for three integers.
         ASSERT_EQ(r.settings.headspeeds.count("alpha"), 1u);
         EXPECT_EQ(r.settings.headspeeds.at("alpha"), (std::array<int32_t, 3>{1500, 1800, 2100}));
     }},
    {"headspeed_later_line_replaces", "headspeed_alpha 1,2,3\nheadspeed_alpha 4,5,6\n",
     [](const Records& r) {
         // The later line for the same id replaces the earlier values.
         EXPECT_EQ(r.settings.headspeeds.at("alpha"), (std::array<int32_t, 3>{4, 5, 6}));
     }},
    {"headspeed_empty_id_ignored", "headspeed_ 1,2,3\n", [](const Records& r) { EXPECT_TRUE(r.settings.headspeeds.empty()); }},
    {"headspeed_id_not_plain_ignored", "headspeed_a/b 1,2,3\nheadspeed_.. 1,2,3\nheadspeed_a:b 1,2,3\n",
     [](const Records& r) { EXPECT_TRUE(r.settings.headspeeds.empty()); }},
    {"reset_pos_id_not_plain_ignored", "reset_pos_../beach 1,2,3\nreset_pos_b\\c 1,2,3\n",
     [](const Records& r) { EXPECT_TRUE(r.settings.resetPositions.empty()); }},
    {"headspeed_two_numbers_ignored", "headspeed_alpha 1500,1800\n",
     [](const Records& r) { EXPECT_TRUE(r.settings.headspeeds.empty()); }},
    {"reset_pos", "reset_pos_beach 1.5,-2,0.3\n",
     [](const Records& r) {
         // The text after 'reset_pos_' is the id, and the three floats may be negative.
         ASSERT_EQ(r.settings.resetPositions.count("beach"), 1u);
         const auto& p = r.settings.resetPositions.at("beach");
         EXPECT_FLOAT_EQ(p[0], 1.5f);
         EXPECT_FLOAT_EQ(p[1], -2.0f);
         EXPECT_FLOAT_EQ(p[2], 0.3f);
     }},
    {"reset_pos_not_finite_ignored", "reset_pos_a 1,nan,2\nreset_pos_b inf,1,2\nreset_pos_c 1,2,1e999\n",
     [](const Records& r) { EXPECT_TRUE(r.settings.resetPositions.empty()); }},
    {"reset_pos_two_numbers_ignored", "reset_pos_a 1,2\nreset_pos_ 1,2,3\n",
     [](const Records& r) { EXPECT_TRUE(r.settings.resetPositions.empty()); }},
    {"hold_switch", "hold_switch 12\n", [](const Records& r) { EXPECT_EQ(r.input.holdChannel, 12); }},
    {"hold_switch_none", "hold_switch -1\n", [](const Records& r) { EXPECT_EQ(r.input.holdChannel, -1); }},
    {"hold_switch_out_of_range_ignored", "hold_switch 64\nhold_switch -2\n",
     [](const Records& r) { EXPECT_EQ(r.input.holdChannel, kDefaults.input.holdChannel); }},
    {"rescue_switch", "rescue_switch 63\nrescue_switch 99\n", [](const Records& r) { EXPECT_EQ(r.input.rescueChannel, 63); }},
    {"stick_mode_later_out_of_range_ignored", "stick_mode 3\nstick_mode 9\n",
     [](const Records& r) { EXPECT_EQ(r.input.stickMode, 3); }},
    {"stick_mode_later_wins", "stick_mode 9\nstick_mode 3\n", [](const Records& r) { EXPECT_EQ(r.input.stickMode, 3); }},
    {"airfield_and_language", "airfield meadow\nlanguage cs\n",
     [](const Records& r) {
         EXPECT_EQ(r.settings.airfield, "meadow");
         EXPECT_EQ(r.settings.language, "cs");
     }},
    {"show_fps_bool", "show_fps 7\n", [](const Records& r) { EXPECT_TRUE(r.settings.show_fps); }},
    {"bool_without_number_is_false", "show_stick_gimbals abc\n",
     [](const Records& r) { EXPECT_FALSE(r.settings.show_stick_gimbals); }},
    {"fps_cap_below_range_is_none", "fps_cap 60\nfps_cap 5\n", [](const Records& r) { EXPECT_EQ(r.settings.fps_cap, 0); }},
    {"fps_cap_upper_bound", "fps_cap 1000\n", [](const Records& r) { EXPECT_EQ(r.settings.fps_cap, 1000); }},
    {"fps_cap_above_range_is_none", "fps_cap 1001\n", [](const Records& r) { EXPECT_EQ(r.settings.fps_cap, 0); }},
    {"graphics_user_13", "graphics_user 2,100,1,0,20000,-5,0,0,9000,1,0,50,1\n",
     [](const Records& r) {
         // Thirteen fields are applied, and out-of-range ones are brought into range rather than
         // refused: 100 becomes 256, 20000 becomes 8192, -5 becomes 0, 9000 becomes 4096 and 50
         // becomes 100. The line also marks the settings as read and the graphics key as seen.
         EXPECT_EQ(formatGraphicsUser(r.settings.graphics_user), "2,256,1,0,8192,0,0,0,4096,1,0,100,1");
         EXPECT_TRUE(r.settings.graphicsUserRead);
         EXPECT_TRUE(r.settings.graphicsKeySeen);
     }},
    {"graphics_user_12_only_marks_seen", "graphics_user 1,512,1,1,1024,1024,1,1,2048,0,0,600\n",
     [](const Records& r) {
         // Twelve fields are not enough, so the values stay as the high preset, yet the key still
         // counts as seen.
         EXPECT_EQ(formatGraphicsUser(r.settings.graphics_user), formatGraphicsUser(graphicsPreset(GraphicsHigh)));
         EXPECT_FALSE(r.settings.graphicsUserRead);
         EXPECT_TRUE(r.settings.graphicsKeySeen);
     }},
    {"graphics", "graphics 1\n",
     [](const Records& r) {
         // A plain graphics line also marks the graphics key as seen.
         EXPECT_EQ(r.settings.graphics, 1);
         EXPECT_TRUE(r.settings.graphicsKeySeen);
     }},
    {"graphics_out_of_range_ignored_but_seen", "graphics 5\n",
     [](const Records& r) {
         // 5 is refused, so graphics keeps its default 2, but the key still counts as seen.
         EXPECT_EQ(r.settings.graphics, 2);
         EXPECT_TRUE(r.settings.graphicsKeySeen);
     }},
    {"no_graphics_key_not_seen", "model alpha\n", [](const Records& r) { EXPECT_FALSE(r.settings.graphicsKeySeen); }},
    {"cyclic_rate", "cyclic_rate 360\n",
     [](const Records& r) {
         // One cyclic_rate sets both the roll and the pitch maxima.
         EXPECT_NEAR(r.params.rollRateMax, 360 * kDeg, 1e-5);
         EXPECT_NEAR(r.params.pitchRateMax, 360 * kDeg, 1e-5);
     }},
    {"cyclic_rate_below_50_ignored", "cyclic_rate 49.9\n",
     [](const Records& r) { EXPECT_EQ(r.params.rollRateMax, kDefaults.params.rollRateMax); }},
    {"rudder_rate", "rudder_rate 50\nrudder_rate 20\n", [](const Records& r) { EXPECT_NEAR(r.params.yawRateMax, 50 * kDeg, 1e-5); }},
    {"cyclic_ff_below_1_ignored", "cyclic_ff 0.5\n", [](const Records& r) { EXPECT_EQ(r.params.cyclicFF, 6.0f); }},
    {"cyclic_ff_clamped_up", "cyclic_ff 3\n", [](const Records& r) { EXPECT_EQ(r.params.cyclicFF, 5.0f); }},
    {"cyclic_ff_clamped_down", "cyclic_ff 25\n", [](const Records& r) { EXPECT_EQ(r.params.cyclicFF, 20.0f); }},
    {"rudder_ff", "rudder_ff 8.5\n", [](const Records& r) { EXPECT_FLOAT_EQ(r.params.rudderFF, 8.5f); }},
    {"ff_infinite_clamped_down", "cyclic_ff inf\nrudder_ff 1e999\n",
     [](const Records& r) {
         // Unlike NaN, an infinite value is not dropped here; it clamps to the upper bound 20.
         EXPECT_EQ(r.params.cyclicFF, 20.0f);
         EXPECT_EQ(r.params.rudderFF, 20.0f);
     }},
    {"pitch_range", "pitch_range 100\n", [](const Records& r) { EXPECT_FLOAT_EQ(r.params.maxCollectiveDeg, 10.0f); }},
    {"pitch_range_out_of_range_ignored", "pitch_range 200\npitch_range 59\n",
     [](const Records& r) { EXPECT_EQ(r.params.maxCollectiveDeg, kDefaults.params.maxCollectiveDeg); }},
    {"pitch_response_clamped_up", "pitch_response 0.5\n", [](const Records& r) { EXPECT_EQ(r.params.pitchResponse, 1.0f); }},
    {"pitch_response_clamped_down", "pitch_response 7\n", [](const Records& r) { EXPECT_EQ(r.params.pitchResponse, 6.0f); }},
    {"heli_gov_rpm", "heli_gov_rpm 2500\n", [](const Records& r) { EXPECT_EQ(r.params.govRpm, 2500.0f); }},
    {"cam_speed_and_adaptive", "cam_speed 120.5\ncam_adaptive 0\n",
     [](const Records& r) {
         // Any finite cam_speed is taken as it stands, and cam_adaptive 0 turns the flag off.
         EXPECT_FLOAT_EQ(r.camera.camSpeed, 120.5f);
         EXPECT_FALSE(r.camera.camAdaptive);
     }},
    {"expo_no_range", "cyclic_expo 145\nrudder_expo -10\n",
     [](const Records& r) {
         // The expo values have no range check, so 145 and -10 are kept.
         EXPECT_EQ(r.input.cyclicExpo, 145);
         EXPECT_EQ(r.input.rudderExpo, -10);
     }},
    {"stream_keys", "stream_type 1\nstream_url 192.168.1.5:1234\nstream_format 2\n",
     [](const Records& r) {
         // stream_url is kept as text; the other two keys are plain integers.
         EXPECT_EQ(r.settings.stream_type, 1);
         EXPECT_EQ(r.settings.stream_url, "192.168.1.5:1234");
         EXPECT_EQ(r.settings.stream_format, 2);
     }},
    {"crash_and_touch_stored", "crash 3\ntouch_rotate 90\ntouch_swap_xy 1\ntouch_invert_x 1\ntouch_invert_y 1\n",
     [](const Records& r) {
         // crash and touch values are stored as given, and any nonzero number is true.
         EXPECT_EQ(r.settings.crash, 3);
         EXPECT_EQ(r.settings.touch_rotate, 90);
         EXPECT_TRUE(r.settings.touch_swap_xy);
         EXPECT_TRUE(r.settings.touch_invert_x);
         EXPECT_TRUE(r.settings.touch_invert_y);
     }},
    {"master_server_and_port", "master_server example.org\nmaster_port 65535\n",
     [](const Records& r) {
         // 65535 is the highest port accepted.
         EXPECT_EQ(r.settings.master_server, "example.org");
         EXPECT_EQ(r.settings.master_port, 65535);
     }},
    {"master_port_out_of_range_ignored", "master_port 0\nmaster_port 65536\n",
     [](const Records& r) { EXPECT_EQ(r.settings.master_port, 27500); }},
    {"pilot_name_first_word_only", "mp_pilot_name Jan Novak\n", [](const Records& r) { EXPECT_EQ(r.settings.mp_pilot_name, "Jan"); }},
    {"ui_bools", "mp_show_pilot_names 0\nshow_headspeed_graph 0\nsim_over_wifi 1\nfps_advice 0\nvsync 1\n",
     [](const Records& r) {
         // Each of these keys reads a number as a bool, so 0 is false.
         EXPECT_FALSE(r.settings.mp_show_pilot_names);
         EXPECT_FALSE(r.settings.show_headspeed_graph);
         EXPECT_TRUE(r.settings.sim_over_wifi);
         EXPECT_FALSE(r.settings.fps_advice);
         EXPECT_TRUE(r.settings.vsync);
     }},
    {"gimbal_other_modes_bits_1_to_4", "gimbal_other_modes 31\n", [](const Records& r) { EXPECT_EQ(r.settings.gimbal_other_modes, 30); }},
    {"gpu_keeps_inner_blanks", "gpu   NVIDIA GeForce  RTX 3060 \t \n",
     [](const Records& r) { EXPECT_EQ(r.settings.gpu, "NVIDIA GeForce  RTX 3060"); }},
    {"gpu_crlf", "gpu Intel UHD 620\r\n", [](const Records& r) { EXPECT_EQ(r.settings.gpu, "Intel UHD 620"); }},
    {"key_without_value_skipped", "model\ngpu\nstick_mode   \n",
     [](const Records& r) {
         // A key with nothing after it is skipped, so model, gpu and stick_mode keep their
         // start-up values.
         EXPECT_EQ(r.settings.model, "vortex-nitro");
         EXPECT_EQ(r.settings.gpu, "");
         EXPECT_EQ(r.input.stickMode, 2);
     }},
    {"unknown_key_ignored", "no_such_key 5\nstick_mode 1\n", [](const Records& r) { EXPECT_EQ(r.input.stickMode, 1); }},
    {"crlf_and_blanks", "  stick_mode \t 4 \r\n\r\nfps_cap 30\r\n",
     [](const Records& r) {
         // Leading blanks, tabs between key and value, carriage returns and empty lines are all
         // tolerated.
         EXPECT_EQ(r.input.stickMode, 4);
         EXPECT_EQ(r.settings.fps_cap, 30);
     }},
    {"last_line_without_line_feed", "stick_mode 1\nstick_mode 3", [](const Records& r) { EXPECT_EQ(r.input.stickMode, 3); }},
    // Leading-number rules of the C library: trailing text ignored, sign, hexadecimal, saturation.
    {"integer_leading_digits", "cyclic_expo 12abc\nrudder_expo +7\n",
     [](const Records& r) {
         // As with strtol, '12abc' reads as 12 and '+7' as 7.
         EXPECT_EQ(r.input.cyclicExpo, 12);
         EXPECT_EQ(r.input.rudderExpo, 7);
     }},
    {"integer_saturates", "cyclic_expo 99999999999\nrudder_expo -99999999999\n",
     [](const Records& r) {
         // Values beyond 32 bits saturate to the int32 limits.
         EXPECT_EQ(r.input.cyclicExpo, INT32_MAX);
         EXPECT_EQ(r.input.rudderExpo, INT32_MIN);
     }},
    {"number_leading_part", "cam_speed 350.5deg\nheli_gov_rpm 2.2e3\n",
     [](const Records& r) {
         // Trailing text after the number is ignored, and 2.2e3 reads as 2200.
         EXPECT_FLOAT_EQ(r.camera.camSpeed, 350.5f);
         EXPECT_FLOAT_EQ(r.params.govRpm, 2200.0f);
     }},
    {"number_hexadecimal", "cam_speed 0x1p9\n", [](const Records& r) { EXPECT_FLOAT_EQ(r.camera.camSpeed, 512.0f); }},
    {"number_comma_is_not_a_point", "cam_speed 120,5\n", [](const Records& r) { EXPECT_FLOAT_EQ(r.camera.camSpeed, 120.0f); }},
    {"number_none_is_zero", "cam_speed abc\n", [](const Records& r) { EXPECT_EQ(r.camera.camSpeed, 0.0f); }},
    {"number_huge_clamps_where_clamped", "pitch_response 1e999\n", [](const Records& r) { EXPECT_EQ(r.params.pitchResponse, 6.0f); }},
    // Non-finite numbers never reach the records.
    {"number_not_finite_ignored", "cam_speed nan\nheli_gov_rpm inf\ncyclic_rate 1e999\npitch_response nan\ncyclic_ff nan\n",
     [](const Records& r) {
         // NaN is always ignored. An infinite value is ignored where the key has no clamp, as with
         // cyclic_rate 1e999, and is clamped where the key has one, as with pitch_response and the
         // ff keys above.
         EXPECT_EQ(r.camera.camSpeed, kDefaults.camera.camSpeed);
         EXPECT_EQ(r.params.govRpm, kDefaults.params.govRpm);
         EXPECT_EQ(r.params.rollRateMax, kDefaults.params.rollRateMax);
         EXPECT_EQ(r.params.pitchResponse, kDefaults.params.pitchResponse);
         EXPECT_EQ(r.params.cyclicFF, kDefaults.params.cyclicFF);
     }},
};

// The last argument names each generated test after its name field.
INSTANTIATE_TEST_SUITE_P(Keys, SettingsReadTable, testing::ValuesIn(kReadCases),
                         [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// The output is 'Loading' and then one 'line:' entry per line that has a value, with the key and
// only the first word of the value. The record itself keeps 'My GPU', and blank or value-less
// lines print nothing.
TEST_F(SettingsStoreTest, PrintsLoadingAndEveryLineRead) {
    loadText("stick_mode 3\n\nmodel\ngpu My GPU\n");
    EXPECT_EQ(lastOutput_, "Loading\nline: stick_mode - 3\nline: gpu - My\n");
}

// With no file, values set before the call survive (here stickMode 4), and only 'Loading' is
// printed.
TEST_F(SettingsStoreTest, MissingFileKeepsEveryValueAndPrintsLoading) {
    Records r;
    r.input.stickMode = 4;
    testing::internal::CaptureStdout();
    loadSettings(&r.params, &r.heli, &r.settings, &r.camera, &r.input);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Loading\n");
    EXPECT_EQ(r.input.stickMode, 4);
    EXPECT_EQ(r.settings.model, "vortex-nitro");
}

// When neither exists, settingsFolder creates the folder and an empty settings file, then returns
// the folder path.
TEST_F(SettingsStoreTest, SettingsFolderCreatesFolderAndEmptyFile) {
    EXPECT_FALSE(fs::exists(folder()));
    EXPECT_EQ(settingsFolder(), folder().string());
    EXPECT_TRUE(fs::is_directory(folder()));
    EXPECT_TRUE(fs::is_regular_file(file()));
    EXPECT_EQ(fileText(), "");
}

// Garbage and arbitrary bytes: nothing crashes, garbage lines leave the defaults.
TEST_F(SettingsStoreTest, GarbageLinesLeaveDefaults) {
    using namespace std::string_literals;
    // The text holds NUL bytes, so the s literal is needed to keep them. 'stick_mode\0 3' must not
    // count as a stick_mode line.
    const std::string garbage = "\x00\xff\xfe model\n=====\n\x01\x02\x03\n;;; ;;;\nstick_mode\x00 3\nmodel\n\t\t\n"s;
    Records r = loadText(garbage);
    EXPECT_EQ(r.settings.model, "vortex-nitro");
    EXPECT_EQ(r.input.stickMode, 2);
    EXPECT_EQ(r.settings.graphics, 2);
}

TEST_F(SettingsStoreTest, RandomBytesKeepEveryRange) {
    // Known keys paired with number-like text drive the checked setters toward their edges.
    static const char* const keys[] = {"model", "headspeed_switch", "headspeed_m", "reset_pos_a", "hold_switch",
                                       "stick_mode", "fps_cap", "graphics_user", "graphics", "cyclic_rate",
                                       "cyclic_ff", "pitch_range", "pitch_response", "cam_speed", "gpu",
                                       "master_port", "gimbal_other_modes"};
    // Digits and number signs plus letters that can spell inf and nan.
    static const char alphabet[] = "0123456789,.-+eEx pinfa\t\r";
    std::mt19937 rng(12345);
    for (int round = 0; round < 200; ++round) {
        std::string text;
        int lines = static_cast<int>(rng() % 20);
        for (int i = 0; i < lines; ++i) {
            // A quarter of the lines are arbitrary bytes; the rest are a known key followed by
            // random number-like text.
            if (rng() % 4 == 0) {
                for (int n = static_cast<int>(rng() % 40); n > 0; --n) text.push_back(static_cast<char>(rng()));
            } else {
                text += keys[rng() % std::size(keys)];
                text.push_back(' ');
                for (int n = static_cast<int>(rng() % 30); n > 0; --n) text.push_back(alphabet[rng() % (sizeof alphabet - 1)]);
            }
            text.push_back('\n');
        }
        Records r = loadText(text);
        // These are the ranges the reader keeps: stick mode 1 to 4, fps_cap 0 or 10 to 1000,
        // channels -1 to 63, port 1 to 65535.
        ASSERT_TRUE(r.input.stickMode >= 1 && r.input.stickMode <= 4);
        ASSERT_TRUE(r.settings.fps_cap == 0 || (r.settings.fps_cap >= 10 && r.settings.fps_cap <= 1000));
        ASSERT_TRUE(r.input.holdChannel >= -1 && r.input.holdChannel <= 63);
        ASSERT_TRUE(r.input.headspeedChannelA >= -1 && r.input.headspeedChannelA <= 63);
        ASSERT_TRUE(r.settings.master_port >= 1 && r.settings.master_port <= 65535);
        // gimbal_other_modes keeps only bits 1 to 4, mask 30, so 31 reads as 30.
        ASSERT_EQ(r.settings.gimbal_other_modes & ~30, 0);
        ASSERT_TRUE(std::isfinite(r.params.rollRateMax) && std::isfinite(r.params.cyclicFF) &&
                    std::isfinite(r.params.pitchResponse) && std::isfinite(r.camera.camSpeed));
        // maxCollectiveDeg is a tenth of pitch_range (100 gives 10), and these bounds must hold
        // for any accepted value.
        ASSERT_TRUE(r.params.maxCollectiveDeg >= 6.0f && r.params.maxCollectiveDeg <= 15.0f);
        for (const auto& [id, p] : r.settings.resetPositions)
            ASSERT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2])) << id;
    }
}

// ---- writing ----

TEST_F(SettingsStoreTest, SaveCollapsesDuplicatesToOneLineAtTheEnd) {
    // Every line of the key is removed wherever it stood, and one new line is appended at the end.
    // Other lines stay in their order, including blank, value-less and unknown ones.
    writeFile("model a\nx 1\nmodel b\n\nlonely\nunknown_key 7\n");
    EXPECT_EQ(saveSetting("model", "c"), 0);
    EXPECT_EQ(fileText(), "x 1\n\nlonely\nunknown_key 7\nmodel c\n");
    // The temporary file is gone once the save succeeds.
    EXPECT_FALSE(fs::exists(tempFile()));
}

TEST_F(SettingsStoreTest, RemoveDropsEveryLineOfTheKey) {
    writeFile("gpu A B\nvsync 1\ngpu C\n");
    // Every line of the key goes, whatever its value, and there is nothing to append.
    EXPECT_EQ(removeSetting("gpu"), 0);
    EXPECT_EQ(fileText(), "vsync 1\n");
}

TEST_F(SettingsStoreTest, RemovingAnAbsentKeyLeavesTheFileByteIdentical) {
    // With no matching line the bytes stay exactly the same, including the carriage return, the
    // indentation and the comment.
    const std::string text = "model a\n\n  indented 1\r\nunknown\n# comment here\n";
    writeFile(text);
    EXPECT_EQ(removeSetting("gpu"), 0);
    EXPECT_EQ(fileText(), text);
}

TEST_F(SettingsStoreTest, KeyWithoutValueIsKeptUnlessItIsTheKeyWritten) {
    // The value-less 'model' line goes because it carries the key being saved; the value-less
    // 'vsync' line stays.
    writeFile("model\nvsync\n");
    EXPECT_EQ(saveSetting("model", "m"), 0);
    EXPECT_EQ(fileText(), "vsync\nmodel m\n");
}

TEST_F(SettingsStoreTest, FirstSaveCreatesTheFile) {
    // With no file, the first save creates one holding a single line.
    EXPECT_EQ(saveSetting(std::string("stick_mode"), std::string("3")), 0);
    EXPECT_EQ(fileText(), "stick_mode 3\n");
}

TEST_F(SettingsStoreTest, LastLineWithoutLineFeedGetsOne) {
    // A missing final line feed is added first, so the new line does not run into the old last
    // line.
    writeFile("model a");
    EXPECT_EQ(saveSetting("vsync", "1"), 0);
    EXPECT_EQ(fileText(), "model a\nvsync 1\n");
}

TEST_F(SettingsStoreTest, SavedValuesReadBack) {
    // Values written by saveSetting read back through loadSettings, and the gpu value keeps its
    // inner blanks.
    saveSetting("reset_pos_beach", "1.5,-2,0.3");
    saveSetting("gpu", "AMD Radeon Pro");
    saveSetting("stick_mode", "1");
    Records r = load();
    EXPECT_FLOAT_EQ(r.settings.resetPositions.at("beach")[0], 1.5f);
    EXPECT_EQ(r.settings.gpu, "AMD Radeon Pro");
    EXPECT_EQ(r.input.stickMode, 1);
}

TEST_F(SettingsStoreTest, LineBreakInValueOrKeyIsRefused) {
    const std::string text = "model a\n";
    writeFile(text);
    // A line feed or carriage return in the value would write a second line, 'graphics 0', into
    // the file. Such saves fail and leave the file unchanged, and so do keys containing a line
    // break.
    EXPECT_NE(saveSetting("mp_pilot_name", "x\ngraphics 0"), 0);
    EXPECT_NE(saveSetting("mp_pilot_name", "x\rgraphics 0"), 0);
    EXPECT_NE(saveSetting("a\nb", "1"), 0);
    EXPECT_NE(removeSetting("model\n"), 0);
    EXPECT_EQ(fileText(), text);
}

// A key the reader could not find again (white space in it, or a model or airfield id that is not a
// plain id) would add a line with every save and never be removed: it is refused, the file untouched.
TEST_F(SettingsStoreTest, KeysTheReaderCannotFindAreRefused) {
    const std::string text = "model a\nheadspeed_alpha 1,2,3\n";
    writeFile(text);
    // Refused keys are the empty key, a key with blanks at either end, ids containing a blank,
    // tab, vertical tab or path characters, an empty id and a 64-character id. A 63-character id
    // is accepted below.
    const std::string refused[] = {"",
                                   " stick_mode",
                                   "stick_mode ",
                                   "headspeed_my model",
                                   "reset_pos_air\tfield",
                                   "reset_pos_a\vb",
                                   "headspeed_../beach",
                                   "reset_pos_a/b",
                                   "headspeed_",
                                   "reset_pos_" + std::string(64, 'x')};
    for (const std::string& key : refused) {
        SCOPED_TRACE("key \"" + key + "\"");
        EXPECT_NE(saveSetting(key, "1,2,3"), 0);
        EXPECT_NE(removeSetting(key), 0);
        EXPECT_EQ(fileText(), text);
    }
    // Plain ids and the switch key are written as before, and a second save leaves one line.
    EXPECT_EQ(saveSetting("headspeed_vortex-nitro", "1500,1800,2100"), 0);
    EXPECT_EQ(saveSetting("headspeed_vortex-nitro", "1600,1900,2200"), 0);
    EXPECT_EQ(saveSetting("reset_pos_" + std::string(63, 'x'), "1,2,3"), 0);
    EXPECT_EQ(saveSetting("headspeed_switch", "4,5"), 0);
    EXPECT_EQ(fileText(), text + "headspeed_vortex-nitro 1600,1900,2200\nreset_pos_" + std::string(63, 'x') +
                              " 1,2,3\nheadspeed_switch 4,5\n");
}

TEST_F(SettingsStoreTest, TemporaryFileThatCannotBeWrittenLeavesTheOldFile) {
    const std::string text = "model a\nstick_mode 3\n";
    writeFile(text);
    fs::create_directories(tempFile());  // opening it for writing fails, also for root
    testing::internal::CaptureStderr();
    // The save fails without touching the settings file, and the folder standing where the
    // temporary file would go is left in place.
    EXPECT_NE(saveSetting("model", "b"), 0);
    std::string err = testing::internal::GetCapturedStderr();
    // Both lines end, so the next message starts a line of its own.
    EXPECT_EQ(err, "Nelze otevrit docasny soubor\n" + tempFile().string() + "\n");
    EXPECT_EQ(fileText(), text);
    EXPECT_TRUE(fs::is_directory(tempFile()));
}

TEST_F(SettingsStoreTest, SettingsFileThatCannotBeReplacedIsReported) {
    // The temporary file can be written but cannot replace the folder standing at the settings
    // path. The save fails, the folder survives and no temporary file is left behind.
    fs::create_directories(file() / "inside");  // a folder where the file should be
    EXPECT_NE(saveSetting("model", "b"), 0);
    EXPECT_TRUE(fs::is_directory(file() / "inside"));
    EXPECT_FALSE(fs::exists(tempFile()));
}

TEST_F(SettingsStoreTest, NoApplicationDataFolderReadsNothingAndWritesNothing) {
    // With neither XDG_CONFIG_HOME nor HOME set there is no application-data folder, and both are
    // restored when the test ends.
    EnvGuard home("HOME");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    // Files already in the root folder before the test would make the checks at the end
    // meaningless, so those checks run only if neither existed.
    const bool rootHadFile = fs::exists("/halvex-air.cfg") || fs::exists("/halvex-air-tmp.cfg");
    // An empty path means there is no folder: loading reads nothing, and saving fails when it
    // tries to open the temporary file.
    EXPECT_EQ(settingsFolder(), "");

    Records r;
    testing::internal::CaptureStdout();
    loadSettings(&r.params, &r.heli, &r.settings, &r.camera, &r.input);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Loading\n");

    testing::internal::CaptureStderr();
    EXPECT_NE(saveSetting("model", "x"), 0);
    // rfind with position 0 finds the message only at the very start, so the result 0 means
    // standard error begins with it.
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("Nelze otevrit docasny soubor\n", 0), 0u);
    if (!rootHadFile) {
        EXPECT_FALSE(fs::exists("/halvex-air.cfg"));
        EXPECT_FALSE(fs::exists("/halvex-air-tmp.cfg"));
    }
}

// ---- locale independence ----

// A C++ locale whose numbers use a decimal comma; needs no system locale.
struct CommaNumpunct : std::numpunct<char> {
    // A decimal comma, a dot as the thousands separator and groups of three digits, so a stream
    // using this locale prints 1234.5 as 1.234,5.
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

class LocaleTest : public SettingsStoreTest {
protected:
    // Writes numbers as the callers format them and reads them back.
    void expectRoundTrip() {
        // Values are saved as text, loaded and compared. A store that parsed with comma rules
        // would read '120.75' as 120, as the 'cam_speed 120,5' case above shows.
        GraphicsSettings g = graphicsPreset(GraphicsLow);
        ASSERT_EQ(saveSetting("graphics_user", formatGraphicsUser(g)), 0);
        ASSERT_EQ(saveSetting("reset_pos_beach", "1.5,-2,0.3"), 0);
        ASSERT_EQ(saveSetting("cam_speed", "120.75"), 0);
        ASSERT_EQ(saveSetting("cyclic_rate", "300.5"), 0);
        Records r = load();
        // The low preset's thirteen fields must come back exactly as formatted.
        EXPECT_EQ(formatGraphicsUser(r.settings.graphics_user), "1,512,1,1,1024,1024,1,1,2048,0,0,600,1");
        ASSERT_EQ(r.settings.resetPositions.count("beach"), 1u);
        EXPECT_FLOAT_EQ(r.settings.resetPositions.at("beach")[0], 1.5f);
        EXPECT_FLOAT_EQ(r.settings.resetPositions.at("beach")[2], 0.3f);
        EXPECT_FLOAT_EQ(r.camera.camSpeed, 120.75f);
        EXPECT_NEAR(r.params.rollRateMax, 300.5f * kDeg, 1e-5);
    }
};

TEST_F(LocaleTest, NumbersIgnoreACommaDecimalCppLocale) {
    // The previous global C++ locale is restored afterwards. A failing ASSERT inside
    // expectRoundTrip returns only from that helper, so the restore still runs.
    std::locale old = std::locale::global(std::locale(std::locale::classic(), new CommaNumpunct));
    expectRoundTrip();
    std::locale::global(old);
}

TEST_F(LocaleTest, NumbersIgnoreACommaDecimalCLocale) {
    static const char* const candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "cs_CZ.UTF-8", "cs_CZ.utf8",
                                              "fr_FR.UTF-8", "fr_FR.utf8", "pl_PL.UTF-8", "ru_RU.UTF-8",
                                              "es_ES.UTF-8", "it_IT.UTF-8", "nl_NL.UTF-8", "pt_BR.UTF-8"};
    // setlocale's returned text may be overwritten by later calls, so the name is copied into a
    // string.
    std::string old = std::setlocale(LC_ALL, nullptr);
    const char* found = nullptr;
    for (const char* name : candidates) {
        // Takes the first installed locale whose C decimal point is a comma.
        if (std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point[0] == ',') {
            found = name;
            break;
        }
    }
    // Without such a locale, the original C locale is restored before skipping.
    if (!found) {
        std::setlocale(LC_ALL, old.c_str());
        GTEST_SKIP() << "no locale with a decimal comma is installed (tried de_DE.UTF-8 and others); "
                        "the C++ locale test above still runs";
    }
    // With a comma locale installed, the C++ global locale is set as well, so the round trip runs
    // under both comma rules.
    std::locale oldCpp = std::locale::global(std::locale(found));
    expectRoundTrip();
    std::locale::global(oldCpp);
    std::setlocale(LC_ALL, old.c_str());
}

}  // namespace
