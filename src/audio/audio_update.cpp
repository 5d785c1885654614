// The per-tick mixing: the own helicopter, the wind and the remote pilots.
#include <cmath>
#include <cstdio>
#include <string>

#include "app/random.h"
#include "audio/audio.h"
#include "audio/audio_module.h"
#include "audio/sound_config.h"
#include "audio/sound_rules.h"
#include "sim/HeliState.h"
#include "sim/InputState.h"
#include "sim/wind.h"

namespace {

// World positions are scaled by this before they reach OpenAL, so the listener argument must
// already be in sound units.
constexpr float kSoundUnitsPerWorldUnit = 0.1f;
constexpr float kVelocityDivisor = 0.16f;  // a fixed divisor, not the elapsed time
// Remote pilots carry no reference rpm, so their pitch laws use this fixed value.
constexpr float kRemoteReferenceRpm = 3000.0f;

float distance(const float a[3], const float b[3]) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Setting position and velocity together is what feeds OpenAL's Doppler shift.
void placeSource(ALuint source, const float p[3], const float v[3]) {
    alSource3f(source, AL_POSITION, p[0], p[1], p[2]);
    alSource3f(source, AL_VELOCITY, v[0], v[1], v[2]);
}

// The cached sound set of another pilot's model, loaded on its first use. Peers choose the names, so
// the cache takes kMaxRemoteSoundSets of them; later names stay silent and cost no file opens. Each of
// the two failures (no sounds, a full cache) is reported once per cache.
const RemoteSoundSet& remoteSoundSetFor(AudioState& a, const std::string& model) {
    // A shared, never-usable set that is handed out when the cache is full.
    static const RemoteSoundSet kSilent;
    const auto found = a.remoteSets.find(model);
    if (found != a.remoteSets.end()) return found->second;
    // Failed names are stored too, so they count toward the cap. The full-cache message is printed
    // once until shutdown clears the flag.
    if (a.remoteSets.size() >= kMaxRemoteSoundSets) {
        if (!a.remoteSetsFullReported)
            std::fprintf(stderr, "Other pilots' sounds: %zu models known, %s and later new models stay silent\n",
                         a.remoteSets.size(), model.c_str());
        a.remoteSetsFullReported = true;
        return kSilent;
    }
    // An unusable result is cached as well, so a model without sounds is tried only once instead
    // of on every tick.
    const RemoteSoundSet& set = a.remoteSets.emplace(model, loadRemoteSoundSet(model)).first->second;
    if (!set.usable) {
        if (!a.remoteSetFailureReported)
            std::fprintf(stderr, "Other pilots' sounds: no engine sound for model %s (later ones are not reported)\n",
                         model.c_str());
        a.remoteSetFailureReported = true;
    }
    return set;
}

// Gains and pitches each move the same share of their remaining way per tick. When the wind stops,
// both gains head to 0 while the pitches head to their wind-0 values, 0.72 and 0.78.
void updateWind(AudioState& a, const HeliState& heli, const float listener[3]) {
    const float dt = audioFrameTimer(a.windClock);
    const float approach = windApproach(dt);
    float wind = 0.0f;
    float targetA = 0.0f, targetB = 0.0f;
    if (heli.wind.running) {
        wind = heli.wind.outSpeed * windHeightFactor(1.7f);  // the wind at 1.7 m
        windTargetGains(wind, targetA, targetB);
    }
    float pitchA = 1.0f, pitchB = 1.0f;
    windTargetPitches(wind, pitchA, pitchB);
    a.windGainA += (targetA - a.windGainA) * approach;
    a.windGainB += (targetB - a.windGainB) * approach;
    a.windPitchA += (pitchA - a.windPitchA) * approach;
    a.windPitchB += (pitchB - a.windPitchB) * approach;
    alSourcef(a.windSourceA, AL_GAIN, a.windGainA);
    alSourcef(a.windSourceA, AL_PITCH, a.windPitchA);
    alSourcef(a.windSourceB, AL_GAIN, a.windGainB);
    alSourcef(a.windSourceB, AL_PITCH, a.windPitchB);
    // One sound unit from the listener on the side the wind comes from.
    const float direction = heli.wind.outDirection;
    // With rolloff 0 the one-unit offset only sets the direction the loop is heard from, not its
    // loudness.
    alSource3f(a.windSourceB, AL_POSITION, listener[0] + std::sin(direction), listener[1],
               listener[2] + std::cos(direction));
}

}  // namespace

