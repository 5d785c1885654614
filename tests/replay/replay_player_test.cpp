#include "replay/replay_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <glm/geometric.hpp>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "recording_bytes.h"
#include "replay/recorder.h"
#include "replay/recording_file.h"
#include "sim/HeliState.h"
#include "sim/InputState.h"
#include "support/temp_home.h"

using namespace replay_test;
using halvex::test::ScratchDir;
using halvex::test::writeFileBytes;

namespace {

constexpr uint32_t kCrashed = 0x1, kSkidsLost = 0x2, kCanopyLost = 0x4, kBoomLost = 0x8, kWreckPose = 0x10,
                   kInWater = 0x20, kRescue = 0x40, kHold = 0x80, kJump = 0x100;

// Every case runs with the player's own piece size and with pieces of 3 samples, so that the small
// recordings here cross pieces wherever they are read.
class PlayerTest : public ::testing::TestWithParam<uint32_t> {
protected:
    void SetUp() override {
        resetReplayPlayerForTests();
        resetRecorderForTests();
        setReplayChunkSamplesForTests(GetParam());
    }
    void TearDown() override { resetReplayPlayerForTests(); }

    std::string write(const std::string& bytes, const char* name = "flight.harec") {
        const std::string path = (dir / name).string();
        writeFileBytes(path, bytes);
        return path;
    }
    bool load(const std::vector<Row>& rows, const HeaderValues& fields = HeaderValues{}) {
        return loadReplay(write(fileBytes(fields, rows)), info);
    }
    // Loads and starts; the first step (which reports the start as a jump) shows time 0.
    void play(const std::vector<Row>& rows) {
        ASSERT_TRUE(load(rows)) << replayError();
        startReplayPlayback();
        ASSERT_TRUE(step(0.0f));
    }
    bool step(float dt) { return stepReplay(heli, input, dt); }
    // The first sample of the piece that holds sample `sample`: where playback ends a recording whose
    // file changed from that sample on.
    int pieceStart(int sample) const { return sample / int(GetParam()) * int(GetParam()); }

