// Brings the renderer up on a generated airfield the way the program does and looks around it: the
// land with the sky above, the water where the world has some, the pre-rendered landscape, and
// airfield changes between generated and photo airfields through the reload handshake; or, at one
// graphics level, visits airfields of both kinds through the reload handshake and looks at each. Run
// from the program's folder under an X server, with HOME holding a settings file naming the first
// airfield (and the level).
// Usage: airfield_roundtrip views | baked | wind | switch <photo airfield> <generated airfield>
//        airfield_roundtrip tour low|medium|high|simple <first airfield> <airfield>...
// Prints "shot: <label> <png>" per screenshot, one line per failed check and "airfields: PASS".
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <cmath>
#include <filesystem>
#include <set>
#include <cstdio>
#include <string>
#include <vector>

#include <SDL.h>

#include "e2e_window.h"
#include "app/entry/ProgramRecords.h"
#include "app/entry/ReloadState.h"
#include "app/entry/configuration.h"
#include "app/graphics_settings.h"
#include "app/settings_store.h"
#include "capture/screenshot.h"
#include "render/HelloTriangleApplication.h"
#include "render/renderer.h"
#include "world/terrain.h"

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 540;

void frames(int n) {
    for (int i = 0; i < n; ++i) renderFrame();
}

struct Mean {
    double r = 0, g = 0, b = 0;
    double brightness() const { return (r + g + b) / 3.0; }
};

// Mean colour (sRGB bytes) of the rows from y0 to y1 (fractions of the height), middle 80 % of the width.
Mean regionMean(const unsigned char* px, int w, int h, double y0, double y1) {
    Mean m;
    long n = 0;
    for (int y = int(y0 * h); y < int(y1 * h); ++y)
        for (int x = w / 10; x < w - w / 10; ++x) {
            const unsigned char* p = px + (size_t(y) * w + x) * 4;
            m.r += p[0];
            m.g += p[1];
            m.b += p[2];
            ++n;
        }
    if (n > 0) {
        m.r /= n;
        m.g /= n;
        m.b /= n;
    }
    return m;
}

std::string describe(const Mean& m) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.0f, %.0f, %.0f)", m.r, m.g, m.b);
    return text;
}

// What a region should look like.
enum class Expect { Sky, Ground, Snow, Water, Landscape };

const char* expectName(Expect e) {
    switch (e) {
        case Expect::Sky: return "sky";
        case Expect::Ground: return "ground";
        case Expect::Snow: return "snow";
        case Expect::Water: return "water";
        case Expect::Landscape: return "landscape";
    }
    return "?";
}

bool plausible(const Mean& m, Expect e) {
    switch (e) {
        case Expect::Sky: return m.b >= m.r && m.brightness() > 90.0 && m.brightness() < 250.0;
        case Expect::Ground: return m.b < std::max(m.r, m.g) && m.brightness() > 25.0 && m.brightness() < 220.0;
        case Expect::Snow: return m.brightness() > 170.0 && std::min({m.r, m.g, m.b}) > 150.0;
        case Expect::Water: return m.b >= m.r && m.brightness() > 15.0 && m.brightness() < 230.0;
        case Expect::Landscape: return m.brightness() > 25.0 && m.brightness() < 240.0;  // land or sky
    }
    return false;
}

