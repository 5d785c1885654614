#pragma once
// What the game client keeps of one remote pilot: the shown pose, the interpolation towards the
// newest received state, and the rotor-angle clock. All times are steady-clock milliseconds.
#include <cstdint>
#include <map>
#include <string>

#include <glm/vec3.hpp>

struct PilotTrack {
    uint32_t id = 0;
    std::string name;            // from PEER_INFO; empty until one arrives
    std::string model;           // from PEER_INFO, as received; empty until one arrives
    bool modelIsPlainId = false; // the model may name a content folder (see isPlainId)
    glm::vec3 position{0.0f};    // shown at the last snapshot, world units
    float yaw = 0.0f;            // shown at the last snapshot, radians
    float pitch = 0.0f;
    float roll = 0.0f;
    float mainRotorRpm = 0.0f;
    float tailRotorRpm = 0.0f;
    float spoolUp = 0.0f;
    bool crashed = false;
    float mainRotorAngle = 0.0f;  // radians, advanced by the snapshot
    float tailRotorAngle = 0.0f;  // radians
    int64_t lastHeard = 0;        // ms of the last accepted PEER_STATE or PEER_INFO
    bool hasPose = false;
    float fromPose[6] = {};  // x, y, z, yaw, pitch, roll where the current interpolation starts
    float toPose[6] = {};    // the newest accepted state's pose
    int64_t lastPacketTime = 0;   // ms
    uint32_t lastSequence = 0;
    float packetInterval = 50.0f; // smoothed ms between consecutive sequence numbers
    float period = 50.0f;         // ms of the current interpolation
    int64_t rotorTime = 0;        // ms of the last rotor-angle advance
};

// The pilot table, keyed by pilot id; iteration in id order.
using PilotTable = std::map<uint32_t, PilotTrack>;