    ScratchDir dir;
    RecordingInfo info;
    HeliState heli;
    InputState input;
};

TEST_P(PlayerTest, LoadDescribesTheRecordingAndItsCrashes) {
    std::vector<Row> rows = steadyRows(6);
    rows[0].flags = kCrashed;  // begins crashed: no marker for that
    rows[2].flags = kCrashed;
    rows[3].flags = kCrashed;
    rows[4].flags = kJump;
    rows[5].flags = kCrashed;
    HeaderValues fields;
    fields.airfield = "lake";
    fields.model = "Vortex Nitro";
    fields.pilot = "Jana";
    ASSERT_TRUE(load(rows, fields)) << replayError();
    EXPECT_EQ(replayMode(), ReplayMode::Loaded);
    EXPECT_EQ(info.path, (dir / "flight.harec").string());
    EXPECT_EQ(info.fileName, "flight.harec");
    EXPECT_EQ(info.airfield, "lake");
    EXPECT_EQ(info.model, "Vortex Nitro");
    EXPECT_EQ(info.pilot, "Jana");
    EXPECT_EQ(info.startTime, fields.startTime);
    EXPECT_EQ(info.sampleCount, 6u);
    EXPECT_EQ(info.duration, rows[5].time) << "the last sample's time, not the header's duration";
    EXPECT_EQ(replayInfo().fileName, "flight.harec");
    EXPECT_EQ(replayCrashTimes(), (std::vector<float>{rows[2].time, rows[5].time}));
    EXPECT_EQ(replayPosition(), 0.0f);
    EXPECT_EQ(replaySpeed(), 1.0f);
    EXPECT_FALSE(isReplayPaused());
    EXPECT_EQ(replayError(), "");
}

TEST_P(PlayerTest, StepsOnlyWhilePlaying) {
    ASSERT_TRUE(load(steadyRows(5)));
    heli.position = {-7.0f, -7.0f, -7.0f};
    EXPECT_FALSE(step(0.1f)) << "Loaded waits for the frame loop's start";
    EXPECT_EQ(heli.position.x, -7.0f);
    startReplayPlayback();
    EXPECT_EQ(replayMode(), ReplayMode::Playing);
    EXPECT_TRUE(step(0.0f)) << "the start is a jump";
    EXPECT_EQ(heli.position.x, 0.0f);
    EXPECT_FALSE(step(1.0f / 60.0f));
    startReplayPlayback();  // nothing outside Loaded
    EXPECT_FALSE(step(0.0f));
    unloadReplay();
    EXPECT_EQ(replayMode(), ReplayMode::None);
    EXPECT_FALSE(step(0.1f));
}

TEST_P(PlayerTest, BlendsTheTwoSamplesAroundThePosition) {
    std::vector<Row> rows = steadyRows(6);
    for (int i = 0; i < 6; ++i) {
        rows[i].rpm = 1000.0f * float(i);
        rows[i].yawRadians = 0.1f * float(i);
        rows[i].stick = 0.1f * float(i);
        rows[i].mainAngle = -float(i);
    }
    play(rows);
    EXPECT_FALSE(step(0.025f));  // halfway between samples 1 and 2
    EXPECT_NEAR(heli.position.x, 1.5f, 1e-4f);
    EXPECT_NEAR(heli.velocity.x, 0.75f, 1e-4f);
    EXPECT_NEAR(heli.rotorRpm, 1500.0f, 0.1f);
    EXPECT_EQ(heli.rotorRpmRaw, heli.rotorRpm);
    EXPECT_EQ(heli.rotorRpmState, heli.rotorRpm);
    EXPECT_NEAR(heli.tailRpm, 1500.0f * 3.5f, 0.5f);
    EXPECT_NEAR(heli.rotorLoad, 0.75f, 1e-4f);
    EXPECT_NEAR(heli.thrustPumped, 15.0f, 1e-3f);
    EXPECT_NEAR(heli.yaw, 0.15f, 1e-5f);
    EXPECT_NEAR(heli.pitch, 0.0f, 1e-6f);
    EXPECT_NEAR(heli.roll, 0.0f, 1e-6f);
    EXPECT_NEAR(input.aileron, 0.15f, 1e-5f);
    EXPECT_NEAR(input.elevator, 0.15f, 1e-5f);
    EXPECT_NEAR(input.rudder, 0.15f, 1e-5f);
    EXPECT_NEAR(input.collective, 0.15f, 1e-5f);
    // Rotor angles run on from sample 1 at its speed instead of blending.
    EXPECT_NEAR(heli.mainRotorTurns, -1.0f - 1000.0f / 60.0f * (0.025f - 1.0f / 60.0f), 1e-4f);

    // Exactly on a sample's time that sample is the earlier end, t = 0.
    seekReplay(rows[3].time);
    EXPECT_TRUE(step(0.0f));
    EXPECT_EQ(heli.position.x, 3.0f);
    EXPECT_EQ(heli.rotorRpm, 3000.0f);
    EXPECT_EQ(heli.mainRotorTurns, -3.0f);
}

TEST_P(PlayerTest, EndShowsTheLastSampleAndPauses) {
    play(steadyRows(5));
    step(10.0f);
    EXPECT_TRUE(isReplayPaused());
    EXPECT_EQ(replayMode(), ReplayMode::Playing) << "the end does not change the mode";
    EXPECT_EQ(replayPosition(), replayDuration());
    EXPECT_EQ(heli.position.x, 4.0f);
    step(1.0f);
    EXPECT_EQ(replayPosition(), replayDuration()) << "paused at the end";

    std::vector<Row> rows = steadyRows(5);
    rows[4].flags = kJump;
    rows[4].x = 500.0f;
    play(rows);
    step(10.0f);
    EXPECT_EQ(heli.position.x, 3.0f) << "a last sample with Jump is never blended to";
}

TEST_P(PlayerTest, RecordedResetHoldsTheCrashThenJumpsOnce) {
    std::vector<Row> rows = steadyRows(8);
    rows[2].flags = rows[3].flags = kCrashed;
    rows[4].flags = kJump;  // reset: far away and no longer crashed
    for (int i = 4; i < 8; ++i) rows[i].x = 100.0f + float(i);
    play(rows);
    int jumps = 0;
    bool sawReset = false;
    for (int pass = 0; pass < 60; ++pass) {
        const bool jumped = step(1.0f / 120.0f);
        if (heli.position.x < 100.0f) {
            EXPECT_LE(heli.position.x, 3.0f) << "no sweep across the gap";
            EXPECT_FALSE(jumped);
        } else if (!sawReset) {
            sawReset = true;
            EXPECT_TRUE(jumped) << "the pass that reaches the reset sample";
            EXPECT_FALSE(heli.crashed);
            EXPECT_EQ(heli.position.x, 104.0f);
        }
        jumps += jumped;
    }
    EXPECT_TRUE(sawReset);
    EXPECT_EQ(jumps, 1);
}

TEST_P(PlayerTest, AttitudesBlendTheShortWayAndNearlyEqualOnesLinearly) {
    struct Case {
        const char* name;
        float yawA, yawB, signB;
        float expectedYaw;  // at t = 0.5
    };
    const Case cases[] = {
        {"same rotation stored negated", 0.0f, 0.2f, -1.0f, 0.1f},
        {"across the half turn", 3.0f, -3.0f, 1.0f, 3.14159265f},
        {"identical attitudes", 0.5f, 0.5f, 1.0f, 0.5f},
        {"nearly identical", 0.5f, 0.5f + 1e-4f, 1.0f, 0.5f + 5e-5f},
    };
    for (const Case& c : cases) {
        std::vector<Row> rows = steadyRows(2);
        rows[0].yawRadians = c.yawA;
        rows[1].yawRadians = c.yawB;
        rows[1].attitudeSign = c.signB;
        play(rows);
        step(rows[1].time / 2.0f);
        ASSERT_TRUE(std::isfinite(heli.yaw)) << c.name;
        // Yaw is an angle: compare on the circle.
        EXPECT_NEAR(std::remainder(heli.yaw - c.expectedYaw, 6.2831853f), 0.0f, 2e-5f) << c.name;
    }
}

TEST_P(PlayerTest, SpeedLimitsAndAdvance) {
    struct Case {
        float asked, kept;
    };
    for (const Case& c : {Case{0.05f, 0.1f}, Case{20.0f, 8.0f}, Case{2.0f, 2.0f}, Case{std::nanf(""), 0.1f}}) {
        setReplaySpeed(c.asked);
        EXPECT_EQ(replaySpeed(), c.kept) << c.asked;
    }
    play(steadyRows(120));
    setReplaySpeed(8.0f);
    step(1.0f / 60.0f);
    EXPECT_NEAR(replayPosition(), 0.1333f, 1e-3f);
    EXPECT_NEAR(heli.position.x, 8.0f, 1e-3f);
    step(std::nanf(""));  // a broken step leaves the position
    EXPECT_NEAR(replayPosition(), 0.1333f, 1e-3f);
}

TEST_P(PlayerTest, SeeksAreLimitedAndReportedAsJumps) {
    play(steadyRows(30));
    step(0.1f);
    EXPECT_FALSE(step(0.1f));
    seekReplay(-3.0f);
    EXPECT_EQ(replayPosition(), 0.0f);
    EXPECT_TRUE(step(0.0f));
    seekReplay(1e9f);
    EXPECT_EQ(replayPosition(), replayDuration());
    EXPECT_TRUE(step(0.0f));

    // A seek while paused moves the helicopter and stays there.
    setReplayPaused(true);
    seekReplay(10.0f / 60.0f);
    EXPECT_TRUE(step(0.5f));
    EXPECT_NEAR(heli.position.x, 10.0f, 1e-3f);
    EXPECT_FALSE(step(0.5f));
    EXPECT_NEAR(heli.position.x, 10.0f, 1e-3f);
}

TEST_P(PlayerTest, ResumingAtTheEndRestartsInTheMiddleContinues) {
    play(steadyRows(30));
    step(0.25f);
    setReplayPaused(true);
    setReplayPaused(false);
    EXPECT_NEAR(replayPosition(), 0.25f, 1e-6f);
    EXPECT_FALSE(step(0.0f));

    step(100.0f);
    EXPECT_TRUE(isReplayPaused());
    setReplayPaused(false);
    EXPECT_EQ(replayPosition(), 0.0f);
    EXPECT_FALSE(isReplayPaused());
    EXPECT_TRUE(step(0.0f)) << "the restart is a jump";
    EXPECT_EQ(heli.position.x, 0.0f);
}

TEST_P(PlayerTest, SplashOnceForEachWaterEntryButNotAfterASeek) {
    std::vector<Row> rows = steadyRows(20);
    for (int i = 5; i <= 8; ++i) rows[i].flags = kInWater;
    for (int i = 12; i < 20; ++i) rows[i].flags = kInWater;
    auto splashesUntil = [&](float until) {
        int splashes = 0;
        while (replayPosition() < until && !isReplayPaused()) {
            heli.splashEvent = false;  // the water effects consume it
            step(1.0f / 120.0f);
            if (heli.splashEvent) {
                ++splashes;
                EXPECT_NEAR(heli.waterImpactSpeed, glm::length(heli.velocity), 1e-4f);
            }
        }
        return splashes;
    };
    play(rows);
    EXPECT_EQ(splashesUntil(1.0f), 2);
    EXPECT_TRUE(heli.waterEntered);

    seekReplay(rows[6].time);  // into the water after its entry
    setReplayPaused(false);    // the first run ended paused at the last sample
    heli.splashEvent = false;
    step(0.0f);
    EXPECT_FALSE(heli.splashEvent);
    EXPECT_TRUE(heli.waterEntered);
    EXPECT_EQ(splashesUntil(rows[10].time), 0) << "playing on in the same water";
    EXPECT_FALSE(heli.waterEntered);
    EXPECT_EQ(splashesUntil(1.0f), 1) << "the next entry";
}

TEST_P(PlayerTest, FlagsSwitchesAndWreckParts) {
    std::vector<Row> rows = steadyRows(3);
    rows[0].flags = kCrashed | kSkidsLost | kCanopyLost | kBoomLost | kWreckPose | kRescue | kHold | 0x10000 | 0x20000;
    rows[1].flags = 0x10000;  // part 0 in both, part 1 only in the earlier sample
    heli.wreckParts[2].present = 1;
    heli.wreckParts[2].position = {5.0f, 5.0f, 5.0f};
    heli.wreckParts[0].linearVelocity = {1.0f, 1.0f, 1.0f};
    heli.wreckParts[0].angularVelocity = {1.0f, 1.0f, 1.0f};
    play(rows);
    step(rows[1].time / 2.0f);
    EXPECT_TRUE(heli.crashed);
    EXPECT_TRUE(heli.gearLost);
    EXPECT_TRUE(heli.canopyLost);
    EXPECT_TRUE(heli.boomLost);
    EXPECT_TRUE(heli.wreckActive);
    EXPECT_TRUE(heli.rescueActive);
    EXPECT_TRUE(input.rescue);
    EXPECT_TRUE(input.hold);
    ASSERT_TRUE(heli.wreckParts[0].present);
    EXPECT_NEAR(heli.wreckParts[0].position.x, 0.5f, 1e-5f) << "blended with the later sample's slot";
    EXPECT_EQ(heli.wreckParts[0].linearVelocity, glm::vec3(0.0f));
    EXPECT_EQ(heli.wreckParts[0].angularVelocity, glm::vec3(0.0f));
    EXPECT_NEAR(heli.wreckParts[0].rotation[3], 1.0f, 1e-6f);
    ASSERT_TRUE(heli.wreckParts[1].present);
    EXPECT_EQ(heli.wreckParts[1].position.x, 1.0f) << "the earlier slot alone: no blend";
    EXPECT_FALSE(heli.wreckParts[2].present);
    EXPECT_EQ(heli.wreckParts[2].position.x, 5.0f) << "only the present flag is cleared";

    step(rows[1].time);
    EXPECT_FALSE(heli.crashed);
    EXPECT_FALSE(heli.rescueActive);
    EXPECT_FALSE(input.rescue);
    EXPECT_FALSE(input.hold);
    EXPECT_FALSE(heli.wreckParts[1].present);
}

TEST_P(PlayerTest, UnloadKeepsTheInfoAndDropsTheSamples) {
    play(steadyRows(10));
    unloadReplay();
    EXPECT_EQ(replayMode(), ReplayMode::None);
    EXPECT_EQ(replayDuration(), 0.0f);
    EXPECT_TRUE(replayCrashTimes().empty());
    EXPECT_EQ(replayInfo().sampleCount, 10u);
    seekReplay(3.0f);
    EXPECT_EQ(replayPosition(), 0.0f);
}

TEST_P(PlayerTest, ReadsACrashRecoveredFileByItsWholeSamples) {
    // A recording that ended without its stop: header count 0 and half a sample at the end.
    std::string bytes = fileBytes(HeaderValues{}, steadyRows(7));
    bytes.resize(bytes.size() - 100);
    ASSERT_TRUE(loadReplay(write(bytes), info)) << replayError();
    EXPECT_EQ(info.sampleCount, 6u);
    // A header count below the file's samples limits the load.
    HeaderValues fields;
    fields.headerCount = 3;
    ASSERT_TRUE(load(steadyRows(7), fields));
    EXPECT_EQ(info.sampleCount, 3u);
}

TEST_P(PlayerTest, RefusesDamagedFilesAndSaysWhy) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    std::vector<Case> cases;
    auto withRows = [](std::vector<Row> rows, uint32_t headerCount = 0) {
        HeaderValues fields;
        fields.headerCount = headerCount;
        return fileBytes(fields, rows);
    };
    HeaderValues wrongMagic;
    wrongMagic.magic = "HXAIRREX";
    HeaderValues wrongVersion;
    wrongVersion.version = 0;
    cases.push_back({"empty file", "", "not a recording file"});
    cases.push_back({"cut inside the header", headerBytes(HeaderValues{}).substr(0, 200), "not a recording file"});
    cases.push_back({"other magic", fileBytes(wrongMagic, steadyRows(5)), "not a recording file"});
    cases.push_back({"other version", fileBytes(wrongVersion, steadyRows(5)), "not a recording file"});
    cases.push_back({"one sample", withRows(steadyRows(1)), "fewer than 2 samples"});
    cases.push_back({"cut finished recording", withRows(steadyRows(10), 10).substr(0, 224 + 276 * 6),
                     "shorter than its sample count"});
    cases.push_back({"huge count", withRows(steadyRows(3), 0xFFFFFFFFu), "shorter than its sample count"});
    for (const Case& c : cases) {
        play(steadyRows(4));  // a recording that the failed load must drop
        info.model = "untouched";
        EXPECT_FALSE(loadReplay(write(c.bytes), info)) << c.name;
        EXPECT_EQ(replayMode(), ReplayMode::None) << c.name;
        EXPECT_EQ(replayDuration(), 0.0f) << c.name;
        EXPECT_FALSE(step(0.1f)) << c.name;
        EXPECT_EQ(info.model, "untouched") << c.name;
        EXPECT_NE(replayError().find(c.reason), std::string::npos) << c.name << ": " << replayError();
        EXPECT_EQ(replayError().rfind("Can't load " + (dir / "flight.harec").string(), 0), 0u) << c.name;
    }
    EXPECT_FALSE(loadReplay((dir / "missing.harec").string(), info));
    EXPECT_NE(replayError().find("cannot be opened"), std::string::npos);
}

