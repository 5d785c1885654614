/*
 * Holds the run's graphics values in two globals and fills them from the settings.
 * fixActiveGraphics picks a preset or the user values, and applyNonDedicatedGpuDefault can replace
 * both the settings and the globals with a lighter user level. The graphics_user text converts to
 * and from the 13-field record. The presets are function-local statics, so the references
 * graphicsPreset returns stay valid for the whole run.
 */
#include "app/graphics_settings.h"

#include <cstdio>

#include "app/Settings.h"
#include "app/number_parse.h"

GraphicsSettings activeGraphics{};  // the record's defaults are the High preset
int32_t activeGraphicsLevel = GraphicsHigh;

void fixActiveGraphics(const Settings& settings) {
    int32_t level = settings.graphics;
    if (level < GraphicsLow || level > GraphicsUser) level = GraphicsHigh;
    activeGraphicsLevel = level;
    activeGraphics = level == GraphicsUser ? settings.graphics_user : graphicsPreset(level);
}

bool applyNonDedicatedGpuDefault(bool discreteGpu, bool cpuDevice, Settings& settings) {
    // Nothing changes on a discrete GPU, when the settings named a graphics level, or at Low or
    // Medium; a stored user level is above Medium and is replaced.
    if (discreteGpu || settings.graphicsKeySeen || settings.graphics <= GraphicsMedium) return false;
    GraphicsSettings lighter = graphicsPreset(GraphicsHigh);
    lighter.lighterTerrain = true;
    if (cpuDevice) {
        lighter.antialiasing = 1;
        // Medium's sun and rotor-disc shadow maps: the helicopter's shadow looks the same from the pilot's
        // place, and each map is a quarter of the texels to clear and fill every frame.
        lighter.shadowQuality = graphicsPreset(GraphicsMedium).shadowQuality;
    }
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

const GraphicsSettings& graphicsPreset(int32_t level) {
    static const GraphicsSettings low{1, 512, true, true, 1024, 1024, true, true, 2048, false, false, 600.0f, true};
    static const GraphicsSettings medium{4, 1024, false, false, 2048, 0, true, false, 2048, false, true, 3000.0f, false};
    static const GraphicsSettings high{64, 2048, false, false, 8192, 0, false, false, 4096, true, true, 3000.0f, false};
    switch (level) {
    case GraphicsLow: return low;
    case GraphicsMedium: return medium;
    default: return high;
    }
}

bool parseGraphicsUser(std::string_view value, GraphicsSettings& out) {
    int32_t v[13];
    for (int i = 0; i < 13; ++i) {
        // A comma is required before every number but the first; any text after the thirteenth
        // number is ignored.
        if (i > 0 && !scanChar(value, ',')) return false;
        if (!scanInt(value, v[i])) return false;
    }
    auto clampTo = [](int32_t x, int32_t lo, int32_t hi) { return x > hi ? hi : (x < lo ? lo : x); };
    GraphicsSettings g;
    g.antialiasing = clampTo(v[0], 1, 64);
    g.shadowQuality = static_cast<uint32_t>(clampTo(v[1], 256, 4096));
    g.slowShadows = v[2] != 0;
    g.simpleLighting = v[3] != 0;
    g.modelTextures = clampTo(v[4], 256, 8192);
    // Zero or a negative photo size stays 0 instead of being raised to 256: -5 gives 0, 100 gives
    // 256.
    g.airfieldPhotos = v[5] <= 0 ? 0 : clampTo(v[5], 256, 8192);
    g.lighterTerrain = v[6] != 0;
    g.preRenderedTerrain = v[7] != 0;
    g.terrainShadows = static_cast<uint32_t>(clampTo(v[8], 512, 4096));
    g.animatedSea = v[9] != 0;
    g.rotorDustAndSmoke = v[10] != 0;
    // The range is read as an integer, so the text form carries only whole units.
    g.pilotRange = static_cast<float>(clampTo(v[11], 100, 3000));
    g.simplifiedPilots = v[12] != 0;
    out = g;
    return true;
}

std::string formatGraphicsUser(const GraphicsSettings& g) {
    // The range is written in whole world units; values outside int's range (never stored) are cut.
    const float range = g.pilotRange;
    int32_t wholeRange = 0;
    // Floats outside int32's range are cut here because converting them directly is undefined; a
    // NaN fails range == range and stays 0.
    if (range >= 2147483648.0f) wholeRange = INT32_MAX;
    else if (range < -2147483648.0f) wholeRange = INT32_MIN;
    else if (range == range) wholeRange = static_cast<int32_t>(range);
    char text[160];
    std::snprintf(text, sizeof text, "%d,%u,%d,%d,%d,%d,%d,%d,%u,%d,%d,%d,%d", g.antialiasing, g.shadowQuality,
                  g.slowShadows ? 1 : 0, g.simpleLighting ? 1 : 0, g.modelTextures, g.airfieldPhotos,
                  g.lighterTerrain ? 1 : 0, g.preRenderedTerrain ? 1 : 0, g.terrainShadows, g.animatedSea ? 1 : 0,
                  g.rotorDustAndSmoke ? 1 : 0, wholeRange, g.simplifiedPilots ? 1 : 0);
    return text;
}
