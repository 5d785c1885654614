/*
 * Checks the camera, model and shadow matrices from camera_math against values worked out by hand,
 * along with the rotor coning spring and the shadow update interval. Points pass through apply(),
 * which divides by w, so perspective and affine matrices are compared the same way. Rotor slot
 * matrices are checked by expectMovesLike against rotations written out with sines and cosines,
 * not glm's, so a rotation error shared with glm cannot hide. flyingPose supplies one fixed pose,
 * which the slot tests vary field by field.
 */
#include "render/camera_math.h"

#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace {

// Float precision only, so quarter turns built from it are a few 1e-8 off, well inside every
// tolerance used here.
constexpr float kPi = 3.14159265f;

// Treats p as a point (w = 1) and divides by the resulting w, so a perspective matrix yields
// normalised device coordinates while an affine one keeps w at 1; a point with w = 0 would give
// infinities.
glm::vec3 apply(const glm::mat4& m, const glm::vec3& p) {
    const glm::vec4 r = m * glm::vec4(p, 1.0f);
    return glm::vec3(r) / r.w;
}

// Compares each component separately, so a failure names the axis as well as `what`.
void expectNear(const glm::vec3& a, const glm::vec3& b, float tolerance, const char* what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// glm is column-major: a[c][r] is column c, row r, and the message prints the column first.
void expectMatrixNear(const glm::mat4& a, const glm::mat4& b, float tolerance, const char* what) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(a[c][r], b[c][r], tolerance) << what << " [" << c << "][" << r << "]";
}

// Right-hand turns of a point, written out with sines and cosines (independent of glm's rotations).
glm::vec3 turnX(float a, const glm::vec3& p) {
    return {p.x, p.y * std::cos(a) - p.z * std::sin(a), p.y * std::sin(a) + p.z * std::cos(a)};
}
glm::vec3 turnY(float a, const glm::vec3& p) {
    // About y the sine term's sign sits on the z part of x: with a = pi/2, (0, 0, 1) turns to (1,
    // 0, 0), the same yaw the body test expects from eulerRotation.
    return {p.x * std::cos(a) + p.z * std::sin(a), p.y, -p.x * std::sin(a) + p.z * std::cos(a)};
}
glm::vec3 turnZ(float a, const glm::vec3& p) {
    return {p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a), p.z};
}

// A slot matrix equals `outer` after the local motion when it moves four points that span space alike.
template <class LocalMotion>
void expectMovesLike(const glm::mat4& slot, const glm::mat4& outer, LocalMotion local, const glm::vec3& around,
                     const char* what) {
    // Four affinely independent points fix an affine map: the zero offset pins the translation and
    // each 400-unit offset pins one column of the linear part, so agreement on them proves the two
    // matrices equal.
    for (const glm::vec3& d : {glm::vec3(0), glm::vec3(400, 0, 0), glm::vec3(0, 400, 0), glm::vec3(0, 0, 400)})
        expectNear(apply(slot, around + d), apply(outer, local(around + d)), 1e-4f, what);
}

TEST(CameraMatrices, PerspectiveHasTheVulkanLayout) {
    const float fovy = 45.0f * kPi / 180.0f;
    const glm::mat4 p = perspectiveMatrix(fovy, 1.6f, 0.1f, 1500.0f);
    const float t = std::tan(fovy / 2.0f);
    EXPECT_NEAR(p[0][0], 1.0f / (1.6f * t), 1e-5f);
    EXPECT_NEAR(p[1][1], -1.0f / t, 1e-5f);  // y flipped for Vulkan's clip space
    // Depth maps to 0..1. At z = -n the clip z is f/(n-f)·(-n) - fn/(f-n) = 0; at z = -f it is
    // f²/(f-n) - fn/(f-n) = f, and w = f, so depth is 1.
    EXPECT_NEAR(p[2][2], 1500.0f / (0.1f - 1500.0f), 1e-6f);
    // This -1 copies -z into w, so w is the distance ahead of the eye; p[3][3] = 0 leaves no
    // constant in w.
    EXPECT_FLOAT_EQ(p[2][3], -1.0f);
    EXPECT_NEAR(p[3][2], -(1500.0f * 0.1f) / (1500.0f - 0.1f), 1e-6f);
    EXPECT_FLOAT_EQ(p[3][3], 0.0f);
    // Depth 0 at the near plane, 1 at the far plane, along -z.
    EXPECT_NEAR(apply(p, {0, 0, -0.1f}).z, 0.0f, 1e-5f);
    EXPECT_NEAR(apply(p, {0, 0, -1500.0f}).z, 1.0f, 1e-5f);
    // A point above the axis lands in the upper half: negative y in Vulkan's clip space.
    EXPECT_LT(apply(p, {0, 1, -10}).y, 0.0f);
}