TEST_P(PlayerTest, DamagedSampleEndsTheRecordingThere) {
    // The samples before the first damaged one replay, with a note saying where it ends; fewer than
    // two good samples refuse the file.
    struct Case {
        const char* name;
        size_t sample;         // the damaged sample of a 5-sample recording
        size_t offset;         // the damaged word (bytes from the sample's start)
        float value;
        uint32_t loaded;       // samples that replay; 0: the file is refused
        const char* reason;
    } const cases[] = {
        {"NaN time", 2, kTime, std::nanf(""), 2, "a number out of range in sample 2"},
        {"infinity in a part slot", 4, kParts + 28 * 5, INFINITY, 4, "a number out of range in sample 4"},
        {"overflowing position", 3, kPosition, 3e38f, 3, "a number out of range in sample 3"},
        {"times backwards", 3, kTime, 1.0f / 60.0f, 3, "the times go backwards at sample 3"},
        {"second sample damaged", 1, kPosition, 3e38f, 0, "a number out of range in sample 1"},
        {"zero attitude first", 0, kAttitude + 12, 0.0f, 0, "a number out of range in sample 0"},
    };
    for (const Case& c : cases) {
        std::string bytes = fileBytes(HeaderValues{}, steadyRows(5));
        putF32(bytes, 224 + 276 * c.sample + c.offset, c.value);
        const std::string path = write(bytes);
        const bool loaded = loadReplay(path, info);
        EXPECT_EQ(loaded, c.loaded > 0) << c.name << ": " << replayError();
        if (c.loaded > 0) {
            EXPECT_EQ(info.sampleCount, c.loaded) << c.name;
            // steadyRows puts sample i at i / 60 s.
            EXPECT_NEAR(replayDuration(), float(c.loaded - 1) / 60.0f, 1e-6f) << c.name;
            EXPECT_NEAR(info.duration, float(c.loaded - 1) / 60.0f, 1e-6f) << c.name;
            EXPECT_EQ(replayNote(), std::string("Replaying the part before the damage: ") + c.reason) << c.name;
            EXPECT_TRUE(replayError().empty()) << c.name;
            startReplayPlayback();
            seekReplay(1e9f);
            step(0.0f);
            EXPECT_TRUE(std::isfinite(heli.position.x)) << c.name;
        } else {
            EXPECT_EQ(replayMode(), ReplayMode::None) << c.name;
            EXPECT_NE(replayError().find(c.reason), std::string::npos) << c.name << ": " << replayError();
            EXPECT_TRUE(replayNote().empty()) << c.name;
        }
    }
    // A whole recording loads without a note.
    ASSERT_TRUE(load(steadyRows(5)));
    EXPECT_TRUE(replayNote().empty());
}

