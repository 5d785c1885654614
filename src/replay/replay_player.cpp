// Placeholder until the replay player lands: nothing is ever loaded.
#include "replay/replay_player.h"

ReplayMode replayMode() { return ReplayMode::None; }
void startReplayPlayback() {}
bool stepReplay(HeliState&, InputState&, float) { return false; }
