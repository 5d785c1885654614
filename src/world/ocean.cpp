#include "world/ocean.h"

#include "app/math_constants.h"
#include "world/half_float.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <random>
#include <system_error>

namespace {

using Complex = std::complex<float>;

constexpr double kTwoPiD = 6.283185307179586;
constexpr float kGravity = 39.24f;  // plays gravity in the fetch length and the dispersion
constexpr float kStepInterval = 0.016666668f;  // seconds between step starts (1/60 s)
constexpr uint32_t kTickWrapMs = 3600000;

// Ordinary complex product, written out so every transform path rounds the same way.
inline void mul(float ar, float ai, float br, float bi, float& outR, float& outI) {
    outR = ar * br - ai * bi;
    outI = ar * bi + ai * br;
}

// Standard normal numbers by the polar method over MT19937; keeps the second value of each pair.
class Gaussian {
public:
    explicit Gaussian(uint32_t seed) : gen_(seed) {}
    float next() {
        if (hasSpare_) {
            hasSpare_ = false;
            return spare_;
        }
        float x, y, r;
        do {
            x = 2.0f * uniform() - 1.0f;
            y = 2.0f * uniform() - 1.0f;
            r = x * x + y * y;
        } while (r > 1.0f || r == 0.0f);
        const float f = std::sqrt(-2.0f * std::log(r) / r);
        spare_ = x * f;
        hasSpare_ = true;
        return y * f;
    }

private:
    float uniform() {
        float u = static_cast<float>(gen_()) * 2.3283064e-10f;  // 2^-32
        if (u >= 1.0f) u = std::nextafter(1.0f, 0.0f);
        return u;
    }
    std::mt19937 gen_;
    float spare_ = 0.0f;
    bool hasSpare_ = false;
};

// The 2D transform works on split planes (real and imaginary parts apart) so that every butterfly step
// runs over whole rows of floats: a column transform of the field is then a set of lanes side by side,
// and the row transforms become the same after a transpose. The vector operations below are the IEEE
// single-precision operations of fft1D, lane by lane and in the same order, so both paths give
// identical bits. That holds only while no multiply-add is fused: the instruction sets used here (the
// x86-64 baseline and AVX2) have no fused multiply-add, so the compiler cannot form one. fft1D is the
// plain reference: tests/world/ocean_test.cpp holds these planes to it bit for bit, and it to a
// direct DFT.
typedef float Quad __attribute__((vector_size(16)));
typedef float Oct __attribute__((vector_size(32)));
// Lanes transformed together through all stages: one cache line of each plane per row, so a chunk's
// rows (16 KiB for N = 128) stay in the first-level cache for the whole transform.
constexpr int kChunk = 16;
// Plane rows are padded so that the rows of a chunk do not all fall into the same few cache sets.
constexpr int kRowPad = 16;
// Transposes walk 16 x 16 tiles for the same reason.
constexpr size_t kTile = 16;

struct FftPlanes {
    std::vector<float> re, im, tre, tim;
};
thread_local FftPlanes t_planes;

template <typename V>
inline __attribute__((always_inline)) void loadV(V& v, const float* p) {
    std::memcpy(&v, p, sizeof v);
}
template <typename V>
inline __attribute__((always_inline)) void storeV(float* p, const V& v) {
    std::memcpy(p, &v, sizeof v);
}

// u, v -> u + w v, u - w v with the complex product of mul().
template <typename V>
inline __attribute__((always_inline)) void butterfly(V& ur, V& ui, V& vr, V& vi, float wr, float wi) {
    const V pr = wr * vr - wi * vi;
    const V pi = wr * vi + wi * vr;
    const V xr = ur;
    const V xi = ui;
    ur = xr + pr;
    ui = xi + pi;
    vr = xr - pr;
    vi = xi - pi;
}

// Stage s alone on the lanes at a and b (rows k0 + q and k0 + q + s/2).
template <typename V>
inline __attribute__((always_inline)) void stagePair(float* re, float* im, size_t a, size_t b, Complex w) {
    V ar, ai, br, bi;
    loadV(ar, re + a);
    loadV(ai, im + a);
    loadV(br, re + b);
    loadV(bi, im + b);
    butterfly(ar, ai, br, bi, w.real(), w.imag());
    storeV(re + a, ar);
    storeV(im + a, ai);
    storeV(re + b, br);
    storeV(im + b, bi);
}

// Stages s and 2s together on the lanes of the rows a, b = a + s/2, c = a + s, d = a + 3s/2: the four
// rows that a butterfly pair of stage s and its follow-ups in stage 2s touch form a closed set.
template <typename V>
inline __attribute__((always_inline)) void stageQuad(float* re, float* im, size_t a, size_t b, size_t c, size_t d,
                                                     Complex w1, Complex w2, Complex w3) {
    V ar, ai, br, bi, cr, ci, dr, di;
    loadV(ar, re + a);
    loadV(ai, im + a);
    loadV(br, re + b);
    loadV(bi, im + b);
    loadV(cr, re + c);
    loadV(ci, im + c);
    loadV(dr, re + d);
    loadV(di, im + d);
    butterfly(ar, ai, br, bi, w1.real(), w1.imag());
    butterfly(cr, ci, dr, di, w1.real(), w1.imag());
    butterfly(ar, ai, cr, ci, w2.real(), w2.imag());
    butterfly(br, bi, dr, di, w3.real(), w3.imag());
    storeV(re + a, ar);
    storeV(im + a, ai);
    storeV(re + b, br);
    storeV(im + b, bi);
    storeV(re + c, cr);
    storeV(im + c, ci);
    storeV(re + d, dr);
    storeV(im + d, di);
}

// fft1D of the N sequences held in the planes: element k of sequence c at re/im[k * stride + c]
// (N a multiple of kChunk). Chunk by chunk through all stages; two stages share one pass where they can.
template <typename V>
inline __attribute__((always_inline)) void fftPlanesBody(const OceanSimulation& ocean, float* re, float* im,
                                                         size_t stride) {
    constexpr size_t lanes = sizeof(V) / sizeof(float);
    const int N = ocean.N;
    for (size_t c0 = 0; c0 < static_cast<size_t>(N); c0 += kChunk) {
        for (int t = 0; t < N; ++t) {
            const int r = ocean.bitReverse[t];
            if (t < r) {
                std::swap_ranges(re + t * stride + c0, re + t * stride + c0 + kChunk, re + r * stride + c0);
                std::swap_ranges(im + t * stride + c0, im + t * stride + c0 + kChunk, im + r * stride + c0);
            }
        }
        const Complex* tw = ocean.twiddle.data();
        int s = 2;
        while (s <= N) {
            const int h = s / 2;
            const size_t step = static_cast<size_t>(N / s);  // twiddle index q N / s = q step
            if (2 * s <= N) {
                for (int k0 = 0; k0 < N; k0 += 2 * s) {
                    for (int q = 0; q < h; ++q) {
                        const Complex w1 = tw[q * step];
                        const Complex w2 = tw[q * step / 2];
                        const Complex w3 = tw[(q + h) * step / 2];
                        const size_t a = (k0 + q) * stride + c0;
                        const size_t b = a + h * stride, c = a + s * stride, d = c + h * stride;
                        for (size_t l = 0; l < kChunk; l += lanes)
                            stageQuad<V>(re, im, a + l, b + l, c + l, d + l, w1, w2, w3);
                    }
                }
                s *= 4;
            } else {
                for (int k0 = 0; k0 < N; k0 += s) {
                    for (int q = 0; q < h; ++q) {
                        const Complex w = tw[q * step];
                        const size_t a = (k0 + q) * stride + c0;
                        const size_t b = a + h * stride;
                        for (size_t l = 0; l < kChunk; l += lanes) stagePair<V>(re, im, a + l, b + l, w);
                    }
                }
                s *= 2;
            }
        }
    }
}

// One build per instruction set, with vectors as wide as it handles well.
void fftPlanesSse(const OceanSimulation& ocean, float* re, float* im, size_t stride) {
    fftPlanesBody<Quad>(ocean, re, im, stride);
}
__attribute__((target("avx2"))) void fftPlanesAvx2(const OceanSimulation& ocean, float* re, float* im,
                                                   size_t stride) {
    fftPlanesBody<Oct>(ocean, re, im, stride);
}

using FftPlanesFunction = void (*)(const OceanSimulation&, float*, float*, size_t);

FftPlanesFunction pickFftPlanes() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return fftPlanesAvx2;
    return fftPlanesSse;
}

