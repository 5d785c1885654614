// The font check before the atlas: the real font passes; cut, random and damaged files are refused
// or, when accepted, really build in the library's atlas without harm.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>

#include "support/temp_home.h"
#include "ui/font_check.h"
#include "ui/ui_style.h"

namespace {

using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;

const Ranges kRanges = {{0x20, 0xFF}, {0x100, 0x17F}};

std::vector<char> dejaVu() {
    const std::string bytes = halvex::test::readFileBytes(std::string(HALVEX_TEST_FONT_DIR) + "/DejaVuSans.ttf");
    return std::vector<char>(bytes.begin(), bytes.end());
}

std::vector<char> randomBytes(size_t n, uint32_t seed) {
    std::vector<char> out(n);
    for (char& c : out) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 16);
    }
    return out;
}

// Builds one font of the bytes in an atlas of its own, as the user interface does.
bool atlasBuilds(const std::vector<char>& ttf) {
    ImFontAtlas atlas;
    void* copy = IM_ALLOC(ttf.size());
    std::memcpy(copy, ttf.data(), ttf.size());
    static const ImWchar ranges[] = {0x20, 0xFF, 0x100, 0x17F, 0};
    if (!atlas.AddFontFromMemoryTTF(copy, int(ttf.size()), 20.0f, nullptr, ranges)) return false;
    return atlas.Build();
}

TEST(FontCheck, TheRealFontPassesAndBuilds) {
    const std::vector<char> font = dejaVu();
    ASSERT_GT(font.size(), 100000u);
    EXPECT_TRUE(trueTypeFontUsable(font, kRanges));
    EXPECT_TRUE(atlasBuilds(font));
}

TEST(FontCheck, CutAndRandomFilesAreRefused) {
    const std::vector<char> font = dejaVu();
    ASSERT_GT(font.size(), 100000u);
    for (size_t cut : {size_t(0), size_t(4), size_t(12), size_t(200), size_t(1000), size_t(5000), size_t(60000),
                       font.size() / 2}) {
        const std::vector<char> part(font.begin(), font.begin() + long(cut));
        EXPECT_FALSE(trueTypeFontUsable(part, kRanges)) << "cut to " << cut;
    }
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        std::vector<char> bytes = randomBytes(5000 + seed * 997, seed);
        EXPECT_FALSE(trueTypeFontUsable(bytes, kRanges)) << "seed " << seed;
        // The right signature and table count in front of random tables.
        bytes[0] = 0, bytes[1] = 1, bytes[2] = 0, bytes[3] = 0, bytes[4] = 0, bytes[5] = 12;
        EXPECT_FALSE(trueTypeFontUsable(bytes, kRanges)) << "seed " << seed;
    }
}

TEST(FontCheck, DamagedFontsThatPassBuildWithoutHarm) {
    const std::vector<char> font = dejaVu();
    ASSERT_GT(font.size(), 100000u);
    // Damage in the table directory and the tables the check reads first (the front of the file),
    // and spread over the whole file; whatever passes must build.
    uint32_t seed = 12345;
    int accepted = 0;
    for (int round = 0; round < 150; ++round) {
        std::vector<char> damaged = font;
        const int flips = 1 + round % 4;
        for (int i = 0; i < flips; ++i) {
            seed = seed * 1103515245u + 12345u;
            const size_t span = round % 2 ? damaged.size() : std::min<size_t>(damaged.size(), 4096);
            const size_t at = (seed >> 8) % span;
            seed = seed * 1103515245u + 12345u;
            damaged[at] = char(seed >> 16);
        }
        if (trueTypeFontUsable(damaged, kRanges)) {
            ++accepted;
            EXPECT_TRUE(atlasBuilds(damaged)) << "round " << round;
        }
    }
    EXPECT_GT(accepted, 0);  // damage that leaves the used tables alone still loads
}

TEST(FontCheck, AddUiFontsFallsBackToTheBuiltInFontForADamagedFile) {
    const std::vector<char> font = dejaVu();
    const std::vector<char> cut(font.begin(), font.begin() + 5000);
    for (const std::vector<char>* bytes : {&cut, &font}) {
        ImFontAtlas atlas;
        const UiFonts fonts = addUiFonts(atlas, *bytes, 30.0f);
        EXPECT_EQ(fonts.fromFile, bytes == &font);
        EXPECT_NE(fonts.base, nullptr);
        EXPECT_TRUE(atlas.Build());
    }
}

}  // namespace
