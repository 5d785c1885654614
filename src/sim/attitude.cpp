/*
 * Converts between Euler attitudes (radians, Ry(yaw) * Rx(pitch) * Rz(roll)) and x, y, z, w
 * quaternions, and interpolates between them. eulerToQuat builds the matrix with bodyMatrix and
 * normalises GLM's conversion. slerpEuler chains eulerToQuat, slerpQuat, renormalisation and
 * quatToEuler, so two Euler attitudes blend along the shortest rotation.
 */
#include "sim/attitude.h"

#include <algorithm>
#include <cmath>

#include "sim/flight_math.h"

namespace {

constexpr float kLinearBlendDot = 1.0f - 1.1920929e-7f;  // 1 - 2^-23: nearly equal attitudes blend linearly

}  // namespace

glm::quat eulerToQuat(float yaw, float pitch, float roll) {
    const glm::quat q = glm::quat_cast(bodyMatrix(yaw, pitch, roll));
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // The negated test also catches a NaN length, which becomes identity instead of NaN
    // components.
    if (!(len > 0.0f)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    // glm::quat's constructor takes w first.
    return glm::quat(q.w / len, q.x / len, q.y / len, q.z / len);
}

void quatToEuler(const float q[4], float& yaw, float& pitch, float& roll) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    // Rounding can push the sine slightly past +-1, where asin would return NaN.
    pitch = std::asin(std::clamp(2.0f * (w * x - y * z), -1.0f, 1.0f));
    yaw = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
    roll = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
}

void slerpQuat(const float a[4], const float bIn[4], float t, float out[4]) {
    float b[4] = {bIn[0], bIn[1], bIn[2], bIn[3]};
    float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    // q and -q are the same rotation; negating b makes the blend take the short way round.
    if (d < 0.0f) {
        for (float& v : b) v = -v;
        d = -d;
    }
    // Near d = 1, sin(theta) approaches 0 and the division below would blow up; at d = 1 exactly,
    // theta and s are both 0.
    if (d > kLinearBlendDot) {
        for (int i = 0; i < 4; ++i) out[i] = (1.0f - t) * a[i] + t * b[i];
        return;
    }
    const float theta = std::acos(d);
    const float s = std::sin(theta);
    const float wa = std::sin((1.0f - t) * theta);
    const float wb = std::sin(t * theta);
    for (int i = 0; i < 4; ++i) out[i] = (wa * a[i] + wb * b[i]) / s;
}

void slerpEuler(float fromYaw, float fromPitch, float fromRoll, float toYaw, float toPitch, float toRoll, float t,
                float& outYaw, float& outPitch, float& outRoll) {
    const glm::quat qa = eulerToQuat(fromYaw, fromPitch, fromRoll);
    const glm::quat qb = eulerToQuat(toYaw, toPitch, toRoll);
    const float a[4] = {qa.x, qa.y, qa.z, qa.w};
    const float b[4] = {qb.x, qb.y, qb.z, qb.w};
    float q[4];
    slerpQuat(a, b, t, q);
    const float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // Only a NaN or all-zero blend reaches here; it falls back to a level attitude.
    if (!(len > 0.0f)) {
        outYaw = 0.0f;
        outPitch = -0.0f;
        outRoll = 0.0f;
        return;
    }
    for (float& v : q) v /= len;
    quatToEuler(q, outYaw, outPitch, outRoll);
}
