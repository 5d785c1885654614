// Building the particle quads of one frame at full lists (2,000 dust, 400 smoke, 1,800 splash), all
// in view: the per-frame CPU cost of the particle drawing.
#include <benchmark/benchmark.h>

#include <glm/ext/matrix_transform.hpp>

#include "effects/particles.h"
#include "scene/particle_quads.h"
#include "sim/HeliState.h"

// Fills the dust, smoke and splash lists up to kMaxDustParticles, kMaxSmokeParticles and
// kMaxSplashParticles before timing, so every iteration builds quads from the same full lists.
static void BM_BuildParticleQuadsFullLists(benchmark::State& state) {
    HeliState heli;
    for (size_t i = 0; i < kMaxDustParticles; ++i) {
        DustParticle p;
        // Dust lies on a grid 50 wide with 0.3 spacing: particle 123 sits at x = 23 * 0.3 = 6.9, z
        // = 2 * 0.3 = 0.6.
        p.position = glm::vec3(float(i % 50) * 0.3f, 0.2f, float(i / 50) * 0.3f);
        // Ages run from 0.5 to 0.599, so no dust particle is at the start or the end of its 2.0
        // lifetime.
        p.age = 0.5f + 0.001f * float(i % 100);
        p.lifetime = 2.0f;
        p.size = 30.0f;
        p.strength = 1.0f;
        heli.dustParticles.push_back(p);
    }
    for (size_t i = 0; i < kMaxSmokeParticles; ++i) {
        SmokeParticle p;
        // The smoke forms one column that rises 0.01 per particle from height 3.
        p.position = glm::vec3(1.0f, 3.0f + float(i) * 0.01f, 2.0f);
        p.age = 0.5f;
        p.lifetime = 2.0f;
        p.size = 15.0f;
        p.strength = 1.0f;
        heli.smokeParticles.push_back(p);
    }
    for (size_t i = 0; i < kMaxSplashParticles; ++i) {
        SplashParticle p;
        // Splash lies on a grid 40 wide with 0.2 spacing.
        p.position = glm::vec3(float(i % 40) * 0.2f, 1.0f, float(i / 40) * 0.2f);
        p.velocity = glm::vec3(0.5f, -3.0f, 0.2f);
        p.age = 0.3f;
        p.lifetime = 1.5f;
        p.size = 2.0f;
        p.opacity = 1.0f;
        // Alternates droplet between 0 and 1, so both values appear in equal numbers.
        p.droplet = uint8_t(i % 2);
        heli.splashParticles.push_back(p);
    }
    ParticleView camera;
    camera.eye = glm::vec3(5.0f, 6.0f, 40.0f);
    // The camera stands at (5, 6, 40) and looks down toward (5, 0, 5), over the dust and splash
    // grids.
    camera.view = glm::lookAt(camera.eye, glm::vec3(5.0f, 0.0f, 5.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    camera.fovRadians = 0.785398f;
    camera.heightPixels = 1080.0f;
    // out is reused across iterations, and its size is read once the loop ends.
    std::vector<ParticleVertex> out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(buildParticleVertices(heli, camera, out, kParticleBufferVertices));
        benchmark::ClobberMemory();
    }
    // Reports the vertex count left in out by the last iteration.
    state.counters["vertices"] = double(out.size());
}
BENCHMARK(BM_BuildParticleQuadsFullLists);

BENCHMARK_MAIN();
