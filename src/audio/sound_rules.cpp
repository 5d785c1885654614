/*
 * Holds the pure pitch and gain laws that the per-tick update applies to the own helicopter, the
 * remote pilots and the wind, plus a frame timer. The functions do not depend on one another. Only
 * audioFrameTimer keeps state, and it keeps it in the clock the caller passes in, so each caller's
 * clock measures its own ticks.
 */
#include "audio/sound_rules.h"

#include <algorithm>
#include <cmath>

#include "app/math_constants.h"

float audioFrameTimer(AudioClock& clock) {
    const auto now = std::chrono::steady_clock::now();
    if (!clock.started) {
        clock.started = true;
        clock.last = now;
    }
    const float seconds = std::chrono::duration<float>(now - clock.last).count();
    clock.last = now;
    // The 0.1 cap keeps a stall from moving the smoothed values most of the way in one step.
    return std::clamp(seconds, 0.0f, 0.1f);
}

float simpleEnginePitch(float rotorRpm, float referenceRpm) {
    // With a reference of 0 or below, any turning rotor counts as ratio 1, which gives pitch 2.0.
    const float ratio = referenceRpm > 0.0f ? rotorRpm / referenceRpm : (rotorRpm > 0.0f ? 1.0f : 0.0f);
    return 0.8f + 1.2f * std::clamp(ratio, 0.0f, 1.0f);
}

float distanceGain(float distance) {
    const float r = distance / 100.0f;
    // For example d = 100 gives 1 / 1.05 ≈ 0.95, and d = 1000 gives 1 / 6 ≈ 0.17.
    return 1.0f / (0.05f * r * r + 1.0f);
}

float soundRpm(const SoundConfig& config, float rotorRpm, bool forcedIdle) {
    const float idle = config.idleRpm;
    if (forcedIdle) return idle;
    const float ratio = std::max(rotorRpm, 0.0f) / idle;
    // This is a sixth-power smooth maximum. Rotor 0 gives exactly the idle rpm, rotor equal to
    // idle gives 2^(1/6) ≈ 1.12 × idle, and well above idle the result is about the rotor rpm.
    return idle * std::pow(std::pow(ratio, 6.0f) + 1.0f, 1.0f / 6.0f);
}

void smoothSoundRpm(float& state, float target, float dt) {
    const float tau = target > state ? 0.15f : 0.35f;
    // For example, rising with dt = 0.1 closes 1 − e^(−0.67) ≈ 49 % of the gap.
    state += (target - state) * (1.0f - std::exp(-dt / tau));
}

EngineMix engineSoundMix(float idleRpm, float engineRpm, float smoothedRpm, float referenceRpm) {
    EngineMix mix;
    // With idle 750, x is 0 at 750 rpm and 1 at 1275 rpm. The smoothstep eases x before it is
    // turned into a quarter-circle angle for sin and cos.
    const float x = (smoothedRpm - idleRpm) / (0.7f * idleRpm);
    if (x < 0.0f) {
        mix.engineGain = 0.0f;
        mix.idleGain = 1.0f;
    } else if (x > 1.0f) {
        mix.engineGain = 1.0f;
        mix.idleGain = 7.54979e-8f;  // single-precision cos(pi / 2)
    } else {
        const float y = x * x * (3.0f - 2.0f * x) * 1.5707963f;
        mix.engineGain = std::sin(y);
        mix.idleGain = std::cos(y);
    }
    // With engineRpm 2100 and reference 3000 the factor is 0.8 + 0.84 = 1.64, so at 2100 rpm the
    // engine loop plays at 1.64.
    mix.enginePitch = std::max(0.05f, (0.8f + 1.2f * engineRpm / referenceRpm) * smoothedRpm / engineRpm);
    mix.idlePitch = std::max(0.05f, smoothedRpm / idleRpm);
    return mix;
}

float splashGainFactor(float entrySpeed) {
    const float s = entrySpeed / 25.0f;
    // 0.6425 equals 0.45 + 0.55 × 0.35, so the gain has no step at the lower knee.
    if (s < 0.35f) return 0.6425f;
    if (s > 1.0f) return 1.0f;
    return 0.45f + 0.55f * s;
}

float splashPitch(float unitDraw) { return 0.92f + 0.16f * unitDraw; }

float ownFlipGain(float rollRate, float pitchRate, float engineGain) {
    const float k = std::fabs(rollRate + pitchRate) * 0.25f;
    // For example, rates summing to 2 give k = 0.5 and half the engine gain.
    return k > 1.0f ? engineGain : k * engineGain;
}

float wrapAngle(float radians) {
    if (!std::isfinite(radians)) return 0.0f;
    float a = std::fmod(radians, kTwoPi);  // same residue as repeated +-2 pi, without a long loop
    if (a > kPi) a -= kTwoPi;
    else if (a < -kPi) a += kTwoPi;
    return a;
}

float remoteFlipGain(float deltaPitch, float deltaRoll, float engineGain) {
    // A combined change of 0.02 rad gives k = 0.25, and 0.08 rad or more reaches the full engine
    // gain.
    const float k = (std::fabs(wrapAngle(deltaRoll)) + std::fabs(wrapAngle(deltaPitch))) / 0.02f * 0.25f;
    return std::clamp(k, 0.0f, 1.0f) * engineGain;
}

void windTargetGains(float wind, float& gainA, float& gainB) {
    gainA = 0.6f * std::min(std::pow(0.125f * wind, 1.6f), 1.3f);
    // Loop B rises with a smoothstep between 2.5 and 8 m/s to 0.32. Loop A reaches 0.6 at 8 m/s
    // and grows above that until its 1.3 cap.
    const float x = (wind - 2.5f) / 5.5f;
    if (x < 0.0f) gainB = 0.0f;
    else if (x > 1.0f) gainB = 0.32f;
    else gainB = 0.32f * x * x * (3.0f - 2.0f * x);
}

void windTargetPitches(float wind, float& pitchA, float& pitchB) {
    pitchA = std::clamp(0.72f + 0.055f * wind, 0.6f, 1.5f);
    pitchB = std::clamp(0.78f + 0.065f * wind, 0.7f, 1.7f);
}

// For example dt = 0.1 moves 1 − e^(−0.67) ≈ 49 % of the remaining way.
float windApproach(float dt) { return 1.0f - std::exp(-std::min(dt, 0.1f) / 0.15f); }
