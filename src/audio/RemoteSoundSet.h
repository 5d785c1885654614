#pragma once
// The sounds of another pilot's model, loaded once per model name and shared by every voice.
#include <AL/al.h>

#include "audio/SoundConfig.h"

struct RemoteSoundSet {
    ALuint engineBuffer = 0;  // OpenAL buffer ids, 0 = not loaded
    ALuint flipBuffer = 0;
    ALuint crashBuffer = 0;
    ALuint idleBuffer = 0;
    SoundConfig config;       // config.hasIdleLoop = idleBuffer != 0
    bool usable = false;      // engineBuffer != 0
};