void fftPlanes(const OceanSimulation& ocean, float* re, float* im, size_t stride) {
    static const FftPlanesFunction chosen = pickFftPlanes();
    chosen(ocean, re, im, stride);
}

// 4 x 4 block transpose of rows r0..r3 (in place in the four values).
inline __attribute__((always_inline)) void transposeQuads(Quad& r0, Quad& r1, Quad& r2, Quad& r3) {
    const Quad t0 = __builtin_shufflevector(r0, r1, 0, 4, 1, 5);
    const Quad t1 = __builtin_shufflevector(r0, r1, 2, 6, 3, 7);
    const Quad t2 = __builtin_shufflevector(r2, r3, 0, 4, 1, 5);
    const Quad t3 = __builtin_shufflevector(r2, r3, 2, 6, 3, 7);
    r0 = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    r1 = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    r2 = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    r3 = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// out[c][r] = in[r][c] for an N x N plane (N a multiple of kTile), rows stride floats apart in both.
void transposePlane(const float* __restrict in, float* __restrict out, size_t n, size_t stride) {
    for (size_t r0 = 0; r0 < n; r0 += kTile)
        for (size_t c0 = 0; c0 < n; c0 += kTile)
            for (size_t r = r0; r < r0 + kTile; r += 4)
                for (size_t c = c0; c < c0 + kTile; c += 4) {
                    Quad q0, q1, q2, q3;
                    std::memcpy(&q0, in + r * stride + c, sizeof(Quad));
                    std::memcpy(&q1, in + (r + 1) * stride + c, sizeof(Quad));
                    std::memcpy(&q2, in + (r + 2) * stride + c, sizeof(Quad));
                    std::memcpy(&q3, in + (r + 3) * stride + c, sizeof(Quad));
                    transposeQuads(q0, q1, q2, q3);
                    std::memcpy(out + c * stride + r, &q0, sizeof(Quad));
                    std::memcpy(out + (c + 1) * stride + r, &q1, sizeof(Quad));
                    std::memcpy(out + (c + 2) * stride + r, &q2, sizeof(Quad));
                    std::memcpy(out + (c + 3) * stride + r, &q3, sizeof(Quad));
                }
}

// Splits an interleaved N x N field into transposed real and imaginary planes: re[c][r] = Re field[r][c].
void loadTransposed(const Complex* field, float* __restrict re, float* __restrict im, size_t n,
                                       size_t stride) {
    const float* in = reinterpret_cast<const float*>(field);
    for (size_t r0 = 0; r0 < n; r0 += kTile)
        for (size_t c0 = 0; c0 < n; c0 += kTile)
            for (size_t r = r0; r < r0 + kTile; r += 4)
                for (size_t c = c0; c < c0 + kTile; c += 4) {
                    Quad qr[4], qi[4];  // elements c .. c+3 of rows r .. r+3
                    for (size_t i = 0; i < 4; ++i) {
                        Quad lo, hi;
                        std::memcpy(&lo, in + 2 * ((r + i) * n + c), sizeof(Quad));
                        std::memcpy(&hi, in + 2 * ((r + i) * n + c) + 4, sizeof(Quad));
                        qr[i] = __builtin_shufflevector(lo, hi, 0, 2, 4, 6);
                        qi[i] = __builtin_shufflevector(lo, hi, 1, 3, 5, 7);
                    }
                    transposeQuads(qr[0], qr[1], qr[2], qr[3]);
                    transposeQuads(qi[0], qi[1], qi[2], qi[3]);
                    for (size_t i = 0; i < 4; ++i) {
                        std::memcpy(re + (c + i) * stride + r, &qr[i], sizeof(Quad));
                        std::memcpy(im + (c + i) * stride + r, &qi[i], sizeof(Quad));
                    }
                }
}

// Joins the planes back into the interleaved field.
void storeInterleaved(const float* __restrict re, const float* __restrict im, Complex* field,
                                         size_t n, size_t stride) {
    float* out = reinterpret_cast<float*>(field);
    for (size_t r = 0; r < n; ++r)
        for (size_t c = 0; c < n; ++c) {
            out[2 * (r * n + c)] = re[r * stride + c];
            out[2 * (r * n + c) + 1] = im[r * stride + c];
        }
}

} // namespace

