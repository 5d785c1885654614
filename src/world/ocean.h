#pragma once
// The FFT ocean of coast airfields: the simulation, its transforms and the asynchronous step that
// hands half-float height and slope images to the renderer at most 60 times a second.
#include "world/OceanSimulation.h"

#include <array>
#include <complex>
#include <cstdint>
#include <future>
#include <vector>

// Frame slots that can take an ocean upload (the renderer's frames in flight).
constexpr unsigned kOceanFrameSlots = 3;
// Grid size and floats per evaluated step (two images of N x N x 4 floats).
constexpr int kOceanGridSize = 128;
constexpr size_t kOceanFloatCount = 2u * kOceanGridSize * kOceanGridSize * 4u;
// Mip levels of the ocean images: down to 1 x 1.
constexpr uint32_t kOceanMipLevels = 8;
static_assert((kOceanGridSize >> (kOceanMipLevels - 1)) == 1, "the ocean's mip chain ends at 1 x 1");

struct OceanRuntime;
using OceanStepFunction = void (*)(OceanRuntime* ocean, float timeSeconds);

// The ocean members the frame uses. While a step is in flight the worker alone touches simulation,
// floatBuffer and workerHalf; the main thread alone the rest.
struct OceanRuntime {
    OceanSimulation simulation;
    bool active = false;                 // the live ocean runs (coast airfield with an animated sea)
    float lastStartTime = 0.0f;          // seconds of tick time when the last step started
    bool mipChain = false;               // the buffers carry every mip level, not only the first
    std::vector<float> floatBuffer;      // evaluateOcean output (and its smaller levels)
    std::vector<uint16_t> displayedHalf; // what the frames upload
    std::vector<uint16_t> workerHalf;    // what the running step fills
    std::future<void> inFlight;          // the step in flight, if any
    std::array<void*, kOceanFrameSlots> slotUpload{};     // mapped upload memory per frame slot
    std::array<bool, kOceanFrameSlots> uploadPending{};   // the slot's upload is due
    OceanStepFunction step = nullptr;    // the task body; runOceanStepTask when null
};

// Builds spectrum, dispersion, frequency, twiddle and bit-reversal tables and zeroed work fields.
void initOcean(OceanSimulation& ocean, int N, float L, float windSpeed, float windX, float windZ,
               float amplitude, float choppiness, uint32_t seed);

// Displacement image then slope image (N x N x 4 floats each) at time t seconds; out holds 2 N N 4 floats.
void evaluateOcean(OceanSimulation& ocean, float timeSeconds, float* out);

// In-place unnormalised radix-2 transform, positive exponent, of N elements stride apart.
void fft1D(const OceanSimulation& ocean, std::complex<float>* data, int stride);

// In-place 2D transform of an N x N field: every row, then every column.
void fft2D(OceanSimulation& ocean, std::complex<float>* field);

// Floats of both N x N x 4 images with every mip level down to 1 x 1, level after level (each level
// both images, as evaluateOcean writes the first).
size_t oceanMipChainFloatCount(int N);

// Fills the smaller levels behind the first at the front of chain (oceanMipChainFloatCount(N) floats):
// each texel the mean of the 2 x 2 texels above it, as a linear halving blit makes it. N a power of two.
void fillOceanMipChain(float* chain, int N);

// Task body: evaluates the ocean at timeSeconds into floatBuffer (with its mip chain when the runtime
// carries one) and converts it into workerHalf.
void runOceanStepTask(OceanRuntime* ocean, float timeSeconds);

// Graphics set-up of a coast airfield: zeroed float buffer; when animated, the spectrum for the airfield
// seed and its time-0 state; the displayed half buffer from it; last start time 0. With mipChain the
// buffers carry every mip level, so a device that draws on the processor uploads them instead of
// rebuilding the levels (each halving blit there is a pass of its own).
void setUpOcean(OceanRuntime& ocean, uint32_t airfieldSeed, bool animated, bool mipChain = false);

// Per-frame step for a frame slot at tickMs (the windowing library's millisecond ticks): takes a finished
// step, starts the next one at most every 1/60 s, copies the displayed halves into the slot's upload
// memory and marks it. Never waits for a running step. A failed step is reported and the last heights stay.
void updateOcean(OceanRuntime& ocean, unsigned slot, uint32_t tickMs);

// Waits for a step in flight and drops it unread; clears the upload marks and the active flag.
void stopOcean(OceanRuntime& ocean);