// Peak resident size of the process so far, in kilobytes.
long peakResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_P(PlayerTest, HugeSparseFileIsReadInBoundedPieces) {
    // A file that claims 2.4 GB of samples (the longest recording the player takes) but holds only
    // zeros after its header: refused at its first sample without its size in memory.
    struct Case {
        const char* name;
        uint64_t samples;
        const char* reason;
    } const cases[] = {
        {"longest recording", kMaxRecordingSamples, "a number out of range in sample 0"},
        {"one sample longer", uint64_t(kMaxRecordingSamples) + 1, "the recording is too long to load"},
    };
    for (const Case& c : cases) {
        const std::string path = write(headerBytes(HeaderValues{}));
        ASSERT_EQ(truncate(path.c_str(), off_t(224 + 276 * c.samples)), 0) << c.name;
        const long before = peakResidentKb();
        EXPECT_FALSE(loadReplay(path, info)) << c.name;
        EXPECT_NE(replayError().find(c.reason), std::string::npos) << c.name << ": " << replayError();
        EXPECT_LT(peakResidentKb() - before, 64 * 1024) << c.name;
        std::remove(path.c_str());
    }
}

// Waits up to `ms` for `done`; true when it came.
bool waitFor(const std::function<bool()>& done, int ms = 20000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// What a check hook shares with its test. The hook holds its own share: the worker may call it after
// the test body has returned (a failed assertion, or a check left to end on its own).
struct HookState {
    std::atomic<int> calls{0};
    std::atomic<bool> reached{false};      // the hook was called once
    std::atomic<uint64_t> firstChecked{0};  // samples checked at its first call
    std::atomic<bool> release{false};      // lets a waiting hook return
    std::atomic<bool> returned{false};     // the waiting call has returned
};

// The check's worker has let go of the hook: the job that held it is gone.
bool hookDropped(const std::shared_ptr<HookState>& state) { return state.use_count() == 1; }

TEST_P(PlayerTest, PlaysAndSeeksAcrossPieces) {
    // steadyRows moves 1 world unit per sample at 60 samples a second: x = 60 x position everywhere.
    std::vector<Row> rows = steadyRows(40);
    for (int i : {7, 13, 30}) rows[i].flags = kCrashed;
    play(rows);
    EXPECT_EQ(replayCrashTimes(), (std::vector<float>{rows[7].time, rows[13].time, rows[30].time}));
    while (!isReplayPaused()) {
        step(1.0f / 150.0f);
        ASSERT_NEAR(heli.position.x, 60.0f * replayPosition(), 2e-3f) << replayPosition();
    }
    EXPECT_EQ(heli.position.x, 39.0f);
    // Backwards and to and fro, so pieces are dropped and read again.
    for (float at : {39.0f, 38.5f, 30.0f, 6.0f, 5.99f, 3.0f, 2.5f, 0.0f, 20.25f, 1.0f, 36.0f, -4.0f, 1e9f}) {
        seekReplay(at / 60.0f);
        EXPECT_TRUE(step(0.0f)) << at;
        EXPECT_NEAR(heli.position.x, std::clamp(at, 0.0f, 39.0f), 2e-3f) << at;
    }
    EXPECT_TRUE(replayNote().empty()) << replayNote();
}

TEST_P(PlayerTest, CrashMarksAreBoundedAndSpreadOverTheRecording) {
    // A crash rise every other sample: more rises than marks.
    const int n = 3 * int(kMaxReplayCrashMarks);
    std::vector<Row> rows = steadyRows(n);
    for (int i = 1; i < n; i += 2) rows[i].flags = kCrashed;
    ASSERT_TRUE(load(rows)) << replayError();
    const std::vector<float>& marks = replayCrashTimes();
    EXPECT_LE(marks.size(), size_t(kMaxReplayCrashMarks));
    EXPECT_GE(marks.size(), size_t(kMaxReplayCrashMarks) - 1);
    ASSERT_FALSE(marks.empty());
    EXPECT_EQ(marks.front(), rows[1].time);
    EXPECT_GT(marks.back(), 0.99f * replayDuration());
    EXPECT_TRUE(std::is_sorted(marks.begin(), marks.end()));
}

TEST_P(PlayerTest, BackgroundCheckShowsItsProgressAndLoadsOnlyWhenTaken) {
    const auto state = std::make_shared<HookState>();
    setReplayCheckHookForTests([state](uint64_t checked, const std::atomic<bool>& stopRequested) {
        if (state->reached.exchange(true)) return;
        state->firstChecked = checked;
        waitFor([&] { return state->release.load() || stopRequested.load(); });
    });
    HeaderValues fields;
    fields.airfield = "lake";
    beginReplayLoad(write(fileBytes(fields, steadyRows(20))));
    ASSERT_TRUE(waitFor([&] { return state->reached.load(); }));
    EXPECT_TRUE(isReplayLoading());
    EXPECT_EQ(pollReplayLoad(info), ReplayLoadState::Checking);
    EXPECT_EQ(replayMode(), ReplayMode::None);
    EXPECT_EQ(replayDuration(), 0.0f);
    EXPECT_NEAR(replayLoadProgress(), float(state->firstChecked) / 20.0f, 1e-6f);
    EXPECT_TRUE(info.airfield.empty()) << "nothing is described before the check ends";
    state->release = true;
    ASSERT_TRUE(waitForReplayCheck(20000));
    EXPECT_EQ(pollReplayLoad(info), ReplayLoadState::Loaded);
    EXPECT_EQ(info.airfield, "lake");
    EXPECT_EQ(info.sampleCount, 20u);
    EXPECT_EQ(replayMode(), ReplayMode::Loaded);
    EXPECT_FALSE(isReplayLoading());
    EXPECT_EQ(pollReplayLoad(info), ReplayLoadState::Idle) << "taken once";
    EXPECT_EQ(replayLoadProgress(), 0.0f);
}

TEST_P(PlayerTest, BackgroundCheckFindsDamageAsTheDirectLoadDoes) {
    struct Case {
        const char* name;
        std::string bytes;
        ReplayLoadState outcome;
        uint32_t loaded;     // samples that replay
        const char* reason;  // in the note of a loaded recording, in the error of a refused one
    };
    std::string nanAt9 = fileBytes(HeaderValues{}, steadyRows(20));
    putF32(nanAt9, 224 + 276 * 9 + kTime, std::nanf(""));
    std::string backAt1 = fileBytes(HeaderValues{}, steadyRows(20));
    putF32(backAt1, 224 + 276 * 1 + kTime, -1.0f);
    const Case cases[] = {
        {"whole", fileBytes(HeaderValues{}, steadyRows(20)), ReplayLoadState::Loaded, 20, ""},
        {"damaged sample 9", nanAt9, ReplayLoadState::Loaded, 9, "a number out of range in sample 9"},
        {"damaged sample 1", backAt1, ReplayLoadState::Refused, 0, "the times go backwards at sample 1"},
        {"not a recording", "HXAIR", ReplayLoadState::Refused, 0, "not a recording file"},
    };
    for (const Case& c : cases) {
        info = RecordingInfo{};
        beginReplayLoad(write(c.bytes));
        ASSERT_TRUE(waitForReplayCheck(20000)) << c.name;
        EXPECT_EQ(pollReplayLoad(info), c.outcome) << c.name;
        if (c.outcome == ReplayLoadState::Loaded) {
            EXPECT_EQ(info.sampleCount, c.loaded) << c.name;
            EXPECT_EQ(replayMode(), ReplayMode::Loaded) << c.name;
            EXPECT_NE(replayNote().find(c.reason), std::string::npos) << c.name << ": " << replayNote();
            EXPECT_EQ(replayNote().empty(), *c.reason == '\0') << c.name;
        } else {
            EXPECT_EQ(replayMode(), ReplayMode::None) << c.name;
            EXPECT_TRUE(info.path.empty()) << c.name;
            EXPECT_NE(replayError().find(c.reason), std::string::npos) << c.name << ": " << replayError();
        }
    }
    beginReplayLoad((dir / "missing.harec").string());
    ASSERT_TRUE(waitForReplayCheck(20000));
    EXPECT_EQ(pollReplayLoad(info), ReplayLoadState::Refused);
    EXPECT_NE(replayError().find("cannot be opened"), std::string::npos);
}

TEST_P(PlayerTest, AbandonedCheckStopsAtOnceAndANewLoadReplacesIt) {
    // Three pieces of the player's own size at least, so the check has more to read when it is asked
    // to stop after the first.
    const std::string path = write(fileBytes(HeaderValues{}, steadyRows(3 * int(kReplayChunkSamples))));
    // A hook that returns once the stop is asked for, so that no further piece should be read.
    auto stoppingHook = [](const std::shared_ptr<HookState>& state) {
        return [state](uint64_t, const std::atomic<bool>& stopRequested) {
            ++state->calls;
            waitFor([&] { return stopRequested.load(); });
        };
    };
    auto state = std::make_shared<HookState>();
    setReplayCheckHookForTests(stoppingHook(state));
    beginReplayLoad(path);
    ASSERT_TRUE(waitFor([&] { return state->calls.load() > 0; }));
    const auto before = std::chrono::steady_clock::now();
    unloadReplay();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_TRUE(hookDropped(state)) << "a worker that stops at once is ended, not left running";
    EXPECT_EQ(state->calls.load(), 1) << "no piece is read after the stop";
    EXPECT_FALSE(isReplayLoading());
    EXPECT_EQ(pollReplayLoad(info), ReplayLoadState::Idle);
    EXPECT_EQ(replayMode(), ReplayMode::None);

    // A load begun while another is checked abandons it and is the one taken.
    state = std::make_shared<HookState>();
    setReplayCheckHookForTests(stoppingHook(state));
    beginReplayLoad(path);
    ASSERT_TRUE(waitFor([&] { return state->calls.load() > 0; }));
    beginReplayLoad(write(fileBytes(HeaderValues{}, steadyRows(7)), "second.harec"));
    EXPECT_EQ(state->calls.load(), 1);
    ASSERT_TRUE(waitForReplayCheck(20000));
    EXPECT_EQ(pollReplayLoad(info), ReplayLoadState::Loaded);
    EXPECT_EQ(info.fileName, "second.harec");
    EXPECT_EQ(info.sampleCount, 7u);
}

TEST_P(PlayerTest, FileChangedAfterTheLoadEndsTheRecordingBeforeThePieceOfTheChange) {
    // More samples than the player keeps at its own piece size, so the end is read from the file again.
    const int n = int(kReplayChunkSamples * (kReplayCachedChunks + 1)) - 120;
    auto rewrite = [](const std::string& path, size_t at, float value) {
        std::string bytes = halvex::test::readFileBytes(path);
        putF32(bytes, at, value);
        writeFileBytes(path, bytes);
    };
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> change;
        int changedSample;   // the first sample that no longer reads as checked
        bool cut;            // the file no longer holds that sample whole (else it was changed)
        int from;            // sample that playback starts from after the change, in a piece not kept
    } const cases[] = {
        {"cut inside sample 4500",
         [](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 224 + 276 * 4500 + 100), 0); }, 4500, true,
         4470},
        {"cut inside sample 4000, found from the end",
         [](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 224 + 276 * 4000 + 100), 0); }, 4000, true,
         n - 30},
        {"NaN written into sample 4700",
         [&](const std::string& path) { rewrite(path, 224 + 276 * 4700 + kPosition, std::nanf("")); }, 4700, false,
         4670},
        {"last time rewritten",
         [&](const std::string& path) { rewrite(path, 224 + 276 * size_t(n - 1) + kTime, float(n) / 60.0f); }, n - 1,
         false, n - 30},
        {"cut to the header", [](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 224), 0); }, 0, true,
         4000},
    };
    for (const Case& c : cases) {
        // Samples that still replay: those before the piece of the first changed one.
        const int kept = pieceStart(c.changedSample);
        const std::string reason =
            c.cut ? "the file cannot be read" : "the file changed at sample " + std::to_string(kept);
        play(steadyRows(n));
        step(0.1f);
        c.change((dir / "flight.harec").string());
        // Play on from shortly before the change until the player stops.
        heli.position.x = -7.0f;
        seekReplay(float(c.from) / 60.0f);
        bool shown = false;
        for (int pass = 0; pass < 200 && !isReplayPaused(); ++pass) shown |= step(1.0f / 60.0f);
        EXPECT_TRUE(isReplayPaused()) << c.name;
        EXPECT_EQ(replayMode(), ReplayMode::Playing) << c.name;
        EXPECT_EQ(replayNote(), "Replaying the part before the damage: " + reason) << c.name;
        if (kept >= 2) {
            EXPECT_TRUE(shown) << c.name;
            EXPECT_NEAR(replayDuration(), float(kept - 1) / 60.0f, 1e-4f) << c.name;
            EXPECT_EQ(replayPosition(), replayDuration()) << c.name;
            EXPECT_NEAR(heli.position.x, float(kept - 1), 1e-3f) << c.name;
            // What is left still plays from the start.
            seekReplay(0.0f);
            EXPECT_TRUE(step(0.0f)) << c.name;
            EXPECT_EQ(heli.position.x, 0.0f) << c.name;
        } else {
            EXPECT_FALSE(shown) << c.name;
            EXPECT_EQ(heli.position.x, -7.0f) << c.name << ": nothing is written";
            EXPECT_EQ(replayDuration(), 0.0f) << c.name;
            seekReplay(0.0f);
            EXPECT_FALSE(step(0.1f)) << c.name;
        }
        unloadReplay();
    }
}

