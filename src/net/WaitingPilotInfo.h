#pragma once
// A PEER_INFO whose pilot found every track taken: its name and model wait here until the pilot
// gets a track, since a server may announce a pilot only once.
#include <cstdint>
#include <map>
#include <string>

struct WaitingPilotInfo {
    std::string name;
    std::string model;
    int64_t receivedMs = 0;  // steady-clock ms of arrival; the oldest is dropped first when full
};

// Waiting infos keyed by pilot id.
using WaitingPilotInfos = std::map<uint32_t, WaitingPilotInfo>;