void initOcean(OceanSimulation& ocean, int N, float L, float windSpeed, float windX, float windZ, float amplitude,
               float choppiness, uint32_t seed) {
    ocean.N = N;
    ocean.L = L;
    ocean.lambda = choppiness;
    int log2N = 0;
    while (N > 1 && (1 << log2N) < N) ++log2N;
    ocean.log2N = log2N;
    const size_t cells = static_cast<size_t>(N) * static_cast<size_t>(N);
    ocean.h0.assign(cells, Complex(0.0f, 0.0f));
    ocean.h0MirrorConj.assign(cells, Complex(0.0f, 0.0f));
    ocean.omega.assign(cells, 0.0f);
    ocean.kx.assign(cells, 0.0f);
    ocean.kz.assign(cells, 0.0f);
    ocean.kLength.assign(cells, 0.0f);

    float windLength = std::sqrt(windX * windX + windZ * windZ);
    float wx = 1.0f, wz = 0.0f;
    if (windLength > 0.0f) {
        wx = windX / windLength;
        wz = windZ / windLength;
    }

    Gaussian gauss(seed);
    const float Lw = windSpeed * windSpeed / kGravity;
    const float damping = 0.5f * L / static_cast<float>(N);
    for (int i = 0; i < N; ++i) {
        const float m = static_cast<float>(i - N / 2);
        for (int j = 0; j < N; ++j) {
            const float n = static_cast<float>(j - N / 2);
            const float kx = kTwoPi * n / L;
            const float kz = kTwoPi * m / L;
            const float k2 = kx * kx + kz * kz;
            float a = 0.0f;
            if (k2 >= 1e-12f) {
                const float k = std::sqrt(k2);
                const float d = (kx * wx + kz * wz) / k;
                float P = amplitude * std::exp(-1.0f / (k2 * Lw * Lw)) / (k2 * k2) * d * d;
                if (d < 0.0f) P *= 0.07f;
                P *= std::exp(-k2 * damping * damping);
                a = std::sqrt(0.5f * P);
            }
            const float first = gauss.next();
            const float second = gauss.next();
            ocean.h0[static_cast<size_t>(i) * N + j] = Complex(a * second, a * first);
        }
    }
    for (int i = 0; i < N; ++i) {
        for (int j = 0; j < N; ++j) {
            const size_t cell = static_cast<size_t>(i) * N + j;
            const size_t mirror = static_cast<size_t>((N - i) % N) * N + static_cast<size_t>((N - j) % N);
            ocean.h0MirrorConj[cell] = std::conj(ocean.h0[mirror]);
            const float kx = kTwoPi * static_cast<float>(j - N / 2) / L;
            const float kz = kTwoPi * static_cast<float>(i - N / 2) / L;
            ocean.kx[cell] = kx;
            ocean.kz[cell] = kz;
            ocean.kLength[cell] = std::sqrt(kx * kx + kz * kz);
            ocean.omega[cell] = std::sqrt(kGravity * ocean.kLength[cell]);
        }
    }

    ocean.twiddle.assign(static_cast<size_t>(std::max(N / 2, 0)), Complex(0.0f, 0.0f));
    for (int t = 0; t < N / 2; ++t) {
        const double angle = kTwoPiD * t / N;
        ocean.twiddle[t] = Complex(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
    }
    ocean.bitReverse.assign(static_cast<size_t>(std::max(N, 0)), 0);
    for (int t = 0; t < N; ++t) {
        int r = 0;
        for (int b = 0; b < log2N; ++b)
            if (t & (1 << b)) r |= 1 << (log2N - 1 - b);
        ocean.bitReverse[t] = r;
    }
    for (auto* field : {&ocean.A, &ocean.B, &ocean.C, &ocean.D}) field->assign(cells, Complex(0.0f, 0.0f));
}

void fft1D(const OceanSimulation& ocean, Complex* data, int stride) {
    const int N = ocean.N;
    for (int t = 0; t < N; ++t) {
        const int r = ocean.bitReverse[t];
        if (t < r) std::swap(data[static_cast<size_t>(t) * stride], data[static_cast<size_t>(r) * stride]);
    }
    for (int s = 2; s <= N; s *= 2) {
        const int half = s / 2;
        for (int k0 = 0; k0 < N; k0 += s) {
            for (int q = 0; q < half; ++q) {
                const Complex w = ocean.twiddle[static_cast<size_t>(q) * N / s];
                Complex& eu = data[static_cast<size_t>(k0 + q) * stride];
                Complex& ev = data[static_cast<size_t>(k0 + q + half) * stride];
                float vr, vi;
                mul(w.real(), w.imag(), ev.real(), ev.imag(), vr, vi);
                const float ur = eu.real();
                const float ui = eu.imag();
                eu = Complex(ur + vr, ui + vi);
                ev = Complex(ur - vr, ui - vi);
            }
        }
    }
}

void fft2D(OceanSimulation& ocean, Complex* field) {
    const int N = ocean.N;
    if (N <= 1) return;
    if (N % kChunk != 0) {
        for (int r = 0; r < N; ++r) fft1D(ocean, field + static_cast<size_t>(r) * N, 1);
        for (int c = 0; c < N; ++c) fft1D(ocean, field + c, N);
        return;
    }
    const size_t n = static_cast<size_t>(N);
    const size_t stride = n + kRowPad;
    FftPlanes& p = t_planes;
    for (auto* plane : {&p.re, &p.im, &p.tre, &p.tim}) plane->resize(n * stride);
    // Rows: transposed, every row transform becomes a column of lanes.
    loadTransposed(field, p.tre.data(), p.tim.data(), n, stride);
    fftPlanes(ocean, p.tre.data(), p.tim.data(), stride);
    transposePlane(p.tre.data(), p.re.data(), n, stride);
    transposePlane(p.tim.data(), p.im.data(), n, stride);
    // Columns.
    fftPlanes(ocean, p.re.data(), p.im.data(), stride);
    storeInterleaved(p.re.data(), p.im.data(), field, n, stride);
}

void evaluateOcean(OceanSimulation& ocean, float timeSeconds, float* out) {
    const int N = ocean.N;
    const size_t cells = static_cast<size_t>(N) * N;
    // The dispersion depends on |m| and |n| alone, symmetrically (the frequency tables are exact under
    // sign flips and under swapping the axes), so one cosine and sine serve up to eight cells.
    const int H = N / 2;
    const size_t side = static_cast<size_t>(H) + 1;
    thread_local std::vector<float> cosTable, sinTable;
    cosTable.resize(side * side);
    sinTable.resize(side * side);
    auto cellIndex = [H](int a) { return a < H ? H + a : 0; };  // a cell whose |m - N/2| is a
    for (int a = 0; a <= H; ++a) {
        for (int b = a; b <= H; ++b) {
            const float wt = ocean.omega[static_cast<size_t>(cellIndex(a)) * N + cellIndex(b)] * timeSeconds;
            const float c = std::cos(wt);
            const float s = std::sin(wt);
            cosTable[a * side + b] = cosTable[b * side + a] = c;
            sinTable[a * side + b] = sinTable[b * side + a] = s;
        }
    }
    const Complex* __restrict h0s = ocean.h0.data();
    const Complex* __restrict hms = ocean.h0MirrorConj.data();
    const float* __restrict kxs = ocean.kx.data();
    const float* __restrict kzs = ocean.kz.data();
    const float* __restrict ks = ocean.kLength.data();
    Complex* __restrict fa = ocean.A.data();
    Complex* __restrict fb = ocean.B.data();
    Complex* __restrict fc = ocean.C.data();
    Complex* __restrict fd = ocean.D.data();
    for (int i = 0; i < N; ++i) {
        const float* cosRow = cosTable.data() + static_cast<size_t>(std::abs(i - H)) * side;
        const float* sinRow = sinTable.data() + static_cast<size_t>(std::abs(i - H)) * side;
        for (int j = 0; j < N; ++j) {
            const size_t cell = static_cast<size_t>(i) * N + j;
            const float c = cosRow[std::abs(j - H)];
            const float s = sinRow[std::abs(j - H)];
            const Complex h0 = h0s[cell];
            const Complex hm = hms[cell];
            float ar, ai, br, bi;
            mul(h0.real(), h0.imag(), c, s, ar, ai);
            mul(hm.real(), hm.imag(), c, -s, br, bi);
            const float hr = ar + br;
            const float hi = ai + bi;
            const float kx = kxs[cell];
            const float kz = kzs[cell];
            const float k = ks[cell];
            float dxr = 0, dxi = 0, dzr = 0, dzi = 0, hxxr = 0, hxxi = 0, hzzr = 0, hzzi = 0, hxzr = 0, hxzi = 0;
            if (k > 1e-6f) {
                // -i (kx / k) h and -i (kz / k) h
                mul(0.0f, -(kx / k), hr, hi, dxr, dxi);
                mul(0.0f, -(kz / k), hr, hi, dzr, dzi);
                const float fxx = kx * kx / k;
                const float fzz = kz * kz / k;
                const float fxz = kx * kz / k;
                hxxr = fxx * hr;
                hxxi = fxx * hi;
                hzzr = fzz * hr;
                hzzi = fzz * hi;
                hxzr = fxz * hr;
                hxzi = fxz * hi;
            }
            float sxr, sxi, szr, szi;
            mul(0.0f, kx, hr, hi, sxr, sxi);
            mul(0.0f, kz, hr, hi, szr, szi);
            // Two real fields per transform: first + i second.
            fa[cell] = Complex(hr - dxi, hi + dxr);
            fb[cell] = Complex(dzr - sxi, dzi + sxr);
            fc[cell] = Complex(szr - hxxi, szi + hxxr);
            fd[cell] = Complex(hzzr - hxzi, hzzi + hxzr);
        }
    }
    fft2D(ocean, ocean.A.data());
    fft2D(ocean, ocean.B.data());
    fft2D(ocean, ocean.C.data());
    fft2D(ocean, ocean.D.data());

    const float lambda = ocean.lambda;
    float* __restrict image1 = out;
    float* __restrict image2 = out + cells * 4;
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) {
            const size_t cell = static_cast<size_t>(y) * N + x;
            const float sgn = ((x + y) & 1) ? -1.0f : 1.0f;
            const Complex a = fa[cell];
            const Complex b = fb[cell];
            const Complex c = fc[cell];
            const Complex d = fd[cell];
            float* p1 = image1 + cell * 4;
            p1[0] = -lambda * sgn * a.imag();
            p1[1] = sgn * a.real();
            p1[2] = -lambda * sgn * b.real();
            p1[3] = 0.0f;
            float* p2 = image2 + cell * 4;
            p2[0] = sgn * b.imag();
            p2[1] = sgn * c.real();
            const float lxz = lambda * sgn * d.imag();
            p2[2] = (1.0f - lambda * sgn * c.imag()) * (1.0f - lambda * sgn * d.real()) - lxz * lxz;
            p2[3] = 0.0f;
        }
    }
}

