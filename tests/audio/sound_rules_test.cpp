// The pitch and gain laws of the sound update, with the values the design gives.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "audio/sound_rules.h"

namespace {
constexpr float kTol = 1e-5f;
}

TEST(SoundRules, SimplePitchRunsFrom0_8To2) {
    // The cases fit 0.8 + 1.2 × rpm/reference, kept within [0.8, 2]: 2100 of 3000 gives 0.8 + 0.84
    // = 1.64, and a negative rpm counts as 0.
    const struct { float rpm, reference, pitch; } cases[] = {
        {0.0f, 3000.0f, 0.8f}, {-50.0f, 3000.0f, 0.8f}, {1500.0f, 3000.0f, 1.4f},
        {3000.0f, 3000.0f, 2.0f}, {4500.0f, 3000.0f, 2.0f}, {2100.0f, 3000.0f, 1.64f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(simpleEnginePitch(c.rpm, c.reference), c.pitch, kTol) << c.rpm;
        EXPECT_NEAR(0.75f * simpleEnginePitch(c.rpm, c.reference), 0.75f * c.pitch, kTol) << c.rpm;  // flip loop
    }
}

TEST(SoundRules, DistanceGain) {
    EXPECT_NEAR(distanceGain(0.0f), 1.0f, kTol);
    // The distance is in sound units; the gain falls faster than linearly: 100 loses about 5%,
    // while 1000 leaves a sixth.
    EXPECT_NEAR(distanceGain(100.0f), 1.0f / 1.05f, kTol);
    EXPECT_NEAR(distanceGain(1000.0f), 1.0f / 6.0f, kTol);
}

TEST(SoundRules, SoundRpmIsASmoothMaximumOfRotorAndIdle) {
    SoundConfig c;
    c.idleRpm = 750.0f;
    // With the forced-idle flag set, the rotor rpm is ignored.
    EXPECT_NEAR(soundRpm(c, 2500.0f, true), 750.0f, kTol);           // forced idle
    EXPECT_NEAR(soundRpm(c, 0.0f, false), 750.0f, 1e-3f);
    EXPECT_NEAR(soundRpm(c, -300.0f, false), 750.0f, 1e-3f);
    // The values fit a sixth-power mean (r^6 + i^6)^(1/6): 750 and 750 give 750 × 2^(1/6) ≈ 841.9,
    // a negative rotor rpm adds nothing, and at 3000 the idle term adds about 0.1 rpm.
    EXPECT_NEAR(soundRpm(c, 750.0f, false), 750.0f * std::pow(2.0f, 1.0f / 6.0f), 1e-2f);
    EXPECT_NEAR(soundRpm(c, 3000.0f, false), 3000.0f, 1.0f);         // far above idle: the rotor rpm
}

TEST(SoundRules, SmoothingRisesFasterThanItFalls) {
    const float oneTimeConstant = 1.0f - std::exp(-1.0f);
    float s = 750.0f;
    // A tick as long as the time constant moves the value 1 − 1/e ≈ 63.2% of the way, so 750
    // heading for 1750 ends near 1382.1. Rising takes 0.15 s per time constant and falling 0.35 s.
    smoothSoundRpm(s, 1750.0f, 0.15f);  // rising: 0.15 s
    EXPECT_NEAR(s, 750.0f + 1000.0f * oneTimeConstant, 1e-2f);
    s = 1750.0f;
    smoothSoundRpm(s, 750.0f, 0.35f);   // falling (throttle hold to idle): 0.35 s
    EXPECT_NEAR(s, 1750.0f - 1000.0f * oneTimeConstant, 1e-2f);
    s = 1000.0f;
    smoothSoundRpm(s, 1000.0f, 0.02f);
    EXPECT_NEAR(s, 1000.0f, kTol);
}

TEST(SoundRules, EngineMixCrossfadesOverIdleTo1_7Idle) {
    // The crossfade runs from idle (750) to 1.7 × idle (1275) with equal-power gains, so at
    // 1012.5, half way, both are cos(π/4) ≈ 0.7071. The idle pitch is smoothed/idle, so 1012.5/750
    // = 1.35. Above 1275 the idle gain is only the float rounding of zero.
    const struct { float smoothed, engineGain, idleGain, idlePitch; } cases[] = {
        {700.0f, 0.0f, 1.0f, 700.0f / 750.0f},
        {750.0f, 0.0f, 1.0f, 1.0f},                    // idle: idle loop at pitch 1, engine silent
        {1012.5f, 0.70710677f, 0.70710677f, 1.35f},    // half way: equal power
        {1275.0f, 1.0f, 0.0f, 1.7f},
        {1300.0f, 1.0f, 7.54979e-8f, 1300.0f / 750.0f},  // above 1.7 x idle only the engine
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.smoothed);
        const EngineMix m = engineSoundMix(750.0f, 2100.0f, c.smoothed, 3000.0f);
        EXPECT_NEAR(m.engineGain, c.engineGain, 1e-6f);
        EXPECT_NEAR(m.idleGain, c.idleGain, 1e-6f);
        EXPECT_NEAR(m.idlePitch, c.idlePitch, kTol);
        EXPECT_NEAR(m.enginePitch, (0.8f + 1.2f * 2100.0f / 3000.0f) * c.smoothed / 2100.0f, kTol);
    }
    EXPECT_NEAR(engineSoundMix(750.0f, 2100.0f, 2100.0f, 3000.0f).enginePitch, 1.64f, kTol);
    // Pitches never fall below 0.05.
    const EngineMix low = engineSoundMix(750.0f, 2100.0f, 1.0f, 3000.0f);
    EXPECT_NEAR(low.enginePitch, 0.05f, kTol);
    EXPECT_NEAR(low.idlePitch, 0.05f, kTol);
}

