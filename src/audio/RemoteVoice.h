#pragma once
// The sources of one remote pilot's slot in the snapshot (slot = position in the snapshot).
#include <AL/al.h>

struct RemoteVoice {
    ALuint engineSource = 0;
    ALuint flipSource = 0;
    ALuint crashSource = 0;
    ALuint idleSource = 0;
    float smoothedRpm = 0.0f;   // sound rpm, rpm
    ALuint engineBuffer = 0;    // the RemoteSoundSet engine buffer now attached
    bool created = false;       // the four sources exist
    bool previousCrashed = false;
    bool hasPreviousAngles = false;
    float previousYaw = 0.0f;   // radians
    float previousPitch = 0.0f;
    float previousRoll = 0.0f;
};
