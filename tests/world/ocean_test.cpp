/*
 * Checks an FFT-driven ocean simulation from its transforms up to the frame loop that feeds the
 * GPU. The 1D and 2D transforms are compared with a direct DFT and with each other, then
 * initOcean's spectrum tables and evaluateOcean's two RGBA float images are checked on flat and
 * unchopped seas. setUpOcean fills a runtime's float buffer and its half-float copy,
 * runOceanStepTask computes the worker's halves, and fillOceanMipChain appends the mean-reduced
 * levels. updateOcean runs steps on another thread and copies finished results into per-slot
 * upload memory; HeldStep replaces the step so the tests control when it ends.
 */
#include "world/ocean.h"

#include "world/half_float.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <stdexcept>
#include <thread>

namespace {

using Complex = std::complex<float>;

// The seed fixes the values so a failure repeats; each part of every element is uniform in [-1,
// 1].
std::vector<Complex> randomField(size_t count, uint32_t seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<Complex> v(count);
    for (Complex& c : v) c = Complex(dist(gen), dist(gen));
    return v;
}

// X[k] = sum x[n] e^(+2 pi i n k / N), in double.
std::vector<std::complex<double>> directDft(const std::vector<Complex>& x) {
    // Reducing n * k modulo N before the double conversion keeps the phase argument small and
    // exact, so the reference loses no precision at larger N; the cost is N squared products.
    const size_t N = x.size();
    std::vector<std::complex<double>> out(N);
    for (size_t k = 0; k < N; ++k) {
        std::complex<double> sum = 0;
        for (size_t n = 0; n < N; ++n) sum += std::complex<double>(x[n]) * std::polar(1.0, 2.0 * M_PI * double(n * k % N) / N);
        out[k] = sum;
    }
    return out;
}

// The FFT tests need only a simulation initialised for size N; all the other initOcean arguments
// stay fixed.
OceanSimulation tablesFor(int N) {
    OceanSimulation sim;
    initOcean(sim, N, 160.0f, 24.0f, 1.0f, 0.25f, 1.6e-6f, 1.5f, 1);
    return sim;
}

} // namespace

// With stride 2 only the even elements form the transform's input, so the expectation is built
// from those alone; the tolerance grows with N because each output sums N terms.
TEST(OceanFft, OneDimensionalMatchesDirectDft) {
    for (int N : {8, 16}) {
        const OceanSimulation sim = tablesFor(N);
        EXPECT_EQ(sim.log2N, N == 8 ? 3 : 4);
        // Every other element, to cover the stride.
        std::vector<Complex> data = randomField(size_t(2 * N), 7u + N);
        std::vector<Complex> picked(N);
        for (int i = 0; i < N; ++i) picked[i] = data[2 * i];
        const auto expected = directDft(picked);
        fft1D(sim, data.data(), 2);
        for (int k = 0; k < N; ++k) {
            EXPECT_NEAR(data[2 * k].real(), expected[k].real(), 1e-5 * N) << "N " << N << " k " << k;
            EXPECT_NEAR(data[2 * k].imag(), expected[k].imag(), 1e-5 * N) << "N " << N << " k " << k;
        }
    }
}

