#pragma once
// Attitude conversions shared by the recorder, the replay player and the remote pilots' smoothing:
// Euler angles (radians) applied as Ry(yaw) * Rx(pitch) * Rz(roll), quaternions stored as x, y, z, w
// and their shortest-path interpolation.
#include <glm/gtc/quaternion.hpp>

// Unit quaternion of Ry(yaw) * Rx(pitch) * Rz(roll); identity when degenerate. GLM's
// largest-component conversion fixes the sign, so nearby attitudes never flip between calls.
glm::quat eulerToQuat(float yaw, float pitch, float roll);
// Yaw, pitch and roll of a quaternion (x, y, z, w); the pitch is clamped to +-pi/2.
void quatToEuler(const float q[4], float& yaw, float& pitch, float& roll);
// Spherical interpolation of two quaternions (x, y, z, w) the short way, linear when they are nearly
// equal; the result is not normalised.
void slerpQuat(const float a[4], const float b[4], float t, float out[4]);
// Shortest-path spherical interpolation between two attitudes (radians), back as yaw, pitch, roll.
void slerpEuler(float fromYaw, float fromPitch, float fromRoll, float toYaw, float toPitch, float toRoll, float t,
                float& outYaw, float& outPitch, float& outRoll);