// Takes a screenshot of the next frames and decodes it (RGBA); empty when none was written.
std::vector<unsigned char> screenshot(const std::string& label, int& w, int& h) {
    // The screenshot is found as the new picture on the Desktop (the user interface takes the
    // writer's result for its note).
    const std::string desktop = std::string(std::getenv("HOME") ? std::getenv("HOME") : ".") + "/Desktop";
    std::set<std::string> before;
    std::error_code error;
    for (const auto& e : std::filesystem::directory_iterator(desktop, error)) before.insert(e.path().string());
    app.readback.screenshotCountdown = 2;
    frames(6);
    ScreenshotResult result;
    pollScreenshotResult(result);
    for (int i = 0; i < 1000 && result.path.empty(); ++i) {
        for (const auto& e : std::filesystem::directory_iterator(desktop, error))
            if (!before.count(e.path().string()) && e.path().extension() == ".png") result.path = e.path().string();
        if (result.path.empty()) SDL_Delay(10);
    }
    joinScreenshotWriter();  // the writer finishes the file it has named
    check(!result.path.empty(), label + ": a screenshot is written");
    if (result.path.empty()) return {};
    std::printf("shot: %s %s\n", label.c_str(), result.path.c_str());
    int channels = 0;
    unsigned char* px = stbi_load(result.path.c_str(), &w, &h, &channels, 4);
    check(px != nullptr && w > 0 && h > 0, label + ": the screenshot decodes");
    if (!px) return {};
    std::vector<unsigned char> pixels(px, px + size_t(w) * size_t(h) * 4);
    stbi_image_free(px);
    return pixels;
}

// Looks from eye at target (the helicopter parked far behind the pilot), takes a screenshot and
// checks its top band and its bottom band; the picture (RGBA, empty when none was written).
std::vector<unsigned char> look(ProgramRecords& r, const std::string& label, const glm::vec3& eye,
                                const glm::vec3& target, Expect top, Expect bottom) {
    r.camera.eye = eye;
    r.heli.lookAt = target;
    r.heli.position = eye - (target - eye) * 4.0f + glm::vec3(0.0f, -2.0f, 0.0f);
    frames(4);
    int w = 0, h = 0;
    const std::vector<unsigned char> px = screenshot(label, w, h);
    if (px.empty()) return px;
    const Mean upper = regionMean(px.data(), w, h, 0.10, 0.22);
    const Mean lower = regionMean(px.data(), w, h, 0.80, 0.95);
    std::printf("%s: top %s, bottom %s\n", label.c_str(), describe(upper).c_str(), describe(lower).c_str());
    check(plausible(upper, top), label + ": the top band " + describe(upper) + " looks like " + expectName(top));
    check(plausible(lower, bottom), label + ": the bottom band " + describe(lower) + " looks like " + expectName(bottom));
    std::fflush(stdout);
    return px;
}

// A point under water near the water map's centre, searched outwards on a grid; false when none.
bool findWater(glm::vec3& point) {
    const glm::vec2 centre = app.terrain.waterMapCentre;
    const float level = app.terrain.waterLevel;
    for (float radius = 0.0f; radius <= 400.0f; radius += 10.0f)
        for (int k = 0; k < 32; ++k) {
            const float a = float(k) * 6.2831853f / 32.0f;
            const float x = centre.x + radius * std::cos(a);
            const float z = centre.y + radius * std::sin(a);
            // Well inside the water: its neighbours are under water too.
            bool wet = true;
            for (float dx : {-6.0f, 0.0f, 6.0f})
                for (float dz : {-6.0f, 0.0f, 6.0f}) wet = wet && getTerrainHeight(x + dx, z + dz) < level - 0.3f;
            if (wet) {
                point = glm::vec3(x, level, z);
                return true;
            }
        }
    return false;
}

// A horizontal direction in which the ground stays above the water and below the eye's line of
// sight for the first 300 units: open land.
glm::vec3 landDirection(const glm::vec3& eye) {
    const float level = app.terrain.waterPresent ? app.terrain.waterLevel : -1e9f;
    glm::vec3 best(1.0f, 0.0f, 0.0f);
    float bestScore = -1e9f;
    for (int k = 0; k < 32; ++k) {
        const float a = float(k) * 6.2831853f / 32.0f;
        const glm::vec3 d(std::cos(a), 0.0f, std::sin(a));
        float lowest = 1e9f, highest = -1e9f;
        for (float s = 4.0f; s <= 300.0f; s += 4.0f) {
            const float h = getTerrainHeight(eye.x + d.x * s, eye.z + d.z * s);
            if (s <= 80.0f) lowest = std::min(lowest, h);
            highest = std::max(highest, h - s * 0.1f);  // what rises into the upper part of the view
        }
        const float score = (lowest > level + 0.5f ? 0.0f : -1000.0f) - highest;
        if (score > bestScore) {
            bestScore = score;
            best = d;
        }
    }
    return best;
}

