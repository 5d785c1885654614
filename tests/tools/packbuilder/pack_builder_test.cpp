/*
 * Tests PackBuilder and packFolder against the pack reader. Each test resets the global data-pack
 * state before and after it, writes packs into a ScratchDir, opens them with openDataPackAt and
 * reads entries back through readPackFile. The cases cover the per-file choice of storage method,
 * the name-length limit, byte-identical output for equal input, sorted relative names, a pack
 * written into its own source folder, error reporting, and the command-line program, whose output
 * must equal packFolder's.
 */
#include "packbuilder/pack_builder.h"

#include "app/data_pack.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using halvex::test::readFileBytes;
using halvex::test::ScratchDir;
using halvex::test::writeFileBytes;

std::string noise(size_t n, unsigned seed) {
    // The same seed always gives the same bytes, so expected content can be made again for
    // comparison, as the tex.png check does.
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

std::string readViaPack(const std::string& name) {
    std::vector<char> out;
    // A marker unlike any content, so a missing entry fails visibly instead of matching the empty
    // file's "".
    if (!readPackFile(name, out)) return "<unreadable>";
    return std::string(out.begin(), out.end());
}

class PackBuilderTest : public ::testing::Test {
protected:
    // Resetting on both sides keeps a pack opened by one test from being seen by the next.
    void SetUp() override { resetDataPackForTests(); }
    void TearDown() override { resetDataPackForTests(); }

    // Files under the scratch folder's content/ tree, as the content build lays them out.
    void writeContent() {
        // Five files, one of them empty. Top-level "Zeta.txt" is expected first among the sorted
        // names, because 'Z' sorts before the lowercase 'm'.
        writeFileBytes(scratch / "content/misc/lang/cs.txt", "Quit=Konec\n");
        writeFileBytes(scratch / "content/model/heli/model.cfg", std::string(5000, 'm') + "end");
        writeFileBytes(scratch / "content/model/heli/tex.png", noise(3000, 1));
        writeFileBytes(scratch / "content/misc/empty.txt", "");
        writeFileBytes(scratch / "content/Zeta.txt", "last");
    }

    ScratchDir scratch;
};

TEST_F(PackBuilderTest, ChoosesTheSmallerOfStoredAndLz4) {
    // A run of one letter compresses well; seeded noise does not.
    const std::string text(4000, 'a');
    const std::string random = noise(4000, 2);
    PackBuilder b;
    ASSERT_TRUE(b.addFile("text", text.data(), text.size()));
    ASSERT_TRUE(b.addFile("random", random.data(), random.size()));
    ASSERT_TRUE(b.addFile("forcedStored", text.data(), text.size(), PackMethodChoice::Stored));
    ASSERT_TRUE(b.addFile("forcedLz4", random.data(), random.size(), PackMethodChoice::Lz4));
    ASSERT_TRUE(b.addFile("empty", "", 0));
    const auto& f = b.files();
    // The files() entries follow the order of the addFile calls.
    EXPECT_EQ(f[0].method, kPackMethodLz4);
    EXPECT_LT(f[0].stored.size(), text.size());
    EXPECT_EQ(f[1].method, kPackMethodStored);
    EXPECT_EQ(f[2].method, kPackMethodStored);
    EXPECT_EQ(f[3].method, kPackMethodLz4);
    // A forced Lz4 is kept even when the result grows above the 4000 input bytes.
    EXPECT_GT(f[3].stored.size(), random.size());
    EXPECT_EQ(f[4].method, kPackMethodStored);
    // The hash is taken over the bytes as they were given to addFile.
    EXPECT_EQ(f[1].hash, packHash64(random.data(), random.size()));

    const std::vector<unsigned char> pack = b.build();
    writeFileBytes(scratch / "p.dat", std::string(pack.begin(), pack.end()));
    ASSERT_TRUE(openDataPackAt((scratch / "p.dat").string()));
    EXPECT_EQ(readViaPack("text"), text);
    EXPECT_EQ(readViaPack("random"), random);
    EXPECT_EQ(readViaPack("forcedStored"), text);
    EXPECT_EQ(readViaPack("forcedLz4"), random);
    EXPECT_EQ(readViaPack("empty"), "");
}

TEST_F(PackBuilderTest, RefusesWhatTheFormatCannotHold) {
    PackBuilder b;
    const std::string longName(65536, 'n');
    // A 65536-byte name is refused and a 65535-byte one accepted; the refused add leaves no entry
    // behind.
    EXPECT_FALSE(b.addFile(longName, "x", 1));
    EXPECT_TRUE(b.addFile(longName.substr(1), "x", 1));
    EXPECT_EQ(b.files().size(), 1u);
}

TEST_F(PackBuilderTest, EqualInputGivesEqualBytesAndOtherInputAnotherNonce) {
    auto build = [](const std::string& content) {
        PackBuilder b;
        b.addFile("a.txt", content.data(), content.size());
        return b.build();
    };
    const auto first = build("same");
    // Two builds of equal input must produce identical bytes.
    EXPECT_EQ(first, build("same"));
    const auto other = build("samf");
    ASSERT_EQ(first.size(), other.size());
    // Bytes 32 to 39 of the header; a one-byte change in content must change them, while the size
    // stays the same.
    EXPECT_FALSE(std::equal(first.begin() + 32, first.begin() + 40, other.begin() + 32));  // nonce field
}

TEST_F(PackBuilderTest, PacksAFolderSortedWithRelativeNames) {
    writeContent();
    std::string error;
    size_t count = 0;
    // The optional count receives the number of files packed.
    ASSERT_TRUE(packFolder(scratch / "content", scratch / "halvex-air.dat", error, &count)) << error;
    EXPECT_EQ(count, 5u);
    ASSERT_TRUE(openDataPackAt((scratch / "halvex-air.dat").string()));
    // Names are relative to the content folder and use '/' separators.
    EXPECT_EQ(packFileNames(), (std::vector<std::string>{"Zeta.txt", "misc/empty.txt", "misc/lang/cs.txt",
                                                         "model/heli/model.cfg", "model/heli/tex.png"}));
    // The reader also accepts names with a "./" prefix.
    EXPECT_EQ(readViaPack("./misc/lang/cs.txt"), "Quit=Konec\n");
    EXPECT_EQ(readViaPack("./model/heli/tex.png"), noise(3000, 1));
    EXPECT_EQ(readViaPack("./model/heli/model.cfg"), std::string(5000, 'm') + "end");
    EXPECT_EQ(readViaPack("./misc/empty.txt"), "");

    ASSERT_TRUE(packFolder(scratch / "content", scratch / "again.dat", error)) << error;
    // Packing the same folder again gives identical bytes and leaves no "again.dat.tmp" behind.
    EXPECT_EQ(readFileBytes(scratch / "again.dat"), readFileBytes(scratch / "halvex-air.dat"));
    EXPECT_FALSE(std::filesystem::exists(scratch / "again.dat.tmp"));
}

TEST_F(PackBuilderTest, APackWrittenIntoItsOwnFolderLeavesItselfOut) {
    writeContent();
    std::string error;
    ASSERT_TRUE(packFolder(scratch / "content", scratch / "content/halvex-air.dat", error)) << error;
    size_t count = 0;
    // The second run finds halvex-air.dat inside the folder, yet still counts 5 files, so the
    // output file is left out.
    ASSERT_TRUE(packFolder(scratch / "content", scratch / "content/halvex-air.dat", error, &count)) << error;
    EXPECT_EQ(count, 5u);
    ASSERT_TRUE(openDataPackAt((scratch / "content/halvex-air.dat").string()));
    EXPECT_EQ(packFileNames().size(), 5u);
}

TEST_F(PackBuilderTest, FolderFailuresAreReported) {
    std::string error;
    EXPECT_FALSE(packFolder(scratch / "none", scratch / "out.dat", error));
    EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
    writeContent();
    std::filesystem::create_directories(scratch / "taken.dat");
    error.clear();
    // The output path is a directory; the test checks only that some error text was set.
    EXPECT_FALSE(packFolder(scratch / "content", scratch / "taken.dat", error));
    EXPECT_FALSE(error.empty());
}

TEST_F(PackBuilderTest, AFileThatCannotBeReadFailsTheBuild) {
    writeContent();
    // A regular file whose every read fails (offset 0 of the process memory is never mapped).
    std::filesystem::create_symlink("/proc/self/mem", scratch / "content/misc/broken.bin");
    std::string error;
    EXPECT_FALSE(packFolder(scratch / "content", scratch / "out.dat", error));
    EXPECT_NE(error.find("broken.bin: can't read"), std::string::npos) << error;
    // A failed build leaves no output file.
    EXPECT_FALSE(std::filesystem::exists(scratch / "out.dat"));
}

TEST_F(PackBuilderTest, TheProgramPacksAFolder) {
    writeContent();
    const std::string program = HALVEX_PACK_PROGRAM;
    const std::string out = (scratch / "halvex-air.dat").string();
    // Output comes first and the folder second; the single quotes keep the paths whole for the
    // shell.
    const std::string command = "'" + program + "' '" + out + "' '" + (scratch / "content").string() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string error;
    ASSERT_TRUE(packFolder(scratch / "content", scratch / "direct.dat", error)) << error;
    EXPECT_EQ(readFileBytes(out), readFileBytes(scratch / "direct.dat"));
    // With the folder argument missing, or with a folder that does not exist, the program must
    // exit non-zero.
    EXPECT_NE(std::system(("'" + program + "' '" + out + "' 2>/dev/null").c_str()), 0);
    EXPECT_NE(std::system(("'" + program + "' '" + out + "' '" + (scratch / "none").string() + "' 2>/dev/null").c_str()), 0);
}

}  // namespace
