#pragma once
// The per-frame matrices and small numbers of the scene, free of any device: the pilot's view and
// projection, the helicopter's body and part matrices, the rotor coning spring, the sun's light
// matrix, the sky and water reflection matrices. Matrices are column-major (glm); lengths in world
// units unless a name says model units; angles in radians.
#include <array>
#include <cstdint>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "render/HeliObjectSlots.h"

using HeliSlotMatrices = std::array<glm::mat4, kHeliObjectSlots>;

// Ry(yaw) x Rx(pitch) x Rz(roll): yaw about y first, then pitch about x, then roll about z.
glm::mat4 eulerRotation(float yaw, float pitch, float roll);
// T(position) x R x S(scale): the rotation's three columns scaled, the translation column the position.
glm::mat4 placeScaled(const glm::vec3& position, const glm::mat4& rotation, float scale);
// A wreck part's model matrix: T(position) x R(q) with the rotation columns scaled; q = (x, y, z, w).
glm::mat4 wreckPoseMatrix(const glm::vec3& position, const float q[4], float scale);
// Right-handed look-at from eye towards target with up (0, 1, 0); finite for any finite eye: a
// target straight above or below uses up (0, 0, -1), a target on the eye looks along -z.
glm::mat4 lookAtMatrix(const glm::vec3& eye, const glm::vec3& target);
// Right-handed perspective, depth 0..1, y flipped for Vulkan's clip space; fovy in radians.
glm::mat4 perspectiveMatrix(float fovy, float aspect, float nearPlane, float farPlane);
// The sun's orthographic projection over [-h, h] in x and y, near 1, far 200, depth 0..1, no flip.
glm::mat4 sunProjection(float halfWidth);
// Half-width of the sun's shadow square: 8 alone, flying and whole; else 30 (world units).
float sunShadowHalfWidth(bool remotePilotsListed, bool wreckActive, bool crashed);
// The sun's projection x its view from 50 units towards the sun from `target`, looking at it (up
// (0, 1, 0); (0, 0, -1) for a vertical sun).
glm::mat4 lightViewProjection(const glm::vec3& target, const glm::vec3& sunDirection, float halfWidth);
// The travel direction of sunlight as a unit vector; a zero, huge or non-finite input is handled
// without overflow, and one without a usable direction gives the default (0.5, -1, 0.3) normalised.
glm::vec3 safeSunDirection(const glm::vec3& sunDir);
// projection x (view without its translation).
glm::mat4 skyViewProjection(const glm::mat4& projection, const glm::mat4& view);
// Reflection about the horizontal plane at height h: (x, y, z) -> (x, 2h - y, z).
glm::mat4 waterReflection(float h);
// transpose(inverse(model)).
glm::mat4 normalMatrixOf(const glm::mat4& model);

// The coning angle the rotor's load asks for, radians (at most 0.9 degrees). rpmRatio: rotor speed
// over rated speed, at least 0.3.
float coningTarget(float lift, float weight, float rpmRatio);
// Rotor speed ratio for the coning: rpm / ratedRpm when ratedRpm >= 1, else rpm; at least 0.3.
float coningRpmRatio(float rotorRpm, float ratedRpm);
// Four sub-steps of the coning spring over dt seconds (negative: no step; above 0.05 s: as 0.05 s);
// the angle is then clamped to +-1.17 degrees, the rate kept.
void stepConing(float& angle, float& rate, float target, float dt);
// The adaptive zoom factor: clamp(1.8 - followDistance / 100, 0.5, 1) when adaptive, else 1.
float adaptiveFovScale(bool adaptive, float followDistance);

// What the own helicopter's part matrices are made from.
struct OwnHeliPose {
    glm::mat4 body{1.0f};           // M0, the body matrix (or the fuselage's wreck pose)
    float mainTurns = 0.0f;         // psi: the main rotor's turns, used as radians
    float tailTurns = 0.0f;         // tau: the tail rotor's turns, used as radians
    float bladePitch = 0.0f;        // collective blade pitch, radians
    float tailBladePitch = 0.0f;    // radians
    float aileron = 0.0f;           // -1..1
    float elevator = 0.0f;          // -1..1
    float pitchRangeDeg = 0.0f;     // collective pitch range, degrees
    float mainPos = 0.0f;           // model units
    float tailPos = 0.0f;           // model units
    float tailPos2 = 0.0f;          // model units
    bool wreckActive = false;
    bool canopyLost = false;
    bool gearLost = false;
    // Wreck poses where present: blade A, blade B, gear, canopy, tail boom.
    const glm::mat4* bladeA = nullptr;
    const glm::mat4* bladeB = nullptr;
    const glm::mat4* gear = nullptr;
    const glm::mat4* canopy = nullptr;
    const glm::mat4* boom = nullptr;
};
// The ten model matrices of the own helicopter (cyclic and collective on the main blades).
HeliSlotMatrices ownHeliSlotMatrices(const OwnHeliPose& pose);
// The ten model matrices of a remote helicopter from its body matrix (no blade pitch).
HeliSlotMatrices remoteHeliSlotMatrices(const glm::mat4& body, float mainAngle, float tailAngle, float tailPos,
                                        float tailPos2);

// The whole of the sun's shadow map as an area of its clip square: least x, least y, most x, most y.
inline constexpr glm::vec4 kWholeShadowMap{-1.0f, -1.0f, 1.0f, 1.0f};
// The least area (least x, least y, most x, most y) that holds both a and b.
glm::vec4 uniteAreas(const glm::vec4& a, const glm::vec4& b);

// The sun shadow throttle's interval, ms: 5, or with slow shadows 40 (30 while |yaw rate| >= 100).
uint32_t shadowIntervalMs(bool slowShadows, float yawRateTarget);