size_t oceanMipChainFloatCount(int N) {
    size_t floats = 0;
    for (int side = N; side >= 1; side /= 2) floats += size_t(2) * side * side * 4;
    return floats;
}

void fillOceanMipChain(float* chain, int N) {
    float* above = chain;
    for (int side = N / 2; side >= 1; side /= 2) {
        const int aboveSide = side * 2;
        float* level = above + size_t(2) * aboveSide * aboveSide * 4;
        for (int image = 0; image < 2; ++image) {
            const float* src = above + size_t(image) * aboveSide * aboveSide * 4;
            float* dst = level + size_t(image) * side * side * 4;
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    const float* a = src + (size_t(2 * y) * aboveSide + 2 * x) * 4;
                    const float* b = a + size_t(aboveSide) * 4;
                    float* out = dst + (size_t(y) * side + x) * 4;
                    for (int c = 0; c < 4; ++c) out[c] = 0.25f * (a[c] + a[4 + c] + b[c] + b[4 + c]);
                }
            }
        }
        above = level;
    }
}

namespace {

// Floats an ocean step fills: both N x N x 4 images, with or without their smaller levels.
size_t stepFloatCount(int N, bool mipChain) {
    return mipChain ? oceanMipChainFloatCount(N) : size_t(2) * N * N * 4;
}

}  // namespace

