// Device, sound sets and their release.
#include "audio/audio.h"

#include <cstdio>

#include "app/Settings.h"
#include "app/data_pack.h"
#include "app/plain_id.h"
#include "audio/audio_module.h"
#include "audio/sound_config.h"
#include "audio/wav_file.h"
#include "audio/wind_synth.h"

namespace {

// The single module state. audioModuleState and audioState hand out references to this object, so
// the update code and tests see the same fields that initAudio fills.
AudioState g_audio;

const std::string kModelRoot = "./model/";
const std::string kMiscFolder = "./misc/";

// The source is stopped before it is deleted, and the id is then zeroed. A second call, or a call
// on an id that was never generated, therefore does nothing.
void deleteSource(ALuint& source) {
    if (source != 0) {
        alSourceStop(source);
        alDeleteSources(1, &source);
    }
    source = 0;
}

void deleteBuffer(ALuint& buffer) {
    if (buffer != 0) alDeleteBuffers(1, &buffer);
    buffer = 0;
}

// The rolloff of 0 keeps loudness independent of distance, so position only pans the sound. The
// source starts playing at gain 0 and updateWind raises it. When synthesis returned buffer 0, the
// source is made without a buffer.
ALuint makeWindSource(ALuint buffer, bool listenerRelative) {
    ALuint source = 0;
    alGenSources(1, &source);
    if (buffer != 0) alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(source, AL_LOOPING, AL_TRUE);
    alSourcef(source, AL_GAIN, 0.0f);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcei(source, AL_SOURCE_RELATIVE, listenerRelative ? AL_TRUE : AL_FALSE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcePlay(source);
    return source;
}

}  // namespace

AudioState& audioModuleState() { return g_audio; }

const AudioState& audioState() { return g_audio; }

// Passing nullptr selects the default device. On any failure everything already created is
// released and both out-parameters are nulled, so callers can test the context alone.
bool openAudioDevice(ALCdevice*& device, ALCcontext*& context) {
    device = alcOpenDevice(nullptr);
    context = device ? alcCreateContext(device, nullptr) : nullptr;
    if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
        if (context) alcDestroyContext(context);
        if (device) alcCloseDevice(device);
        device = nullptr;
        context = nullptr;
        std::fprintf(stderr, "OpenAL device not found!\n");
        return false;
    }
    // These settings apply to the current context, so they are set only after it has been made
    // current.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alDopplerFactor(1.0f);
    alSpeedOfSound(343.3f);
    return true;
}

void closeAudioDevice(ALCdevice* device, ALCcontext* context) {
    alcMakeContextCurrent(nullptr);
    if (context) alcDestroyContext(context);
    if (device) alcCloseDevice(device);
}

ALuint loadSoundBuffer(const std::string& path) {
    std::vector<char> samples;
    ALenum format = 0;
    ALsizei rate = 0;
    if (!loadWavFile(path, samples, format, rate)) {
        std::fprintf(stderr, "❌ Chyba načítání zvuku.\n");
        return 0;
    }
    ALuint buffer = 0;
    // Any earlier error is cleared first, so the following checks see only the errors of
    // alGenBuffers and alBufferData.
    alGetError();
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return 0;
    alBufferData(buffer, format, samples.data(), static_cast<ALsizei>(samples.size()), rate);
    if (alGetError() != AL_NO_ERROR) {  // a buffer without data would play nothing anyway
        alDeleteBuffers(1, &buffer);
        std::fprintf(stderr, "❌ Chyba načítání zvuku.\n");
        return 0;
    }
    return buffer;
}

// Looping sources start at gain 0 because the update sets their gains every tick. One-shots keep
// gain 1 and sound only when alSourcePlay starts them.
bool loadSoundSource(const std::string& path, ALuint& source, ALuint& buffer, bool looping) {
    buffer = loadSoundBuffer(path);
    alGenSources(1, &source);
    if (buffer != 0) alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_GAIN, looping ? 0.0f : 1.0f);
    alSourcef(source, AL_PITCH, 1.0f);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    return true;
}

RemoteSoundSet loadRemoteSoundSet(const std::string& modelName) {
    RemoteSoundSet set;
    if (!isPlainId(modelName)) return set;  // a peer's model name becomes part of a content path
    const std::string folder = kModelRoot + modelName + "/";
    // Without its engine loop a set stays silent: its other files are not worth opening.
    if (!packFileExists(folder + "heli_loop.wav")) return set;
    set.engineBuffer = loadSoundBuffer(folder + "heli_loop.wav");
    // When the engine loop cannot be loaded, the function returns before any other file is opened.
    // The set then keeps zero ids and usable false.
    if (set.engineBuffer == 0) return set;
    set.flipBuffer = loadSoundBuffer(folder + "flip_loop.wav");
    set.crashBuffer = loadSoundBuffer(folder + "heli_crash.wav");
    set.config = readSoundConfig(folder);
    // The idle loop counts only when its buffer actually loaded. A named but unreadable idle file
    // therefore behaves like no idle loop at all.
    set.idleBuffer = set.config.idleFile.empty() ? 0 : loadSoundBuffer(folder + set.config.idleFile);
    set.config.hasIdleLoop = set.idleBuffer != 0;
    set.usable = set.engineBuffer != 0;
    return set;
}

