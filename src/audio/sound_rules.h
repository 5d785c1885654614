#pragma once
// The pitch and gain laws of the sound update, as pure functions. Rotor speeds in rpm, distances in
// sound units (world units / 10), times in seconds.
#include "audio/AudioClock.h"
#include "audio/EngineMix.h"
#include "audio/SoundConfig.h"

// Seconds since the clock's previous use (0 on its first use), within 0..0.1; moves the clock to now.
float audioFrameTimer(AudioClock& clock);
// 0.8 + 1.2 x clamp(rpm / reference, 0, 1): 0.8 at standstill, 2.0 at the reference speed and above.
float simpleEnginePitch(float rotorRpm, float referenceRpm);
// 1 / (0.05 (d / 100)^2 + 1) for a source d sound units from the listener.
float distanceGain(float distance);
// The idle rpm when forced idle, else a smooth maximum of the rotor rpm and the idle rpm.
float soundRpm(const SoundConfig& config, float rotorRpm, bool forcedIdle);
// First-order lag of the sound rpm towards target: 0.15 s rising, 0.35 s falling.
void smoothSoundRpm(float& state, float target, float dt);
// Equal-power crossfade from the idle loop to the engine loop over idle .. 1.7 x idle rpm, and both
// loops' pitches, for the smoothed sound rpm.
EngineMix engineSoundMix(float idleRpm, float engineRpm, float smoothedRpm, float referenceRpm);
// Gain factor of the water splash for the entry speed: 0.6425 below 0.35 x 25, 1 above 25.
float splashGainFactor(float entrySpeed);
// Splash pitch 0.92 .. 1.08 for a uniform draw 0..1.
float splashPitch(float unitDraw);
// The own flip loop's gain: |roll rate + pitch rate| x 0.25 (rad/s commanded) times the engine gain,
// at most the engine gain.
float ownFlipGain(float rollRate, float pitchRate, float engineGain);
// An angle difference brought into -pi..pi.
float wrapAngle(float radians);
// A remote pilot's flip gain from its attitude change since the previous tick (radians).
float remoteFlipGain(float deltaPitch, float deltaRoll, float engineGain);
// Target gains of wind loops A and B for the wind W (m/s) at 1.7 m.
void windTargetGains(float wind, float& gainA, float& gainB);
// Target pitches of wind loops A and B for the wind W (m/s) at 1.7 m.
void windTargetPitches(float wind, float& pitchA, float& pitchB);
// Share of the remaining way that the wind gains and pitches move in a tick of dt seconds.
float windApproach(float dt);
