#pragma once
// Sound: the own and remote helicopters' engine, rotor, wind, crash and water sounds through OpenAL.
// Main thread only. Without an audio device every call does nothing and the program runs silent.
#include <string>
#include <vector>

#include <AL/al.h>
#include <AL/alc.h>

#include "audio/AudioState.h"
#include "audio/RemoteSoundSet.h"
#include "net/RemotePilot.h"

struct Settings;
struct HeliState;
struct InputState;

// Opens the default device and a context (inverse distance clamped, Doppler 1, speed of sound 343.3);
// false with "OpenAL device not found!" on the error stream.
bool openAudioDevice(ALCdevice*& device, ALCcontext*& context);
// Makes no context current, destroys the context and closes the device.
void closeAudioDevice(ALCdevice* device, ALCcontext* context);
// Opens the device (closing a previous one first) and loads the `model` setting's sound set and the
// shared sounds; false when no device could be opened.
bool initAudio(const Settings& settings);
// Deletes every source and buffer (remote voices and cached sets included), closes the device.
void shutdownAudio();
// A new buffer with the WAV file's samples; 0 with "❌ Chyba načítání zvuku." when it cannot be loaded.
ALuint loadSoundBuffer(const std::string& path);
// A new source with the file's buffer (0 when it failed: a silent source), looping at gain 0 or a
// one-shot at gain 1, pitch 1, at (0, 0, 0).
bool loadSoundSource(const std::string& path, ALuint& source, ALuint& buffer, bool looping);
// The sound set of another pilot's model (loaded only for a plain model id; unusable otherwise).
RemoteSoundSet loadRemoteSoundSet(const std::string& modelName);
// Starts the battery one-shot (loaded, but nothing calls it).
void playBatterySound();
// Updates the listener (position in sound units = world units / 10; forward and up unit vectors),
// the own helicopter's engine, flip, idle, crash and splash sounds and the wind loops.
void updateAudio(const HeliState& heli, const float listener[3], const InputState& input,
                 const float forward[3], const float up[3]);
// Updates the engine sounds of the first seven pilots of the snapshot (listener in sound units).
void updateRemotePilotSounds(const std::vector<RemotePilot>& pilots, const float listener[3]);
// The module's state; tests read it.
const AudioState& audioState();
// Releases everything and returns the state to its start values, as at process start; for tests.
void resetAudioForTests();