TEST_P(PlayerTest, RefusesWhatIsNotARegularFileWithoutWaitingOnIt) {
    // Each stands where a listed recording was. Opening a FIFO for reading waits for a writer, and
    // reading one whose writer sent a little and stalls waits for the rest.
    enum class Kind { Fifo, FifoWithStalledWriter, Folder, Device };
    const struct Case {
        const char* name;
        Kind kind;
    } cases[] = {
        {"a FIFO", Kind::Fifo},
        {"a FIFO whose writer sent 100 bytes and stalls", Kind::FifoWithStalledWriter},
        {"a folder", Kind::Folder},
        {"a device", Kind::Device},
    };
    for (const Case& c : cases) {
        std::string path = (dir / "flight.harec").string();
        std::filesystem::remove_all(path);
        int writer = -1;
        if (c.kind == Kind::Fifo || c.kind == Kind::FifoWithStalledWriter) {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << c.name;
        }
        if (c.kind == Kind::FifoWithStalledWriter) {
            // Both ends at once (Linux), so this open cannot wait; the bytes wait in the pipe.
            writer = open(path.c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(writer, 0) << c.name;
            ASSERT_EQ(::write(writer, std::string(100, 'H').data(), 100), 100) << c.name;
        }
        if (c.kind == Kind::Folder) {
            ASSERT_TRUE(std::filesystem::create_directory(path)) << c.name;
        }
        if (c.kind == Kind::Device) path = "/dev/zero";

        beginReplayLoad(path);
        const bool ended = waitForReplayCheck(5000);
        EXPECT_TRUE(ended) << c.name << ": the check waits on it";
        if (!ended) {
            // Let a check that waits go (an end of file for it), so the case fails instead of hanging.
            if (writer >= 0) close(writer);
            writer = -1;
            waitFor([&] {
                const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) close(fd);
                return waitForReplayCheck(10);
            });
        }
        const std::string refusal = "Can't load " + path + ": the file cannot be opened";
        EXPECT_EQ(pollReplayLoad(info), ReplayLoadState::Refused) << c.name;
        EXPECT_EQ(replayError(), refusal) << c.name;
        if (ended) {
            EXPECT_FALSE(loadReplay(path, info)) << c.name;
            EXPECT_EQ(replayError(), refusal) << c.name;
        }
        EXPECT_EQ(replayMode(), ReplayMode::None) << c.name;
        if (writer >= 0) close(writer);
    }
}

