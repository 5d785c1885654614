/*
 * Tests the recorder through the files it writes. Each test starts from a reset recorder and
 * player with a fixed clock. It feeds HeliState and InputState through recordFrame and reads the
 * file back with the byte helpers of recording_bytes.h. Those readers are independent of the
 * recorder, so a field at the wrong offset on either side shows up. The tests cover header and
 * sample fields, the 60 Hz sampling schedule, jump flags, the periodic header rewrite, file naming
 * and deletion, and stopping on failed writes or the length limit. FileSizeLimit lowers the
 * process's file-size limit to make writes fail, and stdout is captured to check start and stop
 * messages.
 */
#include "replay/recorder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <sys/resource.h>

#include "recording_bytes.h"
#include "replay/RecordingInfo.h"
#include "replay/recordings_list.h"
#include "replay/replay_player.h"
#include "sim/HeliState.h"
#include "sim/InputState.h"
#include "support/temp_home.h"

using namespace replay_test;
using halvex::test::readFileBytes;
namespace fs = std::filesystem;

namespace {

// The sampling interval, and the frame step most tests use, so most frames write exactly one
// sample.
constexpr float k60Hz = 1.0f / 60.0f;
// Start time that fixedNow gives every recording, so file names and the header's start field can
// be compared as literals.
constexpr int64_t kStart = 1741369325;  // 2025-03-07 17:42:05 UTC
int64_t fixedNow() { return kStart; }

// Limits the size of files this process may write, as a full disk would; writes beyond it fail.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored first: by default, writing past the limit kills the process. With the
    // signal ignored, the write fails with an error the recorder can handle. The old limit is
    // saved and the hard maximum is kept, so the destructor can put the soft limit back.
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit{bytes, old_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit when the scope ends, so the reads and starts after it can write again.
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

private:
    rlimit old_{};
};

class RecorderTest : public ::testing::Test {
protected:
    // TZ is forced to UTC and applied with tzset, so the file name formatted from kStart is the
    // same on every machine.
    void SetUp() override {
        setenv("TZ", "UTC0", 1);
        tzset();
        resetRecorderForTests(fixedNow);
        resetReplayPlayerForTests();
        folder = recordingsFolder();
        // The folder is emptied before each test, so same-second name suffixes and listRecordings
        // start from nothing.
        for (const auto& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
    }
    // Resets the recorder again, without the fixed clock, so no recording stays open past the
    // test.
    void TearDown() override { resetRecorderForTests(); }

    // n passes of dt each.
    void record(int n, float dt) {
        for (int i = 0; i < n; ++i) recordFrame(heli, input, dt);
    }
    // The recording's file bytes (the file stays open: the recorder does not buffer).
    std::string bytes() const { return readFileBytes(recordingPath()); }
    // Counts whole samples from the file size, and integer division drops a partial tail. For
    // example, 224 + 2 × 276 = 776 bytes gives 2.
    static uint32_t samplesIn(const std::string& b) { return uint32_t((b.size() - kHeaderSize) / kSampleSize); }
    static float timeOf(const std::string& b, size_t i) { return getF32(b, kHeaderSize + kSampleSize * i + kTime); }
    static uint32_t flagsOf(const std::string& b, size_t i) { return getU32(b, kHeaderSize + kSampleSize * i + kFlags); }

    std::string folder;
    HeliState heli;
    InputState input;
};

// Sets every field to a distinct value so that any swapped or shifted word shows up.
TEST_F(RecorderTest, WritesHeaderAndSampleFieldsAtTheirOffsets) {
    heli.position = {1.5f, 2.5f, -3.5f};
    heli.velocity = {4.0f, -5.0f, 6.0f};
    heli.yaw = 0.3f;
    heli.pitch = -0.2f;
    heli.roll = 0.1f;
    heli.rotorRpm = 2100.0f;
    heli.tailRpm = 7350.0f;
    heli.rotorLoad = 0.75f;
    heli.bladePitch = 0.11f;
    heli.thrustPumped = 42.0f;
    heli.mainRotorTurns = -12.25f;
    heli.tailRotorTurns = -40.5f;
    heli.tailBladePitch = -0.07f;
    heli.rollRateTarget = 1.1f;
    heli.pitchRateTarget = 2.2f;
    heli.yawRateTarget = 3.3f;
    heli.crashed = true;
    heli.gearLost = true;
    heli.wreckActive = true;
    heli.waterEntered = true;
    heli.wreckParts[0].present = 1;
    heli.wreckParts[0].position = {7.0f, 8.0f, 9.0f};
    heli.wreckParts[4].present = 1;
    heli.wreckParts[4].position = {-1.0f, -2.0f, -3.0f};
    heli.wreckParts[4].rotation[0] = 0.6f;
    heli.wreckParts[4].rotation[3] = 0.8f;
    heli.wreckParts[2].position = {99.0f, 99.0f, 99.0f};  // not present: recorded as absent
    input.aileron = 0.25f;
    input.elevator = -0.5f;
    input.rudder = 0.125f;
    input.collective = 0.875f;
    input.hold = true;

    ASSERT_TRUE(startRecording("meadow", "alpha", "Jana"));
    // The name is built from the formatted start time, then the model id, then the airfield id.
    EXPECT_EQ(fs::path(recordingPath()).filename(), "2025-03-07_17-42-05_alpha_meadow.harec");
    record(2, k60Hz);
    const std::string path = recordingPath();
    testing::internal::CaptureStdout();
    stopRecording();
    // The duration printed is the last sample's time, 1/60 s, which rounds to 0.0.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "> Recording stopped: 2 samples, 0.0 s\n");

    const std::string b = readFileBytes(path);
    // Exactly the header plus two samples, with nothing held back or trailing.
    ASSERT_EQ(b.size(), kHeaderSize + 2 * kSampleSize);
    EXPECT_EQ(b.substr(0, 8), "HXAIRREC");
    EXPECT_EQ(getU32(b, 8), 1u);
    // The sample count is written into the header at the stop.
    EXPECT_EQ(getU32(b, 12), 2u);
    EXPECT_EQ(getF32(b, 16), 60.0f);
    // The duration field holds the last sample's time.
    EXPECT_EQ(getF32(b, 20), k60Hz);
    EXPECT_EQ(getI64(b, 24), kStart);
    EXPECT_EQ(getText(b, 32, 32), "meadow");
    EXPECT_EQ(getText(b, 64, 64), "alpha");
    EXPECT_EQ(getText(b, 128, 32), "Jana");
    // Bytes 160 to 223 of the header stay zero.
    EXPECT_EQ(b.substr(160, 64), std::string(64, '\0'));

    const size_t s = kHeaderSize;  // first sample
    EXPECT_EQ(getF32(b, s + kTime), 0.0f);
    EXPECT_EQ(getF32(b, s + kPosition + 0), 1.5f);
    EXPECT_EQ(getF32(b, s + kPosition + 4), 2.5f);
    EXPECT_EQ(getF32(b, s + kPosition + 8), -3.5f);
    EXPECT_EQ(getF32(b, s + kVelocity + 0), 4.0f);
    EXPECT_EQ(getF32(b, s + kVelocity + 4), -5.0f);
    EXPECT_EQ(getF32(b, s + kVelocity + 8), 6.0f);
    // Ry(yaw) Rx(pitch) Rz(roll) as a quaternion product.
    const glm::quat q = glm::angleAxis(0.3f, glm::vec3(0, 1, 0)) * glm::angleAxis(-0.2f, glm::vec3(1, 0, 0)) *
                        glm::angleAxis(0.1f, glm::vec3(0, 0, 1));
    // The attitude is stored as x, y, z, w.
    EXPECT_NEAR(getF32(b, s + kAttitude + 0), q.x, 1e-6f);
    EXPECT_NEAR(getF32(b, s + kAttitude + 4), q.y, 1e-6f);
    EXPECT_NEAR(getF32(b, s + kAttitude + 8), q.z, 1e-6f);
    EXPECT_NEAR(getF32(b, s + kAttitude + 12), q.w, 1e-6f);
    EXPECT_EQ(getF32(b, s + kMainRpm), 2100.0f);
    EXPECT_EQ(getF32(b, s + kTailRpm), 7350.0f);
    EXPECT_EQ(getF32(b, s + kSpoolUp), 0.75f);
    EXPECT_EQ(getF32(b, s + kMainBladePitch), 0.11f);
    EXPECT_EQ(getF32(b, s + kThrust), 42.0f);
    EXPECT_EQ(getF32(b, s + kMainAngle), -12.25f);
    EXPECT_EQ(getF32(b, s + kTailAngle), -40.5f);
    EXPECT_EQ(getF32(b, s + kTailBladePitch), -0.07f);
    EXPECT_EQ(getF32(b, s + kRollRate), 1.1f);
    EXPECT_EQ(getF32(b, s + kPitchRate), 2.2f);
    EXPECT_EQ(getF32(b, s + kYawRate), 3.3f);
    EXPECT_EQ(getF32(b, s + kRollStick), 0.25f);
    EXPECT_EQ(getF32(b, s + kPitchStick), -0.5f);
    EXPECT_EQ(getF32(b, s + kYawStick), 0.125f);
    EXPECT_EQ(getF32(b, s + kCollective), 0.875f);
    // Crashed, skids lost, wreck pose, in water, throttle hold, parts 0 and 4.
    EXPECT_EQ(getU32(b, s + kFlags), 0x1u | 0x2u | 0x10u | 0x20u | 0x80u | 0x10000u | 0x100000u);
    EXPECT_EQ(getF32(b, s + kParts + 0), 7.0f);
    EXPECT_EQ(getF32(b, s + kParts + 8), 9.0f);
    // Part 0's rotation was left all zero in the state, yet it is written with w = 1 at slot
    // offset 24.
    EXPECT_EQ(getF32(b, s + kParts + 12 + 12), 1.0f);  // identity rotation w
    // Slot 4 starts at 28 × 4 bytes; its y position is at +4.
    EXPECT_EQ(getF32(b, s + kParts + 28 * 4 + 4), -2.0f);
    // rotation[0] lands at +12 and rotation[3] at +24, so the rotation follows the position in the
    // same order.
    EXPECT_EQ(getF32(b, s + kParts + 28 * 4 + 12), 0.6f);
    EXPECT_EQ(getF32(b, s + kParts + 28 * 4 + 24), 0.8f);
    // Slots 1, 3 and 5 were never set. Slot 2 has a position but is not present. All four are
    // written as zeros.
    for (int slot : {1, 2, 3, 5})
        EXPECT_EQ(b.substr(s + kParts + 28 * slot, 28), std::string(28, '\0')) << "absent slot " << slot;
    // The second sample's time is one interval after the first.
    EXPECT_EQ(getF32(b, s + kSampleSize + kTime), k60Hz);
}

// At yaw π the quaternion is about (0, 1, 0, 0). w sits near zero, so its rounding could flip the
// whole sign. The test expects the stored sign to be set by y, the largest component.
TEST_F(RecorderTest, AttitudeSignFollowsTheLargestComponent) {
    // A half turn of yaw: y is the largest component and comes out positive, whatever the sample.
    heli.yaw = 3.14159265f;
    ASSERT_TRUE(startRecording("meadow", "alpha", "Pilot"));
    record(1, k60Hz);
    const std::string b = bytes();
    EXPECT_NEAR(getF32(b, kHeaderSize + kAttitude + 4), 1.0f, 1e-6f);
    EXPECT_NEAR(getF32(b, kHeaderSize + kAttitude + 12), 0.0f, 1e-6f);
}

// Trace: the first frame writes at time 0 and does not add its 0.04. The next frame brings the
// clock to 0.01, which is below 1/60 ≈ 0.0167, so nothing is written. The frame after brings it to
// 0.02 and writes, stamped with the clock, not with 1/60.
TEST_F(RecorderTest, FirstSampleAtZeroThenOnTheSixtyHertzClock) {
    ASSERT_TRUE(startRecording("meadow", "alpha", "Pilot"));
    recordFrame(heli, input, 0.04f);  // the first sample ignores dt
    recordFrame(heli, input, 0.01f);  // clock 0.01: not due
    EXPECT_EQ(samplesIn(bytes()), 1u);
    recordFrame(heli, input, 0.01f);  // clock 0.02: due
    const std::string b = bytes();
    ASSERT_EQ(samplesIn(b), 2u);
    EXPECT_EQ(timeOf(b, 0), 0.0f);
    EXPECT_NEAR(timeOf(b, 1), 0.02f, 1e-6f);
    EXPECT_NEAR(recordingElapsed(), 0.02f, 1e-6f);
}

// At 144 Hz, frames come faster than samples are due, so 1440 frames (10 s) give about 600
// samples.
TEST_F(RecorderTest, SamplesPerSecondAtDifferentFrameRates) {
    ASSERT_TRUE(startRecording("meadow", "alpha", "Pilot"));
    record(1440, 1.0f / 144.0f);  // 10 s at 144 Hz
    EXPECT_NEAR(double(samplesIn(bytes())), 600.0, 2.0);
    stopRecording();

    // Drops the fixed clock, so this second recording is not named in the same second as the
    // first.
    resetRecorderForTests(nullptr);
    ASSERT_TRUE(startRecording("lake", "alpha", "Pilot"));
    // Each 1/30 s step is longer than the interval, so every pass writes, and samples are spaced
    // by the frame step.
    record(90, 1.0f / 30.0f);  // 3 s at 30 Hz: every pass writes
    const std::string b = bytes();
    ASSERT_EQ(samplesIn(b), 90u);
    for (size_t i = 1; i < 90; ++i) EXPECT_NEAR(timeOf(b, i) - timeOf(b, i - 1), 1.0f / 30.0f, 1e-4f) << i;
}

// A 0.05 s frame spans three intervals but writes one sample, not three to catch up. The next one
// is due a full interval later, so the second after the stall still gives about 60 samples.
TEST_F(RecorderTest, AStallRestartsTheScheduleWithoutABurst) {
    ASSERT_TRUE(startRecording("meadow", "alpha", "Pilot"));
    record(144, 1.0f / 144.0f);
    const uint32_t before = samplesIn(bytes());
    recordFrame(heli, input, 0.05f);  // the stall writes one sample
    std::string b = bytes();
    ASSERT_EQ(samplesIn(b), before + 1);
    record(144, 1.0f / 144.0f);
    b = bytes();
    EXPECT_GE(timeOf(b, before + 1) - timeOf(b, before), k60Hz - 1e-5f) << "next due one interval after the stall";
    EXPECT_NEAR(double(samplesIn(b) - before - 1), 60.0, 1.0);
}

// Trace: the first frame writes at 0. The NaN and negative steps are dropped, and the last frame
// moves the clock to 1/60, so the elapsed time ends at exactly one interval.
TEST_F(RecorderTest, NonFiniteTimeStepsDoNotReachTheClock) {
    ASSERT_TRUE(startRecording("meadow", "alpha", "Pilot"));
    record(1, k60Hz);
    recordFrame(heli, input, std::nanf(""));
    recordFrame(heli, input, -1.0f);
    record(1, k60Hz);
    const std::string b = bytes();
    for (size_t i = 0; i < samplesIn(b); ++i) EXPECT_TRUE(std::isfinite(timeOf(b, i)));
    EXPECT_NEAR(recordingElapsed(), k60Hz, 1e-6f);
}

// Jump is flag 0x100. It is set when a sample follows a crashed one with the heli no longer
// crashed, or when the heli moved more than 25 units since the last sample. Exactly 25, as in 15
// and 20 giving 25, does not count.
TEST_F(RecorderTest, JumpMarksResetsAndLongMoves) {
    struct Step {
        glm::vec3 position;
        bool crashed;
        bool jump;  // expected Jump flag of the sample
    };
    const Step steps[] = {
        {{0, 0, 0}, false, false},          // the first sample never jumps
        {{10, 0, 0}, false, false},
        {{10, 0, 0}, true, false},          // the crash itself is no jump
        {{10, 0, 0}, true, false},
        {{10, 1, 0}, false, true},          // reset after the crash
        {{35, 1, 0}, false, false},         // exactly 25 away
        {{50, 21, 0}, false, false},        // 15, 20, 0: exactly 25 again
        {{75.01f, 21, 0}, false, true},     // 25.01 away
        {{75.01f, 21, 0}, false, false},
    };
    ASSERT_TRUE(startRecording("meadow", "alpha", "Pilot"));
    for (const Step& st : steps) {
        heli.position = st.position;
        heli.crashed = st.crashed;
        // Every frame is one interval long, so each step writes one sample and the sample count
        // equals the step count.
        recordFrame(heli, input, k60Hz);
    }
    const std::string b = bytes();
    ASSERT_EQ(samplesIn(b), std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i)
        EXPECT_EQ((flagsOf(b, i) & 0x100u) != 0, steps[i].jump) << "sample " << i;
}

// The header's count reads 0 while samples 1 to 299 are written. The 300th sample rewrites it to
// 300, with the duration set to sample 299's time.
TEST_F(RecorderTest, HeaderRefreshedEveryThreeHundredSamples) {
    ASSERT_TRUE(startRecording("meadow", "alpha", "Pilot"));
    record(299, k60Hz);
    EXPECT_EQ(getU32(bytes(), 12), 0u);
    record(1, k60Hz);
    const std::string b = bytes();
    EXPECT_EQ(getU32(b, 12), 300u);
    EXPECT_EQ(getF32(b, 20), timeOf(b, 299));
}

// A stop after 0 or 1 samples deletes the file, but still prints the message and keeps the path.
TEST_F(RecorderTest, ShortRecordingsAreDeletedAtTheStop) {
    for (int n : {0, 1}) {
        // Reset on each pass, so the second pass gets the same name; the first file was deleted,
        // so no suffix is added.
        resetRecorderForTests(fixedNow);
        ASSERT_TRUE(startRecording("meadow", "alpha", "Pilot"));
        const std::string path = recordingPath();
        record(n, k60Hz);
        EXPECT_TRUE(fs::exists(path));
        testing::internal::CaptureStdout();
        stopRecording();
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "> Recording stopped: " + std::to_string(n) + " samples, 0.0 s\n");
        EXPECT_FALSE(isRecording());
        EXPECT_FALSE(fs::exists(path)) << n << " samples";
        EXPECT_EQ(recordingPath(), path);
    }
}

// A start while recording returns true but keeps the running file, so its samples add up to 3 + 1
// = 4.
TEST_F(RecorderTest, StartWhileRecordingKeepsTheRunningFile) {
    testing::internal::CaptureStdout();
    ASSERT_TRUE(startRecording("meadow", "alpha", "Pilot"));
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string path = recordingPath();
    EXPECT_EQ(out, "> Recording to " + path + "\n");
    record(3, k60Hz);
    EXPECT_TRUE(startRecording("lake", "beta", "Other"));
    EXPECT_EQ(recordingPath(), path);
    record(1, k60Hz);
    EXPECT_EQ(samplesIn(bytes()), 4u);
    stopRecording();
    // A stop while idle changes nothing: the file keeps its 4 samples and is not deleted.
    stopRecording();  // nothing when idle
    EXPECT_EQ(samplesIn(readFileBytes(path)), 4u);
}

// In these cases, ':', '?', '*', '/' and '\' become '_', and so does a '.' right after another
// '.', so ".." never survives. Each byte of a non-ASCII letter also becomes '_': "Čáp" is 5 UTF-8
// bytes, giving four underscores and 'p'. Ids are cut to 63 bytes.
TEST_F(RecorderTest, NamesEnterTheFileNameAsPlainIds) {
    struct Case {
        const char* name;
        const char* id;
    };
    const Case cases[] = {
        {"alpha", "alpha"},
        {"Vortex-700_v2.1", "Vortex-700_v2.1"},
        {"../../etc/passwd", ".__.__etc_passwd"},
        {"a:b?c*d", "a_b_c_d"},
        {"..", "._"},
        {"a/b\\c", "a_b_c"},
        {"Čáp", "____p"},  // a two-byte letter becomes two bytes
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(recordingFileId(c.name), c.id) << c.name;
    EXPECT_EQ(recordingFileId(std::string(80, 'm')), std::string(63, 'm'));

    // Cleaned ids keep the file inside the recordings folder.
    ASSERT_TRUE(startRecording("a:b?", "../../../outside", "Pilot"));
    const fs::path path = recordingPath();
    EXPECT_EQ(path.parent_path().string() + "/", folder);
    EXPECT_EQ(path.filename(), "2025-03-07_17-42-05_.__.__.__outside_a_b_.harec");
    record(2, k60Hz);
    stopRecording();
    const std::string b = readFileBytes(path);
    // Only the file name is cleaned; the header keeps the raw model name.
    EXPECT_EQ(getText(b, 64, 64), "../../../outside") << "the header keeps the name as given";
}

// Three starts in the same fixed second get the suffixes _2 and _3 instead of overwriting each
// other.
TEST_F(RecorderTest, RecordingsOfOneSecondNeverReplaceEachOther) {
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(startRecording("meadow", "alpha", "Pilot"));
        // A distinct x per recording shows that each file kept its own samples.
        heli.position.x = float(i);
        record(2, k60Hz);
        paths.push_back(recordingPath());
        stopRecording();
    }
    EXPECT_EQ(fs::path(paths[0]).filename(), "2025-03-07_17-42-05_alpha_meadow.harec");
    EXPECT_EQ(fs::path(paths[1]).filename(), "2025-03-07_17-42-05_alpha_meadow_2.harec");
    EXPECT_EQ(fs::path(paths[2]).filename(), "2025-03-07_17-42-05_alpha_meadow_3.harec");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(getF32(readFileBytes(paths[i]), kHeaderSize + kPosition), float(i)) << "own samples kept";
    // The newest (greatest name) first within the second.
    const std::vector<RecordingInfo> list = listRecordings();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].path, paths[2]);
    EXPECT_EQ(list[1].path, paths[1]);
    EXPECT_EQ(list[2].path, paths[0]);
}

