/*
 * Tests DataIfstream and DataMaterialReader against packs built in memory by PackBuilder and
 * installed through the fixture's usePack. They cover reading packed text with stream operations,
 * failed streams for missing or damaged entries, and seeks bounded by the entry's size. Names
 * absent from the pack are read from disk, and tinyobj materials resolve through the pack, warning
 * once when absent.
 */
#include "app/data_ifstream.h"

#include "app/pack_test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace packtest;

namespace {

class DataIfstreamTest : public PackTest {
protected:
    void usePackWith(const std::vector<std::pair<std::string, std::string>>& files) {
        PackBuilder b;
        // An ASSERT inside this void helper only leaves the helper, so the test body still runs
        // after a failed build or install.
        for (const auto& [name, text] : files) ASSERT_TRUE(b.addFile(name, text.data(), text.size()));
        ASSERT_TRUE(usePack(packPath(), b.build()));
    }
};

TEST_F(DataIfstreamTest, ReadsAPackedFileWithStreamOperations) {
    usePackWith({{"misc/lang/cs.txt", "Hello=Ahoj\nQuit=Konec\n"}});
    // The leading "./" is normalised away, so this finds the entry added as "misc/lang/cs.txt".
    DataIfstream in("./misc/lang/cs.txt");
    ASSERT_TRUE(in.opened);
    ASSERT_TRUE(in.good());
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "Hello=Ahoj");
    // Ten characters of "Hello=Ahoj" plus the newline that getline consumed.
    EXPECT_EQ(in.tellg(), 11);
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "Quit=Konec");
    EXPECT_FALSE(std::getline(in, line));
    EXPECT_TRUE(in.eof());
}

TEST_F(DataIfstreamTest, AMissingFileGivesAFailedEmptyStream) {
    usePackWith({});
    DataIfstream in("./misc/none.txt");
    EXPECT_FALSE(in.opened);
    EXPECT_TRUE(in.fail());
    // A failed open still has a buffer with nothing in it; after clear(), get() returns
    // end-of-file instead of reading.
    EXPECT_EQ(in.rdbuf()->in_avail(), 0);
    in.clear();
    EXPECT_EQ(in.get(), std::char_traits<char>::eof());
}

TEST_F(DataIfstreamTest, ADamagedFileDoesNotOpen) {
    PackBuilder b;
    b.addFile("model.cfg", "mass=1.2\n", 9);
    std::vector<uint64_t> offsets;
    Bytes pack = b.build(&offsets);
    // Flips one bit of the first entry's stored bytes. The pack still opens; the damage shows only
    // when the entry is read, as one line on stderr.
    pack[offsets[0]] ^= 1;
    ASSERT_TRUE(usePack(packPath(), pack));
    testing::internal::CaptureStderr();
    DataIfstream in("model.cfg");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "halvex-air.dat: model.cfg is damaged\n");
    EXPECT_FALSE(in.opened);
    EXPECT_TRUE(in.fail());
}

TEST_F(DataIfstreamTest, AnEmptyFileOpensAndEndsAtOnce) {
    usePackWith({{"empty.txt", ""}});
    DataIfstream in("empty.txt");
    ASSERT_TRUE(in.opened);
    EXPECT_TRUE(in.good());
    EXPECT_EQ(in.tellg(), 0);
    EXPECT_EQ(in.get(), std::char_traits<char>::eof());
    EXPECT_TRUE(in.eof());
}

