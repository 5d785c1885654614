/*
 * Tests the recordings list. listRecordings scans the recordings folder for regular files named
 * *.harec. It describes each one from its header, counting samples as readRecordingHeader does,
 * and sorts newest start time first, then by file name. The file also checks that the recording
 * being written is hidden and cannot be deleted, that deleteRecording removes a finished file
 * once, and that a missing folder is recreated. The fixture pins the recorder's clock and empties
 * the folder before each test.
 */
#include "replay/recordings_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "recording_bytes.h"
#include "replay/recorder.h"
#include "replay/replay_player.h"
#include "sim/HeliState.h"
#include "sim/InputState.h"
#include "support/temp_home.h"

using namespace replay_test;
using halvex::test::writeFileBytes;
namespace fs = std::filesystem;

namespace {

// Clock handed to the recorder in SetUp so its times do not follow the wall clock; the ordering
// test reuses the same value as a start time.
int64_t fixedNow() { return 1741369325; }

class ListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Resets recorder and player so that no recording or replay from an earlier test carries
        // over.
        resetRecorderForTests(fixedNow);
        resetReplayPlayerForTests();
        folder = recordingsFolder();
        // Empties the shared folder so each test lists only its own files.
        for (const auto& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
    }
    // Resets the recorder again without the fixed clock.
    void TearDown() override { resetRecorderForTests(); }

    std::string put(const std::string& name, const std::string& bytes) {
        // The name is appended to the folder with no separator of its own.
        writeFileBytes(folder + name, bytes);
        return folder + name;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        // Keeps only names, in the list's order, so a comparison checks membership and order
        // together.
        for (const RecordingInfo& r : listRecordings()) out.push_back(r.fileName);
        return out;
    }

    std::string folder;
};

TEST_F(ListTest, TakesOnlyFilesEndingInHarec) {
    const std::string good = fileBytes(HeaderValues{}, steadyRows(3));
    put("a.harec", good);
    // A bare ".harec", an upper-case suffix, a suffix followed by more text, a folder and a FIFO
    // are all refused; only a.harec remains.
    put(".harec", good);
    put("A.HAREC", good);
    put("a.harec.bak", good);
    fs::create_directories(folder + "b.harec");
    ASSERT_EQ(mkfifo((folder + "pipe.harec").c_str(), 0600), 0);  // opening it would block
    EXPECT_EQ(names(), std::vector<std::string>{"a.harec"});
}

TEST_F(ListTest, DescribesEachRecording) {
    HeaderValues fields;
    fields.airfield = "lake";
    fields.model = "beta";
    fields.pilot = "Jana";
    // Each described field gets a non-default value, so a field read from the wrong place shows.
    fields.startTime = 1700000000;
    std::vector<Row> rows = steadyRows(4);
    // The duration comes from the last sample's time, 12.5 s, not from the header.
    rows[3].time = 12.5f;
    const std::string path = put("x.harec", fileBytes(fields, rows));
    const std::vector<RecordingInfo> list = listRecordings();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].path, path);
    EXPECT_EQ(list[0].fileName, "x.harec");
    EXPECT_EQ(list[0].airfield, "lake");
    EXPECT_EQ(list[0].model, "beta");
    EXPECT_EQ(list[0].pilot, "Jana");
    EXPECT_EQ(list[0].startTime, 1700000000);
    EXPECT_EQ(list[0].sampleCount, 4u);
    EXPECT_EQ(list[0].duration, 12.5f);
}