void updateAudio(const HeliState& heli, const float listener[3], const InputState& input, const float forward[3],
                 const float up[3]) {
    AudioState& a = audioModuleState();
    // Without a device nothing was created, so every call returns here.
    if (!a.context) return;

    // 1, 2. Positions and velocities.
    const float p[3] = {heli.position.x * kSoundUnitsPerWorldUnit, heli.position.y * kSoundUnitsPerWorldUnit,
                        heli.position.z * kSoundUnitsPerWorldUnit};
    // On the first tick the previous positions equal the current ones. The first velocities are
    // therefore 0 rather than a jump from the origin.
    if (!a.havePrevious) {
        for (int i = 0; i < 3; ++i) {
            a.previousOwn[i] = p[i];
            a.previousListener[i] = listener[i];
        }
        a.havePrevious = true;
    }
    float v[3], lv[3];
    for (int i = 0; i < 3; ++i) {
        // For example, a move of 0.08 sound units since the previous tick gives a velocity of 0.5
        // per second, whatever the tick's real length.
        v[i] = (p[i] - a.previousOwn[i]) / kVelocityDivisor;
        lv[i] = (listener[i] - a.previousListener[i]) / kVelocityDivisor;
    }
    placeSource(a.engineSource, p, v);
    placeSource(a.flipSource, p, v);
    // The splash one-shot gets a position only, because no velocity is set for it here.
    alSource3f(a.splashSource, AL_POSITION, p[0], p[1], p[2]);
    if (a.config.hasIdleLoop) placeSource(a.idleSource, p, v);
    alListener3f(AL_POSITION, listener[0], listener[1], listener[2]);
    alListener3f(AL_VELOCITY, lv[0], lv[1], lv[2]);
    const float orientation[6] = {forward[0], forward[1], forward[2], up[0], up[1], up[2]};
    alListenerfv(AL_ORIENTATION, orientation);
    // The positions are stored after use, so the next tick's difference covers one tick of
    // movement.
    for (int i = 0; i < 3; ++i) {
        a.previousOwn[i] = p[i];
        a.previousListener[i] = listener[i];
    }

    // 3. Pitch by the simple law.
    const float pitch = simpleEnginePitch(heli.rotorRpm, heli.soundReferenceRpm);
    float enginePitch = pitch;
    // For example, rotor 1500 rpm against a reference of 3000 gives pitch 1.4, and the flip loop
    // plays at 0.75 of that, 1.05.
    alSourcef(a.flipSource, AL_PITCH, 0.75f * pitch);

    // 4, 5. Engine and idle gains.
    const float g = distanceGain(distance(p, listener));
    // The own clock is read on every tick, even without an idle loop, so dt always spans a single
    // tick.
    const float dt = audioFrameTimer(a.ownClock);
    // Hold or first start forces the sound rpm to idle, so the crossfade falls to the idle loop
    // even while the rotor still turns.
    const bool held = input.hold || input.firstStart;
    float engineGain = 0.0f;
    float idleGain = 0.0f;
    if (a.config.hasIdleLoop) {
        // A crash zeroes both gains, but the smoothing still runs, and the crash check below
        // resets it to idle.
        smoothSoundRpm(a.smoothedRpm, soundRpm(a.config, heli.rotorRpm, held), dt);
        const EngineMix mix = engineSoundMix(a.config.idleRpm, a.config.engineRpm, a.smoothedRpm,
                                             heli.soundReferenceRpm);
        enginePitch = mix.enginePitch;
        alSourcef(a.idleSource, AL_PITCH, mix.idlePitch);
        const float base = heli.crashed ? 0.0f : g;
        engineGain = base * mix.engineGain;
        idleGain = base * mix.idleGain;
    } else {
        // The motor is stopped when the rotor speed it drives is at most 1 rpm.
        const float base = (heli.crashed || heli.rotorRpmRaw <= 1.0f) ? 0.0f : g;
        // Without an idle loop, holding plays the engine at 0.3 × the distance gain. For example,
        // g = 0.9 gives 0.27.
        engineGain = held ? base * 0.3f : base;
    }
    alSourcef(a.engineSource, AL_PITCH, enginePitch);

    // 6. Water splash, once per water entry since initAudio.
    const int32_t entries = heli.waterEntries;
    // Any change of the counter counts, not only an increase, and a jump of several entries
    // between ticks gives one splash.
    if (!a.splashCounterSeen) {
        a.lastSplashCounter = entries;
        a.splashCounterSeen = true;
    } else if (entries != a.lastSplashCounter) {
        a.lastSplashCounter = entries;
        // The new count is stored even without parts, so that entry is not replayed once parts
        // load.
        if (heli.partsLoaded) {
            alSourcef(a.splashSource, AL_GAIN, g * splashGainFactor(heli.waterImpactSpeed));
            alSourcef(a.splashSource, AL_PITCH, splashPitch(randomUnit()));
            // Stopping first restarts a splash that is still playing from its beginning.
            alSourceStop(a.splashSource);
            alSourcePlay(a.splashSource);
        }
    }

    // 7. Crash: once per crash; a crash into water is heard through the splash instead.
    if (heli.crashed && !a.crashLatch) {
        a.crashLatch = true;
        if (!heli.waterEntered) alSourcePlay(a.crashSource);
    } else if (!heli.crashed) {
        a.crashLatch = false;
    }

    // 8. Flip gain.
    float flipGain = 0.0f;
    if (heli.partsLoaded) {
        flipGain = ownFlipGain(heli.rollRateTarget, heli.pitchRateTarget, engineGain);
        // Resetting to idle makes the engine sound start again from the idle mix after a crash.
        if (heli.crashed) a.smoothedRpm = a.config.idleRpm;
    } else {
        // Without parts every own loop is muted. This comes after the splash and crash checks,
        // which already ran.
        engineGain = flipGain = idleGain = 0.0f;
        a.smoothedRpm = a.config.idleRpm;
    }

    // 9. Gains.
    alSourcef(a.engineSource, AL_GAIN, engineGain);
    alSourcef(a.flipSource, AL_GAIN, flipGain);
    if (a.config.hasIdleLoop) alSourcef(a.idleSource, AL_GAIN, idleGain);

    // 10. Wind.
    updateWind(a, heli, listener);
}

