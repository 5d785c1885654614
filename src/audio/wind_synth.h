#pragma once
// The two wind loops, synthesised at start-up: variant 0 a low rumble (filtered pink noise with a
// slow swell), variant 1 a whistling, gusty band noise. Deterministic: the same samples every run.
#include <cstdint>
#include <vector>

#include <AL/al.h>

inline constexpr int kWindSampleRate = 22050;       // Hz
inline constexpr int kWindLoopSamples = 176400;     // 8 s
inline constexpr int kWindCrossfadeSamples = 11025; // 0.5 s

// The 16-bit mono loop of a variant (0, any other value gives variant 1), kWindLoopSamples long,
// peak at 80 % of full scale, its end joining its start without a step.
std::vector<int16_t> synthesizeWindSamples(int variant);
// synthesizeWindSamples in a new OpenAL buffer (MONO16, 22,050 Hz); 0 when no buffer could be made.
ALuint synthesizeWindLoop(int variant);