void runOceanStepTask(OceanRuntime* ocean, float timeSeconds) {
    const int N = ocean->simulation.N;
    const size_t count = stepFloatCount(N, ocean->mipChain);
    if (ocean->floatBuffer.size() != count) ocean->floatBuffer.assign(count, 0.0f);
    evaluateOcean(ocean->simulation, timeSeconds, ocean->floatBuffer.data());
    if (ocean->mipChain) fillOceanMipChain(ocean->floatBuffer.data(), N);
    ocean->workerHalf.resize(count);
    floatsToHalves(ocean->floatBuffer.data(), ocean->workerHalf.data(), count);
}

void setUpOcean(OceanRuntime& ocean, uint32_t airfieldSeed, bool animated, bool mipChain) {
    stopOcean(ocean);
    ocean.mipChain = mipChain;
    const size_t count = stepFloatCount(kOceanGridSize, mipChain);
    ocean.floatBuffer.assign(count, 0.0f);
    if (animated) {
        initOcean(ocean.simulation, kOceanGridSize, 160.0f, 24.0f, 1.0f, 0.25f, 1.6e-6f, 1.5f,
                  airfieldSeed * 7919u + 17u);
        evaluateOcean(ocean.simulation, 0.0f, ocean.floatBuffer.data());
        if (mipChain) fillOceanMipChain(ocean.floatBuffer.data(), kOceanGridSize);
    }
    ocean.lastStartTime = 0.0f;
    ocean.displayedHalf.resize(count);
    floatsToHalves(ocean.floatBuffer.data(), ocean.displayedHalf.data(), count);
    ocean.workerHalf = ocean.displayedHalf;
    ocean.active = animated;
}

