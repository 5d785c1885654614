/*
 * Computes, without touching the device, the sizes, screen placement and push data of the post
 * effects. The heat shimmer maps a plume's two ends through the camera into pixel circles and a
 * bounding rectangle. The sun glare rates how directly the view faces the sun, eases a dimming
 * level over time, projects the sun onto the display and builds a triangle mesh of glow, halo,
 * rays and core around it. Apart from their out-parameters the functions hold and change no state.
 */
#include "render/post_effect_math.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

#include "app/math_constants.h"

glm::uvec2 blurTargetSize(uint32_t swapWidth, uint32_t swapHeight) {
    // Integer division would give 0 below 4 pixels (3 / 4 = 0), so anything below 8 is set to 1;
    // 1920 x 1080 gives 480 x 270.
    return {swapWidth < 8 ? 1u : swapWidth / 4, swapHeight < 8 ? 1u : swapHeight / 4};
}

// Two sets per image, e.g. 3 images need 6.
uint32_t postEffectDescriptorSets(size_t imageCount) { return static_cast<uint32_t>(2 * imageCount); }

glm::uvec2 shimmerDrawSize(float rectWidth, float rectHeight, bool screenSize) {
    if (!screenSize) return {kShimmerTargetSize, kShimmerTargetSize};
    auto side = [](float pixels) {
        // The negated comparison sends NaN, zero and negatives to 1; 300.2 pixels become 301, and
        // anything from 512 up stays 512.
        if (!(pixels > 1.0f)) return 1u;  // NaN too
        return pixels >= float(kShimmerTargetSize) ? kShimmerTargetSize : uint32_t(std::ceil(pixels));
    };
    return {side(rectWidth), side(rectHeight)};
}

bool placeHeatShimmer(const PlumeSegment& plume, const glm::mat4& view, const glm::mat4& projection, float width,
                      float height, float worldScale, float rotorLoad, float rect[4], HeatShimmerPush& push) {
    // c only scales edgeScale; a worldScale below 0.1, or NaN, counts as 0.1.
    const float c = std::max(0.1f, worldScale);
    const glm::mat4 viewProjection = projection * view;
    const glm::vec4 a = viewProjection * glm::vec4(plume.start, 1.0f);
    const glm::vec4 b = viewProjection * glm::vec4(plume.end, 1.0f);
    // Clip w is the depth in front of the camera; an end behind or nearly at the camera, or a NaN,
    // refuses the plume before anything divides by w.
    if (!(a.w >= 0.05f) || !(b.w >= 0.05f)) return false;

    // For a 60 degree fovy |projection[1][1]| is about 1.732, so height 1080 gives f of about 935;
    // an end 10 units away with width 0.5 then gets a radius of 935 / 10 x 0.5, about 46.8 pixels.
    const float f = std::fabs(projection[1][1]) * 0.5f * height;  // pixels per unit at distance 1
    const float s1 = f / a.w;
    const float s2 = f / b.w;
    const float x1 = (a.x / a.w * 0.5f + 0.5f) * width;
    const float y1 = (a.y / a.w * 0.5f + 0.5f) * height;
    const float x2 = (b.x / b.w * 0.5f + 0.5f) * width;
    const float y2 = (b.y / b.w * 0.5f + 0.5f) * height;
    // Floors of 1.5 and 3 pixels keep a distant plume's shimmer visible.
    const float r1 = std::max(1.5f, s1 * plume.startWidth);
    const float r2 = std::max(3.0f, s2 * plume.endWidth);
    // A load part of 0.55..1 times a size part 0.06 x r2 clamped to 0.6..5; load 0.5 with r2 = 50
    // gives 0.775 x 3 = 2.325.
    const float strength =
        (0.55f + 0.45f * std::clamp(rotorLoad, 0.0f, 1.0f)) * std::clamp(0.06f * r2, 0.6f, 5.0f);

    // The two ends' bounding box grown by the larger radius, the strength and 2 pixels, then
    // clipped to the framebuffer.
    const float margin = std::max(r1, r2) + strength + 2.0f;
    const float xmin = std::max(0.0f, std::min(x1, x2) - margin);
    const float xmax = std::min(width, std::max(x1, x2) + margin);
    const float ymin = std::max(0.0f, std::min(y1, y2) - margin);
    const float ymax = std::min(height, std::max(y1, y2) + margin);
    // Written so that a NaN from a degenerate matrix also refuses.
    if (!(xmax - xmin >= 4.0f) || !(ymax - ymin >= 4.0f)) return false;

    rect[0] = xmin;
    rect[1] = ymin;
    rect[2] = xmax;
    rect[3] = ymax;
    // Reset so the time stays 0 for the caller to fill in.
    push = HeatShimmerPush{};
    push.rect[0] = xmin / width;
    push.rect[1] = ymin / height;
    push.rect[2] = xmax / width;
    push.rect[3] = ymax / height;
    push.plume[0] = x1 / width;
    push.plume[1] = y1 / height;
    push.plume[2] = x2 / width;
    push.plume[3] = y2 / height;
    push.radius[0] = r1;
    push.radius[1] = r2;
    push.strength = strength;
    push.size[0] = width;
    push.size[1] = height;
    push.amplitude = std::max(2.0f, 0.6f * r2);
    // c x 3 x the mean pixels-per-unit of the two ends.
    push.edgeScale = c * 3.0f * 0.5f * (s1 + s2);
    return true;
}