// Mean difference per colour byte of two equal-sized pictures over their lower half (the ground).
double groundDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int w, int h) {
    if (a.size() != b.size() || a.empty()) return -1.0;
    double sum = 0.0;
    size_t n = 0;
    for (size_t i = size_t(w) * size_t(h / 2) * 4; i < a.size(); ++i) {
        if (i % 4 == 3) continue;
        sum += std::abs(int(a[i]) - int(b[i]));
        ++n;
    }
    return n ? sum / double(n) : -1.0;
}

// The grass in front of the pilot with a strong mean wind just switched on (its faded output still
// nothing), twice, then with the wind faded in: the grass sways only once the wind has faded in.
void windFade(ProgramRecords& r, const std::string& label) {
    const glm::vec3 eye(0.0f, getTerrainHeight(0.0f, 0.0f) + 1.7f, 0.0f);
    const glm::vec3 d = landDirection(eye);
    r.camera.eye = eye;
    r.heli.lookAt = eye + d * 6.0f + glm::vec3(0.0f, -3.0f, 0.0f);
    r.heli.position = eye - d * 30.0f;
    WindState& wind = r.heli.wind;
    wind.running = true;
    wind.speed = 14.0f;  // the mean, the same in every shot
    wind.direction = 0.3f;
    wind.outDirection = 0.3f;
    wind.outSpeed = 0.0f;
    frames(4);
    int w = 0, h = 0;
    const std::vector<unsigned char> calmA = screenshot(label + " wind switched on", w, h);
    const std::vector<unsigned char> calmB = screenshot(label + " wind switched on, later", w, h);
    wind.outSpeed = 14.0f;
    frames(4);
    const std::vector<unsigned char> windy = screenshot(label + " wind faded in", w, h);
    const double still = groundDifference(calmA, calmB, w, h);
    const double swayed = groundDifference(calmA, windy, w, h);
    std::printf("%s: ground changes by %.2f while faded out, by %.2f once faded in\n", label.c_str(), still, swayed);
    check(still >= 0.0 && swayed > 1.0 && swayed > 4.0 * still,
          label + ": the grass sways only once the wind has faded in");
}

std::vector<unsigned char> landAndSky(ProgramRecords& r, const std::string& label, Expect ground = Expect::Ground) {
    const glm::vec3 eye(0.0f, getTerrainHeight(0.0f, 0.0f) + 1.7f, 0.0f);
    const glm::vec3 d = landDirection(eye);
    // Slightly up: the ground fills the bottom of the picture, the sky above the trees its top.
    return look(r, label + " land", eye, eye + d * 100.0f + glm::vec3(0.0f, 8.0f, 0.0f), Expect::Sky, ground);
}

// Every side face of the baked cube holds its part of the landscape: a level view along each
// horizontal axis has that face in both bands, and an empty face is black.
void bakedSides(ProgramRecords& r, const std::string& label) {
    const glm::vec3 eye(0.0f, getTerrainHeight(0.0f, 0.0f) + 1.7f, 0.0f);
    const glm::vec3 axes[4] = {{1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -1.0f}};
    const char* const names[4] = {"+x", "-x", "+z", "-z"};
    for (int i = 0; i < 4; ++i)
        look(r, label + " " + names[i], eye, eye + axes[i] * 100.0f, Expect::Landscape, Expect::Landscape);
}

void reload(ProgramRecords& r, const ConfigSteps& steps, int32_t& state, const std::string& label) {
    state = ReloadRequested;
    serviceReloads(r, steps);
    check(state == ReloadReloaded, label + ": the frame loop re-read the configuration");
    state = ReloadLoadingScreen;
    app.frameControl.sceneReady = false;
    frames(1);
    frames(1);
    check(state == ReloadIdle && app.frameControl.sceneReady, label + ": the graphics are rebuilt");
    frames(3);
    check(!isRenderLoopStopped(), label + ": frames go on");
}

