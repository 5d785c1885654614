#pragma once
// Sound: the own and remote helicopters' engine, rotor, wind, crash and water sounds. Main thread only.
#include <vector>

#include "net/RemotePilot.h"

struct Settings;
struct HeliState;
struct InputState;

// Opens the audio device when it is not open, then loads the current model's sound set.
bool initAudio(const Settings& settings);
// Deletes every source and buffer, destroys the context and closes the device.
void shutdownAudio();
// Updates the listener (position in sound units = world units / 10; forward and up unit vectors) and
// the own helicopter's sounds.
void updateAudio(const HeliState& heli, const float listener[3], const InputState& input,
                 const float forward[3], const float up[3]);
// Updates the engine sounds of up to seven remote pilots (listener in sound units).
void updateRemotePilotSounds(const std::vector<RemotePilot>& pilots, const float listener[3]);