TEST_P(PlayerTest, EndingTheReplayWaitsOnABlockedCheckForAboutASecondAtMost) {
    // The hook stands for a medium that takes 3 s to give a piece and cannot be interrupted meanwhile.
    enum class End { Unload, Reset, OtherLoad };
    const struct Case {
        const char* name;
        End end;
    } cases[] = {
        {"unloadReplay", End::Unload},
        {"resetReplayPlayerForTests", End::Reset},
        {"beginReplayLoad of another file", End::OtherLoad},
    };
    const std::string slow = write(fileBytes(HeaderValues{}, steadyRows(3 * int(kReplayChunkSamples))), "slow.harec");
    const std::string other = write(fileBytes(HeaderValues{}, steadyRows(7)), "other.harec");
    for (const Case& c : cases) {
        setReplayChunkSamplesForTests(GetParam());  // the reset returns it to the start-up size
        const auto state = std::make_shared<HookState>();
        setReplayCheckHookForTests([state](uint64_t, const std::atomic<bool>&) {
            if (state->reached.exchange(true)) return;
            waitFor([&] { return state->release.load(); }, 3000);
            state->returned = true;
        });
        beginReplayLoad(slow);
        ASSERT_TRUE(waitFor([&] { return state->reached.load(); })) << c.name;
        const auto before = std::chrono::steady_clock::now();
        if (c.end == End::Unload) unloadReplay();
        if (c.end == End::Reset) resetReplayPlayerForTests();
        if (c.end == End::OtherLoad) beginReplayLoad(other);
        // About a second, with room for a busy machine; the blocked piece alone would take 3 s.
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(2000)) << c.name;
        EXPECT_FALSE(state->returned.load()) << c.name << ": the check's worker was waited for";
        if (c.end == End::OtherLoad) {
            ASSERT_TRUE(waitForReplayCheck(20000)) << c.name;
            EXPECT_EQ(pollReplayLoad(info), ReplayLoadState::Loaded) << c.name;
            EXPECT_EQ(info.fileName, "other.harec") << c.name;
        }
        EXPECT_FALSE(isReplayLoading()) << c.name;
        // The worker left to end on its own does so later without a trace: its outcome is dropped.
        const ReplayMode mode = replayMode();
        state->release = true;
        ASSERT_TRUE(waitFor([&] { return hookDropped(state); })) << c.name;
        EXPECT_EQ(pollReplayLoad(info), ReplayLoadState::Idle) << c.name;
        EXPECT_EQ(replayMode(), mode) << c.name;
        if (c.end == End::OtherLoad) {
            EXPECT_EQ(replayInfo().fileName, "other.harec") << c.name;
        }
        unloadReplay();
    }
}

TEST_P(PlayerTest, SlowSpeedsAdvanceAtTheEndOfTheLongestRecording) {
    // The end of the longest recording the recorder writes (kMaxRecordingSamples, about 25 a second as
    // its clock coarsens, end near 342,000 s) and the latest time any recording of it can reach: its
    // clock is a float advanced by frame steps of at most 50 ms, which no longer move it from 2^20 s on,
    // where a float's step is 1/8 s. A short recording whose samples sit there (the player takes a
    // first sample at any time), 1 s and 100 world units apart, stands for such an end: the shown x
    // tells each frame's advance to within 1e-5 s, where 0.1x at 60 frames a second is 1.7e-3 s.
    constexpr int kSamples = 16;
    for (const double end : {342000.0, 1048576.0}) {
        for (const float speed : {0.25f, 0.1f, 1.0f}) {
            for (const float framesPerSecond : {60.0f, 20.0f, 10.0f}) {
                char name[64];
                std::snprintf(name, sizeof name, "end %.0f s, %gx, %g frames/s", end, double(speed),
                              double(framesPerSecond));
                const double first = end - kSamples;
                std::vector<Row> rows(kSamples);
                for (int i = 0; i < kSamples; ++i) {
                    rows[i].time = float(first + i);
                    rows[i].x = 100.0f * float(i);
                    rows[i].rpm = 2000.0f;
                }
                ASSERT_EQ(double(rows.back().time), end - 1.0) << name;
                play(rows);
                setReplaySpeed(speed);
                seekReplay(float(first + 1.5));
                ASSERT_TRUE(step(0.0f)) << name;
                ASSERT_NEAR(heli.position.x, 150.0f, 1e-3f) << name;
                const float dt = 1.0f / framesPerSecond;
                const double expected = 100.0 * double(speed) * double(dt);  // world units a frame
                double worst = 0.0;
                for (int pass = 0; pass < 100; ++pass) {
                    const float x = heli.position.x;
                    step(dt);
                    worst = std::max(worst, std::fabs(double(heli.position.x - x) - expected));
                }
                EXPECT_LT(worst, 1e-3) << name << ": a frame moves " << expected << " world units";
                EXPECT_FALSE(isReplayPaused()) << name;
            }
        }
    }
}

