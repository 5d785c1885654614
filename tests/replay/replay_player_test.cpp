#include "replay/replay_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include <sys/resource.h>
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

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetReplayPlayerForTests();
        resetRecorderForTests();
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

    ScratchDir dir;
    RecordingInfo info;
    HeliState heli;
    InputState input;
};

TEST_F(PlayerTest, LoadDescribesTheRecordingAndItsCrashes) {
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

TEST_F(PlayerTest, StepsOnlyWhilePlaying) {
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

TEST_F(PlayerTest, BlendsTheTwoSamplesAroundThePosition) {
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

TEST_F(PlayerTest, EndShowsTheLastSampleAndPauses) {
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

TEST_F(PlayerTest, RecordedResetHoldsTheCrashThenJumpsOnce) {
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

TEST_F(PlayerTest, AttitudesBlendTheShortWayAndNearlyEqualOnesLinearly) {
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

TEST_F(PlayerTest, SpeedLimitsAndAdvance) {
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

TEST_F(PlayerTest, SeeksAreLimitedAndReportedAsJumps) {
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

TEST_F(PlayerTest, ResumingAtTheEndRestartsInTheMiddleContinues) {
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

TEST_F(PlayerTest, SplashOnceForEachWaterEntryButNotAfterASeek) {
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

TEST_F(PlayerTest, FlagsSwitchesAndWreckParts) {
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

TEST_F(PlayerTest, UnloadKeepsTheInfoAndDropsTheSamples) {
    play(steadyRows(10));
    unloadReplay();
    EXPECT_EQ(replayMode(), ReplayMode::None);
    EXPECT_EQ(replayDuration(), 0.0f);
    EXPECT_TRUE(replayCrashTimes().empty());
    EXPECT_EQ(replayInfo().sampleCount, 10u);
    seekReplay(3.0f);
    EXPECT_EQ(replayPosition(), 0.0f);
}

TEST_F(PlayerTest, ReadsACrashRecoveredFileByItsWholeSamples) {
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

TEST_F(PlayerTest, RefusesDamagedFilesAndSaysWhy) {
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

TEST_F(PlayerTest, DamagedSampleEndsTheRecordingThere) {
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

TEST_F(PlayerTest, HugeSparseFileIsReadInBoundedPieces) {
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

}  // namespace
