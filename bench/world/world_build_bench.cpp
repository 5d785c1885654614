// World build speed: whole builds of the three generated airfields, each texture program, the sky cube
// and one ocean step, with FFTW's time for the ocean's four 128 x 128 transforms alongside.
#include "world/TerrainParams.h"
#include "world/ocean.h"
#include "world/procedural_textures.h"
#include "world/sky.h"
#include "world/trees.h"
#include "world/world_build.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstring>

namespace {

// Maps an airfield name to TerrainParams. "lake" sets water, and "beach" sets both water and
// beach. Any other name, such as "valley", keeps the defaults.
TerrainParams airfield(const char* name, bool lighter) {
    TerrainParams p;
    if (std::strcmp(name, "lake") == 0) p.water = true;
    if (std::strcmp(name, "beach") == 0) {
        p.water = true;
        p.beach = true;
    }
    p.lighterTerrain = lighter;
    return p;
}

// Times whole world builds from the given airfield's params at the origin. resetTreeWorld runs
// after the loop, so the next benchmark starts from a reset tree world.
void buildAirfield(benchmark::State& state, const char* name, bool lighter) {
    const TerrainParams p = airfield(name, lighter);
    for (auto _ : state) {
        // The world is declared inside the loop, so its construction and destruction are timed
        // with each build.
        ProceduralWorld world;
        buildWorldAt(p, 0.0f, 0.0f, world);
        benchmark::DoNotOptimize(world.terrainVertices.data());
    }
    resetTreeWorld();
}

// Six variants: each of the three airfields, with and without lighter terrain.
void BM_BuildWorld_Valley(benchmark::State& s) { buildAirfield(s, "valley", false); }
void BM_BuildWorld_ValleyLighter(benchmark::State& s) { buildAirfield(s, "valley", true); }
void BM_BuildWorld_Lake(benchmark::State& s) { buildAirfield(s, "lake", false); }
void BM_BuildWorld_LakeLighter(benchmark::State& s) { buildAirfield(s, "lake", true); }
void BM_BuildWorld_Beach(benchmark::State& s) { buildAirfield(s, "beach", false); }
void BM_BuildWorld_BeachLighter(benchmark::State& s) { buildAirfield(s, "beach", true); }
BENCHMARK(BM_BuildWorld_Valley)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildWorld_ValleyLighter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildWorld_Lake)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildWorld_LakeLighter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildWorld_Beach)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildWorld_BeachLighter)->Unit(benchmark::kMillisecond);

// Calls make on every iteration. The returned MipTexture is destroyed at the end of that
// iteration, so generation and release are both timed.
template <typename F>
void runTexture(benchmark::State& state, F make) {
    for (auto _ : state) {
        MipTexture t = make();
        benchmark::DoNotOptimize(t.levels.data());
    }
}

// The fixed seed 1337 makes each run generate the same texture.
void BM_TreeAtlas(benchmark::State& s) { runTexture(s, [] { return generateTreeTextureAtlas(1337); }); }
void BM_GroundTexture(benchmark::State& s) { runTexture(s, [] { return generateGroundTexture(1337, false); }); }
void BM_GroundTextureLighter(benchmark::State& s) { runTexture(s, [] { return generateGroundTexture(1337, true); }); }
void BM_SandTexture(benchmark::State& s) { runTexture(s, [] { return generateSandTexture(1337, false); }); }
void BM_SandTextureLighter(benchmark::State& s) { runTexture(s, [] { return generateSandTexture(1337, true); }); }
void BM_BarkTexture(benchmark::State& s) { runTexture(s, [] { return generateBarkTexture(1337); }); }
void BM_NoiseTexture(benchmark::State& s) { runTexture(s, [] { return generateNoiseTexture(1337); }); }
void BM_RippleTexture(benchmark::State& s) { runTexture(s, [] { return generateRippleTexture(1337); }); }
// The beach terrain is applied before timing because the depth-map lambda captures nothing and
// reads the applied terrain. The tree world is reset afterwards.
void BM_WaterDepthMapCoast(benchmark::State& s) {
    const TerrainParams p = airfield("beach", false);
    applyTerrainParams(true, &p);
    runTexture(s, [] { return buildWaterDepthMap(-0.8f, {-650.0f, 0.0f}, 1100.0f, 1024); });
    resetTreeWorld();
}
BENCHMARK(BM_TreeAtlas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroundTexture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroundTextureLighter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SandTexture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SandTextureLighter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarkTexture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoiseTexture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RippleTexture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaterDepthMapCoast)->Unit(benchmark::kMillisecond);

