// Ground-height queries and tree placement on the generated airfields. The valley is the inland
// default landscape without water; the beach is the coast landscape with its sea.
#include <vector>

#include <benchmark/benchmark.h>

#include "world/terrain.h"
#include "world/tree_mesh.h"
#include "world/trees.h"

namespace {

TerrainParams valleyParams() { return TerrainParams{}; }

TerrainParams beachParams() {
    TerrainParams p;
    p.water = true;
    p.beach = true;
    return p;
}

TerrainParams lakeParams() {
    TerrainParams p;
    p.water = true;
    return p;
}

TerrainParams paramsFor(int airfield) {
    switch (airfield) {
    case 0: return valleyParams();
    case 1: return beachParams();
    default: return lakeParams();
    }
}

const char* nameOf(int airfield) {
    switch (airfield) {
    case 0: return "valley";
    case 1: return "beach";
    default: return "lake";
    }
}

// Query points spread over the whole landscape (field, hills, mountains), as a world build's
// samples and the flight model's queries would land.
std::vector<float> samplePoints(float halfExtent) {
    std::vector<float> xz;
    WorldRng rng(99, 1);
    for (int i = 0; i < 4096; ++i) {
        xz.push_back((2.0f * rng.uniform() - 1.0f) * halfExtent);
        xz.push_back((2.0f * rng.uniform() - 1.0f) * halfExtent);
    }
    return xz;
}

void BM_GetTerrainHeight(benchmark::State& state) {
    const int airfield = int(state.range(0));
    const float extent = float(state.range(1));
    const TerrainParams p = paramsFor(airfield);
    storeWorldTerrain(true, &p);
    const std::vector<float> xz = samplePoints(extent);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(getTerrainHeight(xz[i], xz[i + 1]));
        i = (i + 2) % xz.size();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.SetLabel(nameOf(airfield));
    resetTreeWorld();
}
// Second argument: half extent of the sampled square, world units (the flying area, then the whole landscape).
BENCHMARK(BM_GetTerrainHeight)->Args({0, 300})->Args({0, 6000})->Args({1, 300})->Args({1, 6000})->Args({2, 300});

void BM_PlaceTrees(benchmark::State& state) {
    const int airfield = int(state.range(0));
    TerrainParams p = paramsFor(airfield);
    p.lighterTerrain = state.range(1) != 0;
    p.trees = float(state.range(2));
    storeWorldTerrain(true, &p);
    size_t count = 0;
    for (auto _ : state) {
        const std::vector<TreePlacement> trees = placeTrees(p);
        count = trees.size();
        benchmark::DoNotOptimize(trees.data());
    }
    state.counters["trees"] = double(count);
    state.SetLabel(nameOf(airfield));
    resetTreeWorld();
}
// Arguments: airfield, lighter terrain, `trees` factor (4 is the largest airfield.cfg can ask for).
BENCHMARK(BM_PlaceTrees)
    ->Args({0, 0, 1})
    ->Args({1, 0, 1})
    ->Args({2, 0, 1})
    ->Args({0, 1, 1})
    ->Args({0, 0, 4})
    ->Unit(benchmark::kMillisecond);

// The whole tree rebuild of an airfield load: five collision meshes plus the placement.
void BM_TreeRebuild(benchmark::State& state) {
    const TerrainParams p = paramsFor(int(state.range(0)));
    for (auto _ : state) {
        resetTreeWorld();
        applyTerrainParams(true, &p);
        benchmark::DoNotOptimize(treeWorld().treeInstances.data());
    }
    state.SetLabel(nameOf(int(state.range(0))));
    resetTreeWorld();
}
BENCHMARK(BM_TreeRebuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TreeCollision(benchmark::State& state) {
    const TerrainParams p = valleyParams();
    resetTreeWorld();
    applyTerrainParams(true, &p);
    const std::vector<float> xz = samplePoints(1500.0f);
    size_t i = 0;
    glm::vec3 push;
    for (auto _ : state) {
        benchmark::DoNotOptimize(testTreeCollision(glm::vec3(xz[i], 10.0f, xz[i + 1]), 1.0f, push));
        i = (i + 2) % xz.size();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    resetTreeWorld();
}
BENCHMARK(BM_TreeCollision);

void BM_GenerateTree(benchmark::State& state) {
    const bool conifer = state.range(0) != 0;
    const int detail = int(state.range(1));
    std::vector<TreeVertex> vertices;
    std::vector<uint32_t> indices;
    for (auto _ : state) {
        vertices.clear();
        indices.clear();
        TreeMeshBuilder b{vertices, indices, 0};
        if (conifer) {
            generateConiferTree(b, 44383, detail, false);
        } else {
            generateBroadleafTree(b, 41452, detail, false);
        }
        benchmark::DoNotOptimize(vertices.data());
    }
    state.counters["vertices"] = double(vertices.size());
}
BENCHMARK(BM_GenerateTree)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
