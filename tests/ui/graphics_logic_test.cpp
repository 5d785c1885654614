// The Graphics page's rules and the low-frame-rate advice's measuring and suggestion.
#include <gtest/gtest.h>

#include "app/graphics_settings.h"
#include "ui/graphics_logic.h"

namespace {

// The cases show the rule: the last entry whose size is at most the value. A value above every
// size gives the last entry, below every size gives the first, and 0 counts as larger than any
// size, so shadows pick "Very high" and photos pick "High", which is full size.
TEST(GraphicsComboPreview, LastEntryAtMostTheValueWithZeroAboveEverySize) {
    struct Case {
        const char* what;
        std::span<const GraphicsChoice> entries;
        int value;
        const char* expected;
    } const cases[] = {
        {"exact shadow size", kShadowQualityChoices, 1024, "Medium"},
        {"between sizes takes the lower", kShadowQualityChoices, 3000, "High"},
        {"above every size takes the last", kShadowQualityChoices, 16384, "Very high"},
        {"below every size takes the first", kShadowQualityChoices, 256, "Low"},
        {"0 matches every entry", kShadowQualityChoices, 0, "Very high"},
        {"full-size photos", kAirfieldPhotoChoices, 0, "High"},
        {"2048 photos are not full size", kAirfieldPhotoChoices, 2048, "Low"},
        {"small photos fall back to the first", kAirfieldPhotoChoices, 512, "Low"},
        {"terrain shadows", kTerrainShadowChoices, 4096, "High"},
        {"model textures", kModelTextureChoices, 4096, "High"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.entries[graphicsComboPreview(c.entries, c.value)].name, c.expected) << c.what;
}

TEST(GraphicsMsaa, ChoicesUpToTheDeviceAndTheShownCount) {
    // The choices are 1, 2, 4 and 8 up to the device maximum.
    EXPECT_EQ(msaaChoices(8), (std::vector<int>{1, 2, 4, 8}));
    EXPECT_EQ(msaaChoices(4), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(msaaChoices(1), (std::vector<int>{1}));
    // A stored count above the maximum is shown as the maximum, and 0 is shown as 1.
    EXPECT_EQ(msaaShown(64, 8), 8);  // previews "8x" and marks the 8x item
    EXPECT_EQ(msaaShown(2, 8), 2);
    EXPECT_EQ(msaaShown(1, 8), 1);
    EXPECT_EQ(msaaShown(0, 8), 1);   // counts as off
}

TEST(GraphicsRestart, ComparesTheFormattedValuesAndTheGpu) {
    const GraphicsSettings high = graphicsPreset(GraphicsHigh);
    const GraphicsSettings medium = graphicsPreset(GraphicsMedium);
    // Every case below compares against the active preset `high`, with "Fast Card" both as the GPU
    // in use and as the automatic choice.
    const std::vector<GpuChoice> gpus = {{"Fast Card", 2}, {"Slow Chip", 1}};
    GraphicsSettings user = high;
    // The restart check compares formatted values, so a difference that rounding hides does not
    // count.
    user.pilotRange = 3000.4f;  // the same in whole units
    GraphicsSettings heavier = high;
    heavier.antialiasing = 4;
    struct Case {
        const char* what;
        int level;
        GraphicsSettings user;
        std::string gpuSetting;
        std::vector<GpuChoice> choices;
        bool expected;
    } const cases[] = {
        {"the level in force", GraphicsHigh, high, "", gpus, false},
        {"another preset", GraphicsMedium, high, "", gpus, true},
        {"user values equal to the active ones", GraphicsUser, user, "", gpus, false},
        {"user values that differ", GraphicsUser, heavier, "", gpus, true},
        {"another listed GPU", GraphicsHigh, high, "Slow Chip", gpus, true},
        {"the GPU in use named", GraphicsHigh, high, "Fast Card", gpus, false},
        {"an unlisted GPU counts as automatic", GraphicsHigh, high, "Gone Card", gpus, false},
        {"no GPU list ignores the GPU", GraphicsHigh, high, "Slow Chip", {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(graphicsRestartNeeded(c.level, c.user, high, c.gpuSetting, c.choices, "Fast Card", "Fast Card"),
                  c.expected)
            << c.what;
    // Choosing High while Medium is active needs a restart.
    EXPECT_TRUE(graphicsRestartNeeded(GraphicsHigh, high, medium, "", gpus, "Fast Card", "Fast Card"));
    // An unlisted GPU setting resolves to the GPU in use; a listed one stays as named.
    EXPECT_EQ(gpuChosenNow("Gone Card", gpus, "Fast Card"), "Fast Card");
    EXPECT_EQ(gpuChosenNow("Slow Chip", gpus, "Fast Card"), "Slow Chip");
    // The trailing space makes the name unlisted.
    EXPECT_FALSE(gpuNameListed("Slow Chip ", gpus));  // byte for byte, length included
}

TEST(FpsAdviceSuggestion, OneLevelDownAndUserByWeight) {
    // Presets step one level down; Low and an unknown level such as 7 have nothing below and give
    // -1.
    EXPECT_EQ(fpsAdviceSuggestion(GraphicsLow, {}), -1);
    EXPECT_EQ(fpsAdviceSuggestion(GraphicsMedium, {}), GraphicsLow);
    EXPECT_EQ(fpsAdviceSuggestion(GraphicsHigh, {}), GraphicsMedium);
    EXPECT_EQ(fpsAdviceSuggestion(7, {}), -1);
    GraphicsSettings light;
    light.antialiasing = 4;
    light.shadowQuality = 1024;
    light.lighterTerrain = true;
    light.animatedSea = false;
    light.modelTextures = 2048;
    light.terrainShadows = 2048;
    // These light User values count as Low.
    EXPECT_EQ(fpsAdviceSuggestion(GraphicsUser, light), GraphicsLow);
    const auto heavier = [&](auto change) {
        GraphicsSettings g = light;
        change(g);
        return fpsAdviceSuggestion(GraphicsUser, g);
    };
    // Any one of these six heavier values on its own moves the suggestion to Medium.
    EXPECT_EQ(heavier([](GraphicsSettings& g) { g.antialiasing = 8; }), GraphicsMedium);
    EXPECT_EQ(heavier([](GraphicsSettings& g) { g.shadowQuality = 2048; }), GraphicsMedium);
    EXPECT_EQ(heavier([](GraphicsSettings& g) { g.lighterTerrain = false; }), GraphicsMedium);
    EXPECT_EQ(heavier([](GraphicsSettings& g) { g.animatedSea = true; }), GraphicsMedium);
    EXPECT_EQ(heavier([](GraphicsSettings& g) { g.modelTextures = 4096; }), GraphicsMedium);
    EXPECT_EQ(heavier([](GraphicsSettings& g) { g.terrainShadows = 4096; }), GraphicsMedium);
    // Turning simplified pilots off does not change the suggestion.
    EXPECT_EQ(heavier([](GraphicsSettings& g) { g.simplifiedPilots = false; }), GraphicsLow);
}

// Feeds frames of dt seconds until `seconds` have passed; true when the advice came up.
bool run(FpsAdviceState& s, const FpsAdviceFrame& f, float dt, float seconds) {
    // Stops at the frame that shows the advice, so the state is left as that frame set it.
    for (float t = 0.0f; t < seconds && !s.shown; t += dt) measureFpsAdvice(s, f, dt);
    return s.shown;
}

TEST(FpsAdviceMeasure, SettlesEightSecondsThenAveragesTwentySecondWindows) {
    FpsAdviceState s;
    const FpsAdviceFrame f;
    // 8 s of settling, then a 20 s window at 20 fps.
    EXPECT_FALSE(run(s, f, 0.05f, 27.5f));
    EXPECT_TRUE(run(s, f, 0.05f, 1.0f));
    EXPECT_NEAR(s.measuredFps, 20.0f, 0.01f);
    // slideIn is 0 at the moment the advice is shown.
    EXPECT_EQ(s.slideIn, 0.0f);
    // Shown: measuring stops.
    const int frames = s.windowFrames;
    // Once the advice is shown, further frames are not counted.
    measureFpsAdvice(s, f, 0.05f);
    EXPECT_EQ(s.windowFrames, frames);
}

TEST(FpsAdviceMeasure, ExactlyThirtyStaysQuietJustBelowRaises) {
    FpsAdviceState s;
    // Without settling, the first frame already counts in the window.
    s.settleDelay = 0.0f;
    const FpsAdviceFrame f;
    // 600 frames in exactly 20.0 s (steps that add up without rounding).
    for (int i = 0; i < 560; ++i) measureFpsAdvice(s, f, 0.03125f);
    for (int i = 0; i < 40; ++i) measureFpsAdvice(s, f, 0.0625f);
    EXPECT_FALSE(s.shown);
    EXPECT_EQ(s.windowFrames, 0);  // the window closed and started again
    EXPECT_EQ(s.windowTime, 0.0f);
    // At 29.9 fps a full window raises it.
    EXPECT_TRUE(run(s, f, 1.0f / 29.9f, 20.1f));
    EXPECT_NEAR(s.measuredFps, 29.9f, 0.05f);
}

TEST(FpsAdviceMeasure, IneligibleFramesNeverCountAndRestartTheWindow) {
    struct Case {
        const char* what;
        FpsAdviceFrame frame;
    };
    // Each frame differs from the default frame in a single field.
    FpsAdviceFrame unfocused, loading, reloading, welcome, cap30, slowDisplay, low, off;
    unfocused.focused = false;
    loading.modelLoaded = false;
    reloading.reloadsIdle = false;
    welcome.firstStart = true;
    cap30.fpsCap = 30;
    slowDisplay.vsync = true;
    slowDisplay.refreshHz = 30;
    low.level = 0;
    off.adviceEnabled = false;
    for (const Case& c : {Case{"unfocused", unfocused}, Case{"model not loaded", loading},
                          Case{"reload pending", reloading}, Case{"first start", welcome}, Case{"cap 30", cap30},
                          Case{"30 Hz display with VSync", slowDisplay}, Case{"level Low", low},
                          Case{"advice off", off}}) {
        FpsAdviceState s;
        // At 10 fps, 120 s would raise the advice several times over for an eligible frame.
        EXPECT_FALSE(run(s, c.frame, 0.1f, 120.0f)) << c.what;
        EXPECT_EQ(s.windowFrames, 0) << c.what;
    }
    // A 30 Hz display without VSync and an unknown refresh rate do not block.
    FpsAdviceFrame noVsync = slowDisplay, unknown = slowDisplay;
    noVsync.vsync = false;
    unknown.refreshHz = 0;
    FpsAdviceState a, b;
    // 40 s at 10 fps covers 8 s of settling and a 20 s window.
    EXPECT_TRUE(run(a, noVsync, 0.1f, 40.0f));
    EXPECT_TRUE(run(b, unknown, 0.1f, 40.0f));
    // "Not now" ends it for the run.
    FpsAdviceState dismissed;
    dismissed.dismissedThisRun = true;
    EXPECT_FALSE(run(dismissed, FpsAdviceFrame{}, 0.1f, 60.0f));
}

TEST(FpsAdviceMeasure, AStallRestartsTheWindowAndTheDelay) {
    FpsAdviceState s;
    s.settleDelay = 0.0f;
    const FpsAdviceFrame f;
    run(s, f, 0.05f, 15.0f);
    EXPECT_GT(s.windowFrames, 0);
    // After the stall the window is empty again and settling restarts at 3 s.
    measureFpsAdvice(s, f, 1.0f);  // a frame of 1.0 s is a stall
    EXPECT_EQ(s.windowFrames, 0);
    EXPECT_EQ(s.windowTime, 0.0f);
    EXPECT_EQ(s.settleDelay, 3.0f);
    FpsAdviceState longDelay;
    longDelay.settleDelay = 6.0f;
    // A stall never shortens a settleDelay that is already longer.
    measureFpsAdvice(longDelay, FpsAdviceFrame{}, 2.0f);
    EXPECT_EQ(longDelay.settleDelay, 6.0f);  // never shortened
}

TEST(FpsAdviceSlide, EasesInOverFourTenthsOfASecond) {
    FpsAdviceState s;
    float previous = 0.0f;
    for (int i = 1; i <= 24; ++i) {
        // 24 frames of 1/60 s make 0.4 s; the value must rise on every frame and end at 1.
        const float e = advanceFpsAdviceSlide(s, 1.0f / 60.0f);
        EXPECT_GT(e, previous);
        previous = e;
    }
    EXPECT_NEAR(previous, 1.0f, 1e-5f);
    // Further time keeps it at 1.
    EXPECT_NEAR(advanceFpsAdviceSlide(s, 1.0f), 1.0f, 1e-6f);
    FpsAdviceState half;
    // Half of the 0.4 s gives 0.75, not 0.5, so the slide eases out.
    EXPECT_NEAR(advanceFpsAdviceSlide(half, 0.2f), 0.75f, 1e-6f);
}

}  // namespace
