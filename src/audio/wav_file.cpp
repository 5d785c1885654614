/*
 * Decodes a RIFF/WAVE image held in memory into raw PCM sample bytes and loads WAV content files
 * as OpenAL buffer data. loadWavFile reads the file with readPackFile and passes the bytes to
 * parseWav. parseWav walks the chunks until it has both `fmt ` and `data`, then checks the format
 * and cuts the data to whole frames. wavAlFormat turns the checked channel count and bit depth
 * into an OpenAL format. On a refusal the caller prints the channel count and bit depth that
 * parseWav stored before returning.
 */
#include "audio/wav_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "app/data_pack.h"
#include "app/little_endian.h"

namespace {

uint16_t readU16(const char* p) { return getU16(reinterpret_cast<const uint8_t*>(p)); }

uint32_t readU32(const char* p) { return getU32(reinterpret_cast<const uint8_t*>(p)); }

struct FmtChunk {
    uint16_t audioFormat = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bitsPerSample = 0;
};

}  // namespace

WavStatus parseWav(const char* bytes, size_t size, WavSound& out) {
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return WavStatus::NotWav;

    bool haveFmt = false;
    bool haveData = false;
    FmtChunk fmt;
    size_t dataOffset = 0;
    size_t dataSize = 0;
    size_t pos = 12;
    // The RIFF size field is not trusted: the walk ends at the end of the bytes held.
    while (size - pos >= 8 && !(haveFmt && haveData)) {
        const char* id = bytes + pos;
        const size_t chunkSize = readU32(bytes + pos + 4);
        pos += 8;
        const size_t held = size - pos;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            // The fmt body must hold at least 16 bytes, because bits per sample is read at offsets
            // 14 and 15.
            if (chunkSize < 16 || chunkSize > held) return WavStatus::NotWav;
            fmt.audioFormat = readU16(bytes + pos);
            fmt.channels = readU16(bytes + pos + 2);
            fmt.sampleRate = readU32(bytes + pos + 4);
            fmt.bitsPerSample = readU16(bytes + pos + 14);
            haveFmt = true;
        } else if (std::memcmp(id, "data", 4) == 0) {
            dataOffset = pos;
            dataSize = chunkSize < held ? chunkSize : held;  // a cut file keeps what it holds
            haveData = true;
        }
        // When a chunk reaches or passes the end, no further 8-byte header can fit, so the walk
        // stops. For example, with size 100, pos 60 and chunkSize 40, held is 40. Stopping here
        // also keeps pos from running past size.
        if (chunkSize >= held) break;
        pos += chunkSize;
        // The pad byte is skipped only if it exists, so pos never exceeds size and size - pos
        // cannot wrap.
        if ((chunkSize & 1u) != 0 && pos < size) ++pos;  // chunks are padded to even sizes
    }

    if (!haveFmt) return WavStatus::NotWav;
    out.channels = fmt.channels;  // shown in the refusal messages
    out.bitsPerSample = fmt.bitsPerSample;
    if (fmt.audioFormat != 1) return WavStatus::NotPcm;
    if (fmt.bitsPerSample != 8 && fmt.bitsPerSample != 16) return WavStatus::UnsupportedBits;
    if (fmt.channels != 1 && fmt.channels != 2) return WavStatus::UnsupportedChannels;
    if (fmt.sampleRate == 0 || !haveData) return WavStatus::NotWav;
    // For example, stereo 16-bit gives 4-byte frames, so a 1027-byte data chunk is cut to 1024
    // bytes.
    const size_t frameBytes = size_t{fmt.channels} * (fmt.bitsPerSample / 8u);
    dataSize -= dataSize % frameBytes;
    if (dataSize == 0) return WavStatus::NotWav;

    out.sampleRate = fmt.sampleRate;
    out.samples.assign(bytes + dataOffset, bytes + dataOffset + dataSize);
    return WavStatus::Ok;
}

ALenum wavAlFormat(const WavSound& sound) {
    // parseWav has already limited channels to 1 or 2 and bits to 8 or 16, so these four formats
    // cover every accepted sound.
    if (sound.bitsPerSample == 8) return sound.channels == 1 ? AL_FORMAT_MONO8 : AL_FORMAT_STEREO8;
    return sound.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
}

bool loadWavFile(const std::string& path, std::vector<char>& samples, ALenum& format, ALsizei& sampleRate) {
    std::vector<char> bytes;
    if (!readPackFile(path, bytes)) {
        std::fprintf(stderr, "❌ Nelze otevřít WAV soubor: %s\n", path.c_str());
        return false;
    }
    WavSound sound;
    switch (parseWav(bytes.data(), bytes.size(), sound)) {
    case WavStatus::Ok:
        break;
    case WavStatus::NotWav:
        std::fprintf(stderr, "❌ Soubor není platný WAV: %s\n", path.c_str());
        return false;
    case WavStatus::NotPcm:
        std::fprintf(stderr, "❌ Nepodporovaný formát WAV (není PCM)\n");
        return false;
    case WavStatus::UnsupportedBits:
        std::fprintf(stderr, "❌ Nepodporovaná bitová hloubka: %u\n", unsigned(sound.bitsPerSample));
        return false;
    case WavStatus::UnsupportedChannels:
        std::fprintf(stderr, "❌ Nepodporovaný počet kanálů: %u\n", unsigned(sound.channels));
        return false;
    }
    samples = std::move(sound.samples);
    format = wavAlFormat(sound);
    // sampleRate is unsigned 32-bit and ALsizei is signed, so larger rates are clamped to the
    // largest positive value.
    sampleRate = static_cast<ALsizei>(sound.sampleRate > 0x7FFFFFFFu ? 0x7FFFFFFFu : sound.sampleRate);
    return true;
}
