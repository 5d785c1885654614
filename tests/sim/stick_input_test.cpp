// Stick and switch input: deadband and expo, stick modes, switches, headspeeds, and the joystick
// path through SDL's virtual joysticks.
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/Settings.h"
#include "sim/FlightParams.h"
#include "sim/InputState.h"
#include "sim/radio_link.h"
#include "sim/stick_input.h"
#include "support/radio_test_client.h"

namespace {

// Tests the path from raw stick values to the InputState that the flight model reads. shapeStick
// applies the deadband and expo. applyRawSticks maps six axes and up to 64 buttons onto controls
// and switches according to the stick mode. readSticks takes its raw values from the network radio
// link or an SDL joystick. The headspeed functions turn the switch position into a target rotor
// rpm, using per-model lists clamped to limits derived from the rated rpm. Radio tests reset the
// link before and after, and joystick tests run inside a fixture that owns SDL's joystick
// subsystem.
constexpr float kTol = 1e-6f;

// Gives the expected value after the 0.001 deadband. The magnitude is reduced by 0.001 and
// rescaled by 1/0.999, so full deflection still gives 1. For example, 0.5 becomes 0.499/0.999 =
// 0.4995. It is only meaningful above the deadband, because it never returns 0.
float deadbanded(float v) { return (v > 0.0f ? v - 0.001f : v + 0.001f) / 0.999f; }

TEST(StickShape, DeadbandAndExpo) {
    struct Row {
        float raw;
        int expo;
        float expected;
    };
    // The expo blends linear and cubic as u*(1-e) + u^3*e with e = expo/100. The expo 30 row is
    // therefore 0.7u + 0.3u^3 on the deadbanded u.
    const float half = deadbanded(0.5f);
    // Inputs of ±0.0009 lie inside the 0.001 deadband and give 0 for any expo. Full deflection
    // gives ±1 for every expo.
    const Row rows[] = {
        {0.0009f, 0, 0.0f},
        {-0.0009f, 100, 0.0f},
        {0.0f, 30, 0.0f},
        {1.0f, 0, 1.0f},
        {1.0f, 30, 1.0f},
        {1.0f, 100, 1.0f},
        {-1.0f, 30, -1.0f},
        {0.5f, 0, half},                                   // linear
        {0.5f, 100, half * half * half},                   // cube
        {-0.5f, 30, -(half * 0.7f + half * half * half * 0.3f)},
        {0.5f, 250, half * half * half},                   // expo above 100 counts as 100
        {0.5f, -40, half},                                 // expo below 0 counts as 0
    };
    for (const Row& r : rows) {
        EXPECT_NEAR(shapeStick(r.raw, r.expo), r.expected, kTol) << r.raw << " expo " << r.expo;
    }
}

// Axis i carries (i + 1) x 4000 so every axis is told apart by its value.
RawSticks distinctAxes() {
    RawSticks raw;
    // The values run from 4000 to 24000, all within int16 range.
    for (int i = 0; i < 6; ++i) raw.axes[i] = static_cast<int16_t>((i + 1) * 4000);
    return raw;
}

// This is the normalised value of axis i before the deadband. For example, axis(0) = 4000/32767 ≈
// 0.122.
float axis(int i) { return (i + 1) * 4000 / 32767.0f; }

TEST(StickMapping, EveryStickModeRow) {
    struct Row {
        int mode;
        float elevator, aileron, rudder, collective;  // signed raw values before deadband
    };
    // Modes 0 and 7 lie outside 1..4. Both produce the same layout, which matches none of the four
    // rows above it.
    const Row rows[] = {
        {1, axis(1), axis(3), -axis(0), axis(4)},
        {2, -axis(4), axis(3), -axis(0), -axis(1)},
        {3, axis(1), axis(0), -axis(3), axis(4)},
        {4, -axis(4), axis(0), -axis(3), -axis(1)},
        {0, -axis(1), axis(3), -axis(0), -axis(4)},
        {7, -axis(1), axis(3), -axis(0), -axis(4)},
    };
    for (const Row& r : rows) {
        InputState in;
        in.stickMode = r.mode;
        // With both expos at 0 only the deadband acts, so the expected cyclic and rudder values
        // are deadbanded(raw).
        in.cyclicExpo = 0;
        in.rudderExpo = 0;
        applyRawSticks(distinctAxes(), &in);
        EXPECT_NEAR(in.elevator, deadbanded(r.elevator), kTol) << "mode " << r.mode;
        EXPECT_NEAR(in.aileron, deadbanded(r.aileron), kTol) << "mode " << r.mode;
        EXPECT_NEAR(in.rudder, deadbanded(r.rudder), kTol) << "mode " << r.mode;
        // The collective is compared to the raw normalised value without deadbanded, because it is
        // passed on linearly.
        EXPECT_NEAR(in.collective, r.collective, kTol) << "mode " << r.mode;
    }
}

TEST(StickMapping, CollectiveIsLinearAndSparesAreCleared) {
    RawSticks raw;
    // 16/32767 ≈ 0.00049, which lies inside the 0.001 deadband that the other controls would zero.
    raw.axes[1] = 16;  // mode 2: collective = -axis 1
    InputState in;
    in.spare = 9;
    // The assertion confirms that reservedValue starts at 80, so the zero checked below proves
    // that applyRawSticks cleared it.
    ASSERT_EQ(in.reservedValue, 80);
    applyRawSticks(raw, &in);
    EXPECT_FLOAT_EQ(in.collective, -16.0f / 32767.0f);  // below the deadband, passed on unchanged
    EXPECT_EQ(in.spare, 0);
    EXPECT_EQ(in.reservedValue, 0);

    raw.axes[4] = 20000;  // expo 30 applies to the cyclic
    in.cyclicExpo = 30;
    applyRawSticks(raw, &in);
    // The expected value comes from shapeStick itself, so the elevator path must go through the
    // same shaping as the direct calls above.
    EXPECT_NEAR(in.elevator, shapeStick(-20000.0f / 32767.0f, 30), kTol);
}

TEST(StickMapping, AxisIsDividedBy32767Exactly) {
    // Values where a multiplication by the reciprocal would land one ulp off.
    for (int16_t value : {int16_t(513), int16_t(-517), int16_t(529), int16_t(32767), int16_t(-32768)}) {
        RawSticks raw;
        raw.axes[1] = value;  // mode 2: collective = - axis 1, no deadband or expo
        InputState in;
        applyRawSticks(raw, &in);
        EXPECT_EQ(in.collective, -(float(value) / 32767.0f)) << value;
    }
}

TEST(StickMapping, SwitchesReadTheirButtons) {
    struct Row {
        const char* name;
        uint64_t buttons;
        int buttonCount;
        int holdChannel, rescueChannel;
        bool hold, rescue;
    };
    // Bit i of buttons is button i. A channel of -1 disables a switch. A channel at or beyond
    // buttonCount reads as off even when its bit is set, as rows 4 and 5 show.
    const Row rows[] = {
        {"both on", 0b1000'0001, 16, 0, 7, true, true},
        {"none on", 0, 16, 0, 7, false, false},
        {"no hold switch", 0xFFFF, 16, -1, 7, false, true},
        {"rescue beyond the radio's 16", uint64_t{1} << 20, 16, 0, 20, false, false},
        {"rescue beyond a joystick's buttons", 0b1000'0000, 4, 0, 7, false, false},
        {"high button of a big joystick", uint64_t{1} << 40, 64, 40, -1, true, false},
    };
    for (const Row& r : rows) {
        RawSticks raw;
        raw.buttons = r.buttons;
        raw.buttonCount = r.buttonCount;
        InputState in;
        in.holdChannel = r.holdChannel;
        in.rescueChannel = r.rescueChannel;
        applyRawSticks(raw, &in);
        EXPECT_EQ(in.hold, r.hold) << r.name;
        EXPECT_EQ(in.rescue, r.rescue) << r.name;
    }
}

TEST(StickMapping, HeadspeedSwitchPrecedence) {
    struct Row {
        int channelA, channelB;
        uint64_t buttons;
        int position;
    };
    // Button A on gives position 0, otherwise button B on gives 2, and neither gives 1. With both
    // channels at -1 the position is 1 even when every button is pressed.
    const Row rows[] = {
        {2, 3, 0b1100, 0},  // both on: A wins
        {2, 3, 0b0100, 0},
        {2, 3, 0b1000, 2},
        {2, 3, 0, 1},
        {-1, 3, 0b1000, 2},  // only B set
        {-1, 3, 0, 1},
        {-1, -1, 0xFF, 1},
    };
    for (const Row& r : rows) {
        RawSticks raw;
        raw.buttons = r.buttons;
        raw.buttonCount = 16;
        InputState in;
        in.headspeedChannelA = r.channelA;
        in.headspeedChannelB = r.channelB;
        // 7 is not a possible result, so every row proves that applyRawSticks wrote the position.
        in.headspeedPosition = 7;
        applyRawSticks(raw, &in);
        EXPECT_EQ(in.headspeedPosition, r.position) << r.channelA << "," << r.channelB << " " << r.buttons;
    }
}

TEST(StickMapping, WithoutARadioFrameEverythingIsOff) {
    // After the reset and with a null joystick there is no input source. The controls and both
    // switches go to zero, but the headspeed position is kept.
    resetRadioLinkForTests();  // status off: no frame to read
    InputState in;
    in.elevator = in.aileron = in.rudder = in.collective = 0.7f;
    in.hold = in.rescue = true;
    in.headspeedChannelA = 1;
    in.headspeedPosition = 2;
    readSticks(nullptr, &in);
    EXPECT_EQ(in.elevator, 0.0f);
    EXPECT_EQ(in.aileron, 0.0f);
    EXPECT_EQ(in.rudder, 0.0f);
    EXPECT_EQ(in.collective, 0.0f);
    EXPECT_FALSE(in.hold);
    EXPECT_FALSE(in.rescue);
    EXPECT_EQ(in.headspeedPosition, 2) << "keeps its last position";
}

TEST(StickMapping, NetworkRadioStandsInForTheJoystick) {
    resetRadioLinkForTests();
    // A port of 0 means no free loopback port was found.
    const uint16_t port = halvex::test::freeLoopbackPort();
    ASSERT_NE(port, 0);
    // The port is passed in through the environment and must be set before the link is enabled.
    setenv("HALVEXAIR_RADIO_PORT", std::to_string(port).c_str(), 1);
    setRadioLinkEnabled(true);

    // Channel 3 is axis 0 (x2), channel 2 axis 1 (x-2); channels 6, 7 and 12 set buttons 0, 1 and 7
    // at their high end, channel 12's low end would set button 15.
    int16_t channels[19] = {};
    // Axis 0 becomes 16000 x 2 = 32000 and axis 1 becomes 5000 x -2 = -10000. In mode 2 that gives
    // a rudder of -32000/32767, deadbanded and shaped with expo 30, and a collective of
    // 10000/32767.
    channels[3] = 16000;
    channels[2] = 5000;
    channels[6] = 10000;
    channels[7] = 10000;
    channels[12] = 10000;
    halvex::test::RadioTestClient client;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool delivered = false;
    // Connecting and receiving are not synchronous, so the frame is resent every 20 ms until the
    // link reports it or 5 s pass.
    while (!delivered && std::chrono::steady_clock::now() < deadline) {
        if (!client.connected()) client.connect(port, 200);
        if (client.connected()) client.send(halvex::test::encodeRadioChannels(channels));
        int16_t axes[6] = {};
        uint16_t switches = 0;
        // Checking axis 0 for 32000, not just the return value, makes sure the frame read is the
        // one sent here.
        delivered = readRadioLinkChannels(axes, &switches) && axes[0] == 32000;
        if (!delivered) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(delivered) << "no frame from the network radio";

    InputState in;  // mode 2: rudder = - axis 0, collective = - axis 1; hold button 0, rescue button 7
    // Button 15 stays off (channel 12 is at its high end and sets button 7), while button 1 is on
    // through channel 7. So A is off, B is on, and the position is 2.
    in.headspeedChannelA = 15;
    in.headspeedChannelB = 1;
    readSticks(nullptr, &in);
    const float u = deadbanded(-32000.0f / 32767.0f);
    EXPECT_NEAR(in.rudder, 0.7f * u + 0.3f * u * u * u, kTol);
    EXPECT_NEAR(in.collective, 10000.0f / 32767.0f, kTol);
    EXPECT_EQ(in.elevator, 0.0f);
    EXPECT_EQ(in.aileron, 0.0f);
    EXPECT_TRUE(in.hold);
    EXPECT_TRUE(in.rescue);
    EXPECT_EQ(in.headspeedPosition, 2);

    // The network radio's buttons are numbered 0 to 15, so channel 16 is out of range and hold
    // reads off.
    in.holdChannel = 16;  // the network radio has 16 buttons
    readSticks(nullptr, &in);
    EXPECT_FALSE(in.hold);

    // The cleanup restores the link and the environment so that later tests start with no radio.
    client.close();
    resetRadioLinkForTests();
    unsetenv("HALVEXAIR_RADIO_PORT");
}

TEST(StickMapping, RadioChannelToButtonTable) {
    // Channels 6 to 13 map to buttons 0 to 5 in order, then channels 12 and 13 map to 7 and 6. Any
    // channel outside 6..13 gives -1.
    const int expected[] = {0, 1, 2, 3, 4, 5, 7, 6};
    for (int channel = 6; channel <= 13; ++channel) {
        EXPECT_EQ(radioChannelButton(channel), expected[channel - 6]) << channel;
    }
    EXPECT_EQ(radioChannelButton(5), -1);
    EXPECT_EQ(radioChannelButton(14), -1);
    EXPECT_EQ(radioChannelButton(-7), -1);
}

TEST(Headspeed, LimitsAndPerModelValues) {
    FlightParams params;  // rated 2100
    // The minimum is half the rated rpm and the maximum is 1.15 times it: 2100 gives 1050 and
    // 2415.
    EXPECT_EQ(minHeadspeed(&params), 1050);
    EXPECT_EQ(maxHeadspeed(&params), 2415);
    params.ratedRpm = 2101.0f;
    EXPECT_EQ(minHeadspeed(&params), 1051);  // 1050.5 rounds away from zero
    params.ratedRpm = 2100.0f;

    Settings settings;
    settings.model = "falcon";
    // With no entry for the model, all three positions use the rated 2100. Once the model has an
    // entry, each value is clamped to [1050, 2415], so 100 becomes 1050 and 3000 becomes 2415; the
    // entry for another model has no effect.
    EXPECT_EQ(modelHeadspeeds(&settings, &params), (std::array<int, 3>{2100, 2100, 2100}));
    settings.headspeeds["falcon"] = {100, 1800, 3000};
    settings.headspeeds["other"] = {1500, 1500, 1500};
    EXPECT_EQ(modelHeadspeeds(&settings, &params), (std::array<int, 3>{1050, 1800, 2415}));
}

TEST(Headspeed, TargetBySwitches) {
    FlightParams params;
    // With neither switch channel set, the target is the governor rpm 1950. With either channel
    // set, the position picks from the model's list.
    params.govRpm = 1950.0f;
    Settings settings;
    settings.model = "falcon";
    settings.headspeeds["falcon"] = {1600, 1800, 2000};
    struct Row {
        int channelA, channelB, position;
        float expected;
    };
    const Row rows[] = {
        {-1, -1, 0, 1950.0f},  // no switch: the governor rpm
        {-1, -1, 2, 1950.0f},
        {4, -1, 0, 1600.0f},
        {4, 5, 1, 1800.0f},
        {-1, 5, 2, 2000.0f},  // only B set
        {-1, 5, 1, 1800.0f},
        {4, 5, 9, 2000.0f},   // position clamped to 0..2
        {4, 5, -3, 1600.0f},
    };
    for (const Row& r : rows) {
        InputState in;
        in.headspeedChannelA = r.channelA;
        in.headspeedChannelB = r.channelB;
        in.headspeedPosition = r.position;
        EXPECT_EQ(targetHeadspeed(&settings, &params, &in), r.expected)
            << r.channelA << "," << r.channelB << " @" << r.position;
    }
    // A zero governor rpm from the settings counts as 1 rpm.
    params.govRpm = 0.0f;
    InputState none;
    // The test below passes a zero governor rpm with no switch channels set.
    EXPECT_EQ(targetHeadspeed(&settings, &params, &none), 1.0f);
}

// SDL with only virtual joysticks; each test attaches what it needs.
class VirtualJoystick : public testing::Test {
protected:
    void SetUp() override {
        // The dummy video driver lets the subsystem start without a display. Turning HIDAPI off
        // leaves only the devices that SDL lists without it.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_JOYSTICK_HIDAPI", "0", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        // This clears the state that openJoystick keeps between calls, including the device count
        // it last listed, so the listing test starts fresh.
        resetStickInputState();
    }
    void TearDown() override {
        // Handles are closed before their virtual devices are detached.
        for (SDL_Joystick* j : opened_) SDL_JoystickClose(j);
        while (SDL_NumJoysticks() > 0) {
            // The loop stops on a failed detach, so a device at index 0 that cannot be detached
            // cannot make it spin forever.
            if (SDL_JoystickDetachVirtual(0) != 0) break;
        }
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    // Attaches a game-controller device with 6 axes, 16 buttons and no hats, matching the six axes
    // and 16 buttons that the mapping reads.
    int attach() { return SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 16, 0); }
    SDL_Joystick* open() {
        // Successful opens are recorded so that TearDown closes them.
        SDL_Joystick* j = openJoystick();
        if (j) opened_.push_back(j);
        return j;
    }
    std::vector<SDL_Joystick*> opened_;
};

TEST_F(VirtualJoystick, NoneAttachedOpensNothingSilently) {
    // A real device would shift the indices and counts these tests depend on.
    if (SDL_NumJoysticks() != 0) GTEST_SKIP() << "a real joystick is attached";
    testing::internal::CaptureStdout();
    EXPECT_EQ(openJoystick(), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(VirtualJoystick, ListsOnceAndOpensTheFirst) {
    if (SDL_NumJoysticks() != 0) GTEST_SKIP() << "a real joystick is attached";
    ASSERT_GE(attach(), 0) << SDL_GetError();
    ASSERT_GE(attach(), 0) << SDL_GetError();
    ASSERT_EQ(SDL_NumJoysticks(), 2);

    testing::internal::CaptureStdout();
    SDL_Joystick* first = open();
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SDL_JoystickInstanceID(first), SDL_JoystickGetDeviceInstanceID(0));
    EXPECT_NE(out.find("> Joystick 0: \""), std::string::npos) << out;
    EXPECT_NE(out.find("> Joystick 1: \""), std::string::npos) << out;
    EXPECT_NE(out.find("(vendor 0000 product 0000)"), std::string::npos) << out;
    EXPECT_NE(out.find("> Using Joystick: "), std::string::npos) << out;

    // With the device count unchanged since the last call, the second open prints only the device
    // in use.
    testing::internal::CaptureStdout();
    open();
    const std::string again = testing::internal::GetCapturedStdout();
    EXPECT_EQ(again.find("> Joystick"), std::string::npos) << "same count: not listed again";
    EXPECT_NE(again.find("> Using Joystick: "), std::string::npos);

    ASSERT_GE(attach(), 0);
    testing::internal::CaptureStdout();
    open();
    const std::string changed = testing::internal::GetCapturedStdout();
    EXPECT_NE(changed.find("> Joystick 2: \""), std::string::npos) << "count changed: listed again";
}

TEST_F(VirtualJoystick, ReadsAxesAndButtonsByMode) {
    if (SDL_NumJoysticks() != 0) GTEST_SKIP() << "a real joystick is attached";
    ASSERT_GE(attach(), 0) << SDL_GetError();
    testing::internal::CaptureStdout();
    SDL_Joystick* joystick = open();
    testing::internal::GetCapturedStdout();
    ASSERT_NE(joystick, nullptr);

    // Axis 0 at -32767 gives a rudder of +1, and axis 3 at 32767 gives an aileron of +1. Axis 1 at
    // -16384 gives a collective of 16384/32767, and axis 4 at 20 falls inside the deadband.
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(joystick, 0, -32767), 0);
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(joystick, 1, -16384), 0);
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(joystick, 3, 32767), 0);
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(joystick, 4, 20), 0);
    ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick, 0, SDL_PRESSED), 0);
    // Button 0 is hold. Button 3 is headspeed channel B, with A on button 2 not pressed, so the
    // position becomes 2.
    ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick, 3, SDL_PRESSED), 0);

    InputState in;  // mode 2, hold on button 0, rescue on button 7
    in.headspeedChannelA = 2;
    in.headspeedChannelB = 3;
    readSticks(joystick, &in);
    EXPECT_NEAR(in.rudder, 1.0f, kTol);                      // - axis 0
    EXPECT_NEAR(in.collective, 16384.0f / 32767.0f, kTol);   // - axis 1
    EXPECT_NEAR(in.aileron, 1.0f, kTol);                     // axis 3
    EXPECT_EQ(in.elevator, 0.0f);                            // - axis 4, inside the deadband
    EXPECT_TRUE(in.hold);
    EXPECT_FALSE(in.rescue);
    EXPECT_EQ(in.headspeedPosition, 2);

    // Mode 1 moves the collective to axis 4 and the elevator to axis 1. The elevator still uses
    // the default cyclic expo of 30.
    in.stickMode = 1;  // collective on axis 4, elevator on axis 1
    readSticks(joystick, &in);
    EXPECT_NEAR(in.collective, 20.0f / 32767.0f, kTol);
    EXPECT_NEAR(in.elevator, shapeStick(-16384.0f / 32767.0f, 30), kTol);
}

}  // namespace
