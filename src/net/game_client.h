#pragma once
// Game-server client: a UDP worker thread; the main thread polls its state and takes snapshots.
#include <cstdint>
#include <vector>

#include "net/RemotePilot.h"

// Connection state: 0 disconnected, 1 connecting, 2 connected, 3 rejected, 4 failed. Lock-free read.
int gameConnectionState();
// Sends one pilot-state datagram while connected (position in world units, angles in radians, rotor
// speeds in rpm, spool-up 0..1); nothing otherwise.
void sendPilotState(const float position[3], float yaw, float pitch, float roll, float mainRpm,
                    float tailRpm, float spoolUp, bool crashed);
// Replaces `out` with one entry per remote pilot still heard from.
void snapshotRemotePilots(std::vector<RemotePilot>& out);
// Leaves the server when connected, then stops and joins the client thread. Called at shutdown.
void shutdownGameClient();
