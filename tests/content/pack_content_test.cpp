// The data pack holds exactly the loose content tree, byte for byte, and the content generation is
// reproducible: two runs of the generators give the same files and the same pack.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "app/data_pack.h"
#include "content_test_util.h"
#include "packbuilder/pack_builder.h"
#include "support/temp_home.h"

using namespace content_test;
namespace fs = std::filesystem;

namespace {

// Relative path -> bytes of every regular file under root/sub for the given subfolders.
std::map<std::string, std::string> tree(const fs::path& root, const std::vector<std::string>& subs) {
    std::map<std::string, std::string> out;
    for (const std::string& sub : subs) {
        if (!fs::is_directory(root / sub)) continue;
        for (const auto& e : fs::recursive_directory_iterator(root / sub))
            if (e.is_regular_file())
                out[e.path().lexically_relative(root).generic_string()] = halvex::test::readFileBytes(e.path());
    }
    return out;
}

bool generateAll(const fs::path& out) {
    const std::string cmd = std::string("\"") + HALVEX_TEST_CONTENTGEN + "\" all \"" + HALVEX_TEST_FONT_DIR + "\" \"" +
                            kContentDir + "\" \"" + out.string() + "\"";
    return std::system(cmd.c_str()) == 0;
}

}  // namespace

TEST(PackContent, PackHoldsExactlyTheLooseContentTree) {
    ASSERT_TRUE(usePack());
    const std::map<std::string, std::string> loose = tree(kRuntimeDir, {"misc", "model", "skybox", "shaders"});
    ASSERT_FALSE(loose.empty());
    std::map<std::string, std::string> packed;
    for (const std::string& name : packFileNames()) {
        std::vector<char> bytes;
        ASSERT_TRUE(readPackFile("./" + name, bytes)) << name;
        EXPECT_TRUE(packed.emplace(name, std::string(bytes.begin(), bytes.end())).second) << "listed twice: " << name;
    }
    EXPECT_EQ(packed.size(), loose.size());
    for (const auto& [name, bytes] : loose) {
        const auto it = packed.find(name);
        ASSERT_NE(it, packed.end()) << "not in the pack: " << name;
        EXPECT_TRUE(it->second == bytes) << "differs from the loose file: " << name;
    }
    for (const auto& [name, bytes] : packed) EXPECT_TRUE(loose.count(name)) << "not in the loose tree: " << name;
}

TEST(PackContent, GeneratingTwiceGivesTheSameFilesAndTheSamePack) {
    halvex::test::ScratchDir a, b;
    ASSERT_TRUE(generateAll(a.path()));
    ASSERT_TRUE(generateAll(b.path()));
    const std::vector<std::string> subs = {"misc", "model", "skybox"};
    const std::map<std::string, std::string> ta = tree(a.path(), subs), tb = tree(b.path(), subs);
    ASSERT_FALSE(ta.empty());
    EXPECT_EQ(ta.size(), tb.size());
    for (const auto& [name, bytes] : ta) {
        const auto it = tb.find(name);
        ASSERT_NE(it, tb.end()) << name;
        EXPECT_TRUE(it->second == bytes) << "not reproducible: " << name;
    }
    // The build's own tree is the same generation (plus the copied font, the language files and the
    // compiled shaders).
    const std::map<std::string, std::string> built = tree(kRuntimeDir, subs);
    for (const auto& [name, bytes] : ta) {
        const auto it = built.find(name);
        ASSERT_NE(it, built.end()) << name;
        EXPECT_TRUE(it->second == bytes) << "build differs from a fresh generation: " << name;
    }
    std::string error;
    ASSERT_TRUE(packFolder(a.path(), a / "pack.dat", error)) << error;
    ASSERT_TRUE(packFolder(b.path(), b / "pack.dat", error)) << error;
    EXPECT_TRUE(halvex::test::readFileBytes(a / "pack.dat") == halvex::test::readFileBytes(b / "pack.dat"));
}
