#pragma once
// One remote pilot as seen in one frame; a plain value the consumer owns.
#include <cstdint>
#include <string>

#include <glm/vec3.hpp>

struct RemotePilot {
    uint32_t id = 0;            // pilot id, never 0
    std::string name;           // pilot name; empty until known
    std::string model;          // model folder name as the server sent it; may be empty
    bool modelIsPlainId = false;  // false: the model must be treated as unknown (never a path)
    glm::vec3 position{0.0f};   // world units, y up
    float yaw = 0.0f;           // radians
    float pitch = 0.0f;         // radians
    float roll = 0.0f;          // radians
    float mainRotorRpm = 0.0f;  // rpm
    float tailRotorRpm = 0.0f;  // rpm
    float spoolUp = 0.0f;       // 0..1
    bool crashed = false;
    float mainRotorAngle = 0.0f;  // radians
    float tailRotorAngle = 0.0f;  // radians
};