// Writes `bytes` over the file from byte `at` on, in place.
void writeOver(const std::string& path, size_t at, const std::string& bytes) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(std::streamoff(at));
    file.write(bytes.data(), std::streamsize(bytes.size()));
}

// How often playback noted an early end on stderr.
size_t damageNotes(const std::string& err) {
    size_t notes = 0;
    for (size_t at = err.find("Replaying the part before the damage"); at != std::string::npos;
         at = err.find("Replaying the part before the damage", at + 1))
        ++notes;
    return notes;
}

TEST_P(PlayerTest, FileWrittenOverAfterTheLoadEndsOnceAtTheStartOfTheFirstChangedPiece) {
    // More samples than the player keeps at its own piece size, so most of the file is read again.
    const int n = int(kReplayChunkSamples * (kReplayCachedChunks + 1)) - 120;
    struct Case {
        const char* name;
        int shown;               // sample shown when the file is written over (its piece is kept)
        int from;                // first sample written over, to the file's end
        bool noise;              // noise instead of zeros
        std::vector<int> seeks;  // samples sought afterwards, in order
    } const cases[] = {
        {"zeros from sample 2000, found ahead", 10, 2000, false, {n - 30, 4100, 1500, 2600, 0, n}},
        {"noise from sample 2000, found behind", 4500, 2000, true, {2600, n - 30, 1000, 4500}},
        {"zeros over the whole recording", 2500, 0, false, {n - 30, 0, 2500}},
    };
    for (const Case& c : cases) {
        const int kept = pieceStart(c.from);
        play(steadyRows(n));
        seekReplay(float(c.shown) / 60.0f);
        step(0.0f);
        const std::string path = (dir / "flight.harec").string();
        const size_t bytes = kSampleSize * size_t(n - c.from);
        writeOver(path, kHeaderSize + kSampleSize * size_t(c.from),
                  c.noise ? halvex::test::noiseBytes(bytes, 45) : std::string(bytes, '\0'));
        testing::internal::CaptureStderr();
        for (const int at : c.seeks) {
            seekReplay(float(at) / 60.0f);
            step(0.0f);
            step(1.0f / 60.0f);
            if (kept >= 2) {
                seekReplay(float(at) / 60.0f);
                EXPECT_TRUE(step(0.0f)) << c.name << ", at " << at;
                EXPECT_NEAR(heli.position.x, float(std::min(at, kept - 1)), 1e-3f) << c.name << ", at " << at;
            }
        }
        EXPECT_EQ(damageNotes(testing::internal::GetCapturedStderr()), 1u) << c.name;
        EXPECT_EQ(replayNote(), "Replaying the part before the damage: the file changed at sample " +
                                    std::to_string(kept))
            << c.name;
        EXPECT_EQ(replayInfo().sampleCount, uint32_t(kept)) << c.name;
        EXPECT_NEAR(replayDuration(), kept >= 2 ? float(kept - 1) / 60.0f : 0.0f, 1e-4f) << c.name;
        EXPECT_EQ(replayInfo().duration, replayDuration()) << c.name;
        unloadReplay();
    }
}

TEST_P(PlayerTest, FileCutBehindThePositionEndsAsASeekToTheNewEnd) {
    const int n = 5000;
    std::vector<Row> rows = steadyRows(n);
    for (int i : {1000, 2999, 3500, 4500}) rows[i].flags = kCrashed;
    play(rows);
    ASSERT_EQ(replayCrashTimes().size(), 4u);
    seekReplay(rows[4090].time);
    EXPECT_TRUE(step(0.0f));
    // Inside sample 3000, over a minute behind the position.
    ASSERT_EQ(truncate((dir / "flight.harec").c_str(), 224 + 276 * 3000 + 100), 0);
    // Playing on reads a piece that is not kept and finds the file cut.
    bool movedBack = false;
    bool jumped = false;
    for (int pass = 0; pass < 600 && !movedBack; ++pass) {
        const float before = replayPosition();
        jumped = step(1.0f / 120.0f);
        movedBack = replayPosition() < before;
    }
    ASSERT_TRUE(movedBack);
    EXPECT_TRUE(jumped) << "the pass that moved back is a jump, so the camera snaps";
    EXPECT_FALSE(step(0.0f)) << "once";
    // The recording ends before the piece that no longer reads whole.
    const int kept = pieceStart(3000);
    EXPECT_TRUE(isReplayPaused());
    EXPECT_EQ(replayDuration(), rows[size_t(kept - 1)].time);
    EXPECT_EQ(replayPosition(), replayDuration());
    EXPECT_NEAR(heli.position.x, float(kept - 1), 1e-3f);
    std::vector<float> crashes;
    for (int i : {1000, 2999}) {
        if (i < kept) crashes.push_back(rows[size_t(i)].time);
    }
    EXPECT_EQ(replayCrashTimes(), crashes);
    EXPECT_EQ(replayInfo().sampleCount, uint32_t(kept));
    EXPECT_EQ(replayInfo().duration, rows[size_t(kept - 1)].time);
    EXPECT_EQ(replayNote(), "Replaying the part before the damage: the file cannot be read");
}