SunGlareAim sunGlareAim(const glm::vec3& sunDir, const glm::mat4& view) {
    SunGlareAim aim;
    const float length = glm::length(sunDir);
    // A zero, NaN or infinite sunDir leaves the aim at zero.
    if (!(length > 0.0f) || !std::isfinite(length)) return aim;
    const glm::vec3 toSun = -sunDir / length;
    if (toSun.y <= 0.0f) return aim;
    // The view matrix's third row is the camera's back axis in world space; negated and normalised
    // it is the viewing direction, even for a scaled view.
    const glm::vec3 row(view[0][2], view[1][2], view[2][2]);
    const float rowLength = glm::length(row);
    if (!(rowLength > 0.0f)) return aim;
    const glm::vec3 forward = -row / rowLength;
    const float q = std::clamp(glm::dot(forward, toSun), -1.0f, 1.0f);
    // Both falloffs are 1 / (1 + (angle / k)^2) less a small offset, floored at 0: at 7 degrees
    // visibility is 0.5 - 0.02 = 0.48 and the target 0.6 / 1.25 - 0.04 = 0.44; visibility reaches
    // 0 at 49 degrees.
    const float angle = std::acos(q) * 180.0f / kPi;
    const float a7 = angle / 7.0f;
    const float a14 = angle / 14.0f;
    aim.visibility = std::max(0.0f, 1.0f / (a7 * a7 + 1.0f) - 0.02f);
    aim.target = std::max(0.0f, 0.6f / (1.0f + a14 * a14) - 0.04f);
    return aim;
}

float easeSunGlare(float level, float target, float dt) {
    // Exponential approach whose time constant depends on direction; over dt = 0.3 s while rising
    // the gap shrinks by 1 - e^-1, about 63%.
    const float tau = target > level ? 0.3f : 1.8f;
    return level + (1.0f - std::exp(-dt / tau)) * (target - level);
}

int sunGlareDimAlpha(float level) {
    // 0.9 x 255 = 229.5 truncates to 229, so alpha is capped there even for levels above 1;
    // negative levels give 0.
    if (level > 0.9f) return 229;
    return static_cast<int>(std::max(0.0f, level) * 255.0f);
}

bool sunScreenPoint(const glm::mat4& projection, const glm::mat4& view, const glm::vec3& toSun, glm::vec2 display,
                    glm::vec2& point) {
    // With w = 0 the point is a direction, so only the view's rotation acts and the sun sits at
    // infinity; clip w is then positive only while the sun is in front.
    const glm::vec4 clip = projection * view * glm::vec4(toSun, 0.0f);
    if (!(clip.w > 1e-4f)) return false;
    point = glm::vec2((clip.x / clip.w * 0.5f + 0.5f) * display.x, (clip.y / clip.w * 0.5f + 0.5f) * display.y);
    return true;
}

