#pragma once
// The sound keys of a model's model.cfg.
#include <string>
#include <string_view>

#include "audio/SoundConfig.h"

// The defaults overridden by the sound_idle, sound_idle_rpm and sound_engine_rpm lines of a
// model.cfg text; other lines and lines without two words are skipped. hasIdleLoop stays false.
SoundConfig parseSoundConfig(std::string_view text);
// parseSoundConfig of folder + "model.cfg" (data pack, else loose file); the defaults when the file
// cannot be read. folder ends in '/'.
SoundConfig readSoundConfig(const std::string& folder);