// fft2D must equal rows then columns done through fft1D bit for bit, which memcmp checks, so its
// arithmetic has to run in the same order.
TEST(OceanFft, TwoDimensionalMatchesDirectDftAndRowsThenColumns) {
    for (int N : {8, 16, 128}) {
        OceanSimulation sim = tablesFor(N);
        const std::vector<Complex> input = randomField(size_t(N) * N, 99u + N);
        std::vector<Complex> fast = input;
        fft2D(sim, fast.data());

        // The same transform one row and one column at a time, bit for bit.
        std::vector<Complex> slow = input;
        for (int r = 0; r < N; ++r) fft1D(sim, slow.data() + size_t(r) * N, 1);
        for (int c = 0; c < N; ++c) fft1D(sim, slow.data() + c, N);
        ASSERT_EQ(0, std::memcmp(fast.data(), slow.data(), fast.size() * sizeof(Complex))) << "N " << N;

        // The direct 2D DFT costs N to the fourth products, so it is skipped for 128 and run only
        // for 8 and 16.
        if (N > 16) continue;
        for (int ky = 0; ky < N; ++ky) {
            for (int kx = 0; kx < N; ++kx) {
                std::complex<double> sum = 0;
                for (int y = 0; y < N; ++y)
                    for (int x = 0; x < N; ++x)
                        sum += std::complex<double>(input[size_t(y) * N + x]) *
                               std::polar(1.0, 2.0 * M_PI * double((x * kx + y * ky) % N) / N);
                EXPECT_NEAR(fast[size_t(ky) * N + kx].real(), sum.real(), 1e-5 * N * N);
                EXPECT_NEAR(fast[size_t(ky) * N + kx].imag(), sum.imag(), 1e-5 * N * N);
            }
        }
    }
}

// The zero frequency sits at the centre cell (N/2, N/2), so the cell after it has kx of one step,
// 2 pi / 160 for this 160 patch, and omega there is the square root of 39.24 times that length.
TEST(OceanSpectrum, TablesAndTheZeroFrequencyCell) {
    const int N = 16;
    OceanSimulation sim;
    initOcean(sim, N, 160.0f, 24.0f, 0.0f, 0.0f, 1.6e-6f, 1.5f, 5);
    const size_t zero = size_t(N / 2) * N + N / 2;
    EXPECT_EQ(sim.h0[zero], Complex(0.0f, 0.0f));
    EXPECT_EQ(sim.kLength[zero], 0.0f);
    EXPECT_FLOAT_EQ(sim.kx[zero + 1], 6.2831855f / 160.0f);
    EXPECT_FLOAT_EQ(sim.omega[zero + 1], std::sqrt(39.24f * 6.2831855f / 160.0f));
    // twiddle holds N/2 factors with the positive sign: entry N/4 is a quarter turn, i, so its
    // imaginary part is 1.
    ASSERT_EQ(sim.twiddle.size(), size_t(N / 2));
    EXPECT_FLOAT_EQ(sim.twiddle[N / 4].imag(), 1.0f);
    // For N = 16 the index is reversed over 4 bits: 0001 becomes 1000 (8) and 0110 stays 6.
    EXPECT_EQ(sim.bitReverse[1], 8);
    EXPECT_EQ(sim.bitReverse[6], 6);
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) {
            // The mirror of (i, j) is (N - i, N - j) taken modulo N, so row and column 0 map onto
            // themselves.
            const Complex m = sim.h0[size_t((N - i) % N) * N + (N - j) % N];
            EXPECT_EQ(sim.h0MirrorConj[size_t(i) * N + j], std::conj(m));
        }

    // The zero cell still takes its two draws: the cell after it holds the pair that follows.
    std::mt19937 gen(5);
    // Scales the generator's 32-bit output into [0, 1), clamping a value that rounds to 1.0 to
    // just below it.
    auto uniform = [&gen] {
        float u = float(gen()) * 2.3283064e-10f;
        return u >= 1.0f ? std::nextafter(1.0f, 0.0f) : u;
    };
    std::vector<float> draws;
    // Polar Gaussian pairs are drawn until there are enough values to reach the pair of the cell
    // after the zero cell.
    while (draws.size() < 2 * (zero + 2)) {
        float x, y, r;
        do {
            x = 2.0f * uniform() - 1.0f;
            y = 2.0f * uniform() - 1.0f;
            r = x * x + y * y;
        } while (r > 1.0f || r == 0.0f);
        const float f = std::sqrt(-2.0f * std::log(r) / r);
        draws.push_back(y * f);
        draws.push_back(x * f);
    }
    const Complex next = sim.h0[zero + 1];
    const float first = draws[2 * (zero + 1)];
    const float second = draws[2 * (zero + 1) + 1];
    ASSERT_NE(next.real(), 0.0f);
    // The ratio of real to imaginary cancels the spectrum's amplitude, leaving only the Gaussian
    // pair, so this shows the zero cell used up its draws.
    EXPECT_FLOAT_EQ(next.real() / next.imag(), second / first);
}

