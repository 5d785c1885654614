/*
 * Keeps the renderer's active graphics record and level: fixActiveGraphics derives them from the
 * settings, applyNonDedicatedGpuDefault may swap them for a custom High with lighter terrain, and
 * resetActiveGraphics restores High.
 */
#include "render/graphics_settings.h"

#include "app/Settings.h"

GraphicsSettings activeGraphics{};  // the record's defaults are the High preset
int32_t activeGraphicsLevel = GraphicsHigh;

void fixActiveGraphics(const Settings& settings) {
    int32_t level = settings.graphics;
    // A stored level outside Low..User falls back to High.
    if (level < GraphicsLow || level > GraphicsUser) level = GraphicsHigh;
    activeGraphicsLevel = level;
    activeGraphics = level == GraphicsUser ? settings.graphics_user : graphicsPreset(level);
}

bool applyNonDedicatedGpuDefault(bool discreteGpu, Settings& settings) {
    if (discreteGpu || settings.graphicsKeySeen || settings.graphics <= GraphicsMedium) return false;
    GraphicsSettings lighter = graphicsPreset(GraphicsHigh);
    lighter.lighterTerrain = true;
    settings.graphics = GraphicsUser;
    settings.graphics_user = lighter;
    activeGraphics = lighter;
    activeGraphicsLevel = GraphicsUser;
    return true;
}

void resetActiveGraphics() {
    activeGraphics = graphicsPreset(GraphicsHigh);
    activeGraphicsLevel = GraphicsHigh;
}
