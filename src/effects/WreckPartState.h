#pragma once
// Last simulated pose of one wreck part. HeliState holds six, in the order WreckPart names. The
// default values are the reset values: not present, identity rotation, everything else zero.
#include <cstdint>

#include <glm/vec3.hpp>

// Slots of HeliState::wreckParts.
enum WreckPart : int32_t {
    WreckPartFuselage = 0,
    WreckPartBladeA = 1,
    WreckPartBladeB = 2,
    WreckPartLandingGear = 3,
    WreckPartCanopy = 4,
    WreckPartTailBoom = 5,
    WreckPartCount = 6,
};

struct WreckPartState {
    uint8_t present = 0;                      // simulated at least once since the last reset
    glm::vec3 position{0.0f};                 // body position, world units: model points x modelScale, rotated, added here
    glm::vec3 linearVelocity{0.0f};           // world units/s
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // quaternion x, y, z, w
    glm::vec3 angularVelocity{0.0f};          // rad/s
};
