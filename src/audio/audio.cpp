// Placeholder until sound lands: silence, no device opened.
#include "audio/audio.h"

bool initAudio(const Settings&) { return true; }
void shutdownAudio() {}
void updateAudio(const HeliState&, const float*, const InputState&, const float*, const float*) {}
void updateRemotePilotSounds(const std::vector<RemotePilot>&, const float*) {}
