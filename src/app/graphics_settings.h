#pragma once
// Graphics levels, their presets, the graphics_user text form and the copy of the graphics values
// fixed for the whole run. They belong to the settings: the world and the shell read them as well as
// the renderer, without linking Vulkan.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/GraphicsSettings.h"

struct Settings;

// Graphics levels as stored in the `graphics` setting.
enum GraphicsLevel : int32_t {
    GraphicsLow = 0,
    GraphicsMedium = 1,
    GraphicsHigh = 2,
    GraphicsUser = 3,
};

// The values in effect for this run; written only during start-up, read by everything that draws.
extern GraphicsSettings activeGraphics;
// The level `activeGraphics` came from (0..3).
extern int32_t activeGraphicsLevel;

// The Low, Medium or High preset for level 0, 1 or 2; any other level gives High.
const GraphicsSettings& graphicsPreset(int32_t level);

// Fixes `activeGraphics` and `activeGraphicsLevel` from `Settings` graphics: a preset, or
// graphics_user at level 3; a level outside 0..3 counts as High (the setting keeps its value).
void fixActiveGraphics(const Settings& settings);

// The default for a GPU that is not a dedicated one. When the device is not discrete, no graphics
// key was read and the level is above Medium: `Settings` goes to the user level with the High preset
// plus lighter terrain, and `activeGraphics` becomes a copy of it. Nothing is saved. Returns true
// when it applied; the caller then loads the airfield again and logs the change. On a CPU device (a
// software renderer, where every sample is shaded on the processor) the default is also single-sample
// with the Medium preset's shadow quality.
bool applyNonDedicatedGpuDefault(bool discreteGpu, bool cpuDevice, Settings& settings);

// Parses a graphics_user value: 13 integers joined by commas, each clamped to its range. Returns
// false and leaves `out` unchanged when fewer than 13 numbers can be read.
bool parseGraphicsUser(std::string_view value, GraphicsSettings& out);

// The graphics_user text of the values: "%d,%u,%d,%d,%d,%d,%d,%d,%u,%d,%d,%d,%d".
std::string formatGraphicsUser(const GraphicsSettings& g);

// Puts `activeGraphics` back to the High preset at level 2; for tests.
void resetActiveGraphics();