namespace {

// Only alpha is clamped; the colour channels passed in this file are constants in 0..255.
uint32_t packColour(int r, int g, int b, int a) {
    a = std::clamp(a, 0, 255);
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

// A fan of `segments` triangles: the centre, then the rim (its first point closes the fan).
void addFan(SunGlareMesh& mesh, glm::vec2 centre, float radius, int segments, uint32_t centreColour,
            uint32_t rimColour) {
    // Indices are 16-bit and offset by the vertices already present, so fans append to earlier
    // geometry; the full glare mesh has 49 + 41 + 48 + 25 = 163 vertices.
    const uint16_t base = static_cast<uint16_t>(mesh.positions.size());
    mesh.positions.push_back(centre);
    mesh.colours.push_back(centreColour);
    for (int i = 0; i < segments; ++i) {
        const float a = float(i) * kTwoPi / float(segments);
        mesh.positions.push_back(centre + radius * glm::vec2(std::cos(a), std::sin(a)));
        mesh.colours.push_back(rimColour);
    }
    for (int i = 0; i < segments; ++i) {
        mesh.indices.push_back(base);
        mesh.indices.push_back(static_cast<uint16_t>(base + 1 + i));
        // The modulo wraps the last triangle back to the first rim point.
        mesh.indices.push_back(static_cast<uint16_t>(base + 1 + (i + 1) % segments));
    }
}

constexpr float kRayLengths[16] = {1.0f, 0.55f, 0.8f, 0.45f, 0.95f, 0.6f, 0.75f, 0.5f,
                                   0.9f, 0.5f,  0.85f, 0.4f, 1.0f,  0.65f, 0.7f, 0.5f};

}  // namespace

// L is the display diagonal, so glow (0.45 L), halo (0.12 L) and core (0.025 L) scale with the
// display; 1920 x 1080 gives L of about 2203 and a core radius of about 55 pixels.
void buildSunGlareMesh(glm::vec2 sun, float diagonal, float v, float t, SunGlareMesh& mesh) {
    mesh.positions.clear();
    mesh.colours.clear();
    mesh.indices.clear();
    const float L = diagonal;
    addFan(mesh, sun, 0.45f * L, 48, packColour(255, 238, 205, int(120.0f * v)), packColour(255, 238, 205, 0));
    addFan(mesh, sun, 0.12f * L, 40, packColour(255, 250, 235, int(200.0f * v)), packColour(255, 250, 235, 0));

    // Ray half-width at the base: 1.2 pixels at v = 0 up to 3.0 at v = 1.
    const float width = 1.8f * v + 1.2f;
    const uint32_t rayBase = packColour(255, 248, 230, int(150.0f * v));
    const uint32_t rayTip = packColour(255, 248, 230, 0);
    for (int k = 0; k < 16; ++k) {
        const float fk = float(k);
        // Sixteen evenly spaced slots, each shifted by a fixed 0.5 x sin(3.1 k) of a slot and
        // swayed slightly with t.
        const float a = (fk + 0.5f * std::sin(3.1f * fk)) * kTwoPi / 16.0f + 0.03f * std::sin(0.7f * t + fk);
        const glm::vec2 across(-std::sin(a), std::cos(a));
        const glm::vec2 along(std::cos(a), std::sin(a));
        // The length swings by 0.1 about 0.9 of its base with time and scales with v, so at v = 0
        // the rays collapse onto the sun.
        const float reach = 0.16f * L * kRayLengths[k] * (0.1f * std::sin(1.7f * fk + 2.3f * t) + 0.9f) * v;
        const uint16_t base = static_cast<uint16_t>(mesh.positions.size());
        mesh.positions.push_back(sun + across * width);
        mesh.positions.push_back(sun - across * width);
        mesh.positions.push_back(sun + along * reach);
        mesh.colours.push_back(rayBase);
        mesh.colours.push_back(rayBase);
        mesh.colours.push_back(rayTip);
        for (uint16_t i = 0; i < 3; ++i) mesh.indices.push_back(static_cast<uint16_t>(base + i));
    }

    // The core is fully opaque from v = 2/3 upward.
    const float coreAlpha = 1.5f * v;
    addFan(mesh, sun, 0.025f * L, 24,
           packColour(255, 255, 250, coreAlpha >= 1.0f ? 255 : int(coreAlpha * 255.0f)), packColour(255, 255, 250, 0));
}
