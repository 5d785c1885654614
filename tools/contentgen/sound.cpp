/*
 * Builds audio loops that repeat without a click. LoopSynth collects a one-sided spectrum through
 * tone and noise, and render mirrors it into a conjugate-symmetric full spectrum and runs the
 * inverse FFT, which yields real samples that are exactly periodic over n. modulate, loopLowPass
 * and normalise then reshape the rendered loop in the time domain, and writeWav quantises it to
 * 16-bit mono PCM. The order is: fill the spectrum, render, post-process, write.
 */
#include "sound.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>

namespace {

constexpr double kTwoPi = 6.283185307179586;

// In-place iterative radix-2 FFT; inverse without the 1/n factor.
void fft(std::vector<std::complex<double>>& a, bool inverse) {
    // The first loop is the bit-reversal permutation, so n must be a power of two. j is kept as
    // the bit-reversed value of i by adding one from the top bit down; for n = 8, i = 1 gives j =
    // 4 and i = 3 gives j = 6.
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // The butterflies run over blocks of doubling length, and the twiddle angle's sign flips for
    // the inverse.
    for (size_t len = 2; len <= n; len <<= 1) {
        const double ang = kTwoPi / double(len) * (inverse ? 1.0 : -1.0);
        const std::complex<double> wl(std::cos(ang), std::sin(ang));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0, 0.0);
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}

// Little-endian, low byte first, as the WAV header needs.
void put16(std::vector<unsigned char>& b, uint16_t v) {
    b.push_back(static_cast<unsigned char>(v & 0xFF));
    b.push_back(static_cast<unsigned char>(v >> 8));
}
void put32(std::vector<unsigned char>& b, uint32_t v) {
    put16(b, static_cast<uint16_t>(v & 0xFFFF));
    put16(b, static_cast<uint16_t>(v >> 16));
}

}  // namespace

// Every bin starts at zero, and tone never writes bin 0 or bin n/2, so the loop has no DC offset
// or Nyquist term.
LoopSynth::LoopSynth(int r, int count) : rate(r), n(count), re(count / 2 + 1, 0.0), im(count / 2 + 1, 0.0) {}

int LoopSynth::binOf(double hz) const {
    // For example, at rate 48000 and n 65536 a bin is 0.732 Hz, so 1000 Hz maps to bin 1365.
    return std::clamp(static_cast<int>(std::lround(hz / binHz())), 1, n / 2 - 1);
}

void LoopSynth::tone(int k, double a, double phase) {
    // Bins outside 1..n/2-1 are dropped silently.
    if (k < 1 || k >= n / 2) return;
    // a sin(w t + phase) = a cos(w t + phase - pi/2): the one-sided amplitude a e^(i (phase - pi/2)).
    re[k] += a * std::cos(phase - kTwoPi / 4);
    im[k] += a * std::sin(phase - kTwoPi / 4);
}

void LoopSynth::noise(double lowHz, double highHz, double rms, double tilt, Rng& rng) {
    const int k0 = binOf(lowHz), k1 = binOf(highHz);
    std::vector<double> amp(k1 - k0 + 1);
    double power = 0.0;
    for (int k = k0; k <= k1; ++k) {
        // Each partial's mean square is a²/2. Bins on the loop's grid are orthogonal over the
        // loop, so these add up to the band's mean square, and scaling by rms/√power gives exactly
        // the requested RMS.
        const double a = std::pow(k * binHz(), -tilt) * (0.5 + rng.unit());
        amp[k - k0] = a;
        power += a * a / 2.0;
    }
    const double scale = power > 0 ? rms / std::sqrt(power) : 0.0;
    for (int k = k0; k <= k1; ++k) tone(k, amp[k - k0] * scale, rng.unit() * kTwoPi);
}

std::vector<float> LoopSynth::render() const {
    std::vector<std::complex<double>> a(n);
    // Setting X[n-k] to the conjugate of X[k] makes the inverse real. With the final division by n
    // this yields re·cos − im·sin at bin k, which is the sine tone asked for.
    for (int k = 1; k < n / 2; ++k) {
        // One-sided amplitude a at bin k: X[k] = X[n-k]* = a n / 2.
        const std::complex<double> c(re[k] * n / 2.0, im[k] * n / 2.0);
        a[k] = c;
        a[n - k] = std::conj(c);
    }
    fft(a, true);
    std::vector<float> out(n);
    for (int i = 0; i < n; ++i) out[i] = static_cast<float>(a[i].real() / n);
    return out;
}

void modulate(std::vector<float>& s, int periods, double depth, double sharpness, double phase) {
    const size_t n = s.size();
    for (size_t i = 0; i < n; ++i) {
        // Because periods is whole, sample n would equal sample 0. With depth 1 and sharpness 1
        // the gain swings between 0.5 and 1.5; sharper pulses lower the average gain.
        const double c = 0.5 + 0.5 * std::cos(kTwoPi * periods * double(i) / n + phase);
        s[i] = static_cast<float>(s[i] * (1.0 + depth * (std::pow(c, sharpness) - 0.5)));
    }
}

void normalise(std::vector<float>& s, float peak) {
    float m = 0.0f;
    for (float v : s) m = std::max(m, std::fabs(v));
    // An empty or silent loop is left as it is rather than divided by zero.
    if (m <= 0.0f) return;
    for (float& v : s) v *= peak / m;
}

void loopLowPass(std::vector<float>& s, int rate, double cutoffHz) {
    // For example, 1000 Hz at 48000 gives a ≈ 0.123. The first pass only warms up y, so the second
    // pass starts from the state the loop's end leaves, and sample 0 follows on from the last
    // sample.
    const double a = 1.0 - std::exp(-kTwoPi * cutoffHz / rate);
    double y = 0.0;
    for (int pass = 0; pass < 2; ++pass)
        for (float& v : s) {
            y += (v - y) * a;
            if (pass == 1) v = static_cast<float>(y);
        }
}

bool writeWav(const std::string& path, const std::vector<float>& samples, int rate) {
    std::vector<unsigned char> b;
    // There are two bytes per sample. The RIFF size is the file length minus 8, and the header is
    // 44 bytes.
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    put32(b, 36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(b, 16);
    put16(b, 1);  // PCM
    put16(b, 1);  // mono
    put32(b, static_cast<uint32_t>(rate));
    put32(b, static_cast<uint32_t>(rate) * 2);
    put16(b, 2);
    put16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(b, dataBytes);
    for (float v : samples) {
        // Clamping comes before scaling, so loud samples clip instead of wrapping; −1 maps to
        // −32767.
        const long q = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
        put16(b, static_cast<uint16_t>(static_cast<int16_t>(q)));
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    // Failing to open the file and a short write both give false with a message; a failed close
    // returns false without one.
    const bool ok = f && std::fwrite(b.data(), 1, b.size(), f) == b.size();
    if (f && std::fclose(f) != 0) return false;
    if (!ok) std::fprintf(stderr, "contentgen: cannot write %s\n", path.c_str());
    return ok;
}
