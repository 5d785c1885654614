// Attitude conversions: Euler angles to quaternions and back, and their interpolation.
#include "sim/attitude.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kTol = 1e-4f;
constexpr float kPi = 3.14159265f;


TEST(Attitude, EulerToQuatFollowsYawPitchRollOrder) {
    const float h = std::sqrt(0.5f);
    struct Case {
        float yaw, pitch, roll, x, y, z, w;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 1},
        {kPi / 2, 0, 0, 0, h, 0, h},
        {0, kPi / 2, 0, h, 0, 0, h},
        {0, 0, kPi / 2, 0, 0, h, h},
        // Ry(90) * Rx(90): (0, .7071, 0, .7071) * (.7071, 0, 0, .7071)
        {kPi / 2, kPi / 2, 0, 0.5f, 0.5f, -0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        glm::quat q = eulerToQuat(c.yaw, c.pitch, c.roll);
        if (q.w < 0) q = glm::quat(-q.w, -q.x, -q.y, -q.z);
        EXPECT_NEAR(q.x, c.x, kTol);
        EXPECT_NEAR(q.y, c.y, kTol);
        EXPECT_NEAR(q.z, c.z, kTol);
        EXPECT_NEAR(q.w, c.w, kTol);
    }
}

TEST(Attitude, SlerpEulerTakesTheShortWayAndInvertsForModeratePitch) {
    float y, p, r;
    slerpEuler(0, 0, 0, 1.0f, 0, 0, 0.5f, y, p, r);
    EXPECT_NEAR(y, 0.5f, kTol);
    EXPECT_NEAR(p, 0.0f, kTol);
    EXPECT_NEAR(r, 0.0f, kTol);
    // 3.0 to -3.0 rad passes through pi, not through 0.
    slerpEuler(3.0f, 0, 0, -3.0f, 0, 0, 0.5f, y, p, r);
    EXPECT_NEAR(std::fabs(y), kPi, 1e-3f);
    // Equal ends come back unchanged at any t (pitch inside +-90 degrees).
    slerpEuler(0.3f, 0.2f, -0.4f, 0.3f, 0.2f, -0.4f, 0.37f, y, p, r);
    EXPECT_NEAR(y, 0.3f, kTol);
    EXPECT_NEAR(p, 0.2f, kTol);
    EXPECT_NEAR(r, -0.4f, kTol);
    slerpEuler(0.3f, 0.2f, -0.4f, 1.1f, -0.5f, 0.9f, 1.0f, y, p, r);
    EXPECT_NEAR(y, 1.1f, kTol);
    EXPECT_NEAR(p, -0.5f, kTol);
    EXPECT_NEAR(r, 0.9f, kTol);
}

TEST(Attitude, QuatToEulerInvertsEulerToQuat) {
    struct Case {
        float yaw, pitch, roll;
    };
    const Case cases[] = {{0, 0, 0}, {1.2f, 0.3f, -0.7f}, {-2.9f, -1.2f, 2.5f}, {3.0f, 1.5f, 0.1f}};
    for (const Case& c : cases) {
        const glm::quat g = eulerToQuat(c.yaw, c.pitch, c.roll);
        const float q[4] = {g.x, g.y, g.z, g.w};
        float y, p, r;
        quatToEuler(q, y, p, r);
        EXPECT_NEAR(y, c.yaw, 1e-3f) << c.yaw;
        EXPECT_NEAR(p, c.pitch, 1e-3f) << c.pitch;
        EXPECT_NEAR(r, c.roll, 1e-3f) << c.roll;
    }
}

TEST(Attitude, QuatToEulerClampsAPitchJustPastStraightUp) {
    // Not quite unit length: 2 (w x - y z) = 1.0368 would make asin undefined.
    const float q[4] = {0.72f, 0.0f, 0.0f, 0.72f};
    float y, p, r;
    quatToEuler(q, y, p, r);
    EXPECT_NEAR(p, kPi / 2, kTol);
    EXPECT_FALSE(std::isnan(y) || std::isnan(r));
}

TEST(Attitude, SlerpQuatTakesTheShortWayAtConstantSpeed) {
    const float h = std::sqrt(0.5f);
    const float identity[4] = {0, 0, 0, 1};
    const float yaw90[4] = {0, h, 0, h};
    const float yaw90Flipped[4] = {0, -h, 0, -h};  // the same attitude
    struct Case {
        const float* to;
        float t, y, w;
    };
    // Yaw 90 degrees at t: a rotation by 90 t degrees about y, (0, sin(45 t deg), 0, cos(45 t deg)).
    const Case cases[] = {
        {yaw90, 0.0f, 0.0f, 1.0f},
        {yaw90, 0.5f, 0.38268343f, 0.92387953f},
        {yaw90, 0.25f, 0.19509032f, 0.98078528f},
        {yaw90, 1.0f, h, h},
        {yaw90Flipped, 0.5f, 0.38268343f, 0.92387953f},
    };
    for (const Case& c : cases) {
        float out[4];
        slerpQuat(identity, c.to, c.t, out);
        EXPECT_NEAR(out[0], 0.0f, kTol);
        EXPECT_NEAR(out[1], c.y, kTol) << c.t;
        EXPECT_NEAR(out[2], 0.0f, kTol);
        EXPECT_NEAR(out[3], c.w, kTol) << c.t;
    }
    // Equal ends blend linearly and come back unchanged.
    const float a[4] = {0.1f, 0.2f, 0.3f, 0.9273618f};
    float out[4];
    slerpQuat(a, a, 0.37f, out);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], a[i], 1e-6f);
}

}  // namespace
