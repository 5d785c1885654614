// Wind and gusts: the height profile, the weather schedule, fades, direction changes, gusts and
// lulls, and the wind's effect on the helicopter. Scripted draws stand in for the generator where
// a case needs particular random values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <tuple>
#include <vector>

#include "app/Settings.h"
#include "sim/FlightParams.h"
#include "sim/HeliState.h"
#include "sim/InputState.h"
#include "sim/flight_model.h"
#include "sim/wind.h"
#include "support/sim_rig.h"
#include "world/terrain.h"
#include "world/trees.h"

namespace {

// kPi is a float approximation of pi, and kDegree converts the degree values in the direction
// cases to radians.
constexpr float kPi = 3.14159265f;
constexpr float kDegree = kPi / 180.0f;

// The 32-bit draw that gives U = u.
uint32_t drawFor(double u) { return static_cast<uint32_t>(u * 4294967296.0); }

// Draws handed out in order; running past the end fails the test.
struct ScriptedDraws {
    // The 32-bit values that the source installed by script returns, one per call and in this
    // order.
    std::vector<uint32_t> draws;
    // The index of the next draw to return; drawsLeft compares it with the size to check that
    // every scripted draw was used.
    size_t next = 0;
};

// Two draws that give a normal value of exactly 0 (u1 = 0.5, u2 = 0).
const std::vector<double> kZeroNormal = {0.75, 0.5};

// Each test gets a fresh fixture. SetUp clears any seed or scripted source left in the wind
// generator and resets terrain and flight model state. TearDown resets the generator and terrain
// again, so a scripted lambda never outlives its test.
class Wind : public testing::Test {
protected:
    void SetUp() override {
        resetWindRandom();
        resetWorldTerrain();
        resetFlightModelState();
    }
    void TearDown() override {
        resetWindRandom();
        resetWorldTerrain();
    }

    // Replaces the generator by the given U values, in order.
    void script(const std::vector<double>& us) {
        // Shared ownership lets the lambda handed to setWindDrawSource and the fixture's scripted_
        // see the same counter. drawsLeft can then read how far the code under test got after the
        // call returns.
        auto draws = std::make_shared<ScriptedDraws>();
        for (double u : us) draws->draws.push_back(drawFor(u));
        scripted_ = draws;
        setWindDrawSource([draws]() -> uint32_t {
            // Reading past the end records a nonfatal failure and returns a fixed value, so the
            // test goes on and reports every expectation rather than reading out of range.
            if (draws->next >= draws->draws.size()) {
                ADD_FAILURE() << "more draws than scripted";
                return drawFor(0.75);
            }
            // Post-increment returns the current draw and then advances, so draws come out
            // strictly in script order.
            return draws->draws[draws->next++];
        });
    }
    // Every normal draw gives 0, so the noise only decays; no uniform draws may happen.
    void zeroNoise() {
        // The counter lives in the mutable lambda, so the source alternates 0.75 and 0.5 for as
        // long as the test runs. Each pair is the zero-normal pair, so every normal draw comes out
        // as exactly 0.
        setWindDrawSource([n = 0]() mutable -> uint32_t { return drawFor(kZeroNormal[n++ % 2]); });
    }
    // This is only meaningful after script in the same test. In a fresh fixture scripted_ is null,
    // so a test that only seeds or uses zeroNoise must not call it.
    size_t drawsLeft() const { return scripted_->draws.size() - scripted_->next; }

