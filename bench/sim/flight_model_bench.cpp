// Steps per second of the flight model on one core: a steady hover and a 3D manoeuvre.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sim/HeliState.h"
#include "sim/InputState.h"
#include "sim/flight_model.h"
#include "tests/support/sim_rig.h"

namespace {

constexpr float kDt = 1.0f / 120.0f;

// A helicopter spooled up on the ground, from a fixed random seed.
SimRig spooledUp() {
    resetFlightModelState();
    std::srand(7);
    SimRig sim;
    for (int i = 0; i < 600; ++i) sim.step(kDt);
    return sim;
}

void BM_StepHover(benchmark::State& state) {
    SimRig sim = spooledUp();
    sim.heli.position.y = 80.0f;
    sim.input.collective = 0.1143f;  // about the default model's hover
    for (auto _ : state) {
        sim.step(kDt);
        benchmark::DoNotOptimize(sim.heli.position);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StepHover);

void BM_Step3DManoeuvre(benchmark::State& state) {
    // Sticks precomputed so the loop measures only the step: rolls, flips and pirouettes with the
    // collective swinging through negative pitch. A crash or leaving the area puts the helicopter
    // back into the air spooled up, as a pilot's reset would.
    constexpr int kScript = 4096;
    std::vector<InputState> script(kScript);
    for (int i = 0; i < kScript; ++i) {
        const float t = i * kDt;
        script[i].aileron = 0.8f * std::sin(t * 3.1f);
        script[i].elevator = 0.6f * std::cos(t * 2.3f);
        script[i].rudder = 0.6f * std::sin(t * 4.7f);
        script[i].collective = 0.25f + 0.6f * std::sin(t * 1.7f);
    }
    SimRig sim = spooledUp();
    sim.heli.position = glm::vec3(0.0f, 200.0f, 0.0f);
    const HeliState airborne = sim.heli;
    int i = 0;
    int64_t restarts = 0;
    for (auto _ : state) {
        sim.input = script[i++ & (kScript - 1)];
        sim.step(kDt);
        benchmark::DoNotOptimize(sim.heli.position);
        if (sim.heli.crashed || sim.heli.rotorRpmState == 0.0f) {  // crash, or the area reset
            sim.heli = airborne;
            ++restarts;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["restarts"] = static_cast<double>(restarts);
}
BENCHMARK(BM_Step3DManoeuvre);

}  // namespace

BENCHMARK_MAIN();
