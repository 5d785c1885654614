#pragma once
// A model's sound keys from its model.cfg (sound_idle, sound_idle_rpm, sound_engine_rpm).
#include <string>

struct SoundConfig {
    bool hasIdleLoop = false;     // set by the loaders when the idle loop's buffer loaded
    std::string idleFile;         // sound_idle: file name in the model folder; empty = none
    float idleRpm = 750.0f;       // sound_idle_rpm: rotor rpm at which the idle loop plays at pitch 1, >= 1
    float engineRpm = 2100.0f;    // sound_engine_rpm: rpm the engine loop's pitch law is built around, >= 1
};