TEST_F(ListTest, CountsAsTheHeaderReaderDoes) {
    struct Case {
        const char* name;
        std::string bytes;
        bool listed;
        uint32_t count;
        float duration;
    };
    std::vector<Row> one = steadyRows(1);
    one[0].time = 0.5f;
    HeaderValues counted;
    counted.headerCount = 2;
    HeaderValues wrongMagic;
    wrongMagic.magic = "HXAIRRED";
    std::string nanLast = fileBytes(HeaderValues{}, steadyRows(3));
    // Writes NaN over the time word of the third sample, at 224 + 276 × 2; the list must show
    // duration 0 instead.
    putF32(nanLast, 224 + 276 * 2, std::nanf(""));
    // 224 + 276 × 4 + 50 bytes hold 4 whole samples, so the duration is sample 3's time, 3/60 s. A
    // header count of 2 stops at sample 1, 1/60 s. Files with no whole sample are not listed.
    const Case cases[] = {
        {"one whole sample", fileBytes(HeaderValues{}, one), true, 1, 0.5f},
        {"header count 0 and half a sample more", fileBytes(HeaderValues{}, steadyRows(5)).substr(0, 224 + 276 * 4 + 50),
         true, 4, 3.0f / 60.0f},
        {"header count below the file's samples", fileBytes(counted, steadyRows(5)), true, 2, 1.0f / 60.0f},
        {"a NaN last time shows as 0", nanLast, true, 3, 0.0f},
        {"header only", headerBytes(HeaderValues{}), false, 0, 0.0f},
        {"499 bytes", fileBytes(HeaderValues{}, steadyRows(2)).substr(0, 499), false, 0, 0.0f},
        {"other magic", fileBytes(wrongMagic, steadyRows(3)), false, 0, 0.0f},
        {"empty", "", false, 0, 0.0f},
    };
    for (const Case& c : cases) {
        const std::string path = put("c.harec", c.bytes);
        const std::vector<RecordingInfo> list = listRecordings();
        ASSERT_EQ(list.size(), c.listed ? 1u : 0u) << c.name;
        if (c.listed) {
            EXPECT_EQ(list[0].sampleCount, c.count) << c.name;
            EXPECT_EQ(list[0].duration, c.duration) << c.name;
        }
        // Removed so the next case's list sees only its own file.
        fs::remove(path);
    }
    // The player needs two samples where the list shows one.
    RecordingInfo info;
    EXPECT_FALSE(loadReplay(put("one.harec", fileBytes(HeaderValues{}, one)), info));
}

TEST_F(ListTest, NewestFirstAndByNameWithinOneSecond) {
    HeaderValues same;
    same.startTime = 1741369325;
    HeaderValues later;
    later.startTime = 1741369326;
    HeaderValues negative;
    negative.startTime = -5;  // compared signed
    put("2025-03-07_18-42-05_alpha_meadow.harec", fileBytes(same, steadyRows(2)));
    put("2025-03-07_18-42-05_alpha_lake.harec", fileBytes(same, steadyRows(2)));
    put("0000.harec", fileBytes(later, steadyRows(2)));
    put("zzzz.harec", fileBytes(negative, steadyRows(2)));
    put("2025-03-07_18-42-05_alpha_meadow_2.harec", fileBytes(same, steadyRows(2)));
    // 0000 comes first for its later start time. The three with equal times follow in descending
    // name order, where '_' (0x5F) sorts above '.' (0x2E), so meadow_2 precedes meadow. zzzz comes
    // last because -5 is the oldest start time.
    EXPECT_EQ(names(), (std::vector<std::string>{"0000.harec", "2025-03-07_18-42-05_alpha_meadow_2.harec",
                                                 "2025-03-07_18-42-05_alpha_meadow.harec",
                                                 "2025-03-07_18-42-05_alpha_lake.harec", "zzzz.harec"}));

    RecordingInfo a, b;
    a.fileName = "ab";
    b.fileName = "a";
    EXPECT_TRUE(recordingNewerFirst(a, b)) << "a longer name with an equal prefix is greater";
    a.fileName = "\xC3\xA9";  // bytes above 0x7F compare as unsigned
    b.fileName = "z";
    // Checked both ways, so the comparison is a strict order and not simply true.
    EXPECT_TRUE(recordingNewerFirst(a, b));
    EXPECT_FALSE(recordingNewerFirst(b, a));
}

TEST_F(ListTest, TheRunningRecordingIsNeitherListedNorDeletable) {
    HeliState heli;
    InputState input;
    ASSERT_TRUE(startRecording("meadow", "alpha", "Pilot"));
    // Three frames give the running file samples, so only its running state keeps it off the list.
    for (int i = 0; i < 3; ++i) recordFrame(heli, input, 1.0f / 60.0f);
    const std::string path = recordingPath();
    EXPECT_TRUE(names().empty());
    // Deleting the running file is refused, and the file stays on disk.
    EXPECT_FALSE(deleteRecording(path));
    EXPECT_TRUE(fs::exists(path));
    stopRecording();
    // Once stopped, the same file appears under its own name and can be deleted exactly once.
    ASSERT_EQ(names(), std::vector<std::string>{fs::path(path).filename().string()});
    EXPECT_TRUE(deleteRecording(path));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(deleteRecording(path)) << "already gone";
}

TEST_F(ListTest, MissingFolderGivesAnEmptyListAndIsCreated) {
    // Removes the folder itself; listing must cope with its absence and create it again.
    fs::remove_all(folder);
    EXPECT_TRUE(listRecordings().empty());
    EXPECT_TRUE(fs::is_directory(folder));
}

}  // namespace