// The seventh initOcean argument is 0 here and every texel comes out flat at both times: zero
// displacement, slope image with 1 in channel 2 and 0 in channel 3.
TEST(OceanEvaluate, ZeroAmplitudeGivesAFlatSea) {
    const int N = 16;
    OceanSimulation sim;
    initOcean(sim, N, 160.0f, 24.0f, 1.0f, 0.25f, 0.0f, 1.5f, 3);
    // Filling with -7 means every compared value must actually have been written by evaluateOcean.
    std::vector<float> out(size_t(2) * N * N * 4, -7.0f);
    for (float t : {0.0f, 12.5f}) {
        evaluateOcean(sim, t, out.data());
        for (size_t p = 0; p < size_t(N) * N; ++p) {
            const float* d = &out[p * 4];
            const float* s = &out[size_t(N) * N * 4 + p * 4];
            EXPECT_EQ(d[0], 0.0f);
            EXPECT_EQ(d[1], 0.0f);
            EXPECT_EQ(d[2], 0.0f);
            EXPECT_EQ(s[2], 1.0f);
            EXPECT_EQ(d[3], 0.0f);
            EXPECT_EQ(s[3], 0.0f);
        }
    }
}

// With the last initOcean argument 0 the horizontal displacements stay zero and the slope image's
// channel 2 stays 1, while the heights are not all zero.
TEST(OceanEvaluate, NoChoppinessAtTimeZeroKeepsJacobianOne) {
    const int N = 32;
    OceanSimulation sim;
    initOcean(sim, N, 160.0f, 24.0f, 1.0f, 0.25f, 1.6e-6f, 0.0f, 11);
    std::vector<float> out(size_t(2) * N * N * 4);
    evaluateOcean(sim, 0.0f, out.data());
    float maxHeight = 0.0f;
    for (size_t p = 0; p < size_t(N) * N; ++p) {
        EXPECT_EQ(out[p * 4 + 0], 0.0f);
        EXPECT_EQ(out[p * 4 + 2], 0.0f);
        EXPECT_EQ(out[size_t(N) * N * 4 + p * 4 + 2], 1.0f);
        maxHeight = std::max(maxHeight, std::fabs(out[p * 4 + 1]));
    }
    EXPECT_GT(maxHeight, 0.0f);
}

// Equal seeds give identical float and half buffers and a different seed gives different floats;
// the half buffer is the floatToHalf image of the floats, checked on the first 64 values.
TEST(OceanEvaluate, SeededSeaIsDeterministic) {
    OceanRuntime a, b, c;
    setUpOcean(a, 1337, true);
    setUpOcean(b, 1337, true);
    setUpOcean(c, 1338, true);
    ASSERT_EQ(a.floatBuffer.size(), kOceanFloatCount);
    EXPECT_EQ(a.floatBuffer, b.floatBuffer);
    EXPECT_EQ(a.displayedHalf, b.displayedHalf);
    EXPECT_NE(a.floatBuffer, c.floatBuffer);
    EXPECT_EQ(a.lastStartTime, 0.0f);
    EXPECT_TRUE(a.active);
    for (size_t i = 0; i < 64; ++i) EXPECT_EQ(a.displayedHalf[i], floatToHalf(a.floatBuffer[i]));

    // The task body writes the same images into the worker's halves.
    runOceanStepTask(&b, 0.0f);
    EXPECT_EQ(b.workerHalf, a.displayedHalf);

    // An ocean set up inactive gets a zero half buffer of the plain size.
    OceanRuntime still;
    setUpOcean(still, 1337, false);
    EXPECT_FALSE(still.active);
    EXPECT_EQ(still.displayedHalf, std::vector<uint16_t>(kOceanFloatCount, 0));
}

