// The exhaust plume segment: when there is one, its bend by the rotor wash and the wind, its size,
// and the plume mask's corners.
#include "scene/exhaust_plume.h"

#include <gtest/gtest.h>

#include <cmath>

#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>

#include "app/GraphicsSettings.h"
#include "app/Settings.h"
#include "sim/HeliState.h"

namespace {

struct PlumeInputs {
    HeliState heli;
    Settings settings;
    GraphicsSettings graphics;
    PlumeSegment plume;

    PlumeInputs() {
        settings.smoke_enabled = true;
        settings.smoke_pos = {1.0f, 2.0f, 3.0f};
        settings.smoke_dir = {0.0f, 0.0f, -2.0f};
        graphics.rotorDustAndSmoke = true;
        heli.partsLoaded = true;
        heli.rotorLoad = 0.0f;
    }
    bool segment(float worldScale = 4.0f) { return exhaustPlumeSegment(heli, settings, graphics, worldScale, plume); }
};

struct PlumeFixture : ::testing::Test, PlumeInputs {};

void expectNear(const glm::vec3& a, const glm::vec3& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// At world scale 4 the plume runs from smoke_pos two units along smoke_dir, which is half a metre
// times 4, and its widths are 0.04 and 0.18 times 4. At scale 0.01 the expected length of 0.05 and
// start width of 0.004 are ten times the proportional 0.005 and 0.0004, so the result is held up
// from below.
TEST_F(PlumeFixture, HalfAMetreLongFromTheOutlet) {
    ASSERT_TRUE(segment());
    expectNear(plume.start, {1, 2, 3});
    expectNear(plume.end, {1, 2, 1});
    EXPECT_NEAR(plume.startWidth, 0.16f, 1e-6f);
    EXPECT_NEAR(plume.endWidth, 0.72f, 1e-6f);

    ASSERT_TRUE(segment(0.01f));  // a tiny world scale still gives a visible plume
    EXPECT_NEAR(glm::distance(plume.start, plume.end), 0.05f, 1e-6f);
    EXPECT_NEAR(plume.startWidth, 0.004f, 1e-7f);
}

TEST_F(PlumeFixture, FollowsTheModelPose) {
    // glm applies the quarter turn about y first, taking local (x, z) to (z, -x), then adds 10 to
    // x. So the outlet (1, 2, 3) lands at (3, 2, -1) + (10, 0, 0) = (13, 2, -1), and the direction
    // (0, 0, -2) becomes (-2, 0, 0).
    heli.pose = glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0)) *
                glm::rotate(glm::mat4(1.0f), 3.14159265f / 2.0f, glm::vec3(0, 1, 0));
    ASSERT_TRUE(segment());
    expectNear(plume.start, {13, 2, -1});
    expectNear(plume.end - plume.start, {-2, 0, 0});

    // A zero smoke direction still gives a plume of length 2, pointing down.
    settings.smoke_dir = {0.0f, 0.0f, 0.0f};  // no direction: straight down
    ASSERT_TRUE(segment());
    expectNear(plume.end - plume.start, {0, -2, 0});
}

// From the rows, the downward bend is 1.3 times rotorLoad, clamped to 0..1, so 0.5 gives 0.65. The
// sideways push is 0.12 per m/s of outSpeed, so 10 gives 1.2 and 2.5 gives 0.3. The bent direction
// is then normalised back to length 2.
TEST_F(PlumeFixture, RotorWashAndWindBendThePlume) {
    struct Case {
        const char* name;
        float spool;
        bool wind;
        float outSpeed;       // the wind's faded output, metres per second
        glm::vec3 direction;  // before normalising
    } cases[] = {
        {"half spool", 0.5f, false, 10.0f, {0, -0.65f, -1}},
        {"spool above 1 bends by exactly 1.3", 2.5f, false, 10.0f, {0, -1.3f, -1}},
        {"negative spool does not bend", -1.0f, false, 10.0f, {0, 0, -1}},
        {"wind from +x", 0.0f, true, 10.0f, {-1.2f, 0, -1}},
        {"wind fading in from +x", 0.0f, true, 2.5f, {-0.3f, 0, -1}},
        {"wind just switched on: nothing yet", 0.0f, true, 0.0f, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        heli.rotorLoad = c.spool;
        heli.wind.running = c.wind;
        // A quarter turn in outDirection is the "from +x" wind of the case names, so it pushes the
        // plume toward -x.
        heli.wind.outDirection = 3.14159265f / 2.0f;
        heli.wind.outSpeed = c.outSpeed;
        // The mean wind, which the plume does not read, blows elsewhere at full strength.
        heli.wind.direction = 0.0f;
        heli.wind.speed = 10.0f;
        ASSERT_TRUE(segment()) << c.name;
        // The trace labels failures inside expectNear, which has no stream for the case name.
        SCOPED_TRACE(c.name);
        expectNear(plume.end - plume.start, glm::normalize(c.direction) * 2.0f);
    }
}

// Any single one of these changes, made to otherwise plume-ready inputs, is enough to suppress the
// plume.
TEST_F(PlumeFixture, NoPlumeWithoutSmokeOrWhileCrashed) {
    const struct {
        const char* name;
        void (*change)(PlumeInputs&);
    } cases[] = {
        {"model without smoke", [](PlumeInputs& f) { f.settings.smoke_enabled = false; }},
        {"particles option off", [](PlumeInputs& f) { f.graphics.rotorDustAndSmoke = false; }},
        {"model not loaded", [](PlumeInputs& f) { f.heli.partsLoaded = false; }},
        {"crashed", [](PlumeInputs& f) { f.heli.crashed = true; }},
        {"wreck drives the pose", [](PlumeInputs& f) { f.heli.wreckActive = true; }},
    };
    for (const auto& c : cases) {
        // Each case starts from fresh inputs, so earlier changes do not carry over to the next
        // case.
        PlumeInputs f;
        c.change(f);
        EXPECT_FALSE(f.segment()) << c.name;
    }
}

// The half widths are 1.2 times the widths: 0.16 gives 0.192 and 0.72 gives 0.864. The start is
// moved back against the plume's direction by startWidth.
TEST(PlumeMaskTest, CornersFaceTheEye) {
    PlumeSegment plume{{0, 0, 0}, {0, 0, -2}, 0.16f, 0.72f};
    std::array<glm::vec4, 4> corners;
    ASSERT_TRUE(plumeMaskCorners(plume, {10, 0, -1}, glm::mat4(1.0f), corners));
    // side = normalise(d x v) = (0, -1, 0); the start is pulled back to z = 0.16.
    const glm::vec4 expected[4] = {{0, 0.192f, 0.16f, 1}, {0, -0.192f, 0.16f, 1}, {0, 0.864f, -2, 1},
                                   {0, -0.864f, -2, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(glm::distance(corners[i], expected[i]), 0.0f, 1e-5f) << i;
    }
    const glm::mat4 scale2 = glm::scale(glm::mat4(1.0f), glm::vec3(2.0f));
    // The matrix is applied to the corners, so scaling by 2 doubles 0.864 to 1.728.
    ASSERT_TRUE(plumeMaskCorners(plume, {10, 0, -1}, scale2, corners));
    EXPECT_NEAR(corners[2].y, 1.728f, 1e-5f);

    // An eye on the segment's own line makes d × v zero, leaving no side direction, so no corners
    // are produced.
    EXPECT_FALSE(plumeMaskCorners(plume, {0, 0, 5}, glm::mat4(1.0f), corners));  // seen end-on
}

}  // namespace