TEST_F(DataIfstreamTest, SeeksStayInsideTheFile) {
    const std::string text = "0123456789";
    usePackWith({{"digits.txt", text}});
    struct Case {
        const char* what;
        std::streamoff offset;
        std::ios_base::seekdir direction;
        std::streamoff expected;  // -1: the seek fails and the position stays at 4
    };
    const Case cases[] = {
        {"start", 0, std::ios_base::beg, 0},
        {"end", 0, std::ios_base::end, 10},
        {"inside from the start", 7, std::ios_base::beg, 7},
        {"back from the end", -3, std::ios_base::end, 7},
        {"forward from the current", 2, std::ios_base::cur, 6},
        {"back from the current", -4, std::ios_base::cur, 0},
        {"size + 1", 11, std::ios_base::beg, -1},
        {"-1", -1, std::ios_base::beg, -1},
        {"past the end from the current", 7, std::ios_base::cur, -1},
        {"before the start from the end", -11, std::ios_base::end, -1},
        {"far beyond", std::numeric_limits<std::streamoff>::max(), std::ios_base::cur, -1},
        {"far before", std::numeric_limits<std::streamoff>::min(), std::ios_base::end, -1},
    };
    for (const Case& c : cases) {
        DataIfstream in("digits.txt");
        // Each case starts from position 4, so seeks relative to the current position are counted
        // from 4: +2 gives 6, -4 gives 0, and +7 would be 11, past the 10-byte end.
        ASSERT_TRUE(in.seekg(4));
        in.seekg(c.offset, c.direction);
        if (c.expected < 0) {
            EXPECT_TRUE(in.fail()) << c.what;
            in.clear();
            EXPECT_EQ(in.tellg(), 4) << c.what;
        } else {
            EXPECT_FALSE(in.fail()) << c.what;
            EXPECT_EQ(in.tellg(), c.expected) << c.what;
            // Position 10 is the end, where get() gives end-of-file, so the character check covers
            // only positions inside the text.
            if (c.expected < 10) {
                EXPECT_EQ(in.get(), text[static_cast<size_t>(c.expected)]) << c.what;
            }
        }
    }
    DataIfstream in("digits.txt");
    // An absolute seek to 11 fails and leaves the position at 0; the end itself, 10, is allowed.
    EXPECT_FALSE(in.seekg(std::streampos(11)));
    in.clear();
    EXPECT_EQ(in.tellg(), 0);
    EXPECT_TRUE(in.seekg(std::streampos(10)));
    EXPECT_EQ(in.tellg(), 10);
}

TEST_F(DataIfstreamTest, ReadsALooseFileWhenThePackLacksIt) {
    usePackWith({});
    writeBytes(scratch / "model/abc/model.cfg", bytesOf("scale 2\n"));
    // The pack was installed empty, so this absolute path is served from disk.
    DataIfstream in((scratch / "model/abc/model.cfg").string());
    ASSERT_TRUE(in.opened);
    std::string key;
    double value = 0;
    in >> key >> value;
    EXPECT_EQ(key, "scale");
    EXPECT_DOUBLE_EQ(value, 2.0);
}

TEST_F(DataIfstreamTest, MaterialsComeThroughThePack) {
    usePackWith({{"model/abc/body.mtl", "newmtl Paint\nKd 0.5 0.25 1\n"}});
    // The reader takes the folder prefix, joins it with the material name, and reads the result
    // through the pack.
    DataMaterialReader reader("model/abc/");
    std::vector<tinyobj::material_t> materials;
    std::map<std::string, int> matMap;
    std::string warn, err;
    EXPECT_TRUE(reader("body.mtl", &materials, &matMap, &warn, &err));
    ASSERT_EQ(materials.size(), 1u);
    EXPECT_EQ(materials[0].name, "Paint");
    EXPECT_FLOAT_EQ(materials[0].diffuse[1], 0.25f);
    EXPECT_EQ(matMap.at("Paint"), 0);
}

TEST_F(DataIfstreamTest, AMissingMaterialLeavesOneWarningAndTheLoadGoesOn) {
    usePackWith({{"model/abc/body.obj", "mtllib x.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl Paint\nf 1 2 3\n"}});
    DataIfstream obj("model/abc/body.obj");
    ASSERT_TRUE(obj.opened);
    DataMaterialReader reader("model/abc/");
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    EXPECT_TRUE(tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, &obj, &reader));
    EXPECT_NE(warn.find("Material file [ x.mtl ] not found in a path : model/abc/\n"), std::string::npos) << warn;
    // Three vertices of three coordinates each.
    EXPECT_EQ(attrib.vertices.size(), 9u);
    ASSERT_EQ(shapes.size(), 1u);

    std::string direct, directErr;
    // A direct call for an absent file returns false and fills only the warning. With every output
    // null, it still returns false without writing anywhere.
    EXPECT_FALSE(reader("x.mtl", &materials, nullptr, &direct, &directErr));
    EXPECT_EQ(direct, "Material file [ x.mtl ] not found in a path : model/abc/\n");
    EXPECT_EQ(directErr, "");
    EXPECT_FALSE(reader("x.mtl", &materials, nullptr, nullptr, nullptr));
}

}  // namespace