TEST(CameraMatrices, FollowLooksFromTheEyeAtTheTarget) {
    struct Case {
        glm::vec3 eye, target;
    };
    // The targets lie ahead and slightly below, off to the side and above, and along -x, so the up
    // vector is not always near vertical to the view direction.
    const Case cases[] = {{{0, 5, 0}, {0, 0.3f, -20}}, {{0, 5, 0}, {30, 12, 4}}, {{3, 2, 1}, {-10, 2, 1}}};
    for (const Case& c : cases) {
        const glm::mat4 view = lookAtMatrix(c.eye, c.target);
        expectNear(apply(view, c.eye), {0, 0, 0}, 1e-4f, "the eye is the view's origin");
        const glm::vec3 t = apply(view, c.target);
        EXPECT_NEAR(t.x, 0.0f, 1e-4f);
        EXPECT_NEAR(t.y, 0.0f, 1e-4f);
        // The looser 1e-3 allows for rounding over distances of about 20 to 30 units.
        EXPECT_NEAR(t.z, -glm::length(c.target - c.eye), 1e-3f) << "the target lies straight ahead on -z";
    }
}

TEST(CameraMatrices, LookAtStaysFiniteWithoutAUsableDirection) {
    struct Case {
        glm::vec3 eye, target;
        glm::vec3 ahead;  // the unit direction the view looks along
        const char* what;
    };
    // The cases cover eye and target equal, a direction parallel to the world's vertical, a 1e-30
    // offset whose squared length underflows to zero in float, and a 6e38 difference beyond
    // float's largest value of about 3.4e38. Each must still give a finite rotation along `ahead`.
    const Case cases[] = {{{1, 2, 3}, {1, 2, 3}, {0, 0, -1}, "target on the eye: along -z"},
                          {{0, 0, 0}, {0, 0, 0}, {0, 0, -1}, "both at the origin"},
                          {{4, 10, -2}, {4, 0.5f, -2}, {0, -1, 0}, "target straight below"},
                          {{4, 0.5f, -2}, {4, 10, -2}, {0, 1, 0}, "target straight above"},
                          {{1e-30f, 0, 0}, {0, 0, 0}, {-1, 0, 0}, "a tiny offset keeps its direction"},
                          {{-3e38f, 0, 0}, {3e38f, 0, 0}, {1, 0, 0}, "an offset too large for a float"}};
    for (const Case& c : cases) {
        const glm::mat4 view = lookAtMatrix(c.eye, c.target);
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row) ASSERT_TRUE(std::isfinite(view[col][row])) << c.what;
        // The eye is the origin and the direction looked along maps to -z.
        if (std::fabs(c.eye.x) < 1e6f) expectNear(apply(view, c.eye), {0, 0, 0}, 1e-4f, c.what);
        // With w = 0 only the rotation acts, so the expected forward direction must come out as
        // -z.
        const glm::vec3 along = glm::vec3(view * glm::vec4(c.ahead, 0.0f));
        expectNear(along, {0, 0, -1}, 1e-5f, c.what);
        // Still a rotation: its columns stay orthonormal.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(glm::dot(glm::vec3(view[i]), glm::vec3(view[j])), i == j ? 1.0f : 0.0f, 1e-5f) << c.what;
    }
}