TEST_P(PlayerTest, AnotherRecordingCopiedOverThePlayingOneEndsItAtTheStart) {
    // Another flight copied over the file while it plays, as cp does (truncated and written in place):
    // 136 samples of another model and airfield, at the same sample times but 10 km away along x.
    HeaderValues mine;
    mine.airfield = "lake";
    mine.model = "Vortex Nitro";
    mine.pilot = "Jana";
    HeaderValues other;
    other.airfield = "meadow";
    other.model = "alpha";
    other.pilot = "Ole";
    other.startTime = mine.startTime + 86400;
    std::vector<Row> otherRows = steadyRows(136);
    for (Row& r : otherRows) r.x += 10000.0f;
    ASSERT_TRUE(load(steadyRows(3000), mine)) << replayError();
    startReplayPlayback();
    ASSERT_TRUE(step(0.0f));
    seekReplay(1500.0f / 60.0f);
    ASSERT_TRUE(step(0.0f));
    writeFileBytes((dir / "flight.harec").string(), fileBytes(other, otherRows));

    testing::internal::CaptureStderr();
    setReplaySpeed(8.0f);
    float farthest = 0.0f;  // largest x shown, world units
    for (int pass = 0; pass < 600 && !isReplayPaused(); ++pass) {
        step(1.0f / 60.0f);
        farthest = std::max(farthest, heli.position.x);
    }
    EXPECT_LT(farthest, 3000.0f) << "a sample of the other recording was shown";
    EXPECT_TRUE(isReplayPaused());
    EXPECT_EQ(replayMode(), ReplayMode::Playing) << "the bar stays with its note until the replay is closed";
    EXPECT_EQ(replayNote(), "Replaying the part before the damage: the file changed at sample 0");
    EXPECT_EQ(replayInfo().sampleCount, 0u);
    EXPECT_EQ(replayInfo().duration, 0.0f);
    EXPECT_EQ(replayInfo().airfield, "lake") << "the info stays the checked recording's";
    EXPECT_EQ(replayInfo().model, "Vortex Nitro");
    EXPECT_EQ(replayInfo().pilot, "Jana");
    EXPECT_EQ(replayInfo().startTime, mine.startTime);
    EXPECT_EQ(replayDuration(), 0.0f);
    EXPECT_EQ(replayPosition(), 0.0f);
    EXPECT_TRUE(replayCrashTimes().empty());

    // Nothing is left to play: the controls keep it paused at 0 and nothing is written.
    heli.position.x = -7.0f;
    seekReplay(10.0f);
    EXPECT_EQ(replayPosition(), 0.0f);
    setReplayPaused(false);
    EXPECT_TRUE(isReplayPaused());
    EXPECT_FALSE(step(0.1f));
    EXPECT_FALSE(step(0.0f));
    EXPECT_EQ(heli.position.x, -7.0f);
    EXPECT_EQ(replayPosition(), 0.0f);
    EXPECT_EQ(replayNote(), "Replaying the part before the damage: the file changed at sample 0") << "the same note";
    EXPECT_EQ(damageNotes(testing::internal::GetCapturedStderr()), 1u);
}

TEST_P(PlayerTest, PlausibleChangedSamplesEndTheRecordingAtTheStartOfTheirPiece) {
    // steadyRows shows x = 60 x the position everywhere, so a changed sample replayed shows otherwise.
    // Every sample from `from` on is written over in place with plausible values, times in order.
    const int n = int(kReplayChunkSamples * (kReplayCachedChunks + 1)) - 120;
    struct Case {
        const char* name;
        int from;         // first changed sample
        bool sameTimes;   // the changed samples keep their times (else each is half a sample later)
        float shift;      // added to their x, world units (metres)
        int playFrom;     // sample shown at the change, in a piece before the changed ones
    } const cases[] = {
        {"positions moved by 5 m from sample 4100, times kept", 4100, true, 5.0f, 3900},
        {"another flight from sample 4501, inside a piece", 4501, false, 2000.0f, 4000},
        {"another flight from sample 2000, found while playing at 3900", 2000, false, 2000.0f, 3900},
    };
    for (const Case& c : cases) {
        const int kept = pieceStart(c.from);
        play(steadyRows(n));
        seekReplay(float(c.playFrom) / 60.0f);
        ASSERT_TRUE(step(0.0f)) << c.name;
        std::vector<Row> changed = steadyRows(n);
        std::string bytes;
        for (int i = c.from; i < n; ++i) {
            Row& r = changed[size_t(i)];
            if (!c.sameTimes) r.time = (float(i) + 0.5f) / 60.0f;
            r.x += c.shift;
            bytes += sampleBytes(r);
        }
        writeOver((dir / "flight.harec").string(), kHeaderSize + kSampleSize * size_t(c.from), bytes);

        testing::internal::CaptureStderr();
        setReplaySpeed(8.0f);
        float worst = 0.0f;  // largest distance from the checked flight, world units
        for (int pass = 0; pass < 400 && !isReplayPaused(); ++pass) {
            step(1.0f / 60.0f);
            worst = std::max(worst, std::fabs(heli.position.x - 60.0f * replayPosition()));
        }
        EXPECT_LT(worst, 1e-2f) << c.name << ": a changed sample was shown";
        EXPECT_TRUE(isReplayPaused()) << c.name;
        EXPECT_EQ(replayNote(), "Replaying the part before the damage: the file changed at sample " +
                                    std::to_string(kept))
            << c.name;
        EXPECT_EQ(replayInfo().sampleCount, uint32_t(kept)) << c.name;
        EXPECT_NEAR(replayDuration(), float(kept - 1) / 60.0f, 1e-4f) << c.name;
        EXPECT_EQ(replayPosition(), replayDuration()) << c.name;
        EXPECT_NEAR(heli.position.x, float(kept - 1), 1e-3f) << c.name;
        // What is left plays as it was checked, and no further note comes.
        for (const int at : {0, kept / 2, kept - 1, c.from, n - 1}) {
            seekReplay(float(at) / 60.0f);
            EXPECT_TRUE(step(0.0f)) << c.name << ", at " << at;
            EXPECT_NEAR(heli.position.x, float(std::min(at, kept - 1)), 1e-3f) << c.name << ", at " << at;
        }
        EXPECT_EQ(damageNotes(testing::internal::GetCapturedStderr()), 1u) << c.name;
        setReplaySpeed(1.0f);
        unloadReplay();
    }
}

INSTANTIATE_TEST_SUITE_P(PieceSizes, PlayerTest, ::testing::Values(kReplayChunkSamples, 3u));

// Resident size of the process now, in kilobytes (0 when it cannot be read).
long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// AddressSanitizer keeps freed blocks resident in its quarantine, so the resident size says nothing
// about what the player holds there; the release build's test (and the end-to-end replay) measure it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentSizeMeasurable = false;
#elif defined(__has_feature)
constexpr bool kResidentSizeMeasurable = !__has_feature(address_sanitizer);
#else
constexpr bool kResidentSizeMeasurable = true;
#endif

TEST(PlayerMemory, ReplayHoldsPiecesNotTheRecording) {
    if (!kResidentSizeMeasurable) GTEST_SKIP() << "the resident size includes the sanitizer's quarantine";
    resetReplayPlayerForTests();
    ScratchDir dir;
    const std::string path = (dir / "long.harec").string();
    // 16.5 MB of samples, written a row at a time so the test holds none of it.
    const int n = 60000;
    {
        std::ofstream out(path, std::ios::binary);
        out << headerBytes(HeaderValues{});
        for (const Row& r : steadyRows(1)) out << sampleBytes(r);
        for (int i = 1; i < n; ++i) {
            Row r;
            r.time = float(i) / 60.0f;
            r.x = float(i % 1000);
            out << sampleBytes(r);
        }
    }
    const long before = residentKb();
    beginReplayLoad(path);
    ASSERT_TRUE(waitForReplayCheck(60000));
    RecordingInfo info;
    ASSERT_EQ(pollReplayLoad(info), ReplayLoadState::Loaded) << replayError();
    ASSERT_EQ(info.sampleCount, uint32_t(n));
    startReplayPlayback();
    HeliState heli;
    InputState input;
    for (int i = 0; i <= 100; ++i) {
        seekReplay(replayDuration() * float(i) / 100.0f);
        stepReplay(heli, input, 1.0f / 60.0f);
    }
    const long grown = residentKb() - before;
    RecordProperty("resident_growth_kb", int(grown));
    EXPECT_LT(grown, 4 * 1024) << "kB; the file holds " << (224 + 276 * n) / 1024 << " kB";
    resetReplayPlayerForTests();
}

}  // namespace
