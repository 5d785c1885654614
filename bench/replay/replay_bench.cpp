// Recorder and replay speed: one recordFrame pass, loading a 30-minute recording (108,000 samples),
// seeking within it, and listing a folder of 200 recordings. Runs in a private temporary HOME so the
// user's recordings are never touched.
//
// With HALVEX_REPLAY_BENCH_40H=1 it also loads the longest recording the player takes (40 hours,
// 2.4 GB) and seeks within it, each seek reading a piece of the file. That file is written to the
// temporary folder by the first such run and kept for later ones, which find it in the page cache when
// memory allows (delete it to reclaim the space).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "replay/recorder.h"
#include "replay/recording_file.h"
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

// Plays the loaded recording and times a seek to a random time and the pass that shows it (the seek
// itself only moves the position).
void timeRandomSeeks(benchmark::State& state) {
    startReplayPlayback();
    HeliState heli;
    InputState input;
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> at(0.0f, replayDuration());
    for (auto _ : state) {
        seekReplay(at(rng));
        benchmark::DoNotOptimize(stepReplay(heli, input, 1.0f / 60.0f));
    }
}

void BM_SeekThirtyMinutes(benchmark::State& state) {
    const std::string path = makeRecording("seek", kThirtyMinutes);
    RecordingInfo info;
    loadReplay(path, info);
    timeRandomSeeks(state);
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

// The longest recording, written sample by sample with the file layout's encoder (recording 40 hours
// through recordFrame would take minutes): the flight of fly(), a crash every 10 minutes.
std::string fortyHourRecording() {
    const std::string path = (fs::temp_directory_path() / "halvex-replay-bench-40h.harec").string();
    const uint64_t size = kRecordingHeaderBytes + uint64_t(kRecordingSampleBytes) * kMaxRecordingSamples;
    std::error_code error;
    if (fs::file_size(path, error) == size) return path;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return "";
    RecordingHeader header;
    std::copy(kRecordingMagic, kRecordingMagic + 8, header.magic);
    header.version = kRecordingVersion;
    header.sampleCount = kMaxRecordingSamples;
    header.sampleRate = 60.0f;
    header.duration = float(kMaxRecordingSamples - 1) / 60.0f;
    header.startTime = 1741369325;
    copyFixedField(header.airfield, sizeof header.airfield, "bench");
    copyFixedField(header.model, sizeof header.model, "alpha");
    copyFixedField(header.pilot, sizeof header.pilot, "Bench");
    uint8_t headerBytes[kRecordingHeaderBytes];
    encodeRecordingHeader(header, headerBytes);
    bool ok = std::fwrite(headerBytes, sizeof headerBytes, 1, file) == 1;
    constexpr uint32_t kBlock = 4096;  // samples per write
    std::vector<uint8_t> block(size_t(kBlock) * kRecordingSampleBytes);
    HeliState heli;
    for (uint32_t first = 0; ok && first < kMaxRecordingSamples; first += kBlock) {
        const uint32_t count = std::min(kBlock, kMaxRecordingSamples - first);
        for (uint32_t k = 0; k < count; ++k) {
            const uint32_t i = first + k;
            fly(heli, int(i % kThirtyMinutes));
            RecordingSample s;
            s.time = float(double(i) / 60.0);
            for (int a = 0; a < 3; ++a) {
                s.position[a] = heli.position[a];
                s.velocity[a] = heli.velocity[a];
            }
            s.attitude[1] = std::sin(heli.yaw / 2.0f);
            s.attitude[3] = std::cos(heli.yaw / 2.0f);
            s.mainRotorRpm = 1800.0f;
            s.mainRotorAngle = heli.mainRotorTurns;
            if (i % 36000 >= 35000) s.flags |= SampleFlags::Crashed;
            if (heli.wreckParts[0].present) {
                s.flags |= SampleFlags::partPresent(0);
                s.parts[0].rotation[3] = 1.0f;
            }
            encodeRecordingSample(s, block.data() + size_t(k) * kRecordingSampleBytes);
        }
        ok = std::fwrite(block.data(), kRecordingSampleBytes, count, file) == count;
    }
    ok = std::fclose(file) == 0 && ok;
    if (!ok) fs::remove(path, error);
    return ok ? path : "";
}

void BM_LoadFortyHours(benchmark::State& state) {
    const std::string path = fortyHourRecording();
    if (path.empty()) {
        state.SkipWithError("the 40-hour recording could not be written");
        return;
    }
    RecordingInfo info;
    for (auto _ : state) {
        if (!loadReplay(path, info) || info.sampleCount != kMaxRecordingSamples) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(info.sampleCount);
    }
    unloadReplay();
}

// Random seeks among about 8,400 pieces: nearly every pass reads a piece that is not kept from the file.
void BM_SeekFortyHours(benchmark::State& state) {
    const std::string path = fortyHourRecording();
    RecordingInfo info;
    if (path.empty() || !loadReplay(path, info)) {
        state.SkipWithError("the 40-hour recording could not be loaded");
        return;
    }
    timeRandomSeeks(state);
    if (!replayNote().empty()) state.SkipWithError("playback found the file changed");
    unloadReplay();
}

}  // namespace

int main(int argc, char** argv) {
    const char* fortyHours = std::getenv("HALVEX_REPLAY_BENCH_40H");
    if (fortyHours && std::string(fortyHours) == "1") {
        benchmark::RegisterBenchmark("BM_LoadFortyHours", BM_LoadFortyHours)
            ->Iterations(5)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_SeekFortyHours", BM_SeekFortyHours)->Unit(benchmark::kMicrosecond);
    }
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