// range(0) chooses lighter terrain: Arg(0) is the plain beach and Arg(1) the lighter one. The sky
// light is computed once, outside the loop, so only the cubemap fill is timed.
void BM_SkyCube(benchmark::State& state) {
    TerrainParams p = airfield("beach", state.range(0) != 0);
    const AtmosphereParams a = makeAtmosphere(true);
    const glm::vec3 light = sunLightDirection(p.sunDir);
    const SkyLight sky = computeSkyLight(a, light, p);
    for (auto _ : state) {
        SkyCubemap cube = fillSkyCubemap(a, light, p, sky.groundColour);
        benchmark::DoNotOptimize(cube.texels.data());
    }
}
BENCHMARK(BM_SkyCube)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Times computeSkyLight alone, with the beach params and the same atmosphere and sun direction as
// BM_SkyCube.
void BM_SkyLight(benchmark::State& state) {
    TerrainParams p = airfield("beach", false);
    const AtmosphereParams a = makeAtmosphere(true);
    const glm::vec3 light = sunLightDirection(p.sunDir);
    for (auto _ : state) benchmark::DoNotOptimize(computeSkyLight(a, light, p));
}
BENCHMARK(BM_SkyLight)->Unit(benchmark::kMillisecond);

// One whole ocean step as the worker runs it: evaluation, four transforms, half conversion.
void BM_OceanStep(benchmark::State& state) {
    // Set-up and stopOcean both sit outside the loop. t advances by 1/60 each iteration, so each
    // step is evaluated at a new time.
    OceanRuntime ocean;
    setUpOcean(ocean, 1337, true);
    float t = 0.0f;
    for (auto _ : state) {
        runOceanStepTask(&ocean, t);
        t += 1.0f / 60.0f;
        benchmark::DoNotOptimize(ocean.workerHalf.data());
    }
    stopOcean(ocean);
}
BENCHMARK(BM_OceanStep)->Unit(benchmark::kMicrosecond);

// The step's four 128 x 128 complex transforms, ours and FFTW's (same direction, in place).
void BM_OceanTransforms(benchmark::State& state) {
    OceanRuntime ocean;
    setUpOcean(ocean, 1337, true);
    OceanSimulation& sim = ocean.simulation;
    // Copies of the four fields are taken once, right after set-up.
    const std::vector<std::complex<float>> input[4] = {sim.A, sim.B, sim.C, sim.D};
    for (auto _ : state) {
        state.PauseTiming();  // fresh fields each round, so values never run off to infinity
        // The saved copies are restored while timing is paused, so only the fft2D calls are
        // measured.
        sim.A = input[0];
        sim.B = input[1];
        sim.C = input[2];
        sim.D = input[3];
        state.ResumeTiming();
        // Each call transforms one field in place through its data pointer.
        fft2D(sim, sim.A.data());
        fft2D(sim, sim.B.data());
        fft2D(sim, sim.C.data());
        fft2D(sim, sim.D.data());
        benchmark::ClobberMemory();
    }
    stopOcean(ocean);
}
BENCHMARK(BM_OceanTransforms)->Unit(benchmark::kMicrosecond);

// range(0) chooses the planner: 0 uses FFTW_ESTIMATE and 1 uses FFTW_MEASURE. Planning happens
// before the loop, so its time is not counted.
void BM_FftwTransforms(benchmark::State& state) {
    constexpr int N = kOceanGridSize;
    const unsigned flags = state.range(0) ? FFTW_MEASURE : FFTW_ESTIMATE;
    fftwf_complex* fields[4];
    fftwf_plan plans[4];
    for (int f = 0; f < 4; ++f) {
        // Each field holds N * N complex values. Passing the same pointer as input and output
        // makes each plan in place.
        fields[f] = fftwf_alloc_complex(size_t(N) * N);
        plans[f] = fftwf_plan_dft_2d(N, N, fields[f], fields[f], FFTW_BACKWARD, flags);
    }
    // The same fields as ours: the ocean's at time 0.
    OceanRuntime ocean;
    setUpOcean(ocean, 1337, true);
    // These are pointers, so the ocean's fields are not copied here.
    const std::vector<std::complex<float>>* input[4] = {&ocean.simulation.A, &ocean.simulation.B,
                                                        &ocean.simulation.C, &ocean.simulation.D};
    for (auto _ : state) {
        state.PauseTiming();
        // Relies on std::complex<float> and fftwf_complex sharing a two-float layout. With N =
        // 128, each copy is 8 * 16,384 = 131,072 bytes. Refilling every round also matters because
        // FFTW_MEASURE planning overwrites the arrays.
        for (int f = 0; f < 4; ++f) std::memcpy(fields[f], input[f]->data(), sizeof(fftwf_complex) * N * N);
        state.ResumeTiming();
        for (int f = 0; f < 4; ++f) fftwf_execute(plans[f]);
        benchmark::ClobberMemory();
    }
    // Each plan is destroyed before its array is freed.
    for (int f = 0; f < 4; ++f) {
        fftwf_destroy_plan(plans[f]);
        fftwf_free(fields[f]);
    }
}
// ArgName shows the argument as "measure" in the output.
BENCHMARK(BM_FftwTransforms)->ArgName("measure")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
