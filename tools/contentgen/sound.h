#pragma once
// Sound synthesis of the content generators. Loops are built so that they repeat without a click:
// every tone and every modulation makes a whole number of periods over the loop, and noise is made
// in the frequency domain on the loop's own frequency grid.
#include <cstdint>
#include <string>
#include <vector>

#include "image.h"  // Rng

// A loop of n samples (a power of two) at `rate` samples per second.
struct LoopSynth {
    LoopSynth(int rate, int n);
    int rate;
    int n;
    std::vector<double> re, im;  // one-sided spectrum, bins 0..n/2

    double binHz() const { return double(rate) / n; }
    // Nearest bin of a frequency (at least 1).
    int binOf(double hz) const;
    // A sine partial at bin k with amplitude a and phase (radians).
    void tone(int k, double amplitude, double phase);
    // Band noise: every bin of [lowHz, highHz] gets a random phase and amplitude shaped by
    // 1 / f^tilt, scaled so that the band's RMS is `rms`.
    void noise(double lowHz, double highHz, double rms, double tilt, Rng& rng);
    // The periodic signal of the spectrum.
    std::vector<float> render() const;
};

// Multiplies a loop by 1 + depth * (shape of a whole number of periods), shape = raised pulses of
// the given sharpness (1 = cosine, larger = narrower pulses). Keeps the loop seamless.
void modulate(std::vector<float>& s, int periods, double depth, double sharpness, double phase);
// Scales so that the largest magnitude is peak.
void normalise(std::vector<float>& s, float peak);
// One-pole low-pass run twice around the loop, so that the result is periodic.
void loopLowPass(std::vector<float>& s, int rate, double cutoffHz);

// Mono 16-bit PCM WAV with the plain 44-byte header; false with a message on failure.
bool writeWav(const std::string& path, const std::vector<float>& samples, int rate);
