/*
 * Computes the UI scale from the window size, bakes the interface fonts into an ImGui font atlas,
 * sets the dark theme, and supplies shared display-name lookups. addUiFonts first checks the
 * TrueType bytes with trueTypeFontUsable against the same ranges uiGlyphRanges returns, then adds
 * one font per kUiFontFactors entry, and falls back to the built-in font when any step fails.
 * uiFontForSize later chooses among the fonts it returned, using the same factors and baseSize.
 * applyUiStyle rebuilds the style from defaults on each call, so repeated calls with a new scale
 * never compound.
 */
#include "ui/ui_style.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/localisation.h"
#include "ui/font_check.h"

// Example: a 1280x720 window gives min(0.72, 0.8) = 0.72; a 0x0 window with a stored 1920x1080
// gives min(1.08, 1.2), which is clamped to 1.0.
float uiScaleFor(int windowWidth, int windowHeight, int storedWidth, int storedHeight) {
    int width = windowWidth;
    int height = windowHeight;
    // If either side is not positive, both sides are taken from the stored size, never just one of
    // them.
    if (width <= 0 || height <= 0) {
        width = storedWidth;
        height = storedHeight;
    }
    // Clamping the sides at zero keeps a negative stored size from producing a negative ratio; a
    // zero side gives scale 0, which the clamp below raises to 0.5.
    const float scale = std::min(float(std::max(height, 0)) / 1000.0f, float(std::max(width, 0)) / 1600.0f);
    return std::clamp(scale, 0.5f, 1.0f);
}

const ImWchar* uiGlyphRanges() {
    // Inclusive pairs of first and last code point, ended by 0. The array is static because the
    // atlas keeps the pointer and reads it again when it builds.
    static const ImWchar ranges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0};
    return ranges;
}

UiFonts addUiFonts(ImFontAtlas& atlas, const std::vector<char>& ttf, float baseSize) {
    UiFonts fonts;
    fonts.baseSize = baseSize;
    std::array<ImFont*, kUiFontFactors.size()> made{};
    // The atlas call takes the byte count as an int, so larger files are not passed to it.
    bool fromFile = !ttf.empty() && ttf.size() <= size_t(INT32_MAX);
    if (fromFile) {
        // The atlas's rasteriser trusts the file: a damaged one would crash it or stop it on an
        // assertion, so it is read first with every read checked.
        std::vector<std::pair<uint32_t, uint32_t>> ranges;
        // Turns the zero-terminated pair list into the ranges the checker expects, stopping at the
        // terminator.
        for (const ImWchar* r = uiGlyphRanges(); r[0] && r[1]; r += 2) ranges.emplace_back(r[0], r[1]);
        if (!trueTypeFontUsable(ttf, ranges)) {
            std::printf("misc/font.ttf is damaged: the built-in font is used\n");
            std::fflush(stdout);
            fromFile = false;
        }
    }
    if (fromFile) {
        for (size_t i = 0; i < kUiFontFactors.size(); ++i) {
            // Each font gets its own buffer because the atlas owns and frees the data of every
            // font added from memory; one shared buffer would be freed several times.
            void* copy = IM_ALLOC(ttf.size());
            if (!copy) {
                fromFile = false;
                break;
            }
            std::memcpy(copy, ttf.data(), ttf.size());
            ImFontConfig config;
            // The name shows the size to whole pixels, e.g. base 30 x 0.78 = 23.4 gives "font.ttf,
            // 23px".
            std::snprintf(config.Name, sizeof(config.Name), "font.ttf, %.0fpx", baseSize * kUiFontFactors[i]);
            made[i] = atlas.AddFontFromMemoryTTF(copy, int(ttf.size()), baseSize * kUiFontFactors[i], &config,
                                                 uiGlyphRanges());
            if (!made[i]) {
                fromFile = false;
                break;
            }
        }
        // A font file the atlas cannot build would fail every later frame: test it now.
        if (fromFile && !atlas.Build()) fromFile = false;
        // Clear drops any fonts already added from the file, so the fallback below starts from an
        // empty atlas; the fallback loop then overwrites every entry of made.
        if (!fromFile) atlas.Clear();
    }
    if (!fromFile) {
        for (size_t i = 0; i < kUiFontFactors.size(); ++i) {
            ImFontConfig config;
            // Built-in sizes are rounded to whole pixels and kept at least 1, e.g. base 15 x 0.78
            // = 11.7 becomes 12.
            config.SizePixels = std::max(1.0f, std::round(baseSize * kUiFontFactors[i]));
            made[i] = atlas.AddFontDefault(&config);
        }
    }
    fonts.fromFile = fromFile;
    // Index i of made was built at kUiFontFactors[i], so base 1.0, small 0.78, medium 1.15, large
    // 1.7, title 1.9.
    fonts.base = made[0];
    fonts.small = made[1];
    fonts.medium = made[2];
    fonts.large = made[3];
    fonts.title = made[4];
    return fonts;
}

