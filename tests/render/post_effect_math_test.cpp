/*
 * Checks the screen-space helpers in post_effect_math: blur target and descriptor sizing,
 * placement of the heat shimmer around a projected exhaust plume, and the sun glare's aim, easing,
 * dim alpha, screen point and mesh. Camera gives a fixed pilot view at (0, 5, 0) looking along -z,
 * with a 1280 × 720 projection from camera_math, so expected pixel positions follow from that
 * projection matrix. plumeAt builds plume segments whose two widths scale with a single factor.
 */
#include "render/post_effect_math.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "render/camera_math.h"

namespace {

constexpr float kFovy = 45.0f * 3.14159265f / 180.0f;
constexpr float kWidth = 1280.0f;
constexpr float kHeight = 720.0f;

// The pilot at (0, 5, 0) looking along -z.
struct Camera {
    glm::mat4 view = lookAtMatrix({0.0f, 5.0f, 0.0f}, {0.0f, 5.0f, -1.0f});
    glm::mat4 projection = perspectiveMatrix(kFovy, kWidth / kHeight, 0.1f, 1500.0f);
};

// Alpha sits in the top 8 bits of a packed colour.
uint32_t alphaOf(uint32_t colour) { return colour >> 24; }

TEST(PostEffectTargets, BlurTargetIsAQuarterPerSideAndNeverEmpty) {
    struct Case {
        uint32_t w, h, bw, bh;
    };
    // Each side is a quarter, rounded down and at least 1: 1921/4 gives 480, 9/4 gives 2, 7/4
    // gives 1, and 0 gives 1.
    const Case cases[] = {{1920, 1200, 480, 300}, {800, 600, 200, 150}, {7, 7, 1, 1},  {8, 8, 2, 2},
                          {0, 0, 1, 1},          {7, 1200, 1, 300},   {1921, 9, 480, 2}};
    for (const Case& c : cases) {
        const glm::uvec2 size = blurTargetSize(c.w, c.h);
        EXPECT_EQ(size.x, c.bw) << c.w << " x " << c.h;
        EXPECT_EQ(size.y, c.bh) << c.w << " x " << c.h;
    }
}

TEST(PostEffectTargets, DescriptorBudgetFollowsTheSwapChainImageCount) {
    // Two sets per image: beyond 8 images a fixed budget of 16 would run out.
    EXPECT_EQ(postEffectDescriptorSets(2), 4u);
    EXPECT_EQ(postEffectDescriptorSets(3), 6u);
    EXPECT_EQ(postEffectDescriptorSets(8), 16u);
    EXPECT_EQ(postEffectDescriptorSets(9), 18u);
    EXPECT_EQ(postEffectDescriptorSets(16), 32u);
}

// With c = 4 the widths are 0.16 and 0.72 world units, the same factors the radius checks below
// multiply by.
PlumeSegment plumeAt(glm::vec3 start, glm::vec3 end, float c = 4.0f) {
    PlumeSegment p;
    p.start = start;
    p.end = end;
    p.startWidth = 0.04f * c;
    p.endWidth = 0.18f * c;
    return p;
}

// Unless sized to the screen, the result is always 512 × 512. Sized to the screen, each side
// rounds up (120.5 to 121, 511.2 to 512, 0.3 to 1), is capped at 512, and a NaN side becomes 1.
TEST(HeatShimmer, DrawSizeIsTheWholeTargetOrAtMostOneTexelPerPixel) {
    struct Case {
        float width, height;
        bool screenSize;
        uint32_t x, y;
    } const cases[] = {
        {300.0f, 120.5f, false, 512, 512},  {1280.0f, 720.0f, false, 512, 512}, {300.0f, 120.5f, true, 300, 121},
        {511.2f, 512.0f, true, 512, 512},   {900.0f, 40.0f, true, 512, 40},     {0.3f, 4.0f, true, 1, 4},
        {std::nanf(""), 8.0f, true, 1, 8},
    };
    for (const Case& c : cases) {
        const glm::uvec2 got = shimmerDrawSize(c.width, c.height, c.screenSize);
        EXPECT_EQ(got.x, c.x) << c.width;
        EXPECT_EQ(got.y, c.y) << c.height;
    }
}

TEST(HeatShimmer, PlumeAheadGivesARectangleAroundBothEnds) {
    const Camera cam;
    const PlumeSegment plume = plumeAt({0.0f, 5.0f, -20.0f}, {2.0f, 5.0f, -20.0f});
    float rect[4];
    HeatShimmerPush push;
    ASSERT_TRUE(placeHeatShimmer(plume, cam.view, cam.projection, kWidth, kHeight, 4.0f, 1.0f, rect, push));
    // Pixels per unit at 20 units: |p[1][1]| x 0.5 x H / 20.
    const float s = std::fabs(cam.projection[1][1]) * 0.5f * kHeight / 20.0f;
    // push.plume holds the two ends as fractions of the framebuffer; the start lies on the view
    // axis, so it lands at the centre.
    EXPECT_NEAR(push.plume[0] * kWidth, kWidth / 2.0f, 0.01f);
    EXPECT_NEAR(push.plume[1] * kHeight, kHeight / 2.0f, 0.01f);
    EXPECT_NEAR(push.plume[2] * kWidth, kWidth / 2.0f + 2.0f * s, 0.05f);
    // The widths in pixels are floored at 1.5 and 3: with s of about 43.5 the radii are about 7.0
    // and 31.3.
    EXPECT_NEAR(push.radius[0], std::max(1.5f, s * 0.16f), 1e-3f);
    EXPECT_NEAR(push.radius[1], std::max(3.0f, s * 0.72f), 1e-3f);
    // Strength is the load times 0.06 × the end radius, clamped to 0.6..5: about 1.88 here.
    const float strength = 1.0f * std::clamp(0.06f * push.radius[1], 0.6f, 5.0f);
    EXPECT_NEAR(push.strength, strength, 1e-4f);
    // The margin around the two ends is the larger radius plus the strength plus 2 px.
    const float margin = std::max(push.radius[0], push.radius[1]) + strength + 2.0f;
    EXPECT_NEAR(rect[0], kWidth / 2.0f - margin, 0.05f);
    EXPECT_NEAR(rect[2], kWidth / 2.0f + 2.0f * s + margin, 0.05f);
    EXPECT_NEAR(rect[1], kHeight / 2.0f - margin, 0.05f);
    EXPECT_NEAR(rect[3], kHeight / 2.0f + margin, 0.05f);
    // push.rect is rect normalised: x by the width, y by the height.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(push.rect[i], rect[i] / (i % 2 ? kHeight : kWidth), 1e-6f);
    EXPECT_FLOAT_EQ(push.size[0], kWidth);
    EXPECT_FLOAT_EQ(push.size[1], kHeight);
    EXPECT_NEAR(push.amplitude, std::max(2.0f, 0.6f * push.radius[1]), 1e-5f);
    EXPECT_NEAR(push.edgeScale, 4.0f * 3.0f * s, 1e-3f);
    EXPECT_FLOAT_EQ(push.time, 0.0f);
}

TEST(HeatShimmer, StrengthFollowsTheRotorLoadWithinItsRange) {
    const Camera cam;
    const PlumeSegment plume = plumeAt({0.0f, 5.0f, -20.0f}, {1.0f, 5.0f, -20.0f});
    float rect[4];
    HeatShimmerPush idle, full, over;
    ASSERT_TRUE(placeHeatShimmer(plume, cam.view, cam.projection, kWidth, kHeight, 4.0f, -1.0f, rect, idle));
    ASSERT_TRUE(placeHeatShimmer(plume, cam.view, cam.projection, kWidth, kHeight, 4.0f, 1.0f, rect, full));
    ASSERT_TRUE(placeHeatShimmer(plume, cam.view, cam.projection, kWidth, kHeight, 4.0f, 7.0f, rect, over));
    // A negative load counts as idle and gives 0.55 of full strength; loads above 1 give the same
    // strength as 1.
    EXPECT_NEAR(idle.strength / full.strength, 0.55f, 1e-5f);
    EXPECT_FLOAT_EQ(over.strength, full.strength);
}

TEST(HeatShimmer, NothingForPlumesBehindTooCloseOrOffScreen) {
    const Camera cam;
    float rect[4];
    HeatShimmerPush push;
    struct Case {
        const char* what;
        glm::vec3 start, end;
    };
    // The cases cover ends behind the eye, a start almost on the eye plane, and plumes far outside
    // the view to the side or below.
    const Case cases[] = {
        {"end behind the camera", {0.0f, 5.0f, -5.0f}, {0.0f, 5.0f, 3.0f}},
        {"both behind", {0.0f, 5.0f, 5.0f}, {1.0f, 5.0f, 6.0f}},
        {"start at the eye plane", {0.0f, 5.0f, -0.01f}, {0.0f, 5.0f, -3.0f}},
        {"far right of the view", {400.0f, 5.0f, -20.0f}, {401.0f, 5.0f, -20.0f}},
        {"far below the view", {0.0f, -400.0f, -20.0f}, {0.0f, -401.0f, -20.0f}},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(placeHeatShimmer(plumeAt(c.start, c.end), cam.view, cam.projection, kWidth, kHeight, 4.0f, 1.0f,
                                      rect, push))
            << c.what;
}

TEST(HeatShimmer, RectangleIsClippedToTheFramebuffer) {
    const Camera cam;
    // Near the left edge of the view: the rectangle starts at 0, not below.
    const float halfWidth = std::tan(kFovy / 2.0f) * 20.0f * kWidth / kHeight;
    const PlumeSegment plume = plumeAt({-halfWidth, 5.0f, -20.0f}, {-halfWidth + 0.5f, 5.0f, -20.0f});
    float rect[4];
    HeatShimmerPush push;
    ASSERT_TRUE(placeHeatShimmer(plume, cam.view, cam.projection, kWidth, kHeight, 4.0f, 1.0f, rect, push));
    EXPECT_FLOAT_EQ(rect[0], 0.0f);
    // After clipping, the rectangle must still be wider than a few pixels and stay inside the
    // framebuffer.
    EXPECT_GT(rect[2], 4.0f);
    EXPECT_LE(rect[2], kWidth);
}

TEST(SunGlare, AimByViewingAngleAndHorizon) {
    const Camera cam;  // looking along -z
    struct Case {
        const char* what;
        glm::vec3 sunDir;  // direction sunlight travels
        float visibility, target;
    };
    // sunDir is the direction the light travels, so travel along +z puts the sun ahead at -z. A
    // slight downward travel means the sun is just above the horizon, and upward travel means it
    // is below.
    const Case cases[] = {
        // Straight at a sun above the horizon: v = 1 - 0.02, target = 0.6 - 0.04.
        {"straight at the sun", {0.0f, -1e-3f, 1.0f}, 0.98f, 0.56f},
        {"sun behind the pilot", {0.0f, -0.01f, -1.0f}, 0.0f, 0.0f},
        {"sun below the horizon ahead", {0.0f, 0.2f, 1.0f}, 0.0f, 0.0f},
        {"sun on the horizon", {0.0f, 0.0f, 1.0f}, 0.0f, 0.0f},
        {"no sun direction", {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const SunGlareAim aim = sunGlareAim(c.sunDir, cam.view);
        EXPECT_NEAR(aim.visibility, c.visibility, 1e-3f) << c.what;
        EXPECT_NEAR(aim.target, c.target, 1e-3f) << c.what;
    }
    // 14 degrees off: target 0.6 / 2 - 0.04, v = 1 / 5 - 0.02.
    const float a = 14.0f * 3.14159265f / 180.0f;
    const SunGlareAim off = sunGlareAim(-glm::vec3(std::sin(a), 1e-4f, -std::cos(a)), cam.view);
    EXPECT_NEAR(off.target, 0.26f, 2e-3f);
    EXPECT_NEAR(off.visibility, 0.18f, 2e-3f);
}

TEST(SunGlare, DimmingFadesInWithinASecondAndOutOverSeveral) {
    float level = 0.0f;
    // 60 frames at 1/60 s is one second of rising towards 0.56.
    for (int i = 0; i < 60; ++i) level = easeSunGlare(level, 0.56f, 1.0f / 60.0f);
    EXPECT_GT(level, 0.95f * 0.56f);  // in with 0.3 s
    EXPECT_LT(level, 0.56f);
    for (int i = 0; i < 600; ++i) level = easeSunGlare(level, 0.56f, 1.0f / 60.0f);
    EXPECT_NEAR(level, 0.56f, 1e-3f);
    const float before = level;
    for (int i = 0; i < 60; ++i) level = easeSunGlare(level, 0.0f, 1.0f / 60.0f);
    // The fade is exponential: one second at a 1.8 s time constant leaves exp(-1/1.8), about
    // 0.574, of the level.
    EXPECT_NEAR(level, before * std::exp(-1.0f / 1.8f), 2e-3f);  // out with 1.8 s
    for (int i = 0; i < 4 * 60; ++i) level = easeSunGlare(level, 0.0f, 1.0f / 60.0f);
    EXPECT_GT(level, 0.004f);  // still fading after five seconds
    // A level already at its target stays put, and a zero time step changes nothing.
    EXPECT_FLOAT_EQ(easeSunGlare(0.3f, 0.3f, 0.1f), 0.3f);
    EXPECT_FLOAT_EQ(easeSunGlare(0.3f, 0.0f, 0.0f), 0.3f);
}

TEST(SunGlare, DimAlphaTable) {
    const struct {
        float level;
        int alpha;
    } cases[] = {{0.0f, 0}, {0.004f, 1}, {0.5f, 127}, {0.56f, 142}, {0.9f, 229}, {0.95f, 229}, {1.0f, 229}};
    for (const auto& c : cases) EXPECT_EQ(sunGlareDimAlpha(c.level), c.alpha) << c.level;
}

TEST(SunGlare, SunOnScreen) {
    const Camera cam;
    glm::vec2 p;
    // A sun straight ahead lands at the centre of the 1600 × 1000 screen.
    ASSERT_TRUE(sunScreenPoint(cam.projection, cam.view, {0.0f, 0.0f, -1.0f}, {1600.0f, 1000.0f}, p));
    EXPECT_NEAR(p.x, 800.0f, 0.01f);
    EXPECT_NEAR(p.y, 500.0f, 0.01f);
    // Up in the world is up on screen (y grows downwards).
    ASSERT_TRUE(sunScreenPoint(cam.projection, cam.view, glm::normalize(glm::vec3(0.0f, 0.1f, -1.0f)),
                               {1600.0f, 1000.0f}, p));
    EXPECT_LT(p.y, 500.0f);
    // A sun behind the pilot, or 90° to the side, has no screen point.
    EXPECT_FALSE(sunScreenPoint(cam.projection, cam.view, {0.0f, 0.0f, 1.0f}, {1600.0f, 1000.0f}, p));
    EXPECT_FALSE(sunScreenPoint(cam.projection, cam.view, {1.0f, 0.0f, 0.0f}, {1600.0f, 1000.0f}, p));
}

TEST(SunGlare, MeshHasGlowHaloRaysAndCore) {
    SunGlareMesh mesh;
    const glm::vec2 sun(400.0f, 300.0f);
    const float L = 1000.0f;
    buildSunGlareMesh(sun, L, 0.98f, 2.5f, mesh);
    // The glow is a centre plus 48 rim points, the halo a centre plus 40, the rays 16 × 3 points,
    // and the core a centre plus 24. The index counts are 48, 40, 16 and 24 triangles, and the
    // parts start at vertices 0, 49, 90 and 138.
    ASSERT_EQ(mesh.positions.size(), 49u + 41u + 48u + 25u);
    ASSERT_EQ(mesh.colours.size(), mesh.positions.size());
    ASSERT_EQ(mesh.indices.size(), 144u + 120u + 48u + 72u);
    // Indices are 16-bit and must all stay below the vertex count.
    for (uint16_t i : mesh.indices) ASSERT_LT(i, mesh.positions.size());

    // Glow: centre alpha 120 v, rim at 0.45 L with alpha 0.
    EXPECT_EQ(mesh.positions[0], sun);
    EXPECT_EQ(alphaOf(mesh.colours[0]), uint32_t(120.0f * 0.98f));
    EXPECT_EQ(mesh.colours[0] & 0xFFFFFFu, 255u | 238u << 8 | 205u << 16);
    for (int i = 1; i < 49; ++i) {
        EXPECT_NEAR(glm::length(mesh.positions[i] - sun), 0.45f * L, 1e-2f);
        EXPECT_EQ(alphaOf(mesh.colours[i]), 0u);
    }
    // Halo: centre alpha 200 v, rim at 0.12 L.
    EXPECT_EQ(alphaOf(mesh.colours[49]), uint32_t(200.0f * 0.98f));
    EXPECT_NEAR(glm::length(mesh.positions[50] - sun), 0.12f * L, 1e-2f);
    // Rays: a base (1.8 v + 1.2) across each side of the sun, the tip fading out within 0.16 L.
    for (int k = 0; k < 16; ++k) {
        const size_t b = 90 + 3 * k;
        // b and b + 1 are the corners of a ray's base and b + 2 its tip; with v = 0.98 the base is
        // 2 × 2.964 = 5.928 px wide.
        EXPECT_NEAR(glm::length(mesh.positions[b] - mesh.positions[b + 1]), 2.0f * (1.8f * 0.98f + 1.2f), 1e-3f);
        EXPECT_EQ(alphaOf(mesh.colours[b]), uint32_t(150.0f * 0.98f));
        EXPECT_EQ(alphaOf(mesh.colours[b + 2]), 0u);
        EXPECT_LE(glm::length(mesh.positions[b + 2] - sun), 0.16f * L * 1.0f * 0.98f + 1e-3f);
    }
    // Core: opaque once 1.5 v reaches 1, rim at 0.025 L.
    EXPECT_EQ(alphaOf(mesh.colours[138]), 255u);
    EXPECT_NEAR(glm::length(mesh.positions[139] - sun), 0.025f * L, 1e-3f);

    buildSunGlareMesh(sun, L, 0.5f, 0.0f, mesh);
    // 163 = 49 + 41 + 48 + 25, so the second build replaces the mesh rather than adding to it;
    // with v = 0.5 the core alpha is 0.75 × 255 = 191.25, so 191.
    EXPECT_EQ(mesh.positions.size(), 163u);  // contents replaced, not appended
    EXPECT_EQ(alphaOf(mesh.colours[138]), uint32_t(0.75f * 255.0f));
}

}  // namespace