bool initAudio(const Settings& settings) {
    AudioState& a = g_audio;
    if (a.context) shutdownAudio();  // never two devices, never leaked sources
    if (!openAudioDevice(a.device, a.context)) return false;

    // The own model's folder comes from the model setting and holds the same files a remote set
    // uses.
    const std::string folder = kModelRoot + settings.model + "/";
    loadSoundSource(folder + "heli_loop.wav", a.engineSource, a.engineBuffer, true);
    alSourcePlay(a.engineSource);
    loadSoundSource(folder + "flip_loop.wav", a.flipSource, a.flipBuffer, true);
    alSourcePlay(a.flipSource);
    loadSoundSource(folder + "heli_crash.wav", a.crashSource, a.crashBuffer, false);

    a.config = readSoundConfig(folder);
    // When the idle file is named but fails to load, its silent source is deleted again. As a
    // result idleSource is non-zero only when hasIdleLoop is true, and the update touches it only
    // then.
    if (!a.config.idleFile.empty()) {
        loadSoundSource(folder + a.config.idleFile, a.idleSource, a.idleBuffer, true);
        a.config.hasIdleLoop = a.idleBuffer != 0;
        if (a.config.hasIdleLoop) alSourcePlay(a.idleSource);
        else deleteSource(a.idleSource);
    }
    // Starting at the idle rpm makes the crossfade begin fully on the idle loop at pitch 1,
    // instead of gliding up from 0.
    a.smoothedRpm = a.config.idleRpm;

    loadSoundSource(kMiscFolder + "battery.wav", a.batterySource, a.batteryBuffer, false);
    loadSoundSource(kMiscFolder + "water_crash.wav", a.splashSource, a.splashBuffer, false);
    // The next update takes the helicopter's current water-entry count as its baseline, so entries
    // made before this init never splash.
    a.splashCounterSeen = false;

    // Wind A is listener-relative and sits on the listener. Wind B is world-placed, and updateWind
    // moves it to the windward side each tick.
    a.windBufferA = synthesizeWindLoop(0);
    a.windBufferB = synthesizeWindLoop(1);
    a.windSourceA = makeWindSource(a.windBufferA, true);
    a.windSourceB = makeWindSource(a.windBufferB, false);
    return true;
}

void shutdownAudio() {
    AudioState& a = g_audio;
    // Without a context nothing was opened, which also makes a second shutdown do nothing.
    if (!a.context) return;
    for (ALuint* source : {&a.engineSource, &a.flipSource, &a.crashSource, &a.batterySource, &a.splashSource,
                           &a.windSourceA, &a.windSourceB})
        deleteSource(*source);
    for (ALuint* buffer : {&a.windBufferA, &a.windBufferB, &a.engineBuffer, &a.flipBuffer, &a.crashBuffer,
                           &a.batteryBuffer, &a.splashBuffer})
        deleteBuffer(*buffer);
    // The idle source and buffer are released here, and config returns to its defaults with
    // hasIdleLoop false.
    deleteSource(a.idleSource);
    deleteBuffer(a.idleBuffer);
    a.config = SoundConfig{};

    // Every voice is reset, including its attached-buffer id. A later session therefore recreates
    // the sources and reattaches the buffers.
    for (RemoteVoice& voice : a.voices) {
        if (voice.created) {
            deleteSource(voice.engineSource);
            deleteSource(voice.flipSource);
            deleteSource(voice.crashSource);
            deleteSource(voice.idleSource);
        }
        voice = RemoteVoice{};
    }
    // The voice sources were deleted above, which detaches these buffers so alDeleteBuffers can
    // free them.
    for (auto& [name, set] : a.remoteSets) {
        deleteBuffer(set.engineBuffer);
        deleteBuffer(set.flipBuffer);
        deleteBuffer(set.crashBuffer);
        deleteBuffer(set.idleBuffer);
    }
    // Emptying the cache and clearing both report flags lets the next session load and report
    // model sets afresh.
    a.remoteSets.clear();
    a.remoteSetFailureReported = false;
    a.remoteSetsFullReported = false;

    closeAudioDevice(a.device, a.context);
    a.device = nullptr;
    a.context = nullptr;
}

void playBatterySound() {
    if (g_audio.context && g_audio.batterySource != 0) alSourcePlay(g_audio.batterySource);
}

void resetAudioForTests() {
    // shutdownAudio releases the OpenAL objects first. The assignment then also resets the fields
    // shutdown leaves alone, such as clocks, latches, smoothed values and previous positions.
    shutdownAudio();
    g_audio = AudioState{};
}
