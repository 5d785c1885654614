// The frame-rate box, the shimmer rectangle in UI pixels and the name-tag placement.
#include <limits>

#include <gtest/gtest.h>

#include "ui/ui_overlay_geometry.h"

namespace {

// The box's right and bottom edges are floored to whole pixels, and its left and top edges are
// measured back from them. The text width plus 24 s gives the left edge, and the text height plus
// 10 s gives the top. In the first case the top is 98 - 30 - 10 = 58, which is 10 px below the 48
// px menu bar.
TEST(FpsBoxRect, RightAlignedBelowTheMenuBarWithWholePixelEdges) {
    struct Case {
        ImVec2 text;
        float frameHeight, displayWidth, scale;
        UiRect expected;
    } const cases[] = {
        // bottom floor(48 + 10 + 30 + 10) = 98, right floor(1920 - 12) = 1908
        {{80, 30}, 48, 1920, 1.0f, {1908 - 80 - 24, 98 - 30 - 10, 1908, 98}},
        // s = 0.72: bottom floor(40 + 7.2 + 21.6 + 7.2) = 76, right floor(1280 - 8.64) = 1271
        {{60, 21.6f}, 40, 1280, 0.72f, {1271 - 60 - 17.28f, 76 - 21.6f - 7.2f, 1271, 76}},
    };
    for (const auto& c : cases) {
        const UiRect got = fpsBoxRect(c.text, c.frameHeight, c.displayWidth, c.scale);
        // A tolerance is needed because the 0.72 case leaves the left and top edges fractional:
        // 1271 - 60 - 17.28 = 1193.72.
        EXPECT_NEAR(got.minX, c.expected.minX, 1e-3f);
        EXPECT_NEAR(got.minY, c.expected.minY, 1e-3f);
        EXPECT_NEAR(got.maxX, c.expected.maxX, 1e-3f);
        EXPECT_NEAR(got.maxY, c.expected.maxY, 1e-3f);
    }
}

// Each axis is divided by its own scale component. In the {2, 0} case x is halved while y keeps
// its framebuffer value.
TEST(FramebufferRectToUi, DividedByTheScaleNonPositiveCountsAsOne) {
    struct Case {
        ImVec2 scale;
        UiRect expected;
    } const cases[] = {
        {{1, 1}, {100, 50, 300, 250}},
        {{2, 2}, {50, 25, 150, 125}},
        {{0, -1}, {100, 50, 300, 250}},
        {{2, 0}, {50, 50, 150, 250}},
    };
    for (const auto& c : cases) {
        const UiRect got = framebufferRectToUi(100, 50, 300, 250, c.scale);
        EXPECT_FLOAT_EQ(got.minX, c.expected.minX);
        EXPECT_FLOAT_EQ(got.minY, c.expected.minY);
        EXPECT_FLOAT_EQ(got.maxX, c.expected.maxX);
        EXPECT_FLOAT_EQ(got.maxY, c.expected.maxY);
    }
}

// A tag is shown only when w > 0.01 and both x/w and y/w lie within ±1.2. The centre is ((x/w + 1)
// / 2 · 1600, (y/w + 1) / 2 · 900). For example, {2, -1, 2} gives (1 + 1) / 2 · 1600 = 1600 and (1
// - 0.5) / 2 · 900 = 225.
TEST(NameTagCentre, InsideTheWidenedViewOnlyInFrontOfTheEye) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, y, w;
        bool shown;
        ImVec2 centre;
    } const cases[] = {
        {0, 0, 1, true, {800, 450}},
        {2, -1, 2, true, {1600, 225}},
        {1.2f, 1.2f, 1, true, {1760, 990}},  // the widened edge itself
        {1.3f, 0, 1, false, {}},
        {0, -2.5f, 2, false, {}},
        {0, 0, 0.01f, false, {}},            // not above 0.01
        {0, 0, -1, false, {}},               // behind the eye
        {nan, 0, 1, false, {}},
    };
    for (const auto& c : cases) {
        // The output is seeded with -1 and is read only when the call reports the tag as shown.
        ImVec2 got(-1, -1);
        // ASSERT stops at the first mismatch in visibility, so centres are never compared for a
        // case whose visibility was wrong.
        ASSERT_EQ(nameTagCentre(c.x, c.y, c.w, 1600, 900, got), c.shown) << c.x << " " << c.y << " " << c.w;
        if (!c.shown) continue;
        EXPECT_NEAR(got.x, c.centre.x, 1e-3f);
        EXPECT_NEAR(got.y, c.centre.y, 1e-3f);
    }
}

}  // namespace