TEST(SoundRules, SplashGainAndPitch) {
    // Below 8.75 the factor stays at 0.6425, then rises linearly to 1 at 25: 12.5 is 3.75/16.25 of
    // the way, and 0.6425 + 0.3575 × 0.2308 ≈ 0.725.
    const struct { float speed, factor; } cases[] = {
        {0.0f, 0.6425f}, {8.0f, 0.6425f}, {8.75f, 0.6425f}, {12.5f, 0.725f}, {25.0f, 1.0f}, {60.0f, 1.0f},
    };
    for (const auto& c : cases) EXPECT_NEAR(splashGainFactor(c.speed), c.factor, kTol) << c.speed;
    // splashPitch maps 0..1 linearly onto 0.92..1.08.
    EXPECT_NEAR(splashPitch(0.0f), 0.92f, kTol);
    EXPECT_NEAR(splashPitch(0.5f), 1.0f, kTol);
    EXPECT_NEAR(splashPitch(1.0f), 1.08f, kTol);
}

TEST(SoundRules, FlipGains) {
    // The values fit min(|a + b| / 4, 1) × gain: 2 + 0.4 gives 0.6 of 0.5, and opposite rates sum
    // to 0.
    EXPECT_NEAR(ownFlipGain(2.0f, 0.4f, 0.5f), 0.6f * 0.5f, kTol);
    EXPECT_NEAR(ownFlipGain(5.0f, 0.0f, 0.5f), 0.5f, kTol);
    EXPECT_NEAR(ownFlipGain(-3.0f, -3.0f, 0.8f), 0.8f, kTol);
    EXPECT_NEAR(ownFlipGain(1.0f, -1.0f, 0.8f), 0.0f, kTol);  // opposite rates cancel

    // The two arguments are angle changes, each wrapped: 0.01 rad gives 0.125 and 0.004 rad gives
    // 0.05 of the gain, 12.5 per radian. 0.6 rad in total is capped at the full gain, and a change
    // of nearly 2π wraps to −0.004.
    EXPECT_NEAR(remoteFlipGain(0.0f, 0.01f, 1.0f), 0.125f, kTol);
    EXPECT_NEAR(remoteFlipGain(0.004f, 0.0f, 0.5f), 0.025f, kTol);
    EXPECT_NEAR(remoteFlipGain(0.0f, 6.2831855f - 0.004f, 1.0f), 0.05f, 1e-4f);  // wrapped, not a full turn
    EXPECT_NEAR(remoteFlipGain(0.3f, 0.3f, 0.7f), 0.7f, kTol);
    EXPECT_NEAR(remoteFlipGain(NAN, 1.0f, 1.0f), 1.0f, 1e-6f) << "a bad angle counts as no change";
    // Angles are brought into (−π, π] by whole turns: 3π gives π, and −7 gives about −0.717.
    EXPECT_NEAR(wrapAngle(3.0f * 3.14159265f), 3.14159265f, 1e-5f);
    EXPECT_NEAR(wrapAngle(-7.0f), -7.0f + 6.2831855f, 1e-5f);
}

TEST(SoundRules, WindGainsAndPitches) {
    // Gain A is 0.6 × (w/8)^1.6 up to 8 and 0.78 from 9.42 up. Gain B rises linearly from 0 at 2.5
    // to 0.32 at 8, so 5.25 gives 0.16.
    const struct { float wind, a, b; } gains[] = {
        {0.0f, 0.0f, 0.0f}, {2.5f, 0.6f * std::pow(0.3125f, 1.6f), 0.0f}, {5.25f, 0.6f * std::pow(0.65625f, 1.6f), 0.16f},
        {8.0f, 0.6f, 0.32f}, {9.42f, 0.78f, 0.32f}, {20.0f, 0.78f, 0.32f},
    };
    for (const auto& c : gains) {
        float a = -1, b = -1;
        windTargetGains(c.wind, a, b);
        EXPECT_NEAR(a, c.a, 2e-3f) << c.wind;
        EXPECT_NEAR(b, c.b, kTol) << c.wind;
    }
    float pa = 0, pb = 0;
    windTargetPitches(0.0f, pa, pb);
    EXPECT_NEAR(pa, 0.72f, kTol);
    EXPECT_NEAR(pb, 0.78f, kTol);
    windTargetPitches(40.0f, pa, pb);
    EXPECT_NEAR(pa, 1.5f, kTol);
    EXPECT_NEAR(pb, 1.7f, kTol);
    EXPECT_NEAR(windApproach(0.05f), 1.0f - std::exp(-0.05f / 0.15f), kTol);  // 0.15 s time constant
    // A tick longer than 0.1 s counts as 0.1 s, so a stall moves the loops only part of the way to
    // their targets.
    EXPECT_NEAR(windApproach(1.0f), 1.0f - std::exp(-0.1f / 0.15f), kTol);  // long ticks count 0.1 s
}

TEST(SoundRules, FrameTimerStartsAtZeroAndCapsAtATenth) {
    AudioClock clock;
    // A new clock first reads 0; later reads give the elapsed time, capped at 0.1 s.
    EXPECT_EQ(audioFrameTimer(clock), 0.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const float t = audioFrameTimer(clock);
    EXPECT_GE(t, 0.019f);
    EXPECT_LE(t, 0.1f);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(audioFrameTimer(clock), 0.1f);
}
