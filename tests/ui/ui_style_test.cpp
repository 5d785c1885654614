// UI scale, baked fonts and glyph ranges, the style table and the shared name lookups.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/localisation.h"
#include "ui/ui_frame.h"
#include "ui/ui_style.h"

namespace {

// The scale is the smaller of a width ratio and a height ratio, clamped into [0.5, 1.0]. When
// either window dimension is zero or negative, the stored size is used instead. When that is zero
// as well, the result is the floor of 0.5.
TEST(UiScale, SmallerOfTheTwoRatiosClampedWithStoredSizeFallback) {
    struct Case {
        int w, h, storedW, storedH;
        float expected;
    } const cases[] = {
        {1920, 1080, 0, 0, 1.0f},     // min(1.08, 1.2) clamped
        {1280, 720, 0, 0, 0.72f},
        {800, 400, 0, 0, 0.5f},       // 0.4 clamped up
        {1600, 2000, 0, 0, 1.0f},
        {1200, 1000, 0, 0, 0.75f},    // the width decides
        {0, 0, 1280, 720, 0.72f},     // zero-sized window: the stored size
        {1920, -5, 1280, 720, 0.72f},
        {0, 0, 0, 0, 0.5f},
    };
    // The streamed size identifies which case failed.
    for (const auto& c : cases)
        EXPECT_NEAR(uiScaleFor(c.w, c.h, c.storedW, c.storedH), c.expected, 1e-5f) << c.w << "x" << c.h;
}

// The ranges are inclusive pairs, and the list ends at a zero entry. The lambda relies on that
// terminator to stop. Codes below the printable range and Cyrillic must stay outside the ranges.
TEST(UiGlyphRanges, CoverLatin1AndLatinExtendedA) {
    const ImWchar* ranges = uiGlyphRanges();
    auto covered = [&](unsigned code) {
        for (const ImWchar* r = ranges; r[0]; r += 2)
            if (code >= r[0] && code <= r[1]) return true;
        return false;
    };
    // A, é, ß, ü, ç (German, French), ě, ř, ů, ž (Czech), ą, ł, ś, ź (Polish).
    for (unsigned code : {0x41u, 0xE9u, 0xDFu, 0xFCu, 0xE7u, 0x11Bu, 0x159u, 0x16Fu, 0x17Eu, 0x105u, 0x142u, 0x15Bu,
                          0x17Au})
        EXPECT_TRUE(covered(code)) << std::hex << code;
    EXPECT_FALSE(covered(0x1F));
    EXPECT_FALSE(covered(0x400));  // Cyrillic is not baked
}

// Each test gets a fresh atlas, so font counts and the default font are not left over from earlier
// tests.
class UiFontsTest : public ::testing::Test {
protected:
    ImFontAtlas atlas;
};

// The test uses a system DejaVu file when one exists and skips on machines without it.
TEST_F(UiFontsTest, FiveSizesFromTheFontFileWithCzechAndPolishGlyphs) {
    const std::filesystem::path font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(font)) GTEST_SKIP() << "no TrueType font on this machine";
    std::ifstream in(font, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The base size is 24, and each of the five fonts is that size times its entry in
    // kUiFontFactors, in the order base, small, medium, large, title.
    const UiFonts fonts = addUiFonts(atlas, bytes, 24.0f);
    ASSERT_TRUE(fonts.fromFile);
    ImFont* const all[] = {fonts.base, fonts.small, fonts.medium, fonts.large, fonts.title};
    for (size_t i = 0; i < 5; ++i) {
        ASSERT_NE(all[i], nullptr);
        EXPECT_NEAR(all[i]->FontSize, 24.0f * kUiFontFactors[i], 1e-3f);
        for (ImWchar c : {ImWchar(0x159), ImWchar(0x142), ImWchar(0xE9)})
            EXPECT_NE(all[i]->FindGlyphNoFallback(c), nullptr) << i << " " << c;
    }
    // The base font is added first, which makes it the atlas's default.
    EXPECT_EQ(atlas.Fonts[0], fonts.base);  // the default font
    // These are the sizes 45.6, 19, 25 and 40 mapped to title, small, base and large respectively.
    EXPECT_EQ(uiFontForSize(fonts, 24.0f * 1.9f), fonts.title);
    EXPECT_EQ(uiFontForSize(fonts, 19.0f), fonts.small);
    EXPECT_EQ(uiFontForSize(fonts, 25.0f), fonts.base);
    EXPECT_EQ(uiFontForSize(fonts, 40.0f), fonts.large);
}

// With no bytes the built-in font is used. It still yields all five sizes, and the title is 20 ×
// 1.9 = 38.
TEST_F(UiFontsTest, BuiltInFontWhenThereIsNoFile) {
    const UiFonts fonts = addUiFonts(atlas, {}, 20.0f);
    EXPECT_FALSE(fonts.fromFile);
    ASSERT_TRUE(atlas.Build());
    ASSERT_NE(fonts.base, nullptr);
    ASSERT_NE(fonts.title, nullptr);
    EXPECT_NEAR(fonts.title->FontSize, 38.0f, 1e-3f);
    EXPECT_EQ(atlas.Fonts.Size, 5);
    // A default UiFonts holds no fonts, so a lookup on it returns null.
    EXPECT_EQ(uiFontForSize(UiFonts{}, 20.0f), nullptr);
}

// The style is built at scale 0.5 from the style table: sizes are scaled, alignment is not, and
// each colour carries the table's own alpha.
TEST(UiStyle, SizesScaledAndColoursOfTheTable) {
    ImGuiStyle style;
    applyUiStyle(style, 0.5f);
    EXPECT_NEAR(style.WindowPadding.x, 11.0f, 1e-4f);
    EXPECT_NEAR(style.WindowPadding.y, 9.0f, 1e-4f);
    EXPECT_NEAR(style.WindowRounding, 8.0f, 1e-4f);
    EXPECT_NEAR(style.FramePadding.y, 4.0f, 1e-4f);  // the library floors scaled sizes
    EXPECT_NEAR(style.ItemSpacing.x, 6.0f, 1e-4f);
    EXPECT_NEAR(style.ScrollbarSize, 7.0f, 1e-4f);
    EXPECT_NEAR(style.TabRounding, 5.0f, 1e-4f);
    EXPECT_NEAR(style.WindowTitleAlign.x, 0.5f, 1e-6f);  // not a size: unscaled
    const ImVec4 check = style.Colors[ImGuiCol_CheckMark];
    EXPECT_NEAR(check.x, 0.039f, 1e-6f);
    EXPECT_NEAR(check.y, 0.518f, 1e-6f);
    EXPECT_NEAR(check.w, 1.0f, 1e-6f);
    EXPECT_NEAR(style.Colors[ImGuiCol_ButtonHovered].w, 0.55f, 1e-6f);
    EXPECT_NEAR(style.Colors[ImGuiCol_TabActive].w, 0.65f, 1e-6f);
    EXPECT_NEAR(style.Colors[ImGuiCol_WindowBg].w, 0.94f, 1e-6f);
    // Applying twice does not compound the scale.
    applyUiStyle(style, 0.5f);
    // The second call must leave the same value, so the style is recomputed from fixed base values
    // rather than multiplied from its current state.
    EXPECT_NEAR(style.WindowPadding.x, 11.0f, 1e-4f);
}

// Negative sources give "None". Sources 0–7 are switch positions, and 8–15 repeat the same
// positions marked "(reversed)"; for example, 8 matches 0 and 10 matches 2. From 16 up, the name
// is "Button n+1", and INT_MAX must print 2147483648 without wrapping. Localisation is reset so
// the English names apply.
TEST(SwitchSourceName, PositionsReversedAndButtons) {
    resetLocalisationForTests();
    const std::pair<int, const char*> cases[] = {
        {-1, "None"}, {-7, "None"}, {0, "LD"}, {3, "LR"}, {7, "RD"}, {8, "LD (reversed)"}, {10, "LL (reversed)"},
        {15, "RD (reversed)"}, {16, "Button 17"}, {31, "Button 32"}, {2147483647, "Button 2147483648"},
    };
    for (const auto& [source, name] : cases) EXPECT_EQ(switchSourceName(source), name) << source;
}

TEST(AirfieldDisplayName, BuiltInNamesElseTheIdItself) {
    resetLocalisationForTests();
    EXPECT_STREQ(airfieldDisplayName("base"), "City Park");
    EXPECT_STREQ(airfieldDisplayName("snow"), "Snowy Plains");
    EXPECT_STREQ(airfieldDisplayName("beach"), "Sandy Beach");
    const std::string canyon = "canyon";
    // This compares pointers: an unknown id comes back as the caller's own c_str buffer, not as a
    // copy.
    EXPECT_EQ(airfieldDisplayName(canyon), canyon.c_str());
    EXPECT_STREQ(airfieldDisplayName("Base"), "Base");  // byte-exact
}

// The layout file is "imgui.ini" joined to the settings folder.
TEST(UiLayoutFile, BesideTheSettingsFileOrNone) {
    struct Case {
        const char* settingsFolder;
        const char* layoutFile;
    } const cases[] = {
        {"/home/pilot/.config/halvex-air", "/home/pilot/.config/halvex-air/imgui.ini"},
        {"/c", "/c/imgui.ini"},
        {"", ""},  // no configuration folder: no file, never the working folder
    };
    for (const Case& c : cases) EXPECT_EQ(uiLayoutFilePath(c.settingsFolder), c.layoutFile) << c.settingsFolder;
}

}  // namespace
