/*
 * Pure helpers with no shared state turn positions, angles and quaternions into the matrices the
 * renderer uploads: Euler and scaled placements, a camera view, a perspective whose y axis is
 * flipped and whose depth runs from 0 at the near plane to 1 at the far one, and an orthographic
 * sun projection with its sun-side eye. Sky and water-reflection matrices derive from the camera.
 * Rotor coning is a scalar spring: coningTarget and coningRpmRatio give the rest angle and
 * stepConing moves the stored angle and rate towards it each frame. The slot builders fill ten
 * matrices per helicopter, starting from the body and replacing the rotor, tail and
 * detachable-part slots.
 */
#include "render/camera_math.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/matrix_inverse.hpp>

#include "app/math_constants.h"

namespace {

constexpr float kSunDistance = 50.0f;        // the sun's eye lies this far towards the sun, world units
constexpr float kMaxConing = 0.02042035f;    // 1.17 degrees
// The spring's natural frequency is sqrt(784) = 28 rad/s and its damping ratio 19.6 / (2 * 28) =
// 0.35.
constexpr float kConingSpring = 784.0f;      // 1/s^2
constexpr float kConingDamping = 19.6f;      // 1/s

glm::mat4 rotY(float a) { return glm::rotate(glm::mat4(1.0f), a, glm::vec3(0.0f, 1.0f, 0.0f)); }
glm::mat4 rotX(float a) { return glm::rotate(glm::mat4(1.0f), a, glm::vec3(1.0f, 0.0f, 0.0f)); }
glm::mat4 rotZ(float a) { return glm::rotate(glm::mat4(1.0f), a, glm::vec3(0.0f, 0.0f, 1.0f)); }
glm::mat4 move(const glm::vec3& v) { return glm::translate(glm::mat4(1.0f), v); }

}  // namespace

// Acting on column vectors, roll applies first, then pitch, then yaw.
glm::mat4 eulerRotation(float yaw, float pitch, float roll) { return rotY(yaw) * rotX(pitch) * rotZ(roll); }

// Only the three basis columns are scaled, and the translation column is replaced, so any
// translation already in rotation is dropped.
glm::mat4 placeScaled(const glm::vec3& position, const glm::mat4& rotation, float scale) {
    glm::mat4 m = rotation;
    m[0] *= scale;
    m[1] *= scale;
    m[2] *= scale;
    m[3] = glm::vec4(position, 1.0f);
    return m;
}

// Expects a unit quaternion in x, y, z, w order; it is not normalised here.
glm::mat4 wreckPoseMatrix(const glm::vec3& position, const float q[4], float scale) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    glm::mat4 r(1.0f);
    r[0] = glm::vec4(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y), 0.0f);
    r[1] = glm::vec4(2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x), 0.0f);
    r[2] = glm::vec4(2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y), 0.0f);
    return placeScaled(position, r, scale);
}

glm::mat4 lookAtMatrix(const glm::vec3& eye, const glm::vec3& target) {
    // Normalised by its largest component first, so neither a tiny nor a huge offset under- or
    // overflows; with no usable direction (the target on the eye) the view looks along -z.
    glm::vec3 offset = target - eye;
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y) || !std::isfinite(offset.z))
        offset = target * 0.5f - eye * 0.5f;  // points far apart: the same direction without overflow
    const float largest = std::max({std::fabs(offset.x), std::fabs(offset.y), std::fabs(offset.z)});
    glm::vec3 forward(0.0f, 0.0f, -1.0f);
    // Dividing by the largest component puts it at ±1 before normalising.
    if (std::isfinite(largest) && largest > 0.0f) forward = glm::normalize(offset / largest);
    // Straight above or below the eye, up (0, 1, 0) lies along the view: any other up serves.
    const bool vertical = std::fabs(forward.x) < 1e-6f && std::fabs(forward.z) < 1e-6f;
    const glm::vec3 up = vertical ? glm::vec3(0.0f, 0.0f, -1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
    // Building the view at the origin and then translating by -eye keeps the lookAt's own
    // arithmetic on unit-sized vectors.
    return glm::lookAtRH(glm::vec3(0.0f), forward, up) * move(-eye);
}