TEST(CameraMatrices, AdaptiveZoomFollowsTheDistance) {
    struct Case {
        bool adaptive;
        float distance, scale;
    };
    // The cases pin a scale of 1 at 0 and 80, 0.75 at 105, and 0.5 at 130 and 1000. With adaptive
    // off, the scale is 1 at any distance.
    const Case cases[] = {{true, 0.0f, 1.0f},    {true, 80.0f, 1.0f},  {true, 105.0f, 0.75f}, {true, 130.0f, 0.5f},
                          {true, 1000.0f, 0.5f}, {false, 130.0f, 1.0f}, {false, 10.0f, 1.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(adaptiveFovScale(c.adaptive, c.distance), c.scale, 1e-6f) << c.distance;
}

TEST(CameraMatrices, BodyIsTranslatedRotatedScaled) {
    // Yaw turns +z towards +x (right-hand rule about y); pitch then roll act first on the point.
    const glm::mat4 r = eulerRotation(kPi / 2, 0.0f, 0.0f);
    expectNear(apply(r, {0, 0, 1}), {1, 0, 0}, 1e-6f, "yaw");
    const glm::mat4 order = eulerRotation(kPi / 2, kPi / 2, 0.0f);
    // Pitch pi/2 turns (0, 1, 0) to (0, 0, 1), as turnX would, and yaw then turns that to (1, 0,
    // 0). Applying the yaw first would leave (0, 1, 0) unchanged.
    expectNear(apply(order, {0, 1, 0}), {1, 0, 0}, 1e-6f, "pitch first, then yaw");
    const glm::mat4 body = placeScaled({1, 2, 3}, r, 0.004f);
    // Scale first, then rotate, then translate: 250 × 0.004 gives (0, 0, 1), the yaw turns it to
    // (1, 0, 0), and adding (1, 2, 3) gives (2, 2, 3).
    expectNear(apply(body, {0, 0, 250}), {2, 2, 3}, 1e-5f, "250 model units ahead, turned and scaled");
}

TEST(CameraMatrices, WreckPoseOfAUnitQuaternion) {
    const float half = std::sqrt(0.5f);
    // Components are ordered x, y, z, w, as the identity {0, 0, 0, 1} below shows; sin 45° = cos
    // 45° = sqrt(0.5).
    const float quarterTurnY[4] = {0.0f, half, 0.0f, half};  // 90 degrees about y
    const glm::mat4 m = wreckPoseMatrix({5, 0, -2}, quarterTurnY, 2.0f);
    // (0, 0, 1) turns to (1, 0, 0), is scaled to (2, 0, 0), and is moved by (5, 0, -2) to (7, 0,
    // -2).
    expectNear(apply(m, {0, 0, 1}), {5 + 2, 0, -2}, 1e-5f, "a quarter turn about y, doubled, moved");
    const float identity[4] = {0, 0, 0, 1};
    expectMatrixNear(wreckPoseMatrix({0, 0, 0}, identity, 1.0f), glm::mat4(1.0f), 1e-6f, "identity pose");
}

TEST(CameraMatrices, SunLightMatrixCentresTheHelicopter) {
    const glm::vec3 sun = safeSunDirection({0.5f, -1.0f, 0.3f});
    for (const glm::vec3 target : {glm::vec3(0, 0, 0), glm::vec3(12, 3, -40)}) {
        // 8 is the half-width of the shadow square in world units, as the sideways check below
        // confirms.
        const glm::mat4 lvp = lightViewProjection(target, sun, 8.0f);
        const glm::vec3 c = apply(lvp, target);
        EXPECT_NEAR(c.x, 0.0f, 1e-4f);
        EXPECT_NEAR(c.y, 0.0f, 1e-4f);
        EXPECT_NEAR(c.z, (50.0f - 1.0f) / 199.0f, 1e-4f) << "50 units from the sun's eye, near 1, far 200";
        // 8 units sideways (across the light) reaches the edge of the square.
        const glm::vec3 side = glm::normalize(glm::cross(sun, glm::vec3(0, 1, 0)));
        EXPECT_NEAR(std::fabs(apply(lvp, target + 8.0f * side).x), 1.0f, 1e-4f);
    }
    // A sun straight overhead still gives a finite matrix centred on the helicopter.
    const glm::mat4 overhead = lightViewProjection({1, 2, 3}, {0, -1, 0}, 8.0f);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(overhead[c][r]));
    expectNear(apply(overhead, {1, 2, 3}), {0, 0, 49.0f / 199.0f}, 1e-4f, "overhead sun");
    // The half-width is 8 by default and 30 when any one of the three flags is set.
    EXPECT_FLOAT_EQ(sunShadowHalfWidth(false, false, false), 8.0f);
    EXPECT_FLOAT_EQ(sunShadowHalfWidth(true, false, false), 30.0f);
    EXPECT_FLOAT_EQ(sunShadowHalfWidth(false, true, false), 30.0f);
    EXPECT_FLOAT_EQ(sunShadowHalfWidth(false, false, true), 30.0f);
    // Orthographic depth is (-z - 1)/199: z = -1 gives 0 and z = -200 gives 1. 1/30 maps ±30 units
    // to ±1, and p[3][3] = 1 keeps w at 1.
    const glm::mat4 p = sunProjection(30.0f);
    EXPECT_FLOAT_EQ(p[0][0], 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(p[2][2], -1.0f / 199.0f);
    EXPECT_FLOAT_EQ(p[3][2], -1.0f / 199.0f);
    EXPECT_FLOAT_EQ(p[3][3], 1.0f);
}

TEST(CameraMatrices, SunDirectionIsNormalisedSafely) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const glm::vec3 fallback = glm::normalize(glm::vec3(0.5f, -1.0f, 0.3f));
    struct Case {
        glm::vec3 in, out;
    };
    // The components of 1e20 square to infinity in float, so a naive length would collapse the
    // direction; 1e-30 squares to zero. Zero, infinite and NaN inputs fall back to the normalised
    // (0.5, -1, 0.3).
    const Case cases[] = {{{0, -2, 0}, {0, -1, 0}},
                          {{1e20f, -1e20f, 0}, {0.70710678f, -0.70710678f, 0}},  // no overflow in the length
                          {{1e-30f, 0, 0}, {1, 0, 0}},
                          {{0, 0, 0}, fallback},
                          {{inf, 1, 0}, fallback},
                          {{nan, 1, 0}, fallback}};
    for (const Case& c : cases) expectNear(safeSunDirection(c.in), c.out, 1e-6f, "sun direction");
}

TEST(CameraMatrices, SkyAndReflectionMatrices) {
    // Both views look along (-3, 0, -7): (0, 5, 0) - (3, 5, 7) here, and (97, -20, -3) - (100,
    // -20, 4) below.
    const glm::mat4 view = lookAtMatrix({3, 5, 7}, {0, 5, 0});
    const glm::mat4 projection = perspectiveMatrix(0.8f, 1.5f, 0.1f, 1500.0f);
    const glm::mat4 sky = skyViewProjection(projection, view);
    // The eye's position does not move the sky: the direction looked along lands in the middle of
    // the screen, and an eye elsewhere looking the same way gives the same sky.
    const glm::vec3 centre = apply(sky, glm::vec3(-3, 0, -7));
    EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
    expectMatrixNear(sky, skyViewProjection(projection, lookAtMatrix({100, -20, 4}, {97, -20, -3})), 1e-5f, "sky");
    // Multiplied directly rather than through apply(): the origin sits on the eye plane, so w = -z
    // = 0 and the divide would blow up.
    const glm::vec4 origin = sky * glm::vec4(0, 0, 0, 1);
    expectNear(glm::vec3(origin), {0, 0, projection[3][2]}, 1e-6f, "no translation left");
    EXPECT_NEAR(origin.w, 0.0f, 1e-6f);
    struct Case {
        float h;
        glm::vec3 in, out;
    };
    // Reflection about the plane y = h maps y to 2h - y: for h = -4, 2·(-4) - 2 = -10, and a point
    // on the plane y = 2.5 stays where it is.
    const Case cases[] = {{0.0f, {1, 2, 3}, {1, -2, 3}}, {-4.0f, {1, 2, 3}, {1, -10, 3}}, {2.5f, {0, 2.5f, 9}, {0, 2.5f, 9}}};
    for (const Case& c : cases) expectNear(apply(waterReflection(c.h), c.in), c.out, 1e-5f, "reflection");
    // A quarter yaw (x -> -z, z -> x) scaled by 2 at (1, 2, 3): the normal matrix is the rotation
    // halved, and its last row is -(R^T t) / 2 = -(-3, 2, 1) / 2.
    const glm::mat4 m = placeScaled({1, 2, 3}, eulerRotation(kPi / 2, 0.0f, 0.0f), 2.0f);
    glm::mat4 expected(0.0f);
    // Each line is one glm column, so the fourth entries of the first three columns form the last
    // row named above.
    expected[0] = {0, 0, -0.5f, 1.5f};
    expected[1] = {0, 0.5f, 0, -1.0f};
    expected[2] = {0.5f, 0, 0, -0.5f};
    expected[3] = {0, 0, 0, 1};
    expectMatrixNear(normalMatrixOf(m), expected, 1e-6f, "normal matrix");
}

TEST(RotorConing, TargetAndSpring) {
    // Hover (lift = weight) at rated speed: tanh of 1/3, at most 0.9 degrees.
    EXPECT_NEAR(coningTarget(10.0f, 10.0f, 1.0f), 0.015707962 * std::tanh(0.005235988 / 0.015707962), 1e-7);
    // tanh of a huge ratio is 1, so the target saturates at the 0.9° limit.
    EXPECT_NEAR(coningTarget(1e6f, 1.0f, 1.0f), 0.015707962f, 1e-7f) << "saturates at 0.9 degrees";
    EXPECT_NEAR(coningTarget(0.0f, 1.0f, 1.0f), 0.0f, 1e-9f);
    EXPECT_NEAR(coningRpmRatio(2100.0f, 2100.0f), 1.0f, 1e-6f);
    // 100/2100 is about 0.048, which is raised to the 0.3 floor.
    EXPECT_NEAR(coningRpmRatio(100.0f, 2100.0f), 0.3f, 1e-6f) << "at least 0.3";
    EXPECT_NEAR(coningRpmRatio(0.5f, 0.0f), 0.5f, 1e-6f) << "a rated speed below 1 uses the rpm itself";

    // First frame: dt 0, nothing moves.
    float angle = 0.0f, rate = 0.0f;
    stepConing(angle, rate, 0.01f, 0.0f);
    EXPECT_FLOAT_EQ(angle, 0.0f);
    EXPECT_FLOAT_EQ(rate, 0.0f);
    // A negative time step moves nothing either.
    stepConing(angle, rate, 0.01f, -1.0f);
    EXPECT_FLOAT_EQ(angle, 0.0f);
    // Four sub-steps of dt / 4, by hand.
    float a = 0.0f, r = 0.0f;
    const float h = 0.02f / 4.0f;
    for (int i = 0; i < 4; ++i) {
        // The rate is updated first and the angle then uses the new rate; stepConing has to follow
        // the same order and four sub-steps to match within 1e-9.
        r += ((0.01f - a) * 784.0f - r * 19.6f) * h;
        a += r * h;
    }
    stepConing(angle, rate, 0.01f, 0.02f);
    EXPECT_NEAR(angle, a, 1e-9f);
    EXPECT_NEAR(rate, r, 1e-7f);
    // A long frame counts as 50 ms.
    float longAngle = 0.0f, longRate = 0.0f, capAngle = 0.0f, capRate = 0.0f;
    // A 0.5 s frame is capped to 0.05 s, so both calls must end in the same state.
    stepConing(longAngle, longRate, 0.01f, 0.5f);
    stepConing(capAngle, capRate, 0.01f, 0.05f);
    EXPECT_FLOAT_EQ(longAngle, capAngle);
    EXPECT_FLOAT_EQ(longRate, capRate);
    // The angle is clamped to 1.17 degrees; the rate is kept.
    float big = 0.0f, fast = 5.0f;
    float handAngle = 0.0f, handRate = 5.0f;
    for (int i = 0; i < 4; ++i) {
        // 0.0125 is a quarter of the 0.05 s cap, matching stepConing's four sub-steps.
        handRate += ((0.0f - handAngle) * 784.0f - handRate * 19.6f) * 0.0125f;
        handAngle += handRate * 0.0125f;
    }
    // Guards the test itself: the unclamped angle must exceed 0.02042035 rad (1.17°), or the clamp
    // below would go untested.
    ASSERT_GT(handAngle, 0.02042035f);
    stepConing(big, fast, 0.0f, 0.05f);
    EXPECT_FLOAT_EQ(big, 0.02042035f);
    // Only the angle is clamped; the rate keeps the value from the unclamped integration.
    EXPECT_FLOAT_EQ(fast, handRate);
    // The spring settles on its target.
    float settle = 0.0f, settleRate = 0.0f;
    // 400 frames of 16 ms, 6.4 s in all, are long enough for the damped spring to settle within
    // 1e-5.
    for (int i = 0; i < 400; ++i) stepConing(settle, settleRate, 0.012f, 0.016f);
    EXPECT_NEAR(settle, 0.012f, 1e-5f);
}

// expectFlyingRotor places the hub at (0, mainPos, 0) and the tail pivot at (tailPos2, 0,
// tailPos). The body's 0.004 scale and its yaw of 0.4 make the slot checks depend on the body
// matrix.
OwnHeliPose flyingPose() {
    OwnHeliPose p;
    p.body = placeScaled({0, 1, -10}, eulerRotation(0.4f, 0.0f, 0.0f), 0.004f);
    p.mainTurns = 0.7f;
    p.tailTurns = 1.3f;
    p.bladePitch = 0.1f;
    p.tailBladePitch = 0.05f;
    p.aileron = 0.5f;
    p.elevator = -0.25f;
    p.pitchRangeDeg = 12.0f;
    p.mainPos = 182.675f;
    p.tailPos = -951.079f;
    p.tailPos2 = 3.0f;
    return p;
}

// The flying rotor's slots of flyingPose(), each checked against the motion of its part written out
// with sines and cosines: the blades pitch about their length (z) at the hub's height and turn with
// the rotor about y; the tail blades pitch about y and turn about the tail shaft (x) at the pivot.
void expectFlyingRotor(const HeliSlotMatrices& s, const OwnHeliPose& p, const char* what) {
    // k is the pitch range in radians. a and b are the cyclic pitch at rotor angle 0.7 from
    // aileron and elevator. The second blade, half a turn on, takes the opposite sign because cos
    // and sin both flip at turn + pi.
    const float k = 12.0f * kPi / 180.0f;
    const float a = std::cos(0.7f) * 0.5f * k;
    const float b = std::sin(0.7f) * -0.25f * k;
    const glm::vec3 hub(0.0f, p.mainPos, 0.0f);
    const glm::vec3 pivot(3.0f, 0.0f, -951.079f);
    auto blade = [&](float turn, float pitch) {
        // The blade pitches about z through the hub, then turns about y. The hub lies on the y
        // axis, so the turn leaves it fixed.
        return [=](const glm::vec3& q) { return turnY(turn, hub + turnZ(pitch, q - hub)); };
    };
    auto tailBlade = [&](float turn, float pitch) {
        // The tail blade pitches by -pitch about y, then turns about x; both motions act about the
        // pivot.
        return [=](const glm::vec3& q) { return pivot + turnX(turn, turnY(-pitch, q - pivot)); };
    };
    // Slots are 0 body, 1 and 2 main blades, 3 and 4 tail blades, 5 main hub, 6 tail hub, and 7 to
    // 9 canopy, gear and boom.
    expectMovesLike(s[1], p.body, blade(0.7f, 0.1f - a - b), hub, what);
    expectMovesLike(s[2], p.body, blade(0.7f + kPi, 0.1f + a + b), hub, what);
    expectMovesLike(s[5], p.body, blade(0.7f, 0.0f), hub, what);
    expectMovesLike(s[6], p.body, tailBlade(1.3f, 0.0f), pivot, what);
    expectMovesLike(s[3], p.body, tailBlade(1.3f, 0.05f), pivot, what);
    expectMovesLike(s[4], p.body, tailBlade(1.3f + kPi, 0.05f), pivot, what);
}

TEST(HeliSlots, OwnFlyingFollowsTheRotorFormulas) {
    const OwnHeliPose p = flyingPose();
    const HeliSlotMatrices s = ownHeliSlotMatrices(p);
    expectMatrixNear(s[0], p.body, 1e-6f, "body");
    expectFlyingRotor(s, p, "flying");
    // With no wreck and nothing lost, slots 7 to 9 are exactly the body.
    for (int slot : {7, 8, 9}) expectMatrixNear(s[size_t(slot)], p.body, 1e-6f, "attached parts");
}

TEST(HeliSlots, OwnWreckAndLostPartsUseTheirPoses) {
    // Each part gets a distinct translation, so a slot holding the wrong pose fails the
    // comparison.
    const glm::mat4 bladeA = glm::translate(glm::mat4(1.0f), {1, 0, 0});
    const glm::mat4 bladeB = glm::translate(glm::mat4(1.0f), {2, 0, 0});
    const glm::mat4 gear = glm::translate(glm::mat4(1.0f), {3, 0, 0});
    const glm::mat4 canopy = glm::translate(glm::mat4(1.0f), {4, 0, 0});
    const glm::mat4 boom = glm::translate(glm::mat4(1.0f), {5, 0, 0});
    struct Case {
        bool wreck, canopyLost, gearLost, present;
        const char* what;
    };
    const Case cases[] = {{true, false, false, true, "wreck with every part"},
                          {true, false, false, false, "wreck without part poses"},
                          {false, true, true, true, "flying with canopy and gear lost"},
                          {false, false, false, true, "flying whole"}};
    for (const Case& c : cases) {
        OwnHeliPose p = flyingPose();
        p.wreckActive = c.wreck;
        p.canopyLost = c.canopyLost;
        p.gearLost = c.gearLost;
        if (c.present) {
            p.bladeA = &bladeA;
            p.bladeB = &bladeB;
            p.gear = &gear;
            p.canopy = &canopy;
            p.boom = &boom;
        }
        const HeliSlotMatrices s = ownHeliSlotMatrices(p);
        const glm::mat4& m0 = p.body;
        // Wreck poses apply only when the wreck is active and the part pointers are set; otherwise
        // the body stands in.
        const bool wreckPoses = c.wreck && c.present;
        if (c.wreck) {
            expectMatrixNear(s[1], c.present ? bladeA : m0, 1e-6f, c.what);
            expectMatrixNear(s[2], c.present ? bladeB : m0, 1e-6f, c.what);
            expectMatrixNear(s[5], m0, 1e-6f, c.what);
        } else {
            expectFlyingRotor(s, p, c.what);  // lost canopy or gear leave the rotor flying
        }
        expectMatrixNear(s[9], wreckPoses ? boom : m0, 1e-6f, c.what);
        // The canopy and gear take their own pose when the wreck is active or that part is lost,
        // but only if a pose pointer exists.
        expectMatrixNear(s[7], (c.wreck || c.canopyLost) && c.present ? canopy : m0, 1e-6f, c.what);
        expectMatrixNear(s[8], (c.wreck || c.gearLost) && c.present ? gear : m0, 1e-6f, c.what);
        // The tail rotor turns about the pivot of the tail base (the boom in the wreck).
        const glm::mat4& tailBase = wreckPoses ? boom : m0;
        const glm::vec3 pivot(3.0f, 0.0f, -951.079f);
        // Only the pivot is compared: it stays fixed under the tail turn, so it shows which base
        // the tail rotor is attached to. The 1e-3 tolerance allows for coordinates near -951.
        expectNear(apply(s[6], pivot), apply(tailBase, pivot), 1e-3f, c.what);
    }
}

TEST(HeliSlots, RemoteBladesHaveNoPitch) {
    const glm::mat4 body = placeScaled({10, 4, -30}, eulerRotation(1.0f, 0.1f, -0.2f), 0.004f);
    // The expected pivot (0, 0, -951.079) matches the tail position passed in. Main blades turn
    // about the y axis through the origin, and no blade gets pitch.
    const HeliSlotMatrices s = remoteHeliSlotMatrices(body, 0.3f, 2.0f, -951.079f, 0.0f);
    const glm::vec3 pivot(0.0f, 0.0f, -951.079f);
    auto rotor = [](float turn) { return [=](const glm::vec3& q) { return turnY(turn, q); }; };
    auto tail = [&](float turn) { return [=](const glm::vec3& q) { return pivot + turnX(turn, q - pivot); }; };
    expectMatrixNear(s[0], body, 1e-6f, "body");
    expectMovesLike(s[1], body, rotor(0.3f), glm::vec3(0), "first blade");
    expectMovesLike(s[5], body, rotor(0.3f), glm::vec3(0), "hub turns with the first blade");
    expectMovesLike(s[2], body, rotor(0.3f + kPi), glm::vec3(0), "second blade");
    expectMovesLike(s[3], body, tail(2.0f), pivot, "first tail blade");
    expectMovesLike(s[6], body, tail(2.0f), pivot, "tail hub");
    expectMovesLike(s[4], body, tail(2.0f + kPi), pivot, "second tail blade");
    for (int slot : {7, 8, 9}) expectMatrixNear(s[size_t(slot)], body, 1e-6f, "parts stay on the body");
}

TEST(ShadowThrottle, IntervalByGraphicsAndYawRate) {
    // The interval is 5 ms when the flag is false, whatever the yaw rate. When it is true, the
    // interval is 40 ms below a yaw rate of magnitude 100 (-99.9 still gives 40) and 30 ms from
    // 100 up, in either direction.
    EXPECT_EQ(shadowIntervalMs(false, 0.0f), 5u);
    EXPECT_EQ(shadowIntervalMs(false, 500.0f), 5u);
    EXPECT_EQ(shadowIntervalMs(true, 0.0f), 40u);
    EXPECT_EQ(shadowIntervalMs(true, -99.9f), 40u);
    EXPECT_EQ(shadowIntervalMs(true, 100.0f), 30u);
    EXPECT_EQ(shadowIntervalMs(true, -250.0f), 30u);
}

}  // namespace