    // The same object the active draw-source lambda holds; it is replaced on each call to script.
    std::shared_ptr<ScriptedDraws> scripted_;
};

// Every field of a WindState, for whole-record comparisons.
auto windFields(const WindState& w) {
    // Packing every field into a tuple lets == compare whole records field by field. A NaN in any
    // field makes the records compare unequal.
    return std::make_tuple(w.running, w.preset, w.holdTime, w.direction, w.targetDirection, w.speed, w.targetSpeed,
                           w.fade, w.noiseDirection, w.noiseSpeed, w.turbulenceAlong, w.turbulenceCross,
                           w.turbulenceVertical, w.gustAmplitude, w.gustRise, w.gustHold, w.gustFall, w.gustClock,
                           w.nextGust, w.gustDirection, w.outSpeed, w.outDirection, w.outVertical, w.outGust,
                           w.bodyTurbulenceRoll, w.bodyTurbulencePitch, w.smoothedAirspeed, w.airborneFactor);
}

// A running wind at full strength with no weather change or gust due soon.
WindState steadyWind() {
    WindState w;
    w.running = true;
    w.preset = WindBreeze;
    // Full fade, so the outputs are not scaled down by a fade in progress.
    w.fade = 1.0f;
    // A hold time and next-gust time of 1000 s are far beyond the few hundred 0.05 s steps these
    // tests run, so no reschedule or new gust interrupts a case unless the test lowers them.
    w.holdTime = 1000.0f;
    w.nextGust = 1000.0f;
    return w;
}

// --- height profile and the wind at a height ---

TEST_F(Wind, HeightFactorFollowsTheLogProfile) {
    // The factor is 1 at the 10 m reference and is capped at 1.25 by 100 m. At 0.2 m and below,
    // including 0 and negative heights, it holds the constant 0.3265748; at 0.3 m it has already
    // grown to 0.3963726.
    const struct {
        float height, factor;
    } cases[] = {
        {10.0f, 1.0f}, {0.1f, 0.3265748f}, {1000.0f, 1.25f}, {0.0f, 0.3265748f}, {-5.0f, 0.3265748f},
        {0.2f, 0.3265748f},  // continuous where the constant ends
        {0.3f, 0.3963726f}, {100.0f, 1.25f},
    };
    // The height is printed with any failure so the failing row can be found.
    for (const auto& c : cases) EXPECT_NEAR(windHeightFactor(c.height), c.factor, 2e-6f) << "h " << c.height;
}

TEST_F(Wind, VelocityAtAHeightComesFromTheDirection) {
    // outSpeed is scaled by the second argument of windVelocityAt (4), so 5 becomes 20.
    // outVertical 1 becomes 4 on the y axis.
    HeliState heli;
    heli.wind.outSpeed = 5.0f;
    heli.wind.outVertical = 1.0f;
    heli.wind.outDirection = 0.0f;  // from +z
    // At 10 m the height factor is 1, so the horizontal part is 5 × 4 = 20. It points toward −z,
    // away from the +z direction the wind comes from.
    glm::vec3 v = windVelocityAt(&heli, 4.0f, 10.0f);
    EXPECT_NEAR(v.x, 0.0f, 1e-5f);
    EXPECT_NEAR(v.y, 4.0f, 1e-5f);
    EXPECT_NEAR(v.z, -20.0f, 1e-5f);
    // A direction of π/2 means wind from +x, so the flow runs along −x and has no z part.
    heli.wind.outDirection = kPi / 2.0f;  // from +x
    // At 0.1 m the height factor is the floor constant, so x = −20 × 0.3265748 ≈ −6.53.
    v = windVelocityAt(&heli, 4.0f, 0.1f);
    EXPECT_NEAR(v.x, -20.0f * 0.3265748f, 1e-4f);
    EXPECT_NEAR(v.z, 0.0f, 1e-4f);
}

// --- weather schedule ---

TEST_F(Wind, FirstScheduleDrawsPresetSpeedAndDirection) {
    // The preset boundaries on the first uniform draw are at 0.2, 0.55 and 0.85. Each row gives
    // one value on each side of a boundary, with that preset's speed range and gust interval.
    const struct {
        double u;
        int preset;
        float minSpeed, maxSpeed, gustInterval;
    } cases[] = {
        {0.1, WindCalm, 0.8f, 2.5f, 35.0f},    {0.19, WindCalm, 0.8f, 2.5f, 35.0f},
        {0.2, WindBreeze, 3.0f, 5.5f, 20.0f},  {0.54, WindBreeze, 3.0f, 5.5f, 20.0f},
        {0.55, WindGusty, 4.0f, 7.5f, 7.0f},   {0.84, WindGusty, 4.0f, 7.5f, 7.0f},
        {0.85, WindStrong, 8.0f, 11.5f, 12.0f}, {0.99, WindStrong, 8.0f, 11.5f, 12.0f},
    };
    for (const auto& c : cases) {
        // preset, target speed, hold time, direction, next gust
        script({c.u, 0.5, 0.5, 0.25, 0.5});
        WindState w;
        // With the first flag set, the schedule sets speed and direction at once instead of only
        // their targets.
        scheduleWind(&w, true);
        EXPECT_EQ(w.preset, c.preset) << "u " << c.u;
        EXPECT_NEAR(w.targetSpeed, c.minSpeed + 0.5f * (c.maxSpeed - c.minSpeed), 1e-5f);
        EXPECT_EQ(w.speed, w.targetSpeed);
        EXPECT_NEAR(w.holdTime, 270.0f, 1e-3f);
        EXPECT_NEAR(w.direction, -kPi / 2.0f, 1e-6f);
        EXPECT_EQ(w.targetDirection, w.direction);
        // With a draw of 0.5 the next gust comes at 0.65 of the gust interval, e.g. 0.65 × 7 =
        // 4.55 s for Gusty. In WeatherChangesWhenItsTimeRunsOut a draw of 0 gives 0.3 of it.
        EXPECT_NEAR(w.nextGust, 0.65f * c.gustInterval, 1e-4f);
        // The first schedule uses exactly five draws.
        EXPECT_EQ(drawsLeft(), 0u);
    }
}

// On a later schedule the step draw moves the preset by −1 (0.2), 0 (0.5) or +1 (0.7, 0.9),
// clamped to the Calm..Strong range. When the further draw is below 0.1, a reassignment draw picks
// the preset instead, whatever the step was.
TEST_F(Wind, LaterSchedulesStepThePresetWithinItsRange) {
    const struct {
        int from;
        double step, further, reassign;  // reassign is drawn only when further < 0.1
        int expected;
    } cases[] = {
        {WindBreeze, 0.2, 0.5, -1, WindCalm},     {WindBreeze, 0.5, 0.5, -1, WindBreeze},
        {WindBreeze, 0.7, 0.5, -1, WindGusty},    {WindStrong, 0.9, 0.5, -1, WindStrong},
        {WindCalm, 0.1, 0.5, -1, WindCalm},       {WindBreeze, 0.5, 0.05, 0.8, WindStrong},
        {WindGusty, 0.9, 0.05, 0.1, WindCalm},    {WindStrong, 0.9, 0.099, 0.99, WindStrong},
    };
    for (const auto& c : cases) {
        // The draws are used in this order: step, further, an optional reassignment, target speed,
        // hold time, one normal pair for the direction change, then the next gust.
        std::vector<double> us = {c.step, c.further};
        if (c.reassign >= 0.0) us.push_back(c.reassign);
        us.insert(us.end(), {0.5, 0.5});                              // target speed, hold time
        // The zero-normal pair gives a direction change of 0, so targetDirection keeps the current
        // 1.0.
        us.insert(us.end(), kZeroNormal.begin(), kZeroNormal.end());  // direction change
        us.push_back(0.5);                                            // next gust
        script(us);
        WindState w;
        w.preset = c.from;
        w.direction = 1.0f;
        w.speed = 2.0f;
        scheduleWind(&w, false);
        EXPECT_EQ(w.preset, c.expected) << "from " << c.from << " u " << c.step;
        // Only targetSpeed is redrawn on a later schedule; speed itself then moves toward it at
        // the lag tested further down.
        EXPECT_EQ(w.speed, 2.0f) << "the mean speed approaches the new target slowly";
        EXPECT_EQ(w.direction, 1.0f);
        EXPECT_EQ(w.targetDirection, 1.0f);
        EXPECT_EQ(drawsLeft(), 0u);
    }
}

TEST_F(Wind, NegativePresetIsDrawnAfresh) {
    // A negative preset takes no step or further draw. The first draw, 0.6, picks the preset on
    // the first-schedule boundaries (Gusty lies between 0.55 and 0.85). Then come target speed,
    // hold time, the zero-normal pair and the next gust: six draws in all.
    script({0.6, 0.5, 0.5, 0.75, 0.5, 0.5});
    WindState w;
    w.preset = -1;
    w.direction = 2.0f;
    scheduleWind(&w, false);
    EXPECT_EQ(w.preset, WindGusty);
    // The first flag is false, so direction keeps its value even though the preset was drawn
    // afresh.
    EXPECT_EQ(w.direction, 2.0f) << "only a first schedule sets the direction";
}

TEST_F(Wind, DirectionChangeIsAtMostOnePointTwoRadians) {
    // u1 = u2 = 0.01: a normal value of about 2.9, so 0.6 N is clamped.
    script({0.5, 0.5, 0.5, 0.5, 0.505, 0.505, 0.5});
    WindState w;
    w.direction = 0.5f;
    scheduleWind(&w, false);
    // With step and further at 0.5 there is no preset change or reassignment. The large positive
    // normal value makes the change hit its +1.2 clamp, so the target is 0.5 + 1.2 = 1.7.
    EXPECT_NEAR(w.targetDirection, 1.7f, 1e-6f);
}

// --- the weather process ---

TEST_F(Wind, FadesInOverTenSecondsAndOutOverThree) {
    // A fixed seed makes the run repeatable. The first step with input.wind set starts the wind at
    // fade 0.
    seedWindRandom(7);
    HeliState heli;
    InputState input;
    input.wind = true;
    stepWind(&heli, &input, 0.05f);
    EXPECT_TRUE(heli.wind.running);
    EXPECT_EQ(heli.wind.fade, 0.0f);
    EXPECT_EQ(heli.wind.outSpeed, 0.0f) << "outputs exist but are faded out";
    EXPECT_EQ(heli.wind.outVertical, 0.0f);
    EXPECT_EQ(heli.wind.outGust, 0.0f);
    EXPECT_GE(heli.wind.preset, WindCalm);
    EXPECT_LE(heli.wind.preset, WindStrong);
    // A schedule holds for at least 180 s; the margin allows for the countdown in the pass that
    // made it.
    EXPECT_GE(heli.wind.holdTime, 179.0f);

    // 100 steps of 0.05 s are 5 s, half of the ten-second fade-in.
    for (int i = 0; i < 100; ++i) stepWind(&heli, &input, 0.05f);
    EXPECT_NEAR(heli.wind.fade, 0.5f, 1e-4f);
    EXPECT_GT(heli.wind.outSpeed, 0.0f);
    // After another 5 s the fade reaches 1, and the next step keeps it clamped there.
    for (int i = 0; i < 100; ++i) stepWind(&heli, &input, 0.05f);
    EXPECT_NEAR(heli.wind.fade, 1.0f, 1e-4f);
    stepWind(&heli, &input, 0.05f);
    EXPECT_EQ(heli.wind.fade, 1.0f);

    input.wind = false;
    // Fading out over 3 s, 59 steps (2.95 s) leave 1 − 2.95 / 3 = 1/60.
    for (int i = 0; i < 59; ++i) stepWind(&heli, &input, 0.05f);
    EXPECT_TRUE(heli.wind.running);
    EXPECT_NEAR(heli.wind.fade, 1.0f / 60.0f, 1e-4f);
    EXPECT_GT(heli.wind.outSpeed, 0.0f) << "the wind evolves while it fades";
    // The 60th step brings the fade to 0, and by the 61st the wind is no longer running.
    stepWind(&heli, &input, 0.05f);
    stepWind(&heli, &input, 0.05f);
    EXPECT_FALSE(heli.wind.running);
    // A stopped wind is reset to the default WindState, so the next start behaves like a first
    // start.
    EXPECT_TRUE(windFields(heli.wind) == windFields(WindState{})) << "stopped with the restart values";

    stepWind(&heli, &input, 0.05f);
    EXPECT_FALSE(heli.wind.running) << "a stopped wind stays stopped";
}

TEST_F(Wind, WeatherChangesWhenItsTimeRunsOut) {
    InputState input;
    input.wind = true;
    HeliState heli;
    heli.wind = steadyWind();
    heli.wind.preset = WindBreeze;
    // A hold time below the 0.05 s step makes this very pass reschedule.
    heli.wind.holdTime = 0.04f;
    // a step of +1, no reassignment, target speed, hold time, direction change 0, next gust; then
    // the noise of the pass.
    std::vector<double> us = {0.9, 0.5, 0.0, 0.5};
    us.insert(us.end(), kZeroNormal.begin(), kZeroNormal.end());
    us.push_back(0.0);
    // After the schedule's draws, the noise in the same pass uses five more normal pairs.
    for (int i = 0; i < 5; ++i) us.insert(us.end(), kZeroNormal.begin(), kZeroNormal.end());
    script(us);
    stepWind(&heli, &input, 0.05f);
    EXPECT_EQ(heli.wind.preset, WindGusty);
    // A target-speed draw of 0 gives the bottom of Gusty's 4 to 7.5 range.
    EXPECT_EQ(heli.wind.targetSpeed, 4.0f);
    EXPECT_NEAR(heli.wind.holdTime, 270.0f, 1e-3f);
    // A next-gust draw of 0 gives 0.3 × 7 = 2.1 s, and this pass already counts 0.05 s off it.
    EXPECT_NEAR(heli.wind.nextGust, 0.3f * 7.0f - 0.05f, 1e-5f) << "counting down from this pass";
    EXPECT_EQ(drawsLeft(), 0u);
}

TEST_F(Wind, DirectionTurnsTheShortWayAtOnePointFiveDegreesPerSecond) {
    const struct {
        float target;  // degrees
        float after1s, after8s;
    } cases[] = {{350.0f, -1.5f, -10.0f}, {-350.0f, 1.5f, 10.0f}, {5.0f, 1.5f, 5.0f}};
    InputState input;
    input.wind = true;
    for (const auto& c : cases) {
        // Each case installs its own zero-noise source and a fresh helicopter, so noise does not
        // move the direction.
        zeroNoise();
        HeliState heli;
        heli.wind = steadyWind();
        heli.wind.targetDirection = c.target * kDegree;
        // 20 steps are 1 s, so the direction turns 1.5°. The 140 further steps make 8 s in all, or
        // 12°, limited by the distance to the target.
        for (int i = 0; i < 20; ++i) stepWind(&heli, &input, 0.05f);
        EXPECT_NEAR(heli.wind.direction, c.after1s * kDegree, 1e-5f) << c.target;
        for (int i = 0; i < 140; ++i) stepWind(&heli, &input, 0.05f);
        EXPECT_NEAR(heli.wind.direction, c.after8s * kDegree, 1e-5f) << c.target;
    }
}

TEST_F(Wind, MeanSpeedFollowsItsTargetWithATwentyFiveSecondLag) {
    zeroNoise();
    InputState input;
    input.wind = true;
    HeliState heli;
    heli.wind = steadyWind();
    heli.wind.targetSpeed = 5.0f;
    // 500 steps are 25 s, one time constant of the lag, so the speed rises from its default of 0
    // to 1 − e^−1 ≈ 63.2 % of the 5 m/s target.
    for (int i = 0; i < 500; ++i) stepWind(&heli, &input, 0.05f);
    EXPECT_NEAR(heli.wind.speed, 5.0f * (1.0f - std::exp(-1.0f)), 1e-3f);
}

TEST_F(Wind, GustEnvelopeRisesHoldsAndFalls) {
    const struct {
        float clock;  // after the step
        float gust;
        bool ended;
    } cases[] = {{0.5f, 1.0f, false}, {1.5f, 2.0f, false}, {3.0f, 1.0f, false}, {3.9f, 0.0123117f, false},
                 {4.5f, 0.0f, true}};
    InputState input;
    input.wind = true;
    for (const auto& c : cases) {
        zeroNoise();
        HeliState heli;
        heli.wind = steadyWind();
        heli.wind.gustAmplitude = 2.0f;
        heli.wind.gustRise = 1.0f;
        heli.wind.gustHold = 1.0f;
        heli.wind.gustFall = 2.0f;
        // The clock starts one step early, so after the step it equals the clock of the case.
        heli.wind.gustClock = c.clock - 0.05f;
        stepWind(&heli, &input, 0.05f);
        EXPECT_NEAR(heli.wind.outGust, c.gust, 1e-4f) << "clock " << c.clock;
        EXPECT_EQ(heli.wind.gustClock < 0.0f, c.ended) << "clock " << c.clock;
    }
}

TEST_F(Wind, NewGustsAndLullsComeFromThePresetRow) {
    const struct {
        double lullDraw;
        float amplitude;
    } cases[] = {{0.9, 3.0f}, {0.1, -1.8f}};
    InputState input;
    input.wind = true;
    for (const auto& c : cases) {
        std::vector<double> us;
        // Here the noise's five normal pairs come before the gust draws. After the lull draw come
        // four uniforms, a zero-normal pair for the gust direction, and a next-gust draw of e^−1,
        // which gives exactly the 7 s interval.
        for (int i = 0; i < 5; ++i) us.insert(us.end(), kZeroNormal.begin(), kZeroNormal.end());
        us.insert(us.end(), {c.lullDraw, 0.5, 0.5, 0.5, 0.5});
        us.insert(us.end(), kZeroNormal.begin(), kZeroNormal.end());
        us.push_back(std::exp(-1.0));
        script(us);
        HeliState heli;
        heli.wind = steadyWind();
        heli.wind.preset = WindGusty;  // gusts 0.5..1 x speed, lull chance 0.3, every 7 s
        heli.wind.speed = heli.wind.targetSpeed = 4.0f;
        // A next-gust time below the step makes a new gust due in this pass.
        heli.wind.nextGust = 0.01f;
        stepWind(&heli, &input, 0.05f);
        const WindState& w = heli.wind;
        EXPECT_NEAR(w.gustAmplitude, c.amplitude, 1e-5f);
        EXPECT_NEAR(w.gustRise, 1.65f, 1e-5f);
        EXPECT_NEAR(w.gustHold, 1.4f, 1e-5f);
        EXPECT_NEAR(w.gustFall, 3.0f, 1e-5f);
        EXPECT_EQ(w.gustDirection, 0.0f);
        EXPECT_EQ(w.gustClock, 0.0f);
        EXPECT_NEAR(w.nextGust, 7.0f, 1e-4f);
        EXPECT_EQ(w.outGust, 0.0f) << "no gust value in the scheduling pass";
        EXPECT_EQ(drawsLeft(), 0u);
    }
}

TEST_F(Wind, LullBeyondTheWindLeavesOnlyTheLimitedCrossWind) {
    zeroNoise();
    InputState input;
    input.wind = true;
    HeliState heli;
    heli.wind = steadyWind();
    heli.wind.speed = heli.wind.targetSpeed = 1.0f;
    heli.wind.turbulenceCross = 2.0f;
    heli.wind.gustAmplitude = -5.0f;
    heli.wind.gustRise = 0.5f;
    heli.wind.gustHold = 10.0f;
    heli.wind.gustClock = 1.0f;
    stepWind(&heli, &input, 0.05f);
    // The clock is past the 0.5 s rise, so the −5 lull is at full strength. The along-wind part, 1
    // − 5, is below zero and contributes nothing. The 2 m/s cross turbulence shows only as 0.3, so
    // the wind seems to come from −π/2.
    EXPECT_NEAR(heli.wind.outSpeed, 0.3f, 1e-6f);
    EXPECT_NEAR(heli.wind.outDirection, -kPi / 2.0f, 1e-6f);
    EXPECT_NEAR(heli.wind.outGust, -5.0f, 1e-6f);
}

TEST_F(Wind, HoursOfWeatherStayWithinThePresets) {
    seedWindRandom(2024);
    InputState input;
    input.wind = true;
    HeliState heli;
    int changes = 0;
    float previousHold = 0.0f;
    // Two hours at 20 steps per second is 144000 steps. The speed bound is twice Strong's 11.5 m/s
    // maximum plus 2.
    for (int i = 0; i < 2 * 3600 * 20; ++i) {
        stepWind(&heli, &input, 0.05f);
        const WindState& w = heli.wind;
        ASSERT_TRUE(std::isfinite(w.outSpeed) && std::isfinite(w.outDirection) && std::isfinite(w.outVertical) &&
                    std::isfinite(w.outGust) && std::isfinite(w.direction))
            << "step " << i;
        ASSERT_GE(w.preset, WindCalm);
        ASSERT_LE(w.preset, WindStrong);
        ASSERT_LE(w.outSpeed, 2.0f * 11.5f + 2.0f);
        ASSERT_GE(w.fade, 0.0f);
        ASSERT_LE(w.fade, 1.0f);
        // holdTime only counts down between schedules, so any rise marks a new schedule, including
        // the first one from 0.
        if (w.holdTime > previousHold) ++changes;
        previousHold = w.holdTime;
    }
    // 7200 s at 180 to 360 s per schedule allows 20 to 40 changes, plus the first.
    EXPECT_GE(changes, 20) << "a new weather every 180 to 360 s";
    EXPECT_LE(changes, 41);
}

// --- the effect on the helicopter ---

struct WindOnHeli {
    HeliState heli;
    Settings settings;
    FlightParams params;

