/*
 * Applies the Graphics page's rules without drawing anything. A combo preview picks an entry by
 * the page's order, where 0 ranks above every size. A level resolves to a preset or to the user
 * values, and the restart test compares those values and the GPU a start would pick against the
 * active ones. The low-frame-rate advice keeps one module-wide FpsAdviceState: measureFpsAdvice
 * runs once a frame and counts 20 s windows after a settle delay, then sets shown and resets
 * slideIn for advanceFpsAdviceSlide to ease.
 */
#include "ui/graphics_logic.h"

#include <algorithm>

#include "app/graphics_settings.h"

namespace {
// The one advice state that fpsAdviceState hands out; resetFpsAdviceState overwrites it with
// defaults.
FpsAdviceState g_advice;

// Entry value e is at most value v in the page's order, where 0 stands above every other size.
bool entryAtMost(int e, int v) {
    // A value of 0 accepts every entry, so the preview lands on the last one; e.g. airfield photos
    // at 0 preview "High".
    if (v == 0) return true;
    // An entry of 0 outranks any non-zero value, so a value of 1024 never matches the airfield
    // photos' 0 entry.
    if (e == 0) return false;
    return e <= v;
}
}  // namespace

size_t graphicsComboPreview(std::span<const GraphicsChoice> entries, int value) {
    // Starts at 0 so the first entry is previewed when none matches; e.g. a shadow value of 300
    // shows "Low".
    size_t found = 0;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entryAtMost(entries[i].value, value)) found = i;
    return found;
}

const GraphicsSettings& graphicsValuesOfLevel(int level, const GraphicsSettings& user) {
    return level == 3 ? user : graphicsPreset(level);
}

bool gpuNameListed(const std::string& name, const std::vector<GpuChoice>& choices) {
    return std::any_of(choices.begin(), choices.end(), [&](const GpuChoice& c) { return c.name == name; });
}

std::string gpuChosenNow(const std::string& gpuSetting, const std::vector<GpuChoice>& choices,
                         const std::string& automaticName) {
    // A setting that names no listed GPU, including an empty one, resolves to automaticName.
    return gpuNameListed(gpuSetting, choices) ? gpuSetting : automaticName;
}

bool graphicsRestartNeeded(int level, const GraphicsSettings& user, const GraphicsSettings& active,
                           const std::string& gpuSetting, const std::vector<GpuChoice>& choices,
                           const std::string& automaticName, const std::string& gpuInUse) {
    // Two sets of values count as equal exactly when they format to the same graphics_user text.
    if (formatGraphicsUser(graphicsValuesOfLevel(level, user)) != formatGraphicsUser(active)) return true;
    // With no GPUs listed the GPU choice is ignored, so only the values can require a restart.
    return !choices.empty() && gpuChosenNow(gpuSetting, choices, automaticName) != gpuInUse;
}

std::vector<int> msaaChoices(int maxMsaa) {
    std::vector<int> choices{1};
    // Powers of two up to the limit, capped at 64; e.g. a limit of 8 gives {1, 2, 4, 8}, 6 gives
    // {1, 2, 4}, and below 2 only {1}.
    for (int n = 2; n <= maxMsaa && n <= 64; n *= 2) choices.push_back(n);
    return choices;
}

int msaaShown(int wanted, int maxMsaa) {
    const int m = std::min(wanted, maxMsaa);
    // e.g. wanted 8 with a limit of 4 shows 4; wanted 0, or a limit of 0, shows 1 (off).
    return m > 1 ? m : 1;
}

int fpsAdviceSuggestion(int level, const GraphicsSettings& user) {
    switch (level) {
        case 1: return 0;
        case 2: return 1;
        case 3: {
            // Any one User value past these thresholds makes the suggestion Medium (1) instead of
            // Low (0).
            const bool heavier = user.antialiasing > 4 || user.shadowQuality > 1024 || !user.lighterTerrain ||
                                 user.animatedSea || user.modelTextures > 2048 || user.terrainShadows > 2048;
            return heavier ? 1 : 0;
        }
        default: return -1;
    }
}

bool fpsAdviceFrameEligible(const FpsAdviceFrame& frame, float dt) {
    if (!frame.focused || !frame.modelLoaded || !frame.reloadsIdle || frame.firstStart) return false;
    // Written as !(dt < 1) so a NaN dt is rejected along with hitches of a second or more.
    if (!(dt < 1.0f)) return false;
    // A deliberately low cap or a slow display would raise the advice for nothing.
    if (frame.fpsCap >= 1 && frame.fpsCap <= 39) return false;
    // A refresh rate of 0 is not treated as slow, so it does not disqualify the frame.
    if (frame.vsync && frame.refreshHz >= 1 && frame.refreshHz <= 39) return false;
    return true;
}

void measureFpsAdvice(FpsAdviceState& s, const FpsAdviceFrame& frame, float dt) {
    if (!frame.adviceEnabled || s.dismissedThisRun || s.shown) return;
    // Low has nothing lower to suggest, and levels outside 1..3 are never measured.
    if (frame.level < 1 || frame.level > 3) return;
    if (!fpsAdviceFrameEligible(frame, dt)) {
        s.windowTime = 0.0f;
        s.windowFrames = 0;
        // Any ineligible frame drops the partial window and requires at least 3 s of eligible
        // frames before counting restarts; a longer pending delay is kept.
        s.settleDelay = std::max(3.0f, s.settleDelay);
        return;
    }
    if (s.settleDelay > 0.0f) {
        s.settleDelay -= dt;
        return;
    }
    s.windowFrames += 1;
    s.windowTime += dt;
    if (s.windowTime >= 20.0f) {
        // e.g. 550 frames in 20.02 s average about 27.5, which is below 30, so the advice is
        // raised.
        const float average = float(s.windowFrames) / s.windowTime;
        if (average < 30.0f) {
            s.measuredFps = average;
            s.shown = true;
            s.slideIn = 0.0f;
        }
        // A window averaging 30 or more is discarded and a fresh one starts at once, with no new
        // settle delay.
        s.windowTime = 0.0f;
        s.windowFrames = 0;
    }
}

float advanceFpsAdviceSlide(FpsAdviceState& s, float dt) {
    // At 2.5 per second the slide reaches 1 after 0.4 s; e.g. dt 0.1 from 0 gives 0.25.
    s.slideIn = std::min(1.0f, s.slideIn + 2.5f * dt);
    const float rest = 1.0f - s.slideIn;
    // Ease-out 1 - (1 - t)^2: slideIn 0.25 returns 0.4375, and 0.5 returns 0.75.
    return 1.0f - rest * rest;
}

FpsAdviceState& fpsAdviceState() { return g_advice; }

void resetFpsAdviceState() { g_advice = FpsAdviceState{}; }
