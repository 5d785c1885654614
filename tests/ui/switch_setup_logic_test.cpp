// The switch and stick set-up rules: detecting a moved switch from raw states, the headspeed picks,
// the one mode-button rule, the values written to the settings file and read back, and the channel
// bars' numbers.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Settings.h"
#include "app/settings_store.h"
#include "sim/CameraState.h"
#include "sim/FlightParams.h"
#include "sim/HeliState.h"
#include "sim/InputState.h"
#include "support/temp_home.h"
#include "ui/switch_setup_logic.h"

namespace {

// Builds n off states with the listed indices switched on. For example, states(16, {0, 2, 15})
// gives 16 entries with positions 0, 2 and 15 true. The indices are not checked against n, so
// every caller keeps them below n.
std::vector<bool> states(std::size_t n, std::initializer_list<int> on) {
    std::vector<bool> v(n, false);
    for (int i : on) v[static_cast<std::size_t>(i)] = true;
    return v;
}

// Each case runs its frames through detectFunctionSwitch in order, feeding each result into the
// next call. The expected value is therefore what the last frame leaves, not what any single frame
// sees. -2 is the "nothing detected" value the loop starts from.
TEST(FunctionSwitchDetection, OnlyANewlySwitchedOnSourceCountsTheHighestWinning) {
    struct Case {
        const char* what;
        std::vector<bool> atSet;                // states when "Set" was pressed
        std::vector<std::vector<bool>> frames;  // later looks
        // The detection left after the last frame, or -2 when nothing counted.
        int expected;
    } const cases[] = {
        {"nothing moves", states(16, {}), {states(16, {}), states(16, {})}, -2},
        {"a flip on is detected", states(16, {}), {states(16, {}), states(16, {5})}, 5},
        {"held on at Set is not detected", states(16, {3}), {states(16, {3}), states(16, {3})}, -2},
        {"held on at Set counts after it was off", states(16, {3}), {states(16, {}), states(16, {3})}, 3},
        {"two in one frame: the higher wins", states(16, {}), {states(16, {2, 11})}, 11},
        {"switching off changes nothing", states(16, {}), {states(16, {4}), states(16, {})}, 4},
        {"a later flip replaces the earlier", states(16, {}), {states(16, {4}), states(16, {4, 1})}, 1},
        {"no source at Set, then one appears", states(0, {}), {states(16, {0, 9})}, 9},
        {"a joystick with fewer buttons", states(6, {}), {states(6, {5})}, 5},
    };
    for (const Case& c : cases) {
        // The baseline is built from the states at Set; a source that is on there must go off
        // before it can count.
        std::vector<bool> baseline = switchBaselineFrom(c.atSet);
        // Even an empty Set state (no source yet) gives a baseline of at least one entry.
        EXPECT_GE(baseline.size(), 1u) << c.what;
        int detected = -2;
        // Passing the previous result back in is why "switching off changes nothing" keeps 4 after
        // its all-off frame, and why a later flip to 1 replaces 4.
        for (const auto& frame : c.frames) detected = detectFunctionSwitch(frame, baseline, detected);
        EXPECT_EQ(detected, c.expected) << c.what;
        // detectFunctionSwitch grows the baseline it is given to the widest of the Set states and
        // the frames, with a floor of 1. In the "no source at Set" case it goes from 0 entries at
        // Set to 16 after its one frame.
        EXPECT_EQ(baseline.size(), std::max<std::size_t>(1, std::max(c.atSet.size(), c.frames.back().size())))
            << c.what;
    }
}

TEST(FunctionSwitchDetection, ModeSwitchBaselineForgetsEverythingOnNow) {
    // Entering detection rebuilds the baseline from the present states: a held switch does not count.
    const std::vector<bool> now = states(16, {7});
    // Switch 7 is on when the baseline is taken, so it is treated as already seen.
    std::vector<bool> baseline = switchBaselineFrom(now);
    EXPECT_EQ(detectFunctionSwitch(now, baseline, -2), -2);
    // Switching 8 on beside the held 7 is a new change, so 8 is detected while 7 still is not.
    EXPECT_EQ(detectFunctionSwitch(states(16, {7, 8}), baseline, -2), 8);
}

// The picks start at {-2, -2}. A newly pressed source fills slot 0 (IDLE 1), the next distinct one
// fills slot 1 (IDLE 3), and a third distinct one starts over. Tracing "a third restarts": frames
// {0}, {8}, {3} give {0,-2}, then {0,8}, then {3,-2}.
TEST(HeadspeedSwitchDetection, FirstNewPressIsIdle1SecondIdle3ThirdRestarts) {
    struct Case {
        const char* what;
        std::vector<bool> atSet;  // states when "Set" was pressed
        std::vector<std::vector<bool>> frames;
        std::array<int, 2> expected;
    } const cases[] = {
        {"nothing", states(16, {}), {states(16, {})}, {-2, -2}},
        {"one position", states(16, {}), {states(16, {0})}, {0, -2}},
        {"two positions", states(16, {}), {states(16, {0}), states(16, {}), states(16, {8})}, {0, 8}},
        {"the same position again changes nothing", states(16, {}), {states(16, {0}), states(16, {}), states(16, {0})},
         {0, -2}},
        {"a third restarts with itself", states(16, {}), {states(16, {0}), states(16, {8}), states(16, {3})}, {3, -2}},
        {"a pick pressed again after both are set", states(16, {}), {states(16, {0}), states(16, {8}), states(16, {0})},
         {0, 8}},
        {"two in one frame fill both, lower first", states(16, {}), {states(16, {2, 10})}, {2, 10}},
        {"held at Set does not count", states(16, {6}), {states(16, {6}), states(16, {6})}, {-2, -2}},
        {"no source at Set, then a joystick", states(0, {}), {states(12, {11})}, {11, -2}},
    };
    for (const Case& c : cases) {
        std::vector<bool> baseline = switchBaselineFrom(c.atSet);
        std::array<int, 2> picks{-2, -2};
        // The picks are updated in place each frame. Pressing an already picked source again
        // leaves them as they are: {0},{8},{0} stays {0,8}. Two sources in one frame, as in
        // {2,10}, fill both slots with the lower one first.
        for (const auto& frame : c.frames) detectHeadspeedSwitch(frame, baseline, picks);
        EXPECT_EQ(picks, c.expected) << c.what;
    }
}

// The position reads 1 when the first pick is on, 3 when only the second is on, and 2 otherwise.
// With both on the first pick wins, and an empty state list also reads as 2.
TEST(HeadspeedSwitchDetection, PositionNowAndPicksToChannels) {
    const std::array<int, 2> both{1, 9};
    EXPECT_EQ(headspeedSwitchNow(both, states(16, {1})), 1);
    EXPECT_EQ(headspeedSwitchNow(both, states(16, {9})), 3);
    EXPECT_EQ(headspeedSwitchNow(both, states(16, {1, 9})), 1);
    EXPECT_EQ(headspeedSwitchNow(both, states(16, {})), 2);
    EXPECT_EQ(headspeedSwitchNow(both, {}), 2);  // no source

    // A missing second pick (-2) becomes channel -1. So {4,-2} is stored as {4,-1}, a 2-position
    // switch.
    EXPECT_EQ(headspeedPicksToChannels({4, 12}), (std::array<int, 2>{4, 12}));
    EXPECT_EQ(headspeedPicksToChannels({4, -2}), (std::array<int, 2>{4, -1}));  // a 2-position switch

    // With true the picks start empty. With false they start from the given channels, each -1
    // turned into -2.
    EXPECT_EQ(headspeedPicksAtSet(true, 3, 11), (std::array<int, 2>{-2, -2}));
    EXPECT_EQ(headspeedPicksAtSet(false, 3, 11), (std::array<int, 2>{3, 11}));
    EXPECT_EQ(headspeedPicksAtSet(false, 3, -1), (std::array<int, 2>{3, -2}));
    EXPECT_EQ(headspeedPicksAtSet(false, -1, -1), (std::array<int, 2>{-2, -2}));
}

TEST(SwitchSources, RadioBitsJoystickButtonsAndOutOfRangeSources) {
    // The radio word is unpacked one bit per switch: 0x8005 has bits 0, 2 and 15 set, which gives
    // exactly those three switches on.
    const std::vector<bool> radio = radioSwitchStates(true, 0x8005);
    ASSERT_EQ(radio.size(), 16u);
    EXPECT_EQ(radio, states(16, {0, 2, 15}));
    // Without a radio frame every switch reads off, whatever the bits say.
    EXPECT_EQ(radioSwitchStates(false, 0xFFFF), states(16, {}));  // no frame: all off

    // Button lists longer than 64 are cut to 64 entries, so button 70 is dropped and button 3
    // kept. Shorter lists pass through unchanged.
    EXPECT_EQ(joystickSwitchStates(states(100, {3, 70})), states(64, {3}));  // only storable buttons
    EXPECT_EQ(joystickSwitchStates(states(12, {11})), states(12, {11}));

    // switchSourceOn is false for a negative index, an index past the end, or an empty state list.
    EXPECT_TRUE(switchSourceOn(radio, 15));
    EXPECT_FALSE(switchSourceOn(radio, 1));
    EXPECT_FALSE(switchSourceOn(radio, -1));
    EXPECT_FALSE(switchSourceOn(radio, 16));
    EXPECT_FALSE(switchSourceOn({}, 0));
}

TEST(SwitchModeButton, DetectionNeedsASourceTheListIsAlwaysReachable) {
    struct Case {
        bool listMode, hasSource, enabled;
    } const cases[] = {
        {true, true, true},     // Detect with a joystick or the radio link
        {true, false, false},   // Detect with nothing to detect from
        {false, true, true},    // Manual, also over the radio link
        {false, false, true},   // Manual always
    };
    // The button is disabled only when the first flag is true and there is no source. Every other
    // combination leaves it enabled.
    for (const Case& c : cases)
        EXPECT_EQ(switchModeButtonEnabled(c.listMode, c.hasSource), c.enabled) << c.listMode << c.hasSource;
}

TEST(SwitchPickGrid, EachPositionBesideItsReversedForm) {
    // Positions 0 to 7 each sit beside their reversed form at index + 8, so the grid pairs 0 with
    // 8, 1 with 9, and so on up to 7 with 15.
    const std::array<int, 16> expected{0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15};
    EXPECT_EQ(switchPickGridOrder(), expected);
    struct Case {
        int source;
        const char* label;
    } const cases[] = {{-1, "None"}, {0, "LD"}, {7, "RD"}, {8, "LD rev."}, {13, "RR rev."}, {15, "RD rev."}};
    // -1 labels as "None", and a source of 8 or more takes the label of source − 8 plus " rev.".
    // For example, 8 gives "LD rev.", matching 0's "LD".
    for (const Case& c : cases) EXPECT_EQ(switchPickLabel(c.source), c.label) << c.source;
}

TEST(SwitchSettingsValues, TextsAsWritten) {
    // Numbers are written as plain decimals joined by commas, and -1 is written out as is.
    EXPECT_EQ(headspeedSwitchValue(3, 11), "3,11");
    EXPECT_EQ(headspeedSwitchValue(5, -1), "5,-1");
    EXPECT_EQ(headspeedSwitchValue(-1, -1), "-1,-1");
    EXPECT_EQ(idleHeadspeedsValue({1800, 2100, 2415}), "1800,2100,2415");
    EXPECT_EQ(switchSourceValue(-1), "-1");
    EXPECT_EQ(switchSourceValue(12), "12");
    EXPECT_STREQ(functionSwitchKey(1), "hold_switch");
    EXPECT_STREQ(functionSwitchKey(2), "rescue_switch");
}

TEST(HeadspeedWindow, ChipPlacementAndBounds) {
    EXPECT_EQ(headspeedSwitchChip(-1, -1), "Not set - changing is off");
    EXPECT_EQ(headspeedSwitchChip(0, -1), "LD  (2-position)");
    EXPECT_EQ(headspeedSwitchChip(0, 8), "LD (reversed)  /  LD");

    // The window goes beside when x + width + gap + its own width stays below the screen width. At
    // scale 1 the gap is 14 and the width 520, so x = 100 + 600 + 14 = 714 and y stays 80.
    float x = 0.0f, y = 0.0f;
    // 100 + 600 + 14 + 520 = 1234 < 1600: beside it.
    EXPECT_TRUE(headspeedWindowBeside(100.0f, 80.0f, 600.0f, 1600.0f, 1.0f, &x, &y));
    EXPECT_FLOAT_EQ(x, 714.0f);
    EXPECT_FLOAT_EQ(y, 80.0f);
    EXPECT_FALSE(headspeedWindowBeside(100.0f, 80.0f, 600.0f, 1234.0f, 1.0f, &x, &y));  // exactly full
    // At scale 0.5 the gap and width halve: x = 100 + 600 + 7 = 707, and 707 + 260 = 967 is below
    // 1000.
    EXPECT_TRUE(headspeedWindowBeside(100.0f, 80.0f, 600.0f, 1000.0f, 0.5f, &x, &y));   // 967 < 1000
    EXPECT_FLOAT_EQ(x, 707.0f);
    EXPECT_FALSE(headspeedWindowBeside(0.0f, 0.0f, 0.0f, 4000.0f, 1.0f, &x, &y));      // never drawn

    // Values below the lower bound take the lower bound, values above the upper bound take the
    // upper bound, and values in range are kept.
    EXPECT_EQ(clampIdleHeadspeed(100, 1050, 2415), 1050);
    EXPECT_EQ(clampIdleHeadspeed(3000, 1050, 2415), 2415);
    EXPECT_EQ(clampIdleHeadspeed(1800, 1050, 2415), 1800);
}

// Values are clamped to [-1, 1]. A magnitude up to 0.003 draws no fill, while 0.0031 does but
// still rounds to 0 percent. The percent rounds to the nearest whole number: 0.125 gives 13,
// -0.994 gives -99, and 1.7 clamps to 100.
TEST(ChannelBar, ClampedValueFillAndPercent) {
    struct Case {
        float value;
        bool filled;
        int percent;
    } const cases[] = {
        {0.0f, false, 0},      {0.003f, false, 0},    {-0.003f, false, 0},  {0.0031f, true, 0},
        {0.125f, true, 13},    {-0.125f, true, -13},  {0.5f, true, 50},     {1.0f, true, 100},
        {1.7f, true, 100},     {-3.0f, true, -100},   {-0.994f, true, -99},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(channelBarFilled(c.value), c.filled) << c.value;
        EXPECT_EQ(channelBarPercent(c.value), c.percent) << c.value;
        EXPECT_GE(channelBarValue(c.value), -1.0f);
        EXPECT_LE(channelBarValue(c.value), 1.0f);
    }
    // NaN reads as 0 with no fill, and positive infinity clamps to 1.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(channelBarValue(nan), 0.0f);
    EXPECT_FALSE(channelBarFilled(nan));
    EXPECT_EQ(channelBarPercent(nan), 0);
    EXPECT_EQ(channelBarValue(std::numeric_limits<float>::infinity()), 1.0f);
}

// What the windows write, read back by the settings loader into fresh records.
class SwitchSettingsRoundTrip : public testing::Test {
protected:
    // Fresh default records that loadSettings fills, so each load shows only what the file holds.
    struct Records {
        FlightParams params;
        HeliState heli;
        Settings settings;
        CameraState camera;
        InputState input;
    };
    Records load() {
        Records r;
        // The loader's printed output is captured and thrown away so it stays out of the test log.
        testing::internal::CaptureStdout();
        loadSettings(&r.params, &r.heli, &r.settings, &r.camera, &r.input);
        testing::internal::GetCapturedStdout();
        return r;
    }
    halvex::test::ScratchConfigHome configHome_;
};

TEST_F(SwitchSettingsRoundTrip, EveryKeyTheWindowsWrite) {
    // saveSetting returns 0 on success, and every key below is checked that way before loading.
    ASSERT_EQ(saveSetting("stick_mode", "3"), 0);
    ASSERT_EQ(saveSetting(functionSwitchKey(1), switchSourceValue(12)), 0);
    ASSERT_EQ(saveSetting(functionSwitchKey(2), switchSourceValue(-1)), 0);
    ASSERT_EQ(saveSetting("sim_over_wifi", "1"), 0);
    ASSERT_EQ(saveSetting("headspeed_switch", headspeedSwitchValue(2, 10)), 0);
    // A "headspeed_" key followed by a model name loads into settings.headspeeds under that model
    // name.
    ASSERT_EQ(saveSetting(std::string("headspeed_vortex-nitro"), idleHeadspeedsValue({1500, 2100, 2400})), 0);
    Records r = load();
    EXPECT_EQ(r.input.stickMode, 3);
    EXPECT_EQ(r.input.holdChannel, 12);
    EXPECT_EQ(r.input.rescueChannel, -1);
    EXPECT_TRUE(r.settings.sim_over_wifi);
    EXPECT_EQ(r.input.headspeedChannelA, 2);
    EXPECT_EQ(r.input.headspeedChannelB, 10);
    ASSERT_EQ(r.settings.headspeeds.count("vortex-nitro"), 1u);
    EXPECT_EQ(r.settings.headspeeds.at("vortex-nitro"), (std::array<int32_t, 3>{1500, 2100, 2400}));

    // Changed again: the later value wins, "Clear" and a 2-position switch read back as written.
    ASSERT_EQ(saveSetting("sim_over_wifi", "0"), 0);
    // Saving a key again overrides the earlier value on the next load.
    ASSERT_EQ(saveSetting("headspeed_switch", headspeedSwitchValue(5, -1)), 0);
    r = load();
    EXPECT_FALSE(r.settings.sim_over_wifi);
    EXPECT_EQ(r.input.headspeedChannelA, 5);
    EXPECT_EQ(r.input.headspeedChannelB, -1);
    ASSERT_EQ(saveSetting("headspeed_switch", headspeedSwitchValue(-1, -1)), 0);
    r = load();
    EXPECT_EQ(r.input.headspeedChannelA, -1);
    EXPECT_EQ(r.input.headspeedChannelB, -1);
}

TEST_F(SwitchSettingsRoundTrip, TheHighestOfferedButtonSurvivesARestart) {
    // Detection never offers a button the file cannot hold.
    const int highest = static_cast<int>(joystickSwitchStates(std::vector<bool>(200, true)).size()) - 1;
    ASSERT_EQ(saveSetting(functionSwitchKey(1), switchSourceValue(highest)), 0);
    ASSERT_EQ(saveSetting("headspeed_switch", headspeedSwitchValue(highest, highest - 1)), 0);
    const Records r = load();
    EXPECT_EQ(r.input.holdChannel, highest);
    EXPECT_EQ(r.input.headspeedChannelA, highest);
    EXPECT_EQ(r.input.headspeedChannelB, highest - 1);
}

}  // namespace
