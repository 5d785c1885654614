// Placeholder until the game client lands: never connected, no remote pilots.
#include "net/game_client.h"

int gameConnectionState() { return 0; }
void sendPilotState(const float*, float, float, float, float, float, float, bool) {}
void snapshotRemotePilots(std::vector<RemotePilot>& out) { out.clear(); }
void shutdownGameClient() {}
