#include "audio/wind_synth.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kWorkSamples = kWindLoopSamples + kWindCrossfadeSamples;
constexpr float kTwoPi = 6.2831855f;

// 32-bit linear congruential generator; each draw is the state read as signed, scaled to -1..1.
struct WindRandom {
    uint32_t state;
    float next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(static_cast<int32_t>(state)) * 4.656612873077393e-10f;  // 2^-31
    }
};

// The slow swell: four sines of whole numbers of cycles per loop, weighted 1/k.
struct Swell {
    float frequency[4];  // Hz
    float phase[4];      // radians
    float at(int n) const {
        const float t = static_cast<float>(n % kWindLoopSamples);
        float m = 0.0f;
        for (int k = 0; k < 4; ++k)
            m += std::sin(kTwoPi * frequency[k] * t / static_cast<float>(kWindSampleRate) + phase[k]) /
                 static_cast<float>(k + 1);
        return m;
    }
};

Swell makeSwell(int variant, WindRandom& random) {
    static constexpr float kMultipliers[2][4] = {{3, 5, 9, 14}, {2, 4, 7, 11}};
    Swell swell{};
    for (int k = 0; k < 4; ++k) {
        swell.frequency[k] = kMultipliers[variant][k] * 0.125f;
        swell.phase[k] = (0.5f * random.next() + 0.5f) * kTwoPi;
    }
    return swell;
}

void rumble(std::vector<float>& work) {
    WindRandom random{0x12345678u};
    const Swell swell = makeSwell(0, random);
    float b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    float y = 0, z = 0;
    for (int n = 0; n < kWorkSamples; ++n) {
        const float u = random.next();
        // Paul Kellet's refined pink filter.
        b0 = 0.99886f * b0 + 0.0555179f * u;
        b1 = 0.99332f * b1 + 0.0750759f * u;
        b2 = 0.969f * b2 + 0.153852f * u;
        b3 = 0.8665f * b3 + 0.3104856f * u;
        b4 = 0.55f * b4 + 0.5329522f * u;
        b5 = -0.7616f * b5 - 0.016898f * u;
        const float pink = b0 + b1 + b2 + b3 + b4 + b5 + b6 + 0.5362f * u;
        b6 = 0.115926f * u;
        y += (pink - y) * 0.22621137f;  // 900 Hz low-pass
        z += (y - z) * 0.002f;           // DC tracker
        const float h = y - z;
        work[n] = h * (1.0f + 0.35f * swell.at(n) / 2.08f);
    }
}

// Constant-peak band-pass, direct form I: y = b0 (x[n] - x[n-2]) - a1 y[n-1] - a2 y[n-2].
struct BandPass {
    float b0, a1, a2;
    float y1 = 0.0f, y2 = 0.0f;
    float step(float x0, float x2) {
        const float y0 = b0 * (x0 - x2) - a1 * y1 - a2 * y2;
        y2 = y1;
        y1 = y0;
        return y0;
    }
};

void whistle(std::vector<float>& work) {
    WindRandom random{0x9E3779B9u};
    const Swell swell = makeSwell(1, random);
    BandPass b{0.2194953f, -1.1518354f, 0.56100947f};       // 2600 Hz, Q 1.2
    BandPass c{0.0050474713f, -1.939698f, 0.98990506f};     // 790 Hz, Q 22
    BandPass e{0.0045923525f, -1.9690003f, 0.99081534f};    // 520 Hz, Q 16
    float x1 = 0.0f, x2 = 0.0f;
    for (int n = 0; n < kWorkSamples; ++n) {
        const float x0 = random.next();
        const float yb = b.step(x0, x2);
        const float yc = c.step(x0, x2);
        const float ye = e.step(x0, x2);
        x2 = x1;
        x1 = x0;
        work[n] = (1.0f + 0.75f * swell.at(n) / 2.08f) * (0.6f * yc + ye) + 0.08f * yb;
    }
}

}  // namespace

std::vector<int16_t> synthesizeWindSamples(int variant) {
    std::vector<float> work(kWorkSamples, 0.0f);
    if (variant == 0) rumble(work);
    else whistle(work);

    // Equal-power crossfade of the tail into the head: sample 0 is the one that followed the last.
    for (int k = 0; k < kWindCrossfadeSamples; ++k) {
        const float w = static_cast<float>(k) / static_cast<float>(kWindCrossfadeSamples);
        work[k] = work[kWindLoopSamples + k] * std::sqrt(1.0f - w) + work[k] * std::sqrt(w);
    }
    float peak = 1e-6f;
    for (int k = 0; k < kWindLoopSamples; ++k) peak = std::max(peak, std::fabs(work[k]));

    std::vector<int16_t> out(kWindLoopSamples);
    for (int k = 0; k < kWindLoopSamples; ++k)
        out[k] = static_cast<int16_t>(work[k] / peak * 0.8f * 32767.0f);  // truncated toward zero
    return out;
}

ALuint synthesizeWindLoop(int variant) {
    const std::vector<int16_t> samples = synthesizeWindSamples(variant);
    ALuint buffer = 0;
    alGetError();  // an error left by an earlier call must not count against this buffer
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return 0;
    alBufferData(buffer, AL_FORMAT_MONO16, samples.data(), static_cast<ALsizei>(samples.size() * sizeof(int16_t)),
                 kWindSampleRate);
    if (alGetError() != AL_NO_ERROR) {  // an empty buffer would play nothing: give it back
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    return buffer;
}
