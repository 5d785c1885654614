#pragma once
// WAV sounds: RIFF/WAVE files with a PCM `fmt ` chunk (1 or 2 channels, 8 or 16 bits) and a `data`
// chunk. Other chunks are skipped; every size is checked against the bytes the file holds.
#include <cstddef>
#include <string>
#include <vector>

#include <AL/al.h>

#include "audio/WavSound.h"

// Why a WAV file was refused.
enum class WavStatus {
    Ok,
    NotWav,               // not RIFF/WAVE, or the fmt or data chunk is missing or damaged
    NotPcm,               // audio format other than 1
    UnsupportedBits,      // bits per sample other than 8 and 16
    UnsupportedChannels,  // channel count other than 1 and 2
};

// Decodes a whole WAV file held in memory; out is filled on Ok (channels and bits per sample also
// on NotPcm, UnsupportedBits and UnsupportedChannels, for the messages). A data chunk longer than the
// file is cut to the bytes present; data is cut to whole sample frames.
WavStatus parseWav(const char* bytes, size_t size, WavSound& out);
// The OpenAL buffer format of a decoded sound (MONO8, STEREO8, MONO16, STEREO16).
ALenum wavAlFormat(const WavSound& sound);
// Reads a WAV content file (data pack, else loose file); on failure writes the reason and the path
// to the error stream and returns false.
bool loadWavFile(const std::string& path, std::vector<char>& samples, ALenum& format, ALsizei& sampleRate);
