// Loudness and dominant frequency over time of a WAV file written by OpenAL Soft's wave backend.
// Usage: wav_profile <file.wav> <window step in seconds>
// Prints "rate <hz> channels <n> seconds <s>", then one line "<start s> <rms 0..1> <dominant hz>" per
// 8192-sample window (channels averaged, Hann window, peak searched in 20..8000 Hz).
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Reads a whole RIFF/WAVE file into memory and walks its chunks to find the format and the sample
// data. It then averages each frame's channels into one mono sample and slides an 8192-sample
// Hann-windowed FFT over the result, advancing by the given number of seconds each time. For each
// window it prints the RMS of the raw, unwindowed samples and the centre frequency of the
// strongest bin between 20 and 8000 Hz. u32 and u16 assemble little-endian integers byte by byte,
// so they work the same on any host byte order and at any alignment; the top byte is widened first
// so that bit 31 isn't shifted into a signed int.
uint32_t u32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t u16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

// In-place radix-2 FFT: a.size() must be a power of two, and main always passes 8192. It first
// permutes the samples into bit-reversed order, then combines butterflies whose length doubles on
// each pass.
void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    // j holds the bit-reversed value of i: the inner loop clears set bits from the top down and
    // then sets the next bit, which is a reversed increment. Swapping only when i < j moves each
    // pair exactly once.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        // The negative angle gives the forward transform; w walks through the len-th roots of
        // unity by repeated multiplication.
        const double angle = -2.0 * M_PI / double(len);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0);
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: wav_profile <file.wav> <step seconds>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        std::fprintf(stderr, "not a WAV file\n");
        return 1;
    }
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    size_t data = 0, dataSize = 0;
    // Each chunk starts with an 8-byte header: a four-character id and a little-endian size. The
    // loop stops when fewer than 8 bytes remain, so a cut-off header is never read.
    for (size_t pos = 12; b.size() - pos >= 8;) {
        const uint32_t size = u32(&b[pos + 4]);
        // held counts the bytes after the header, so a fmt chunk that claims more than the file
        // holds is skipped rather than read past the end.
        const size_t held = b.size() - pos - 8;
        if (std::memcmp(&b[pos], "fmt ", 4) == 0 && size >= 16 && size <= held) {
            format = u16(&b[pos + 8]);
            channels = u16(&b[pos + 10]);
            rate = u32(&b[pos + 12]);
            // Byte rate and block align at offsets 16..21 are skipped; the frame size is
            // recomputed from channels and bits.
            bits = u16(&b[pos + 22]);
            if (format == 0xFFFE && size >= 26) format = u16(&b[pos + 32]);  // extensible: sub-format
        } else if (std::memcmp(&b[pos], "data", 4) == 0) {
            data = pos + 8;
            dataSize = (size == 0 || size > held) ? held : size;  // an unfinished file runs to its end
            break;
        }
        if (size > held) break;
        // Chunk bodies are padded to an even length, so an odd size skips one extra byte.
        pos += 8 + size + (size & 1u);
    }
    const bool pcm16 = format == 1 && bits == 16, float32 = format == 3 && bits == 32;
    if (!data || channels == 0 || rate == 0 || !(pcm16 || float32)) {
        std::fprintf(stderr, "unsupported WAV layout (format %u, %u bits)\n", format, bits);
        return 1;
    }
    const size_t frameBytes = size_t(channels) * bits / 8;
    // Integer division drops a trailing partial frame.
    const size_t frames = dataSize / frameBytes;
    std::vector<double> mono(frames);
    for (size_t f = 0; f < frames; ++f) {
        double sum = 0.0;
        for (size_t c = 0; c < channels; ++c) {
            const unsigned char* p = &b[data + f * frameBytes + c * bits / 8];
            // Dividing by 32768 maps int16 onto [-1, 1): 0x8000 gives -1.0. The float branch uses
            // memcpy because p need not be aligned.
            if (pcm16) sum += int16_t(u16(p)) / 32768.0;
            else {
                float v;
                std::memcpy(&v, p, 4);
                sum += v;
            }
        }
        mono[f] = sum / channels;
    }
    std::printf("rate %u channels %u seconds %.3f\n", rate, channels, double(frames) / rate);

    const size_t n = 8192;
    // The step in frames is truncated: 0.1 s at 48000 Hz gives 4800. A step shorter than one frame
    // becomes 0 and exits with status 2.
    const size_t step = size_t(std::atof(argv[2]) * rate);
    if (step == 0) return 2;
    std::vector<std::complex<double>> buf(n);
    // Only whole windows are analysed, so a file shorter than 8192 frames prints just the header
    // line.
    for (size_t start = 0; start + n <= frames; start += step) {
        double energy = 0.0;
        for (size_t i = 0; i < n; ++i) {
            const double s = mono[start + i];
            energy += s * s;
            // The Hann weight is zero at both ends of the window. energy uses the raw sample, so
            // the printed RMS is not reduced by the windowing.
            buf[i] = s * (0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(n - 1)));
        }
        fft(buf);
        size_t best = 0;
        double bestMagnitude = -1.0;
        // Bin k lies at k*rate/n Hz. At 48000 Hz the search covers bins 3..1365, about 5.86 Hz
        // apart. The k < n/2 bound keeps the search below Nyquist at low rates.
        for (size_t k = size_t(20.0 * n / rate); k <= size_t(8000.0 * n / rate) && k < n / 2; ++k) {
            if (std::abs(buf[k]) > bestMagnitude) {
                bestMagnitude = std::abs(buf[k]);
                best = k;
            }
        }
        std::printf("%.3f %.6f %.1f\n", double(start) / rate, std::sqrt(energy / n), double(best) * rate / n);
    }
    return 0;
}
