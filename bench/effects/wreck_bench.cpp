// Crash effects on one core: building the crash world, one wreck sub-step with all six parts
// moving over the ground, and all three particle updates at full lists.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include <glm/geometric.hpp>

#include "effects/particles.h"
#include "effects/wreck.h"
#include "effects/wreck_world.h"
#include "tests/effects/wreck_fixture.h"
#include "world/trees.h"

namespace {

// The box helicopter with a few thousand points per part, as a loaded model has, crashing in the
// hills of a generated airfield with trees.
struct BenchRig : WreckRig {
    BenchRig() : WreckRig(3) {
        TerrainParams p;
        p.water = true;
        applyTerrainParams(true, &p);
        for (auto& list : heli.partVertexLists) {
            const std::vector<glm::vec3> corners = list;
            glm::vec3 lo(1e30f), hi(-1e30f);
            for (const glm::vec3& c : corners) {
                lo = glm::min(lo, c);
                hi = glm::max(hi, c);
            }
            // A smooth body: points on the ellipsoid inside the part's box, as a mesh's vertices lie.
            const glm::vec3 centre = 0.5f * (lo + hi), half = 0.5f * (hi - lo);
            for (int i = 0; i < 4000; ++i) {
                glm::vec3 d(float(std::rand() % 2001) - 1000.0f, float(std::rand() % 2001) - 1000.0f,
                            float(std::rand() % 2001) - 1000.0f);
                if (glm::length(d) < 1.0f) d = glm::vec3(1.0f, 0.0f, 0.0f);
                list.push_back(centre + half * glm::normalize(d));
            }
        }
        const float x = 700.0f, z = 300.0f;
        heli.position = glm::vec3(x, getTerrainHeight(x, z) + 1.0f, z);
    }
    void crash() {
        resetWreckModule(false);
        heli.wreckParts.fill(WreckPartState{});
        heli.gearLost = heli.canopyLost = heli.boomLost = false;
        heli.crashed = heli.wreckActive = false;
        heli.rotorRpm = 2200.0f;  // blades flung: all six parts fly apart and tumble
        heli.roll = 0.3f;
        fly(glm::vec3(12.0f, -25.0f, 5.0f), 3.0f, 2);
        heli.crashed = true;
    }
};

void BM_CrashWorldBuild(benchmark::State& state) {
    BenchRig rig;
    rig.crash();
    buildWreckWorld(rig.heli, rig.settings, rig.params, true);  // shapes cached, as on every crash after the first
    for (auto _ : state) {
        const bool ok = buildWreckWorld(rig.heli, rig.settings, rig.params, true);
        benchmark::DoNotOptimize(ok);
        state.PauseTiming();
        destroyWreckWorld();
        state.ResumeTiming();
    }
    resetTreeWorld();
}
BENCHMARK(BM_CrashWorldBuild)->Unit(benchmark::kMillisecond);

void BM_CrashWorldBuildColdShapes(benchmark::State& state) {
    BenchRig rig;
    rig.crash();
    for (auto _ : state) {
        state.PauseTiming();
        destroyWreckWorld();
        clearPartShapeCache();
        state.ResumeTiming();
        const bool ok = buildWreckWorld(rig.heli, rig.settings, rig.params, true);
        benchmark::DoNotOptimize(ok);
    }
    resetTreeWorld();
}
BENCHMARK(BM_CrashWorldBuildColdShapes)->Unit(benchmark::kMillisecond);

// The first crash after a model has loaded: the flying passes before it have built the hulls, so the
// crash pass (world build and its first step) only creates bodies and the ground.
void BM_FirstCrashAfterModelLoad(benchmark::State& state) {
    BenchRig rig;
    for (auto _ : state) {
        state.PauseTiming();
        clearPartShapeCache();  // a model that has never crashed
        rig.crash();            // its last flying passes
        state.ResumeTiming();
        updateWreck(rig.heli, rig.settings, rig.params, WreckRig::kFrame);
        benchmark::DoNotOptimize(wreckModule().world.get());
    }
    resetTreeWorld();
}
BENCHMARK(BM_FirstCrashAfterModelLoad)->Unit(benchmark::kMillisecond);

// What the flying pass right after a model load pays instead: every hull of the model.
void BM_PrepareShapesAfterModelLoad(benchmark::State& state) {
    BenchRig rig;
    for (auto _ : state) {
        state.PauseTiming();
        clearPartShapeCache();
        state.ResumeTiming();
        benchmark::DoNotOptimize(prepareWreckShapes(rig.heli, rig.settings));
    }
    resetTreeWorld();
}
BENCHMARK(BM_PrepareShapesAfterModelLoad)->Unit(benchmark::kMillisecond);

void BM_WreckSubStep(benchmark::State& state) {
    BenchRig rig;
    rig.crash();
    int steps = 0;
    for (auto _ : state) {
        if (steps % 120 == 0) {  // a fresh crash every simulated second keeps every part moving
            state.PauseTiming();
            destroyWreckWorld();
            buildWreckWorld(rig.heli, rig.settings, rig.params, true);
            state.ResumeTiming();
        }
        stepWreckWorld(rig.heli, rig.params.gravity, rig.params.worldScale, kWreckSubStep);
        ++steps;
    }
    resetTreeWorld();
}
BENCHMARK(BM_WreckSubStep)->Unit(benchmark::kMicrosecond);

void BM_AllParticleUpdatesAtFullLists(benchmark::State& state) {
    WreckRig rig(5);
    WreckRig::useTerrain(true, 3.0f);
    rig.settings.smoke_enabled = true;
    rig.settings.airfieldSettings.snow = true;
    rig.heli.thrustPumped = rig.params.mass * rig.params.gravity;
    rig.heli.rotorLoad = 1.0f;
    rig.heli.position = glm::vec3(0.0f, 3.5f, 0.0f);
    DustParticle dust{.position = {1.0f, 0.5f, 1.0f}, .velocity = {1.0f, 0.0f, 0.5f}, .lifetime = 1e9f, .strength = 1.0f};
    SmokeParticle smoke{.position = {0.0f, 4.0f, 0.0f}, .velocity = {0.0f, -1.0f, 0.0f}, .lifetime = 1e9f};
    SplashParticle mist{.position = {2.0f, 3.5f, 0.0f}, .velocity = {1.0f, 0.5f, 0.0f}, .lifetime = 1e9f};
    rig.heli.dustParticles.assign(kMaxDustParticles, dust);
    rig.heli.smokeParticles.assign(kMaxSmokeParticles, smoke);
    rig.heli.splashParticles.assign(kMaxSplashParticles, mist);
    const float dt = 1.0f / 120.0f;
    for (auto _ : state) {
        updateRotorWash(rig.heli, rig.settings, rig.params, dt);
        updateExhaustSmoke(rig.heli, rig.settings, rig.params, dt);
        updateWaterSplash(rig.heli, rig.settings, rig.params, dt);
        benchmark::DoNotOptimize(rig.heli.dustParticles.data());
    }
    state.counters["particles"] = double(rig.heli.dustParticles.size() + rig.heli.smokeParticles.size() +
                                         rig.heli.splashParticles.size());
}
BENCHMARK(BM_AllParticleUpdatesAtFullLists)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