// Null fonts are skipped, and the strict comparison keeps the earlier font on a tie. Example with
// baseSize 30 and pixels 40: distances 10, 16.6, 5.5, 11, 17, so medium (34.5 px) is chosen.
ImFont* uiFontForSize(const UiFonts& fonts, float pixels) {
    ImFont* const all[] = {fonts.base, fonts.small, fonts.medium, fonts.large, fonts.title};
    ImFont* best = nullptr;
    float bestDistance = 0.0f;
    for (size_t i = 0; i < kUiFontFactors.size(); ++i) {
        if (!all[i]) continue;
        const float distance = std::fabs(fonts.baseSize * kUiFontFactors[i] - pixels);
        if (!best || distance < bestDistance) {
            best = all[i];
            bestDistance = distance;
        }
    }
    return best;
}

void applyUiStyle(ImGuiStyle& style, float scale) {
    // Starting from a default style makes ScaleAllSizes act on the design sizes rather than on
    // sizes already scaled by an earlier call.
    style = ImGuiStyle();
    ImGui::StyleColorsDark(&style);
    style.WindowPadding = ImVec2(22, 18);
    style.WindowRounding = 16;
    style.WindowBorderSize = 1;
    style.WindowTitleAlign = ImVec2(0.5f, 0.5f);
    style.ChildRounding = 14;
    style.PopupRounding = 14;
    style.PopupBorderSize = 1;
    style.FramePadding = ImVec2(14, 9);
    style.FrameRounding = 10;
    style.FrameBorderSize = 0;
    style.ItemSpacing = ImVec2(12, 10);
    style.ItemInnerSpacing = ImVec2(8, 6);
    style.IndentSpacing = 22;
    style.ScrollbarSize = 14;
    style.ScrollbarRounding = 12;
    style.GrabMinSize = 12;
    style.GrabRounding = 10;
    style.TabRounding = 10;

    // The shared blue accent; only its alpha varies between states.
    const auto accent = [](float alpha) { return ImVec4(0.039f, 0.518f, 1.0f, alpha); };
    ImVec4* c = style.Colors;
    c[ImGuiCol_Text] = ImVec4(0.95f, 0.96f, 0.98f, 1.0f);
    c[ImGuiCol_TextDisabled] = ImVec4(0.55f, 0.57f, 0.63f, 1.0f);
    c[ImGuiCol_WindowBg] = ImVec4(0.071f, 0.078f, 0.098f, 0.94f);
    c[ImGuiCol_ChildBg] = ImVec4(0.098f, 0.106f, 0.129f, 0.6f);
    c[ImGuiCol_PopupBg] = ImVec4(0.086f, 0.094f, 0.114f, 0.98f);
    c[ImGuiCol_Border] = ImVec4(1, 1, 1, 0.08f);
    c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_FrameBg] = ImVec4(1, 1, 1, 0.06f);
    c[ImGuiCol_FrameBgHovered] = accent(0.16f);
    c[ImGuiCol_FrameBgActive] = accent(0.28f);
    c[ImGuiCol_TitleBg] = ImVec4(0.055f, 0.06f, 0.078f, 0.98f);
    c[ImGuiCol_TitleBgActive] = ImVec4(0.055f, 0.06f, 0.078f, 0.98f);
    c[ImGuiCol_TitleBgCollapsed] = ImVec4(0.055f, 0.06f, 0.078f, 0.75f);
    c[ImGuiCol_MenuBarBg] = ImVec4(0.055f, 0.06f, 0.078f, 0.98f);
    c[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_ScrollbarGrab] = ImVec4(1, 1, 1, 0.14f);
    c[ImGuiCol_ScrollbarGrabHovered] = ImVec4(1, 1, 1, 0.24f);
    c[ImGuiCol_ScrollbarGrabActive] = accent(1.0f);
    c[ImGuiCol_CheckMark] = accent(1.0f);
    c[ImGuiCol_SliderGrab] = accent(1.0f);
    c[ImGuiCol_SliderGrabActive] = ImVec4(0.243f, 0.616f, 1.0f, 1.0f);
    c[ImGuiCol_Button] = ImVec4(1, 1, 1, 0.08f);
    c[ImGuiCol_ButtonHovered] = accent(0.55f);
    c[ImGuiCol_ButtonActive] = accent(0.85f);
    c[ImGuiCol_Header] = accent(0.32f);
    c[ImGuiCol_HeaderHovered] = accent(0.5f);
    c[ImGuiCol_HeaderActive] = accent(0.7f);
    c[ImGuiCol_Separator] = ImVec4(1, 1, 1, 0.07f);
    c[ImGuiCol_SeparatorHovered] = accent(0.5f);
    c[ImGuiCol_SeparatorActive] = accent(1.0f);
    c[ImGuiCol_ResizeGrip] = ImVec4(1, 1, 1, 0.1f);
    c[ImGuiCol_ResizeGripHovered] = accent(0.5f);
    c[ImGuiCol_ResizeGripActive] = accent(1.0f);
    c[ImGuiCol_TabHovered] = accent(0.55f);
    c[ImGuiCol_Tab] = ImVec4(0.086f, 0.094f, 0.114f, 0.9f);
    c[ImGuiCol_TabActive] = accent(0.65f);
    c[ImGuiCol_TabUnfocused] = ImVec4(0.086f, 0.094f, 0.114f, 0.7f);
    c[ImGuiCol_TabUnfocusedActive] = accent(0.4f);
    c[ImGuiCol_NavHighlight] = accent(1.0f);

    // Scales only the sizes set above, not the colours.
    style.ScaleAllSizes(scale);
}

// Mapping: any negative value is "None", 0..7 a position, 8..15 the same position reversed, and 16
// and up "Button n" with n = source + 1, so 16 reads "Button 17". The widening keeps INT_MAX + 1
// from overflowing.
std::string switchSourceName(int source) {
    static const char* const kPositions[8] = {"LD", "LU", "LL", "LR", "RL", "RR", "RU", "RD"};
    if (source < 0) return tr("None");
    if (source < 8) return kPositions[source];
    if (source < 16) return std::string(kPositions[source - 8]) + " (" + tr("reversed") + ")";
    return std::string(tr("Button")) + " " + std::to_string(int64_t(source) + 1);
}

// For an unknown id the returned pointer is id's own buffer, valid only while id lives unchanged.
const char* airfieldDisplayName(const std::string& id) {
    static const char* const kNames[][2] = {{"base", "City Park"}, {"snow", "Snowy Plains"}, {"road", "Road"},
                                           {"valley", "Green Valley"}, {"lake", "Lakeside"},
                                           {"beach", "Sandy Beach"}};
    for (const auto& entry : kNames)
        if (id == entry[0]) return tr(entry[1]);
    return id.c_str();
}
