// Recorder and replay speed: one recordFrame pass, loading a 30-minute recording (108,000 samples),
// seeking within it, and listing a folder of 200 recordings. Runs in a private temporary HOME so the
// user's recordings are never touched.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "replay/recorder.h"
#include "replay/recordings_list.h"
#include "replay/replay_player.h"
#include "sim/HeliState.h"
#include "sim/InputState.h"

namespace fs = std::filesystem;

namespace {

constexpr int kThirtyMinutes = 30 * 60 * 60;  // samples at 60 per second
constexpr int kListedFiles = 200;

// A moving, turning helicopter with a wreck part, so every sample field is filled.
void fly(HeliState& heli, int i) {
    const float t = float(i) / 60.0f;
    heli.position = {30.0f * std::sin(0.1f * t), 5.0f + std::sin(t), 30.0f * std::cos(0.1f * t)};
    heli.velocity = {3.0f * std::cos(0.1f * t), std::cos(t), -3.0f * std::sin(0.1f * t)};
    heli.yaw = 0.1f * t;
    heli.pitch = 0.1f * std::sin(t);
    heli.roll = 0.1f * std::cos(t);
    heli.mainRotorTurns = -35.0f * t;
    heli.wreckParts[0].present = (i / 600) % 2;
}

// Records `samples` samples at 60 passes per second and returns the file's path.
std::string makeRecording(const char* airfield, int samples) {
    HeliState heli;
    InputState input;
    startRecording(airfield, "alpha", "Bench");
    for (int i = 0; i < samples; ++i) {
        fly(heli, i);
        recordFrame(heli, input, 1.0f / 60.0f);
    }
    const std::string path = recordingPath();
    stopRecording();
    return path;
}

void BM_RecordFrame(benchmark::State& state) {
    const float dt = 1.0f / float(state.range(0));  // passes per second; at 60 every pass writes
    HeliState heli;
    InputState input;
    fly(heli, 100);
    startRecording("bench", "alpha", "Bench");
    for (auto _ : state) recordFrame(heli, input, dt);
    const std::string path = recordingPath();
    stopRecording();
    fs::remove(path);
}
BENCHMARK(BM_RecordFrame)->Arg(60)->Arg(240)->Iterations(kThirtyMinutes)->Unit(benchmark::kMicrosecond);

void BM_LoadThirtyMinutes(benchmark::State& state) {
    const std::string path = makeRecording("load", kThirtyMinutes);
    RecordingInfo info;
    for (auto _ : state) {
        if (!loadReplay(path, info)) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(info.sampleCount);
    }
    unloadReplay();
    fs::remove(path);
}
BENCHMARK(BM_LoadThirtyMinutes)->Unit(benchmark::kMillisecond);

// A seek and the pass that shows it (the seek itself only moves the position).
void BM_SeekThirtyMinutes(benchmark::State& state) {
    const std::string path = makeRecording("seek", kThirtyMinutes);
    RecordingInfo info;
    loadReplay(path, info);
    startReplayPlayback();
    HeliState heli;
    InputState input;
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> at(0.0f, replayDuration());
    for (auto _ : state) {
        seekReplay(at(rng));
        benchmark::DoNotOptimize(stepReplay(heli, input, 1.0f / 60.0f));
    }
    unloadReplay();
    fs::remove(path);
}
BENCHMARK(BM_SeekThirtyMinutes)->Unit(benchmark::kMicrosecond);

void BM_ListTwoHundred(benchmark::State& state) {
    // One 10-second recording copied under 200 names: the list reads only each file's header and last
    // sample, so the copies cost it what 200 separate flights would.
    const std::string first = makeRecording("list", 600);
    for (int i = 1; i < kListedFiles; ++i)
        fs::copy_file(first, recordingsFolder() + "copy-" + std::to_string(i) + ".harec");
    for (auto _ : state) {
        const std::vector<RecordingInfo> list = listRecordings();
        if (list.size() != size_t(kListedFiles)) state.SkipWithError("not every recording listed");
        benchmark::DoNotOptimize(list.data());
    }
    fs::remove_all(recordingsFolder());
}
BENCHMARK(BM_ListTwoHundred)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::string home = (fs::temp_directory_path() / ("halvex-replay-bench-" + std::to_string(std::random_device{}()))).string();
    fs::create_directories(home + "/.config");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(home);
    return 0;
}
