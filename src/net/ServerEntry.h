#pragma once
// One game server as the master server lists it.
#include <cstdint>
#include <string>

struct ServerEntry {
    std::string name;
    std::string host;
    int32_t port = 0;        // 1..65535
    int32_t players = 0;     // >= 0
    int32_t maxPlayers = 0;  // >= 0
    std::string map;         // the server's airfield
    bool locked = false;     // the server wants a password
};