// The chain a CPU device uploads: every level the 2 x 2 mean of the one above, as a halving blit makes it,
// each level's two images one after the other.
TEST(OceanMipChain, EachLevelIsTheMeanOfTheOneAbove) {
    // Two images of four channels at 4 x 4, 2 x 2 and 1 x 1 give 2 x 4 x 21 floats; the full
    // grid's chain in half-float bytes is pinned to 349520.
    constexpr int N = 4;
    ASSERT_EQ(oceanMipChainFloatCount(N), size_t(2) * 4 * (16 + 4 + 1));
    EXPECT_EQ(oceanMipChainFloatCount(kOceanGridSize) * sizeof(uint16_t), size_t(349520));
    std::vector<float> chain(oceanMipChainFloatCount(N), -99.0f);
    for (int image = 0; image < 2; ++image)
        for (int texel = 0; texel < N * N; ++texel)
            for (int c = 0; c < 4; ++c) chain[(image * N * N + texel) * 4 + c] = float(texel + 100 * image + 1000 * c);
    fillOceanMipChain(chain.data(), N);

    // Level 1 (2 x 2), image 0, texel (1, 0): texels 2, 3, 6, 7 of level 0.
    const float* level1 = chain.data() + 2 * N * N * 4;
    EXPECT_NEAR(level1[1 * 4 + 0], (2 + 3 + 6 + 7) / 4.0f, 1e-5f);
    // Image 1, texel (0, 1), third channel: texels 8, 9, 12, 13 plus the image and channel offsets.
    EXPECT_NEAR(level1[(4 + 2) * 4 + 2], (8 + 9 + 12 + 13) / 4.0f + 100.0f + 2000.0f, 1e-3f);
    // Level 2 (1 x 1): the mean of all sixteen, per image.
    const float* level2 = level1 + 2 * 4 * 4;
    // The mean of texel numbers 0 to 15 is 7.5.
    EXPECT_NEAR(level2[0], 7.5f, 1e-5f);
    EXPECT_NEAR(level2[4 + 3], 7.5f + 100.0f + 3000.0f, 1e-3f);
}

TEST(OceanMipChain, TheStepCarriesTheChainBehindTheSameFirstLevel) {
    OceanRuntime plain, chained;
    setUpOcean(plain, 1337, true);
    setUpOcean(chained, 1337, true, true);
    // The chained buffer starts with exactly the plain buffer's values and the reduced levels
    // follow them.
    ASSERT_EQ(chained.displayedHalf.size(), oceanMipChainFloatCount(kOceanGridSize));
    EXPECT_TRUE(std::equal(plain.displayedHalf.begin(), plain.displayedHalf.end(), chained.displayedHalf.begin()));

    runOceanStepTask(&chained, 0.5f);
    runOceanStepTask(&plain, 0.5f);
    ASSERT_EQ(chained.workerHalf.size(), oceanMipChainFloatCount(kOceanGridSize));
    EXPECT_TRUE(std::equal(plain.workerHalf.begin(), plain.workerHalf.end(), chained.workerHalf.begin()));
    // The last level (1 x 1) of the slope image is the mean over the whole first level.
    double sum = 0.0;
    const size_t cells = size_t(kOceanGridSize) * kOceanGridSize;
    for (size_t p = 0; p < cells; ++p) sum += plain.floatBuffer[(cells + p) * 4 + 2];
    // The chain's last texel is the 1 x 1 slope image, so size - 2 is its channel 2, compared with
    // the mean of channel 2 over the first level's slope image.
    EXPECT_NEAR(chained.floatBuffer[chained.floatBuffer.size() - 2], sum / double(cells), 1e-4);

    OceanRuntime still;
    setUpOcean(still, 1337, false, true);
    EXPECT_EQ(still.displayedHalf, std::vector<uint16_t>(oceanMipChainFloatCount(kOceanGridSize), 0));
}