void updateOcean(OceanRuntime& ocean, unsigned slot, uint32_t tickMs) {
    if (!ocean.active || slot >= kOceanFrameSlots || ocean.slotUpload[slot] == nullptr) return;

    bool running = false;
    if (ocean.inFlight.valid()) {
        if (ocean.inFlight.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            running = true;
        } else {
            // A failed step must not end the program: report it and keep showing the last heights.
            try {
                ocean.inFlight.get();
                ocean.displayedHalf.swap(ocean.workerHalf);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "Ocean step failed: %s\n", e.what());
            } catch (...) {
                std::fprintf(stderr, "Ocean step failed\n");
            }
            ocean.inFlight = std::future<void>();
        }
    }

    if (!running) {
        const float now = static_cast<float>(tickMs % kTickWrapMs) * 0.001f;
        if (ocean.lastStartTime > now || now - ocean.lastStartTime >= kStepInterval) {
            ocean.lastStartTime = now;
            const OceanStepFunction step = ocean.step ? ocean.step : runOceanStepTask;
            try {
                ocean.inFlight = std::async(std::launch::async, step, &ocean, now);
            } catch (const std::system_error& e) {
                std::fprintf(stderr, "Ocean step failed: %s\n", e.what());
            }
        }
    }

    if (!ocean.displayedHalf.empty())
        std::memcpy(ocean.slotUpload[slot], ocean.displayedHalf.data(), ocean.displayedHalf.size() * sizeof(uint16_t));
    ocean.uploadPending[slot] = true;
}

void stopOcean(OceanRuntime& ocean) {
    if (ocean.inFlight.valid()) ocean.inFlight.wait();
    ocean.inFlight = std::future<void>();
    ocean.uploadPending.fill(false);
    ocean.active = false;
}
