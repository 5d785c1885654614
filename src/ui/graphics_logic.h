#pragma once
// The rules of the Graphics page and the low-frame-rate advice, apart from drawing: combo previews,
// the values of a level, the restart test, the MSAA choices, and the advice's measuring and suggestion.
#include <array>
#include <span>
#include <string>
#include <vector>

#include "app/GraphicsSettings.h"
#include "render/GpuChoice.h"
#include "ui/FpsAdviceFrame.h"
#include "ui/FpsAdviceState.h"
#include "ui/GraphicsChoice.h"

// Detail-level names and tooltips (English), by level 0 Low .. 3 User.
inline constexpr std::array<const char*, 4> kGraphicsLevelNames = {"Low", "Medium", "High", "User"};
inline constexpr std::array<const char*, 4> kGraphicsLevelTips = {
    "The fastest - for older computers and integrated graphics.",
    "Balanced look and speed.",
    "The best look - for a dedicated graphics card.",
    "Your own choice of each setting below.",
};
// Frame-rate limits offered, frames per second; 0 = unlimited.
inline constexpr std::array<int, 9> kFpsLimits = {0, 30, 60, 75, 90, 120, 144, 165, 240};
// The choices of the User values' combos (texels; airfield photos 0 = full size).
inline constexpr std::array<GraphicsChoice, 4> kShadowQualityChoices = {
    {{512, "Low"}, {1024, "Medium"}, {2048, "High"}, {4096, "Very high"}}};
inline constexpr std::array<GraphicsChoice, 4> kModelTextureChoices = {
    {{1024, "Low"}, {2048, "Medium"}, {4096, "High"}, {8192, "Very high"}}};
inline constexpr std::array<GraphicsChoice, 2> kAirfieldPhotoChoices = {{{1024, "Low"}, {0, "High"}}};
inline constexpr std::array<GraphicsChoice, 2> kTerrainShadowChoices = {{{2048, "Low"}, {4096, "High"}}};

// The entry a combo previews for value: the last whose value is at most it, where an entry of 0
// counts as larger than any non-zero value and a value of 0 matches every entry; the first entry
// when none matches.
size_t graphicsComboPreview(std::span<const GraphicsChoice> entries, int value);
// The values a level stands for: the preset of 0..2, the user values at 3.
const GraphicsSettings& graphicsValuesOfLevel(int level, const GraphicsSettings& user);
// True when name names one of the listed GPUs (byte for byte).
bool gpuNameListed(const std::string& name, const std::vector<GpuChoice>& choices);
// The GPU a start would take now: the `gpu` setting when it names a listed GPU, else the automatic one.
std::string gpuChosenNow(const std::string& gpuSetting, const std::vector<GpuChoice>& choices,
                         const std::string& automaticName);
// True when the values of the chosen level differ from the active ones (compared as graphics_user
// texts) or, with GPUs listed, the GPU a start would take differs from the one in use.
bool graphicsRestartNeeded(int level, const GraphicsSettings& user, const GraphicsSettings& active,
                           const std::string& gpuSetting, const std::vector<GpuChoice>& choices,
                           const std::string& automaticName, const std::string& gpuInUse);
// The MSAA choices for a device limit: 1 (off), then 2, 4, 8, ... up to the limit.
std::vector<int> msaaChoices(int maxMsaa);
// The MSAA count the page shows for a wanted count: min(wanted, limit), 1 when that is 1 or less.
int msaaShown(int wanted, int maxMsaa);

// The level the advice suggests from `level`: Medium -> Low, High -> Medium, User -> Medium when the
// user values are heavier than Medium in any respect, else Low; -1 at any other level.
int fpsAdviceSuggestion(int level, const GraphicsSettings& user);
// Whether a frame of dt seconds counts towards the measurement.
bool fpsAdviceFrameEligible(const FpsAdviceFrame& frame, float dt);
// One user-interface frame of the measurement: counts eligible frames over 20 s windows after the
// settle delay and raises the advice (shown) when a window averages below 30 frames per second.
// Does nothing while the advice is off, dismissed or shown, or at level Low.
void measureFpsAdvice(FpsAdviceState& state, const FpsAdviceFrame& frame, float dt);
// Advances the slide-in by dt seconds (0.4 s in all) and returns its eased value 0..1.
float advanceFpsAdviceSlide(FpsAdviceState& state, float dt);

// The advice's module state.
FpsAdviceState& fpsAdviceState();
// Back to the start of a run. For tests.
void resetFpsAdviceState();
