#pragma once
// The pose and rotor state of one pilot as a PILOT_STATE or PEER_STATE datagram carries it.
#include <cstdint>

struct PilotStateMessage {
    uint32_t pilotId = 0;   // sender's own id (PILOT_STATE) or the other pilot's (PEER_STATE)
    uint32_t sequence = 0;  // the sending client's counter
    float position[3] = {0.0f, 0.0f, 0.0f};  // world units, y up
    float yaw = 0.0f;                         // radians
    float pitch = 0.0f;                       // radians
    float roll = 0.0f;                        // radians
    float mainRotorRpm = 0.0f;
    float tailRotorRpm = 0.0f;
    float spoolUp = 0.0f;  // 0..1
    bool crashed = false;
};