// The limit fits the header, 10 samples and 100 bytes of the 11th. That write fails, the recorder
// stops, and the header still counts 10. The last sample sits at about 0.15 s, which prints as
// 0.2.
TEST_F(RecorderTest, FailedSampleWriteStopsWithTheFileIntact) {
    std::string path;
    {
        // Room for the header and 10 whole samples and part of the 11th.
        FileSizeLimit limit(kHeaderSize + 10 * kSampleSize + 100);
        ASSERT_TRUE(startRecording("meadow", "alpha", "Pilot"));
        path = recordingPath();
        testing::internal::CaptureStdout();
        record(50, k60Hz);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "> Recording stopped: 10 samples, 0.2 s\n");
    }
    EXPECT_FALSE(isRecording());
    EXPECT_EQ(recorderError(), "Recording stopped: can't write " + path);
    const std::string b = readFileBytes(path);
    EXPECT_EQ(getU32(b, 12), 10u) << "the header counts only samples that reached the file";
    RecordingInfo info;
    // The player loads the file using the header's count of 10 samples.
    ASSERT_TRUE(loadReplay(path, info)) << replayError();
    EXPECT_EQ(info.sampleCount, 10u);
    // The error stays until the next start, which clears it.
    ASSERT_TRUE(startRecording("meadow", "alpha", "Pilot"));
    EXPECT_EQ(recorderError(), "");
}