// Depth goes to 0 at z = -near and 1 at z = -far; y is negated. A fovy of 60° gives t ≈ 0.577 and
// p[1][1] ≈ -1.732.
glm::mat4 perspectiveMatrix(float fovy, float aspect, float nearPlane, float farPlane) {
    const float t = std::tan(fovy / 2.0f);
    glm::mat4 p(0.0f);
    p[0][0] = 1.0f / (aspect * t);
    p[1][1] = -1.0f / t;
    p[2][2] = farPlane / (nearPlane - farPlane);
    p[2][3] = -1.0f;
    p[3][2] = -(farPlane * nearPlane) / (farPlane - nearPlane);
    return p;
}

// Depth maps z = -1 to 0 and z = -200 to 1, so a target 50 units from the sun's eye lies at 49 /
// 199 ≈ 0.246.
glm::mat4 sunProjection(float halfWidth) {
    glm::mat4 p(0.0f);
    p[0][0] = 1.0f / halfWidth;
    p[1][1] = 1.0f / halfWidth;
    p[2][2] = -1.0f / 199.0f;
    p[3][2] = -1.0f / 199.0f;
    p[3][3] = 1.0f;
    return p;
}

float sunShadowHalfWidth(bool remotePilotsListed, bool wreckActive, bool crashed) {
    return (!remotePilotsListed && !wreckActive && !crashed) ? 8.0f : 30.0f;
}

glm::mat4 lightViewProjection(const glm::vec3& target, const glm::vec3& sunDirection, float halfWidth) {
    // The eye sits 50 units back along the sun direction, so the target is centred in the map.
    const glm::vec3 eye = target - kSunDistance * sunDirection;
    return sunProjection(halfWidth) * lookAtMatrix(eye, target);
}

glm::vec3 safeSunDirection(const glm::vec3& sunDir) {
    // Dividing by sqrt(1.34), the length of (0.5, -1, 0.3), makes the fallback a unit vector.
    const glm::vec3 fallback = glm::vec3(0.5f, -1.0f, 0.3f) / std::sqrt(0.25f + 1.0f + 0.09f);
    const float largest = std::max({std::fabs(sunDir.x), std::fabs(sunDir.y), std::fabs(sunDir.z)});
    if (!std::isfinite(largest) || largest <= 0.0f) return fallback;
    const glm::vec3 scaled = sunDir / largest;  // largest component +-1: the length cannot overflow
    const float length = std::sqrt(glm::dot(scaled, scaled));
    return scaled / length;
}

// Clearing the translation and the projective row leaves only the view's rotation, so the sky
// turns with the camera but never moves with it.
glm::mat4 skyViewProjection(const glm::mat4& projection, const glm::mat4& view) {
    glm::mat4 rotation = view;
    rotation[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    rotation[0][3] = rotation[1][3] = rotation[2][3] = 0.0f;
    return projection * rotation;
}

// Reflects in the plane y = h: with h = 2, y = 5 moves to 3, flips to -3, then moves to -1.
glm::mat4 waterReflection(float h) {
    return move(glm::vec3(0.0f, h, 0.0f)) * glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, -1.0f, 1.0f)) *
           move(glm::vec3(0.0f, -h, 0.0f));
}

glm::mat4 normalMatrixOf(const glm::mat4& model) { return glm::inverseTranspose(model); }

// The result saturates at maxAngle through tanh. With lift equal to weight and a ratio of 1, x ≈
// 0.333 and the angle ≈ 0.00505 rad.
float coningTarget(float lift, float weight, float rpmRatio) {
    const double maxAngle = 0.015707962;
    const double x = double(lift) / double(weight) * 0.005235988 / (double(rpmRatio) * rpmRatio) / maxAngle;
    return float(maxAngle * std::tanh(x));
}

// The 0.3 floor bounds the squared divisor in coningTarget at 0.09 or more; a rated rpm under 1
// uses the raw rpm.
float coningRpmRatio(float rotorRpm, float ratedRpm) {
    const float r = ratedRpm >= 1.0f ? rotorRpm / ratedRpm : rotorRpm;
    return std::max(0.3f, r);
}

// Four semi-implicit Euler substeps, updating the rate before the angle. A dt over 0.05 s is
// capped at four steps of 0.0125 s, and a negative dt leaves both unchanged. The clamp limits the
// angle but not the rate.
void stepConing(float& angle, float& rate, float target, float dt) {
    float h = 0.0f;
    if (dt < 0.0f) h = 0.0f;
    else if (dt <= 0.05f) h = dt / 4.0f;
    else h = 0.0125f;
    for (int i = 0; i < 4; ++i) {
        rate += ((target - angle) * kConingSpring - rate * kConingDamping) * h;
        angle += rate * h;
    }
    angle = std::clamp(angle, -kMaxConing, kMaxConing);
}

