// Damaged recordings of every kind: random byte changes and cuts of a valid file must never crash the
// header reader, the list or the player, and whatever the player accepts must play without NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "recording_bytes.h"
#include "replay/recorder.h"
#include "replay/recording_file.h"
#include "replay/recordings_list.h"
#include "replay/replay_player.h"
#include "sim/HeliState.h"
#include "sim/InputState.h"
#include "support/temp_home.h"

using namespace replay_test;
using halvex::test::writeFileBytes;
namespace fs = std::filesystem;

namespace {

// The final check needs more than 3000 / 20 = 150 loadable files among these.
constexpr int kIterations = 3000;
// Fixed seed: every run draws the same mutations, so the iteration number in a failure identifies
// the file.
constexpr uint32_t kSeed = 20261212;

// A valid file with wreck parts, crashes, water and a jump, so mutations reach every branch.
std::string validFile() {
    // 24 steady samples with header count 24, so count and size agree until a mutation changes one
    // of them.
    std::vector<Row> rows = steadyRows(24);
    for (int i = 0; i < 24; ++i) {
        // Yaw and rotor angle change every sample, so blending between samples does real
        // arithmetic.
        rows[i].yawRadians = 0.2f * float(i);
        rows[i].mainAngle = -float(i);
        // Rows 8 to 13 share a set of flag bits and rows 10 and 11 add one more, so flags rise and
        // fall inside the file; row 14 gets a further bit.
        if (i >= 8 && i < 14) rows[i].flags |= 0x1 | 0x10 | 0x10000 | 0x80000;
        if (i >= 10 && i < 12) rows[i].flags |= 0x20;
    }
    rows[14].flags |= 0x100;
    HeaderValues fields;
    fields.headerCount = 24;
    return fileBytes(fields, rows);
}

// Kind 0 flips bits, kind 1 overwrites bytes, kind 3 does both and kind 2 cuts; any kind is also
// cut one time in five.
std::string mutate(const std::string& valid, std::mt19937& rng) {
    std::string b = valid;
    const int kind = int(rng() % 4);
    if (kind == 0 || kind == 3) {  // flip bits
        const int flips = 1 + int(rng() % 8);
        for (int i = 0; i < flips; ++i) b[rng() % b.size()] ^= char(1u << (rng() % 8));
    }
    if (kind == 1 || kind == 3) {  // overwrite bytes, often in the header's count
        const int writes = 1 + int(rng() % 4);
        for (int i = 0; i < writes; ++i) {
            // One write in three lands in bytes 12 to 15, the header's sample count, which the
            // size checks depend on.
            const size_t at = (rng() % 3 == 0) ? 12 + rng() % 4 : rng() % b.size();
            b[at] = char(rng());
        }
    }
    // rng() % (size + 1) gives any length from 0 to the full file; it runs last, so the indexing
    // above always sees the full size.
    if (kind == 2 || rng() % 5 == 0) b.resize(rng() % (b.size() + 1));  // cut anywhere
    return b;
}

// Only present wreck parts are checked; absent slots may hold any value.
bool allFinite(const HeliState& h, const InputState& in) {
    const float values[] = {h.position.x, h.position.y, h.position.z, h.velocity.x, h.velocity.y, h.velocity.z,
                            h.yaw, h.pitch, h.roll, h.rotorRpm, h.tailRpm, h.rotorLoad, h.thrustPumped,
                            h.mainRotorTurns, h.tailRotorTurns, h.waterImpactSpeed, in.aileron, in.elevator,
                            in.rudder, in.collective};
    for (float v : values)
        if (!std::isfinite(v)) return false;
    for (const WreckPartState& p : h.wreckParts) {
        if (!p.present) continue;
        for (int k = 0; k < 3; ++k)
            if (!std::isfinite(p.position[k])) return false;
        for (float r : p.rotation)
            if (!std::isfinite(r)) return false;
    }
    return true;
}

TEST(RecordingFuzz, DamagedFilesNeverCrashAndNeverPlayNaN) {
    resetRecorderForTests();
    resetReplayPlayerForTests();
    const std::string folder = recordingsFolder();
    // Empties the shared recordings folder, so listRecordings sees only the fuzz file.
    for (const auto& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
    const std::string path = folder + "fuzz.harec";
    const std::string valid = validFile();
    std::mt19937 rng(kSeed);
    int loaded = 0;
    for (int i = 0; i < kIterations; ++i) {
        const std::string bytes = mutate(valid, rng);
        writeFileBytes(path, bytes);

        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        RecordingHeader header;
        uint32_t count = 0;
        if (readRecordingHeader(f, header, count)) {
            // A successful read needs the whole 224-byte header, so the whole samples after it cap
            // the reported count.
            ASSERT_LE(uint64_t(count), (bytes.size() - 224) / 276) << "iteration " << i;
        }
        std::fclose(f);

        // Listing every tenth iteration keeps the run short while still feeding damaged files to
        // the list.
        if (i % 10 == 0) {
            for (const RecordingInfo& r : listRecordings()) ASSERT_FALSE(std::isnan(r.duration)) << i;
        }

        RecordingInfo info;
        if (!loadReplay(path, info)) {
            // A refusal must leave the player empty and give a reason.
            ASSERT_EQ(replayMode(), ReplayMode::None) << i;
            ASSERT_FALSE(replayError().empty()) << i;
            continue;
        }
        ++loaded;
        // The player refuses fewer than two samples.
        ASSERT_GE(info.sampleCount, 2u);
        startReplayPlayback();
        HeliState heli;
        InputState input;
        // A random speed of 1 to 8, plus a seek at pass 20 to a random fraction of the duration,
        // reaches different sample pairs.
        setReplaySpeed(float(1 + rng() % 8));
        for (int pass = 0; pass < 40; ++pass) {
            if (pass == 20) seekReplay(float(rng() % 100) / 100.0f * replayDuration());
            stepReplay(heli, input, 1.0f / 60.0f);
            ASSERT_TRUE(allFinite(heli, input)) << "iteration " << i << " pass " << pass;
        }
        unloadReplay();
    }
    // The mutations must leave some files loadable, or the playing half was never exercised.
    EXPECT_GT(loaded, kIterations / 20);
    RecordProperty("loaded", loaded);
    fs::remove(path);
}

}  // namespace