// The graphics level named on the command line (a preset, or "simple": the user level with simple
// lighting) is the one in use.
void checkLevel(const std::string& level) {
    const int32_t presets[] = {GraphicsLow, GraphicsMedium, GraphicsHigh};
    const char* const names[] = {"low", "medium", "high"};
    for (int i = 0; i < 3; ++i)
        if (level == names[i]) {
            const GraphicsSettings& preset = graphicsPreset(presets[i]);
            check(activeGraphicsLevel == presets[i] &&
                      formatGraphicsUser(activeGraphics) == formatGraphicsUser(preset),
                  "the " + level + " preset is in use: " + formatGraphicsUser(activeGraphics));
            return;
        }
    check(level == "simple", "a known level: " + level);
    check(activeGraphicsLevel == GraphicsUser && activeGraphics.simpleLighting,
          "the user level with simple lighting is in use: " + formatGraphicsUser(activeGraphics));
}

void checkLive(bool water, const std::string& label) {
    check(app.terrainResourcesLive && app.terrain.ready, label + ": the landscape is live");
    check(app.terrain.ground.indexCount > 0 && app.terrain.skyPipeline && app.terrain.groundPipeline,
          label + ": ground and sky are on the GPU");
    check(app.terrain.waterPresent == water && app.terrainHasWater == water,
          label + (water ? ": the airfield has water" : ": the airfield has no water"));
    check(app.proceduralWorld.terrainVertices.empty(), label + ": the CPU copy of the world is freed");
}