// A limit of 7 samples: the 7th stops the recording. Its time is 6/60 = 0.1 s.
TEST_F(RecorderTest, StopsAtTheLongestRecordingThePlayerTakes) {
    // The limit is 40 hours of samples in the program; a short one here stands for it.
    resetRecorderForTests(fixedNow, 7);
    ASSERT_TRUE(startRecording("meadow", "alpha", "Pilot"));
    const std::string path = recordingPath();
    testing::internal::CaptureStdout();
    record(20, k60Hz);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "> Recording stopped: 7 samples, 0.1 s\n");
    EXPECT_FALSE(isRecording());
    EXPECT_EQ(recorderError(), "Recording stopped: it reached the longest length a replay takes");
    const std::string b = readFileBytes(path);
    EXPECT_EQ(samplesIn(b), 7u);
    EXPECT_EQ(getU32(b, 12), 7u);
    // The program's limit is the player's: 40 hours at 60 samples per second.
    EXPECT_EQ(kMaxRecordingSamples, 40u * 3600u * 60u);
}

// The limit leaves room for exactly 300 samples. At the 300th, the header is rewritten. At the
// 301st, the recording stops with the write error, and the header still reads 300.
TEST_F(RecorderTest, FailedHeaderRefreshStopsTheRecording) {
    std::string path;
    {
        FileSizeLimit limit(kHeaderSize + 300 * kSampleSize);
        ASSERT_TRUE(startRecording("meadow", "alpha", "Pilot"));
        path = recordingPath();
        testing::internal::CaptureStdout();
        record(301, k60Hz);
        // The stop message is captured and discarded.
        testing::internal::GetCapturedStdout();
    }
    EXPECT_FALSE(isRecording());
    EXPECT_EQ(recorderError(), "Recording stopped: can't write " + path);
    EXPECT_EQ(getU32(readFileBytes(path), 12), 300u);
}