float adaptiveFovScale(bool adaptive, float followDistance) {
    if (!adaptive) return 1.0f;
    // A distance of 30 clamps to 1.0, 100 gives 0.8, and 130 or more gives 0.5.
    return std::clamp(1.8f - followDistance / 100.0f, 0.5f, 1.0f);
}

HeliSlotMatrices ownHeliSlotMatrices(const OwnHeliPose& p) {
    const glm::mat4& m0 = p.body;
    HeliSlotMatrices s;
    s.fill(m0);
    const float psi = p.mainTurns;
    const float tau = p.tailTurns;
    const float k = p.pitchRangeDeg * kPi / 180.0f;
    // Cyclic pitch varies with azimuth: at psi = 0 the aileron alone tilts the blades, at a
    // quarter turn the elevator alone. Blade B, half a turn on, takes the opposite sign.
    const float a = std::cos(psi) * p.aileron * k;
    const float b = std::sin(psi) * p.elevator * k;
    glm::mat4 tailBase = m0;
    if (!p.wreckActive) {
        const glm::mat4 up = move(glm::vec3(0.0f, p.mainPos, 0.0f));
        const glm::mat4 down = move(glm::vec3(0.0f, -p.mainPos, 0.0f));
        // The blade pitches about z at hub height: moved down by mainPos, rotated, then moved back
        // up.
        s[1] = m0 * rotY(psi) * up * rotZ(p.bladePitch - a - b) * down;
        s[2] = m0 * rotY(psi + kPi) * up * rotZ(p.bladePitch + a + b) * down;
        s[5] = m0 * rotY(psi);
    } else {
        s[1] = p.bladeA ? *p.bladeA : m0;
        s[2] = p.bladeB ? *p.bladeB : m0;
        s[5] = m0;
        if (p.boom) tailBase = *p.boom;
    }
    // The tail rotor spins about x through this pivot, moved to it and back.
    const glm::vec3 pivot(p.tailPos2, 0.0f, p.tailPos);
    const glm::mat4 to = move(pivot);
    const glm::mat4 back = move(-pivot);
    s[6] = tailBase * to * rotX(tau) * back;
    s[3] = tailBase * to * rotX(tau) * rotY(-p.tailBladePitch) * back;
    s[4] = tailBase * to * rotX(tau + kPi) * rotY(-p.tailBladePitch) * back;
    s[9] = tailBase;
    // A detached canopy or gear takes its own pose only when a pose is given; otherwise it follows
    // the body.
    s[7] = ((p.wreckActive || p.canopyLost) && p.canopy) ? *p.canopy : m0;
    s[8] = ((p.wreckActive || p.gearLost) && p.gear) ? *p.gear : m0;
    s[0] = m0;
    return s;
}

// Remote helicopters carry no blade pitch: slots 1 and 5 share one matrix, as do 3 and 6, and
// slots 7 to 9 keep the body.
HeliSlotMatrices remoteHeliSlotMatrices(const glm::mat4& body, float mainAngle, float tailAngle, float tailPos,
                                        float tailPos2) {
    HeliSlotMatrices s;
    s.fill(body);
    const glm::vec3 pivot(tailPos2, 0.0f, tailPos);
    s[1] = s[5] = body * rotY(mainAngle);
    s[2] = body * rotY(mainAngle + kPi);
    s[3] = s[6] = body * move(pivot) * rotX(tailAngle) * move(-pivot);
    s[4] = body * move(pivot) * rotX(tailAngle + kPi) * move(-pivot);
    return s;
}

// Areas are (min x, min y, max x, max y); the union takes the smaller minima and the larger
// maxima.
glm::vec4 uniteAreas(const glm::vec4& a, const glm::vec4& b) {
    return glm::vec4(glm::min(a.x, b.x), glm::min(a.y, b.y), glm::max(a.z, b.z), glm::max(a.w, b.w));
}

uint32_t shadowIntervalMs(bool slowShadows, float yawRateTarget) {
    if (!slowShadows) return 5;
    // Slow shadows refresh every 40 ms below a yaw-rate target of 100 and every 30 ms otherwise.
    return std::fabs(yawRateTarget) < 100.0f ? 40 : 30;
}
