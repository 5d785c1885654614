#pragma once
// The sound module's state: device, the own sound set, the remote voices and sound-set cache, and
// what the update keeps between ticks. One instance, main thread only.
#include <array>
#include <cstddef>
#include <string>
#include <unordered_map>

#include <AL/al.h>
#include <AL/alc.h>

#include "audio/AudioClock.h"
#include "audio/RemoteSoundSet.h"
#include "audio/RemoteVoice.h"
#include "audio/SoundConfig.h"

inline constexpr int kRemoteVoiceCount = 7;
// Model names whose sound sets the cache holds (as many as the model loader takes); peers choose the
// names, so memory and file opens stay bounded.
inline constexpr size_t kMaxRemoteSoundSets = 64;

struct AudioState {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;  // null: no device, every sound call does nothing

    // Own sound set: one source and one buffer each (0 = none).
    ALuint engineSource = 0, engineBuffer = 0;    // heli_loop.wav, looping
    ALuint flipSource = 0, flipBuffer = 0;        // flip_loop.wav, looping
    ALuint crashSource = 0, crashBuffer = 0;      // heli_crash.wav, one-shot
    ALuint idleSource = 0, idleBuffer = 0;        // model.cfg sound_idle, looping, when hasIdleLoop
    ALuint batterySource = 0, batteryBuffer = 0;  // misc/battery.wav, one-shot, never played
    ALuint splashSource = 0, splashBuffer = 0;    // misc/water_crash.wav, one-shot
    ALuint windSourceA = 0, windBufferA = 0;      // synthesised rumble, listener-relative
    ALuint windSourceB = 0, windBufferB = 0;      // synthesised whistle, placed upwind
    SoundConfig config;

    std::array<RemoteVoice, kRemoteVoiceCount> voices{};
    std::unordered_map<std::string, RemoteSoundSet> remoteSets;  // by model name, kMaxRemoteSoundSets at most
    bool remoteSetFailureReported = false;  // a set without sounds was reported since the cache emptied
    bool remoteSetsFullReported = false;    // the full cache was reported since it emptied

    // Kept between ticks for the whole run (sound units, rpm).
    bool havePrevious = false;
    float previousOwn[3] = {0.0f, 0.0f, 0.0f};
    float previousListener[3] = {0.0f, 0.0f, 0.0f};
    float smoothedRpm = 0.0f;
    bool splashCounterSeen = false;
    int32_t lastSplashCounter = 0;
    bool crashLatch = false;
    float windGainA = 0.0f, windGainB = 0.0f;
    float windPitchA = 1.0f, windPitchB = 1.0f;
    AudioClock ownClock, remoteClock, windClock;
};
