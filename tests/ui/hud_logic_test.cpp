// The heads-up display's rules: colour ramps, status strip items, the headspeed ring, the wind
// panel's fade and gust peak, and the wind arrow's direction on screen.
#include <cmath>
#include <string>
#include <vector>

#include <glm/ext/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "sim/HeliState.h"
#include "sim/InputState.h"
#include "ui/hud_logic.h"

namespace {

struct Rgba {
    int r, g, b, a;
};

Rgba unpack(ImU32 c) {
    return {int((c >> IM_COL32_R_SHIFT) & 0xFF), int((c >> IM_COL32_G_SHIFT) & 0xFF),
            int((c >> IM_COL32_B_SHIFT) & 0xFF), int((c >> IM_COL32_A_SHIFT) & 0xFF)};
}

void expectColour(ImU32 got, Rgba want, const std::string& what) {
    const Rgba g = unpack(got);
    EXPECT_EQ(g.r, want.r) << what;
    EXPECT_EQ(g.g, want.g) << what;
    EXPECT_EQ(g.b, want.b) << what;
    EXPECT_EQ(g.a, want.a) << what;
}

TEST(HeadspeedDeviationColour, GreenOnTargetAmberAtTenRedFromTwentyFivePercent) {
    struct Case {
        float target, rpm;
        int alpha;
        Rgba want;
    } const cases[] = {
        {2000, 2000, 230, {80, 225, 120, 230}}, {2000, 1800, 255, {255, 190, 40, 255}},  // 10 % low: amber
        {2000, 2200, 255, {255, 190, 40, 255}},                                          // 10 % high: amber
        {2000, 1500, 60, {255, 70, 40, 60}},                                             // 25 % off: red
        {2000, 0, 255, {255, 70, 40, 255}},                                              // far off stays red
        {2000, 1900, 255, {167, 207, 80, 255}},                                          // 5 %: halfway, truncated
        {2000, 1650, 255, {255, 130, 40, 255}},                                          // 17.5 %: green lowered by 60
        {1, 0, 255, {255, 70, 40, 255}},     // no governor target (1 rpm) and a stopped rotor
        {0, 2000, 255, {255, 70, 40, 255}},  // a target that is not positive reads as far off
    };
    for (const Case& c : cases)
        expectColour(headspeedDeviationColour(c.target, c.rpm, c.alpha), c.want,
                     std::to_string(c.rpm) + " of " + std::to_string(c.target));
}

TEST(WindSpeedColour, RampsFromCalmGreenToStrongRed) {
    struct Case {
        float v;
        Rgba want;
    } const cases[] = {
        {-1, {80, 225, 120, 200}}, {0, {80, 225, 120, 200}}, {3, {167, 207, 80, 200}}, {6, {255, 190, 40, 200}},
        {9, {255, 130, 40, 200}},  {12, {255, 70, 40, 200}}, {20, {255, 70, 40, 200}},
    };
    for (const Case& c : cases) expectColour(windSpeedColour(c.v, 200), c.want, std::to_string(c.v) + " m/s");
}

std::vector<std::string> texts(const std::vector<HudPill>& items) {
    std::vector<std::string> out;
    for (const HudPill& p : items) out.push_back(p.text);
    return out;
}

TEST(TrainingHudItems, CollectedInOrderAndOnlyRescueAndHoldDuringReplay) {
    InputState input;
    HeliState heli;
    EXPECT_TRUE(trainingHudItems(input, heli, false).empty());

    input.trainerMode = 2;
    input.noCrashes = true;
    input.wind = true;
    input.randomFailures = true;
    heli.failure = FailureCanopyLost;
    heli.rescueActive = true;
    input.hold = true;
    const std::vector<HudPill> all = trainingHudItems(input, heli, false);
    EXPECT_EQ(texts(all), (std::vector<std::string>{"TRAINING: PITCH", "TRAINING: NO CRASHES", "TRAINING: WIND",
                                                    "TRAINING: RANDOM FAILURE (%d/%d PASSED)", "FAILURE: CANOPY LOST",
                                                    "RESCUE", "THROTTLE HOLD"}));
    EXPECT_TRUE(all[3].failureCounts);
    expectColour(all[0].fill, {40, 120, 220, 235}, "training is blue");
    expectColour(all[4].fill, {220, 40, 35, 235}, "failure is red");
    expectColour(all[6].fill, {230, 150, 20, 235}, "hold is orange");

    EXPECT_EQ(texts(trainingHudItems(input, heli, true)), (std::vector<std::string>{"RESCUE", "THROTTLE HOLD"}));

    heli.crashed = true;  // the switch stays on, the pill goes
    EXPECT_EQ(texts(trainingHudItems(input, heli, true)), (std::vector<std::string>{"RESCUE"}));
}

TEST(TrainingHudItems, TrainerTextsAndFailureResults) {
    struct Case {
        int mode;
        const char* text;
    } const modes[] = {
        {1, "TRAINING: CYCLIC"}, {2, "TRAINING: PITCH"}, {3, "TRAINING: RUDDER"}, {7, "TRAINING: RUDDER"}};
    for (const Case& c : modes) {
        InputState input;
        input.trainerMode = c.mode;
        EXPECT_EQ(texts(trainingHudItems(input, HeliState{}, false)), std::vector<std::string>{c.text});
    }
    struct Result {
        int result;
        float time;
        std::vector<std::string> want;
    } const results[] = {
        {1, 2.0f, {"TRAINING: RANDOM FAILURE (%d/%d PASSED)", "PASSED"}},
        {-1, 2.0f, {"TRAINING: RANDOM FAILURE (%d/%d PASSED)", "FAILED"}},
        {1, 0.0f, {"TRAINING: RANDOM FAILURE (%d/%d PASSED)"}},
        {0, 2.0f, {"TRAINING: RANDOM FAILURE (%d/%d PASSED)"}},
    };
    for (const Result& r : results) {
        InputState input;
        input.randomFailures = true;
        HeliState heli;
        heli.lastFailureResult = r.result;
        heli.failureResultTime = r.time;
        EXPECT_EQ(texts(trainingHudItems(input, heli, false)), r.want) << r.result << " " << r.time;
    }
}

TEST(HudNames, PresetsIndexedSafely) {
    EXPECT_STREQ(windPresetName(0), "CALM");
    EXPECT_STREQ(windPresetName(3), "STRONG");
    EXPECT_STREQ(windPresetName(-1), "CALM");
    EXPECT_STREQ(windPresetName(9), "STRONG");
}

TEST(HeadspeedHistoryRing, FirstSampleAtOnceThenOneEveryThirtiethOfASecond) {
    HeadspeedHistory h;
    sampleHeadspeed(h, 1500.0f, 0.5f);  // the first call stores at once, whatever the step
    EXPECT_EQ(h.count, 1);
    EXPECT_FLOAT_EQ(headspeedSample(h, 0), 1500.0f);
    EXPECT_FLOAT_EQ(h.accumulator, 0.0f);

    sampleHeadspeed(h, 1600.0f, 0.02f);  // not yet a whole period
    EXPECT_EQ(h.count, 1);
    sampleHeadspeed(h, 1700.0f, 0.02f);  // 0.04 s: one sample
    EXPECT_EQ(h.count, 2);
    EXPECT_FLOAT_EQ(headspeedSample(h, 1), 1700.0f);

    sampleHeadspeed(h, 1800.0f, 0.1f);  // a long frame: several equal samples
    EXPECT_EQ(h.count, 5);
    for (int i = 2; i < 5; ++i) EXPECT_FLOAT_EQ(headspeedSample(h, i), 1800.0f);

    sampleHeadspeed(h, -50.0f, 1.0f / 30.0f);  // negative reads as 0
    EXPECT_FLOAT_EQ(headspeedSample(h, h.count - 1), 0.0f);
}

TEST(HeadspeedHistoryRing, WrapsAtEightSecondsAndKeepsOrder) {
    HeadspeedHistory h;
    sampleHeadspeed(h, 0.0f, 0.0f);
    for (int i = 1; i < 300; ++i) sampleHeadspeed(h, float(i), kHeadspeedSamplePeriod * 1.0001f);
    EXPECT_EQ(h.count, kHeadspeedSamples);
    EXPECT_FLOAT_EQ(headspeedSample(h, kHeadspeedSamples - 1), 299.0f);  // newest
    EXPECT_FLOAT_EQ(headspeedSample(h, 0), 60.0f);                       // oldest kept
    EXPECT_FLOAT_EQ(headspeedGraphScale(h, 100.0f), 1.05f * 299.0f);
    EXPECT_FLOAT_EQ(headspeedGraphScale(h, 1000.0f), 1250.0f);

    // A pause of minutes refills the ring once instead of looping for every missed sample.
    sampleHeadspeed(h, 42.0f, 600.0f);
    EXPECT_EQ(h.count, kHeadspeedSamples);
    EXPECT_FLOAT_EQ(headspeedSample(h, 0), 42.0f);
    EXPECT_LT(h.accumulator, kHeadspeedSamplePeriod);
    sampleHeadspeed(h, 43.0f, std::nanf(""));  // a broken step adds nothing
    EXPECT_LT(h.accumulator, kHeadspeedSamplePeriod);
}

TEST(WindHudFade, FadesInAndOutAndForgetsThePeakWhenHidden) {
    WindHudState w;
    EXPECT_TRUE(updateWindHudFade(w, true, 0.1f));  // 0 -> 0.4
    EXPECT_NEAR(w.fade, 0.4f, 1e-6f);
    EXPECT_TRUE(updateWindHudFade(w, true, 1.0f));  // step capped at 1
    EXPECT_FLOAT_EQ(w.fade, 1.0f);
    w.gustPeak = 7.0f;
    int frames = 0;
    while (updateWindHudFade(w, false, 1.0f / 60.0f)) ++frames;
    EXPECT_GT(frames, 10);  // about a quarter of a second or more
    EXPECT_LT(w.fade, 0.01f);
    EXPECT_FLOAT_EQ(w.gustPeak, 0.0f);
}

TEST(GustPeak, HeldFifteenSecondsThenSinksTwoPercentAFrame) {
    WindHudState w;
    updateGustPeak(w, 8.0f, 0.1f);
    EXPECT_FLOAT_EQ(w.gustPeak, 8.0f);
    for (int i = 0; i < 149; ++i) updateGustPeak(w, 5.0f, 0.1f);  // 14.9 s
    EXPECT_FLOAT_EQ(w.gustPeak, 8.0f);
    updateGustPeak(w, 5.0f, 0.2f);  // past 15 s
    EXPECT_FLOAT_EQ(w.gustPeak, 8.0f * 0.98f);
    for (int i = 0; i < 100; ++i) updateGustPeak(w, 5.0f, 0.1f);
    EXPECT_FLOAT_EQ(w.gustPeak, 5.0f);  // never below the current speed
    EXPECT_LT(w.gustPeakAge, 15.0f);    // the age started again
    updateGustPeak(w, 9.0f, 0.1f);      // a new gust sets the peak at once
    EXPECT_FLOAT_EQ(w.gustPeak, 9.0f);
    EXPECT_FLOAT_EQ(w.gustPeakAge, 0.0f);
}

TEST(WindArrowDirection, AwayFromThePilotPointsUpFromTheRightPointsLeft) {
    // Camera at the origin looking along -z (identity view): forward (0, -1), right (1, 0) in (x, z).
    const glm::mat4 identity(1.0f);
    struct Case {
        const char* what;
        float comesFrom;  // radians: (sin, cos) in (x, z) is where the air comes from
        glm::vec2 want;
    } const cases[] = {
        {"from behind the pilot (+z), moving away: up", 0.0f, {0.0f, -1.0f}},
        {"from in front (-z), moving toward the pilot: down", 3.14159265f, {0.0f, 1.0f}},
        {"from the pilot's right (+x): left", 1.5707963f, {-1.0f, 0.0f}},
        {"from the left (-x): right", -1.5707963f, {1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        const glm::vec2 d = windArrowDirection(identity, c.comesFrom);
        EXPECT_NEAR(d.x, c.want.x, 1e-5f) << c.what;
        EXPECT_NEAR(d.y, c.want.y, 1e-5f) << c.what;
    }
    // Turning the camera to look along +x makes +z the pilot's right: wind from +z points left.
    const glm::mat4 lookX = glm::lookAt(glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::vec2 d = windArrowDirection(lookX, 0.0f);
    EXPECT_NEAR(d.x, -1.0f, 1e-5f);
    EXPECT_NEAR(d.y, 0.0f, 1e-5f);
}

}  // namespace