namespace {

// A step the test holds until it lets go; bounded so a broken caller cannot hang the run.
struct HeldStep {
    // Atomics, because the test thread and the thread running the step both read and write them.
    static inline std::atomic<bool> release{false};
    static inline std::atomic<bool> finished{false};
    static inline std::atomic<int> started{0};
    static inline std::atomic<bool> fail{false};
    static inline std::atomic<float> lastTime{-1.0f};

    static void reset() {
        release = false;
        finished = false;
        started = 0;
        fail = false;
        lastTime = -1.0f;
    }
    // Records the time and start count, waits for release up to 10 s, then either throws or fills
    // 16 halves with the start count so the test can tell which step's result reached an upload
    // slot.
    static void run(OceanRuntime* ocean, float t) {
        lastTime = t;
        ++started;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!release && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (fail) {
            finished = true;
            throw std::runtime_error("out of memory");
        }
        ocean->workerHalf.assign(16, uint16_t(started.load()));
        finished = true;
    }
};

// Sets up an active runtime with HeldStep as its step; 0x1111 marks the starting heights and each
// slot uploads into a vector owned here.
struct HeldOcean {
    OceanRuntime ocean;
    std::vector<uint16_t> upload[kOceanFrameSlots];
    HeldOcean() {
        HeldStep::reset();
        ocean.active = true;
        ocean.step = &HeldStep::run;
        ocean.displayedHalf.assign(16, 0x1111);
        ocean.workerHalf.assign(16, 0);
        for (unsigned s = 0; s < kOceanFrameSlots; ++s) {
            upload[s].assign(16, 0);
            ocean.slotUpload[s] = upload[s].data();
        }
    }
    // Releasing first lets stopOcean wait only for a step that is already running out, not the
    // full 10 s.
    ~HeldOcean() {
        HeldStep::release = true;
        stopOcean(ocean);
    }
    // Polls until the held step has finished (bounded), without calling updateOcean.
    void waitFinished() {
        // Without a step in flight there is nothing to wait for; otherwise polls up to about 5 s.
        if (!ocean.inFlight.valid()) return;
        for (int i = 0; i < 5000 && !(ocean.inFlight.valid() &&
                                      ocean.inFlight.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

} // namespace

// At tick 100 (0.1 s) the first call starts a step and uploads the current heights, 0x1111, to
// slot 0.
TEST(UpdateOcean, NeverBlocksOnARunningStep) {
    HeldOcean h;
    updateOcean(h.ocean, 0, 100);
    for (int i = 0; i < 5000 && HeldStep::started == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(HeldStep::started, 1);
    EXPECT_FLOAT_EQ(HeldStep::lastTime, 0.1f);
    EXPECT_TRUE(h.ocean.uploadPending[0]);
    EXPECT_EQ(h.upload[0][0], 0x1111);

    // Frames while the step is held: each returns at once, shows the old heights and starts nothing.
    for (uint32_t tick = 200; tick < 1000; tick += 100) {
        updateOcean(h.ocean, 1, tick);
        EXPECT_FALSE(HeldStep::finished);
        EXPECT_EQ(HeldStep::started, 1);
        EXPECT_EQ(h.upload[1][0], 0x1111);
    }

    HeldStep::release = true;
    h.waitFinished();
    // The result is the first start's halves, all equal to 1; the next step starts at 1.0 s.
    updateOcean(h.ocean, 2, 1000);  // takes the result and starts the next step at once
    EXPECT_EQ(h.upload[2][0], 1);
    for (int i = 0; i < 5000 && HeldStep::started < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(HeldStep::started, 2);
    EXPECT_FLOAT_EQ(h.ocean.lastStartTime, 1.0f);
}

// From lastStartTime 0.1, tick 116 is 16 ms later, under a sixtieth of a second, and 117 is past
// it; tick 120 follows the step started at 117, and the hour-plus tick wraps and starts one.
TEST(UpdateOcean, StartsAtMostSixtyStepsASecond) {
    HeldOcean h;
    HeldStep::release = true;
    h.ocean.lastStartTime = 0.1f;
    struct Case {
        uint32_t tick;
        bool starts;
    };
    const Case cases[] = {{110, false}, {116, false}, {117, true}, {120, false}, {3600000 + 50, true}};
    int expected = 0;
    for (const Case& c : cases) {
        updateOcean(h.ocean, 0, c.tick);
        if (c.starts) ++expected;
        h.waitFinished();
        EXPECT_EQ(h.ocean.inFlight.valid(), c.starts) << c.tick;
        // At the same tick no time has passed since the last start, so this call only collects the
        // finished step.
        updateOcean(h.ocean, 0, c.tick);  // take it without starting another (same tick)
        EXPECT_FALSE(h.ocean.inFlight.valid()) << c.tick;
    }
    EXPECT_EQ(HeldStep::started, expected);
}

// 3600010 ms wraps to 0.01 s, below lastStartTime 3599.99, and still starts a step at the wrapped
// time.
TEST(UpdateOcean, HourlyWrapStartsAStep) {
    HeldOcean h;
    HeldStep::release = true;
    h.ocean.lastStartTime = 3599.99f;
    updateOcean(h.ocean, 0, 3600010);
    h.waitFinished();
    EXPECT_EQ(HeldStep::started, 1);
    EXPECT_FLOAT_EQ(HeldStep::lastTime, 0.01f);
    EXPECT_FLOAT_EQ(h.ocean.lastStartTime, 0.01f);
}

// Neither an inactive ocean nor calls for slot 1, whose upload pointer is null, or slot 3 start a
// step or mark an upload.
TEST(UpdateOcean, InactiveOrWithoutUploadMemoryDoesNothing) {
    HeldOcean h;
    h.ocean.active = false;
    updateOcean(h.ocean, 0, 500);
    h.ocean.active = true;
    h.ocean.slotUpload[1] = nullptr;
    updateOcean(h.ocean, 1, 500);
    updateOcean(h.ocean, 3, 500);
    EXPECT_FALSE(h.ocean.inFlight.valid());
    EXPECT_FALSE(h.ocean.uploadPending[0]);
    EXPECT_FALSE(h.ocean.uploadPending[1]);
    EXPECT_EQ(HeldStep::started, 0);
}

// The thrown error is caught inside updateOcean and written to stderr; the slot still receives the
// old heights and is marked pending.
TEST(UpdateOcean, FailedStepKeepsTheLastHeights) {
    HeldOcean h;
    HeldStep::fail = true;
    HeldStep::release = true;
    updateOcean(h.ocean, 0, 100);
    h.waitFinished();
    testing::internal::CaptureStderr();
    updateOcean(h.ocean, 1, 105);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("out of memory"), std::string::npos);
    EXPECT_EQ(h.upload[1][0], 0x1111);
    EXPECT_TRUE(h.ocean.uploadPending[1]);
    // The ocean goes on: a later frame starts a new step.
    HeldStep::fail = false;
    // The failed step no longer counts as in flight, so a new one starts; its result, 2, reaches
    // slot 0.
    updateOcean(h.ocean, 2, 200);
    h.waitFinished();
    updateOcean(h.ocean, 0, 201);
    EXPECT_EQ(HeldStep::started, 2);
    EXPECT_EQ(h.upload[0][0], 2);
}

// stopOcean waits for the running step to end, then clears the future, the active flag and the
// pending marks.
TEST(UpdateOcean, StopWaitsAndClearsTheMarks) {
    HeldOcean h;
    HeldStep::release = true;
    updateOcean(h.ocean, 0, 100);
    stopOcean(h.ocean);
    EXPECT_FALSE(h.ocean.inFlight.valid());
    EXPECT_FALSE(h.ocean.active);
    EXPECT_FALSE(h.ocean.uploadPending[0]);
    EXPECT_TRUE(HeldStep::finished);
}