// Voices follow snapshot positions, not pilots. The angle history, crash edge and smoothed rpm of
// slot k belong to whoever held position k on the previous call.
void updateRemotePilotSounds(const std::vector<RemotePilot>& pilots, const float listener[3]) {
    AudioState& a = audioModuleState();
    if (!a.context) return;
    // The remote clock is read even when there are no pilots, so dt stays one call long.
    const float dt = audioFrameTimer(a.remoteClock);
    // Pilots past kRemoteVoiceCount get no voice and make no sound.
    const size_t n = pilots.size() < size_t(kRemoteVoiceCount) ? pilots.size() : size_t(kRemoteVoiceCount);

    for (size_t k = 0; k < n; ++k) {
        const RemotePilot& pilot = pilots[k];
        RemoteVoice& voice = a.voices[k];
        // Sources are made on a slot's first use and kept until shutdown. They start silent and
        // without buffers.
        if (!voice.created) {
            for (ALuint* source : {&voice.engineSource, &voice.flipSource, &voice.crashSource, &voice.idleSource})
                alGenSources(1, source);
            alSourcei(voice.engineSource, AL_LOOPING, AL_TRUE);
            alSourcef(voice.engineSource, AL_GAIN, 0.0f);
            alSourcei(voice.flipSource, AL_LOOPING, AL_TRUE);
            alSourcef(voice.flipSource, AL_GAIN, 0.0f);
            alSourcei(voice.crashSource, AL_LOOPING, AL_FALSE);
            alSourcei(voice.idleSource, AL_LOOPING, AL_TRUE);
            alSourcef(voice.idleSource, AL_GAIN, 0.0f);
            voice.created = true;
        }

        // A model name that is not a plain id is an unknown model: no sounds, never a path.
        static const RemoteSoundSet kUnknownModel;
        const RemoteSoundSet* set = &kUnknownModel;
        if (pilot.modelIsPlainId) set = &remoteSoundSetFor(a, pilot.model);
        // An unknown or unusable model mutes the loops and skips the angle and crash tracking. Its
        // crash sound never plays, and its previous angles stay as they were.
        if (!set->usable) {
            alSourcef(voice.engineSource, AL_GAIN, 0.0f);
            alSourcef(voice.flipSource, AL_GAIN, 0.0f);
            alSourcef(voice.idleSource, AL_GAIN, 0.0f);
            continue;
        }

        // The crash source is reloaded but not started. The idle source starts only when the set
        // has an idle loop. The smoothed rpm restarts at the new set's idle.
        if (set->engineBuffer != voice.engineBuffer) {  // first use, or another model in this slot
            alSourceStop(voice.engineSource);
            alSourcei(voice.engineSource, AL_BUFFER, static_cast<ALint>(set->engineBuffer));
            alSourcePlay(voice.engineSource);
            alSourceStop(voice.flipSource);
            alSourcei(voice.flipSource, AL_BUFFER, static_cast<ALint>(set->flipBuffer));
            alSourcePlay(voice.flipSource);
            alSourceStop(voice.crashSource);  // a playing source cannot take another buffer
            alSourcei(voice.crashSource, AL_BUFFER, static_cast<ALint>(set->crashBuffer));
            alSourceStop(voice.idleSource);
            alSourcei(voice.idleSource, AL_BUFFER, static_cast<ALint>(set->idleBuffer));
            if (set->idleBuffer != 0) alSourcePlay(voice.idleSource);
            voice.engineBuffer = set->engineBuffer;
            voice.smoothedRpm = set->config.idleRpm;
        }

        const float q[3] = {pilot.position.x * kSoundUnitsPerWorldUnit, pilot.position.y * kSoundUnitsPerWorldUnit,
                            pilot.position.z * kSoundUnitsPerWorldUnit};
        // Only positions are set for the remote loops; no velocity is set for them here.
        for (ALuint source : {voice.engineSource, voice.flipSource, voice.idleSource})
            alSource3f(source, AL_POSITION, q[0], q[1], q[2]);

        const float pitch = simpleEnginePitch(pilot.mainRotorRpm, kRemoteReferenceRpm);
        float enginePitch = pitch;
        alSourcef(voice.flipSource, AL_PITCH, 0.75f * pitch);

        float g = 0.0f;
        float engineGain = 0.0f;
        float idleGain = 0.0f;
        // A crashed pilot keeps g at 0, which silences every loop, the idle loop included. The
        // engine also needs more than 1 rpm.
        if (!pilot.crashed) {
            g = distanceGain(distance(q, listener));
            engineGain = pilot.mainRotorRpm <= 1.0f ? 0.0f : g;
        }
        if (set->config.hasIdleLoop) {
            // Remote pilots are never forced to idle. Only their rotor rpm drives the sound rpm.
            smoothSoundRpm(voice.smoothedRpm, soundRpm(set->config, pilot.mainRotorRpm, false), dt);
            const EngineMix mix = engineSoundMix(set->config.idleRpm, set->config.engineRpm, voice.smoothedRpm,
                                                 kRemoteReferenceRpm);
            enginePitch = mix.enginePitch;
            alSourcef(voice.idleSource, AL_PITCH, mix.idlePitch);
            // With an idle loop the mix replaces the above-1-rpm check. A stopped rotor gives a
            // sound rpm of idle, so the idle loop plays at 1 × g.
            engineGain = mix.engineGain * g;
            idleGain = mix.idleGain * g;
        }
        alSourcef(voice.engineSource, AL_PITCH, enginePitch);

        float flipGain = 0.0f;
        // On a voice's first tick there are no previous angles, so the flip loop stays silent
        // instead of reacting to a jump from 0.
        if (voice.hasPreviousAngles)
            flipGain = remoteFlipGain(pilot.pitch - voice.previousPitch, pilot.roll - voice.previousRoll, engineGain);
        voice.previousYaw = pilot.yaw;
        voice.previousPitch = pilot.pitch;
        voice.previousRoll = pilot.roll;
        voice.hasPreviousAngles = true;

        alSourcef(voice.engineSource, AL_GAIN, engineGain);
        alSourcef(voice.flipSource, AL_GAIN, flipGain);
        alSourcef(voice.idleSource, AL_GAIN, idleGain);

        // The crash plays only on the tick the pilot's crashed flag turns on.
        if (pilot.crashed && !voice.previousCrashed) alSourcePlay(voice.crashSource);
        voice.previousCrashed = pilot.crashed;
    }

    // Unused voices are muted rather than deleted. Clearing hasPreviousAngles keeps the first
    // attitude change in a reused slot from counting as a flip.
    for (size_t k = n; k < size_t(kRemoteVoiceCount); ++k) {
        RemoteVoice& voice = a.voices[k];
        if (!voice.created) continue;
        alSourcef(voice.engineSource, AL_GAIN, 0.0f);
        alSourcef(voice.flipSource, AL_GAIN, 0.0f);
        alSourcef(voice.idleSource, AL_GAIN, 0.0f);
        voice.hasPreviousAngles = false;
    }
}