TEST_F(RecorderTest, FailedStartsReportCantWrite) {
    {
        // The header needs 224 bytes, more than the 100 allowed, so the start fails and the partly
        // written file is removed.
        FileSizeLimit limit(100);  // the header does not fit
        EXPECT_FALSE(startRecording("meadow", "alpha", "Pilot"));
    }
    EXPECT_FALSE(isRecording());
    const std::string path = recordingPath();
    EXPECT_EQ(recorderError(), "Can't write " + path);
    EXPECT_FALSE(fs::exists(path)) << "no header-less file left behind";

    // A file where the folder should be: the folder cannot be made and the open fails.
    const fs::path appFolder = fs::path(folder).parent_path().parent_path();
    fs::remove_all(appFolder / "Recordings");
    {
        // A plain file named Recordings blocks the folder from being made.
        halvex::test::writeFileBytes(appFolder / "Recordings", "not a folder");
        EXPECT_FALSE(startRecording("meadow", "alpha", "Pilot"));
        EXPECT_EQ(recorderError(), "Can't write " + recordingPath());
        // The reported path still lies under that Recordings name.
        EXPECT_EQ(recordingPath().rfind((appFolder / "Recordings").string(), 0), 0u);
    }
    fs::remove(appFolder / "Recordings");
    // Puts the folder back for the tests that follow.
    fs::create_directories(appFolder / "Recordings");
}

}  // namespace
