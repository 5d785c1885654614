// Sound costs on the main thread: the wind synthesis that every initAudio runs, and one sound tick
// (updateAudio and the remote voices) on OpenAL Soft's null device.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/Settings.h"
#include "audio/audio.h"
#include "audio/wind_synth.h"
#include "sim/HeliState.h"
#include "sim/InputState.h"

namespace {

// Appends the value low byte first, as the WAV layout needs: 0x1234 becomes the bytes 0x34, 0x12.
// putU32 below writes the low half first, so 0x12345678 becomes 78 56 34 12.
void putU16(std::string& s, uint32_t v) { s += char(v & 0xFF); s += char((v >> 8) & 0xFF); }
void putU32(std::string& s, uint32_t v) { putU16(s, v & 0xFFFF); putU16(s, v >> 16); }

// A one-second 16-bit mono loop in the plain 44-byte layout.
std::string loopWav() {
    // 22050 samples at the 22050 Hz rate written below make exactly one second.
    const uint32_t n = 22050;
    std::string s = "RIFF";
    // The RIFF size counts everything after these eight bytes: the 36 header bytes still to come
    // plus 2 * n data bytes, here 36 + 44100 = 44136.
    putU32(s, 36 + 2 * n);
    s += "WAVEfmt ";
    // The fmt chunk is 16 bytes long, with format 1 (PCM) and one channel.
    putU32(s, 16);
    putU16(s, 1);
    putU16(s, 1);
    // Sample rate 22050 and byte rate 22050 * 2 = 44100, then a block of 2 bytes and 16 bits per
    // sample; these must agree or a reader may reject the file.
    putU32(s, 22050);
    putU32(s, 44100);
    putU16(s, 2);
    putU16(s, 16);
    s += "data";
    putU32(s, 2 * n);
    // A sawtooth from -1000 to 999 that repeats every 2000 / 37 samples; the 16-bit casts turn the
    // wrapped unsigned difference back into a negative sample, for example i = 1 gives -963.
    for (uint32_t i = 0; i < n; ++i) putU16(s, uint16_t(int16_t((i * 37) % 2000 - 1000)));
    return s;
}

// Makes the parent folders first so nested paths such as model/idler work; the temporary stream is
// flushed and closed at the end of the statement.
void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// A scratch content folder with a model that has an idle loop (the costlier mix), as working directory.
std::filesystem::path makeContent() {
    // The process id in the name keeps concurrent runs from sharing a folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("halvex-audio-bench-" + std::to_string(getpid()));
    const std::string wav = loopWav();
    for (const char* f : {"heli_loop.wav", "flip_loop.wav", "heli_crash.wav", "idle.wav"})
        writeFile(dir / "model/idler" / f, wav);
    writeFile(dir / "model/idler/model.cfg", "sound_idle idle.wav\n");
    writeFile(dir / "misc/battery.wav", wav);
    writeFile(dir / "misc/water_crash.wav", wav);
    // The working directory moves into the folder here, so the caller must leave it before
    // removing it.
    std::filesystem::current_path(dir);
    return dir;
}

void BM_WindSynthesisStartup(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<int16_t> a = synthesizeWindSamples(0);
        std::vector<int16_t> b = synthesizeWindSamples(1);
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(b.data());
    }
}
BENCHMARK(BM_WindSynthesisStartup)->Unit(benchmark::kMillisecond);

void BM_SoundTick(benchmark::State& state) {
    // Set before initAudio with overwrite on, so OpenAL Soft opens its null backend even when the
    // variable is already set.
    setenv("ALSOFT_DRIVERS", "null", 1);
    const std::filesystem::path dir = makeContent();
    Settings settings;
    settings.model = "idler";
    if (!initAudio(settings)) {
        state.SkipWithError("no OpenAL null device");
        return;
    }
    HeliState heli;
    // A loaded, spinning rotor and running wind give the mix something to play.
    heli.partsLoaded = true;
    heli.rotorRpm = heli.rotorRpmRaw = 1800.0f;
    heli.wind.running = true;
    heli.wind.outSpeed = 6.0f;
    InputState input;
    const float listener[3] = {0.0f, 0.5f, 0.0f};
    const float forward[3] = {0.0f, 0.0f, -1.0f};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    // Seven pilots 30 units apart along x, each using the same model with its idle sound.
    std::vector<RemotePilot> pilots(7);
    for (size_t i = 0; i < pilots.size(); ++i) {
        pilots[i].id = uint32_t(i + 1);
        pilots[i].model = "idler";
        pilots[i].modelIsPlainId = true;
        pilots[i].mainRotorRpm = 1700.0f;
        pilots[i].position = glm::vec3(float(i) * 30.0f, 10.0f, -50.0f);
    }
    updateRemotePilotSounds(pilots, listener);  // sound sets loaded once, outside the timing
    float t = 0.0f;
    for (auto _ : state) {
        // t rises by 0.02 per tick; the roll-rate target is its fractional part, a 0 to 1
        // sawtooth, so t = 1.26 gives 0.26.
        t += 0.02f;
        heli.position.x = t;
        heli.rollRateTarget = t - float(int(t));
        updateAudio(heli, listener, input, forward, up);
        updateRemotePilotSounds(pilots, listener);
    }
    shutdownAudio();
    // Leaves the scratch folder before removing it, since it is still the working directory.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SoundTick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