    WindOnHeli() {
        heli.wind = steadyWind();
        heli.wind.outSpeed = 5.0f;     // m/s
        heli.wind.outDirection = 0.0f;  // from +z
        heli.wind.airborneFactor = 1.0f;
        // A long time aloft with a full airborne factor lets the wind act fully on the helicopter.
        heli.airborneTime = 100.0f;
        heli.position = glm::vec3(0.0f, 40.0f, 0.0f);  // 10 m above flat ground at worldScale 4
    }
};

TEST_F(Wind, AirVelocityIsTheVelocityMinusTheLocalWind) {
    zeroNoise();
    WindOnHeli s;
    s.heli.velocity = glm::vec3(0.0f, 2.0f, 3.0f);
    // The local wind at 10 m is (0, 0, −20) in world units, so the air velocity is 3 − (−20) = 23
    // along z.
    const glm::vec3 air = applyWindToHeli(&s.heli, &s.settings, &s.params, 0.05f);
    EXPECT_NEAR(air.x, 0.0f, 1e-4f);
    EXPECT_NEAR(air.y, 2.0f, 1e-4f);
    EXPECT_NEAR(air.z, 23.0f, 1e-4f);
    EXPECT_EQ(s.heli.yawRate, 0.0f) << "nose along the airflow: no weathervane turn";

    s.heli.wind.running = false;
    // With the wind not running, the velocity comes back unchanged.
    const glm::vec3 still = applyWindToHeli(&s.heli, &s.settings, &s.params, 0.05f);
    EXPECT_EQ(still, s.heli.velocity);
}

TEST_F(Wind, OnTheGroundTheHelicopterFeelsNoWindButTheOutputsStay) {
    seedWindRandom(3);
    WindOnHeli s;
    s.heli.airborneTime = 0.0f;
    s.heli.wind.preset = WindStrong;
    s.heli.wind.speed = 10.0f;
    // With no time aloft, 200 calls (10 s) bring the airborne factor below 1e-5.
    for (int i = 0; i < 200; ++i) applyWindToHeli(&s.heli, &s.settings, &s.params, 0.05f);
    EXPECT_LT(s.heli.wind.airborneFactor, 1e-5f);
    // The rates are cleared so the next call shows only its own effect on them.
    s.heli.rollRate = s.heli.pitchRate = 0.0f;
    const glm::vec3 air = applyWindToHeli(&s.heli, &s.settings, &s.params, 0.05f);
    EXPECT_NEAR(glm::length(air), 0.0f, 1e-3f);
    EXPECT_NEAR(s.heli.rollRate, 0.0f, 1e-5f);
    EXPECT_NEAR(s.heli.pitchRate, 0.0f, 1e-5f);
    // applyWindToHeli does not step the weather, so the output speed is still the 5 set by the
    // fixture.
    EXPECT_EQ(s.heli.wind.outSpeed, 5.0f);
}

TEST_F(Wind, WeathervaneTurnsTheHeadingReferenceTowardsTheAirflow) {
    zeroNoise();
    WindOnHeli s;
    // Heading reference (0, 0, -1) turned by 90 degrees of yaw: across the wind.
    s.heli.attitude[2] = std::sin(kPi / 4.0f);
    s.heli.attitude[3] = std::cos(kPi / 4.0f);
    const glm::vec3 before = headingVector(s.heli.attitude, &s.settings);
    applyWindToHeli(&s.heli, &s.settings, &s.params, 0.05f);
    // vh = 20 / 4 = 5, the local wind in world units divided by the world scale. The expected
    // yaw-rate size is then 0.03 × 25 × 0.05 = 0.0375.
    const float vh = 20.0f / 4.0f;
    EXPECT_NEAR(std::fabs(s.heli.yawRate), 0.03f * vh * vh * 0.05f, 1e-5f);

    // Yawing at that rate brings the heading reference closer to the airflow's direction (0, 0, -1).
    float turned[4];
    // The turn is scaled by 100 so the change in the heading reference is large enough to measure
    // against the 1e-4 margin.
    quatProbeRotate(s.heli.attitude, 0.0f, 0.0f, s.heli.yawRate * 100.0f, turned);
    const glm::vec3 after = headingVector(turned, &s.settings);
    EXPECT_LT(after.z, before.z - 1e-4f);
}

TEST_F(Wind, GustLiftAnswersSuddenChangesOfAirspeed) {
    WindOnHeli s;
    // The first call sets the smoothed airspeed to the current 8, so there is no difference yet
    // and the factor is 1.
    EXPECT_EQ(gustLiftFactor(&s.heli, &s.params, glm::vec3(0.0f, 0.0f, 8.0f), 0.05f), 1.0f)
        << "the smoothed airspeed starts at the current one";
    EXPECT_EQ(s.heli.wind.smoothedAirspeed, 8.0f);
    // A sudden rise from 8 to 40 raises lift by 5 to 10 %, and the drop to 0 that follows lowers
    // it by 5 to 10 %.
    const float up = gustLiftFactor(&s.heli, &s.params, glm::vec3(0.0f, 0.0f, 40.0f), 0.05f);
    EXPECT_GT(up, 1.05f);
    EXPECT_LT(up, 1.1f);
    const float down = gustLiftFactor(&s.heli, &s.params, glm::vec3(0.0f, 0.0f, 0.0f), 0.05f);
    EXPECT_LT(down, 0.95f);
    EXPECT_GT(down, 0.9f);

    s.heli.wind.running = false;
    // With the wind not running, the factor is always 1.
    EXPECT_EQ(gustLiftFactor(&s.heli, &s.params, glm::vec3(0.0f, 0.0f, 40.0f), 0.05f), 1.0f);
}

// --- time steps of no length ---

TEST_F(Wind, ZeroOrBrokenTimeStepChangesNothing) {
    seedWindRandom(11);
    InputState input;
    input.wind = true;
    HeliState heli;
    // 50 steps start the wind with some state, and the helicopter is set airborne and moving, so a
    // real step would change something.
    for (int i = 0; i < 50; ++i) stepWind(&heli, &input, 0.05f);
    heli.airborneTime = 5.0f;
    heli.position.y = 20.0f;
    heli.velocity = glm::vec3(1.0f, 0.0f, 0.0f);
    Settings settings;
    FlightParams params;
    // A zero, a negative and a NaN step must each leave the whole wind record and the body rates
    // as they were. The air velocity must stay finite and the lift factor must be 1.
    for (float dt : {0.0f, -0.01f, std::numeric_limits<float>::quiet_NaN()}) {
        const WindState before = heli.wind;
        const float rates[3] = {heli.rollRate, heli.pitchRate, heli.yawRate};
        stepWind(&heli, &input, dt);
        const glm::vec3 air = applyWindToHeli(&heli, &settings, &params, dt);
        const float lift = gustLiftFactor(&heli, &params, air, dt);
        EXPECT_TRUE(windFields(heli.wind) == windFields(before)) << "dt " << dt;
        EXPECT_EQ(heli.rollRate, rates[0]);
        EXPECT_EQ(heli.pitchRate, rates[1]);
        EXPECT_EQ(heli.yawRate, rates[2]);
        EXPECT_TRUE(std::isfinite(air.x) && std::isfinite(air.y) && std::isfinite(air.z));
        EXPECT_EQ(lift, 1.0f);
    }
    // A stopped wind does not start in a step of no time.
    HeliState still;
    // In FadesInOverTenSecondsAndOutOverThree a first positive step starts the wind; a zero step
    // must not.
    stepWind(&still, &input, 0.0f);
    EXPECT_FALSE(still.wind.running);
}

// --- in the flight step ---

TEST_F(Wind, HelicopterDriftsDownwindAndStaysFinite) {
    // The fixture's TearDown does not reset the tree world, so this test resets it before it
    // starts and again at the end.
    resetTreeWorld();
    seedWindRandom(5);
    SimRig sim;
    HeliState& heli = sim.heli;
    sim.input.wind = true;
    heli.wind = steadyWind();
    heli.wind.speed = heli.wind.targetSpeed = 5.0f;
    // The rotor stopped and falling from high up: the wind carries the helicopter along.
    sim.input.hold = true;
    heli.position = glm::vec3(0.0f, 600.0f, 0.0f);
    // 60 steps are 3 s of flight.
    for (int i = 0; i < 20 * 3; ++i) sim.step(0.05f);
    ASSERT_TRUE(heli.wind.running);
    ASSERT_GT(heli.wind.outSpeed, 0.1f);
    const glm::vec3 wind = windVelocityAt(&heli, sim.params.worldScale, 10.0f);
    // The horizontal velocity is projected onto the wind's direction; a positive value means the
    // helicopter moves downwind.
    const float along = (heli.velocity.x * wind.x + heli.velocity.z * wind.z) / glm::length(wind);
    EXPECT_GT(along, 0.0f) << "moving with the wind";
    EXPECT_TRUE(std::isfinite(heli.position.x) && std::isfinite(heli.position.z) && std::isfinite(heli.yawRate));
    resetTreeWorld();
}

}  // namespace