// The airfield in use is drawn as the level asks: a generated one live or baked into the sky box, a
// photo one from its faces within the level's size limit; then a picture of its land and sky, which
// is returned.
std::vector<unsigned char> checkDrawn(ProgramRecords& r, const std::string& airfield) {
    check(r.settings.airfield == airfield, airfield + " is the airfield in use (not " + r.settings.airfield + ")");
    const AirfieldSettings& a = r.settings.airfieldSettings;
    if (a.proceduralTerrain && activeGraphics.preRenderedTerrain) {
        check(!app.terrainResourcesLive && app.sky.cubemap.width == 1536,
              airfield + ": the landscape is baked into the sky box");
    } else if (a.proceduralTerrain) {
        checkLive(a.terrainParams.water, airfield);
    } else {
        const uint32_t limit = activeGraphics.airfieldPhotos > 0 ? uint32_t(activeGraphics.airfieldPhotos) : 8192u;
        check(!app.terrainResourcesLive && app.sky.cubemap.width > 1 && app.sky.cubemap.width <= limit,
              airfield + ": the photo faces are the sky box, at most " + std::to_string(limit) + " texels wide");
    }
    return landAndSky(r, airfield, a.snow ? Expect::Snow : Expect::Ground);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc >= 2 ? argv[1] : "";
    if (mode != "views" && mode != "baked" && mode != "wind" && !(mode == "switch" && argc == 4) &&
        !(mode == "tour" && argc >= 4)) {
        std::printf("usage: airfield_roundtrip views | baked | wind | switch <photo airfield> <generated airfield>\n"
                    "       airfield_roundtrip tour low|medium|high|simple <first airfield> <airfield>...\n");
        return 2;
    }
    SDL_Window* window = openTestWindow("airfield round trip", kWidth, kHeight);
    if (!window) return 1;
    static ProgramRecords r;
    ConfigSteps steps = defaultConfigSteps();
    steps.restartSound = [](ProgramRecords&) {};  // no sound device in this test
    loadStartupConfiguration(r, steps);
    if (!initRenderer(window, kWidth, kHeight, &r.heli, &r.settings, &r.camera, &r.params, &r.input)) {
        std::printf("FAIL: renderer set-up\n");
        return 1;
    }
    r.camera.camAdaptive = false;
    r.camera.fovScale = 1.0f;
    const std::string airfield = r.settings.airfield;
    if (mode != "tour") check(r.settings.airfieldSettings.proceduralTerrain, airfield + " is a generated airfield");

    if (mode == "tour") {
        checkLevel(argv[2]);
        std::printf("level %s: %d samples\n", argv[2], int(app.gpuChoice.msaaSamples));
        std::vector<unsigned char> previous;
        for (int i = 3; i < argc; ++i) {
            if (i > 3) {
                saveSetting("airfield", argv[i]);
                reload(r, steps, r.settings.airfieldReload, std::string("to ") + argv[i]);
            }
            const std::vector<unsigned char> shown = checkDrawn(r, argv[i]);
            if (i > 3) {
                // The same view of another airfield: its ground is another picture.
                const double change = groundDifference(previous, shown, kWidth, kHeight);
                std::printf("%s: the ground differs from %s's by %.1f\n", argv[i], argv[i - 1], change);
                check(change > 12.0, std::string(argv[i]) + ": the ground is not " + argv[i - 1] + "'s");
            }
            previous = shown;
        }
    } else if (mode == "views") {
        const bool water = r.settings.airfieldSettings.terrainParams.water;
        checkLive(water, airfield);
        check(app.terrain.oceanEnabled == (water && r.settings.airfieldSettings.terrainParams.beach &&
                                           activeGraphics.animatedSea),
              airfield + ": the ocean runs exactly on an animated coast");
        landAndSky(r, airfield);
        // The time of a frame of that view (informational: the CPU device's speed varies).
        const uint64_t start = SDL_GetPerformanceCounter();
        frames(20);
        const double ms = double(SDL_GetPerformanceCounter() - start) * 1000.0 / double(SDL_GetPerformanceFrequency()) / 20.0;
        std::printf("%s: %.1f ms a frame (%.1f frames per second)\n", airfield.c_str(), ms, 1000.0 / ms);
        glm::vec3 wet(0.0f);
        if (water) {
            check(findWater(wet), airfield + ": there is water near the water map's centre");
            const glm::vec3 eye = wet + glm::vec3(-25.0f, 12.0f, -25.0f);
            look(r, airfield + " water", eye, wet + glm::vec3(0.0f, -4.0f, 0.0f), Expect::Landscape, Expect::Water);
        }
    } else if (mode == "wind") {
        checkLive(r.settings.airfieldSettings.terrainParams.water, airfield);
        windFade(r, airfield);
    } else if (mode == "baked") {
        check(!app.terrainResourcesLive && !app.terrain.ready, airfield + ": no live landscape after the bake");
        check(app.sky.cubemap.width == 1536 && app.sky.cubemap.mipLevels == 11,
              airfield + ": the sky box is the 1536 x 1536 baked cube");
        check(app.terrain.setLayout == VK_NULL_HANDLE && app.terrain.bakeRenderPass == VK_NULL_HANDLE,
              airfield + ": the bake's resources are freed");
        landAndSky(r, airfield + " baked");
        bakedSides(r, airfield + " baked");
    } else {
        checkLive(r.settings.airfieldSettings.terrainParams.water, airfield);
        saveSetting("airfield", argv[2]);
        reload(r, steps, r.settings.airfieldReload, "to the photo airfield");
        check(!app.terrainResourcesLive && !app.terrain.ready && !app.terrainHasWater,
              "the photo airfield frees the landscape");
        check(app.sky.cubemap.width > 1 && app.sky.cubemap.width != 128, "the photo airfield has its faces");
        saveSetting("airfield", argv[3]);
        reload(r, steps, r.settings.airfieldReload, "to the generated airfield");
        checkLive(r.settings.airfieldSettings.terrainParams.water, argv[3]);
        landAndSky(r, std::string(argv[3]) + " after the switch");
    }

    cleanupRenderer();
    check(app.device == VK_NULL_HANDLE && !app.terrain.ready, "cleanup destroys the device and the landscape");
    joinScreenshotWriter();
    SDL_DestroyWindow(window);
    SDL_Quit();
    if (failures == 0) std::printf("airfields: PASS\n");
    return failures == 0 ? 0 : 1;
}
