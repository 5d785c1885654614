#pragma once
// Small numeric helpers shared by the flight-model stages. Single precision throughout, except exp,
// which is evaluated in double and rounded back.
#include <cmath>

#include <glm/mat3x3.hpp>

#include "app/math_constants.h"

// exp of a float, evaluated in double precision.
inline float expD(float x) { return static_cast<float>(std::exp(static_cast<double>(x))); }

// v limited to lo..hi.
inline float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The body's orientation in the world: Ry(yaw) * Rx(pitch) * Rz(roll), column-major (m[col][row]).
inline glm::mat3 bodyMatrix(float yaw, float pitch, float roll) {
    const float ch = std::cos(yaw), sh = std::sin(yaw);
    const float cp = std::cos(pitch), sp = std::sin(pitch);
    const float cb = std::cos(roll), sb = std::sin(roll);
    glm::mat3 m;
    m[0][0] = ch * cb + sh * sp * sb;
    m[0][1] = sb * cp;
    m[0][2] = -sh * cb + ch * sp * sb;
    m[1][0] = -ch * sb + sh * sp * cb;
    m[1][1] = cb * cp;
    m[1][2] = sb * sh + ch * sp * cb;
    m[2][0] = sh * cp;
    m[2][1] = -sp;
    m[2][2] = ch * cp;
    return m;
}

// The governor rpm as a divisor: a value below 1 (or not a number, as atof may give) counts as 1.
inline float usableGovRpm(float govRpm) { return (std::isfinite(govRpm) && govRpm >= 1.0f) ? govRpm : 1.0f; }

// First-order filter factor for a cut-off frequency (Hz) and step (s), clamped to 0..1.
inline float lowPassAlpha(float cutoffHz, float dt) {
    const float a = dt / (1.0f / (2.0f * kPi * cutoffHz) + dt);
    return a >= 0.0f ? (a <= 1.0f ? a : 1.0f) : 0.0f;  // NaN (cut-off 0 with dt 0) gives 0
}
