// The sound module on OpenAL Soft's null device: sound sets, the own helicopter's update, the wind
// and the remote voices, read back from the sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/Settings.h"
#include "audio/audio.h"
#include "audio/wind_synth.h"
#include "sim/HeliState.h"
#include "sim/InputState.h"
#include "support/loose_content.h"
#include "wav_test_util.h"

using namespace audio_test;

namespace {

// Reads one float property of a source; the -1 preset is what a failed query leaves, so a failed
// read is never mistaken for a gain or pitch of 0 or 1.
float sourceFloat(ALuint source, ALenum what) {
    float v = -1.0f;
    alGetSourcef(source, what, &v);
    return v;
}

// Reads the play state (AL_INITIAL, AL_PLAYING or AL_STOPPED); 0 is what a failed query leaves.
ALint sourceState(ALuint source) {
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

// Each test gets a fresh content folder with three model folders and the misc one-shots. The audio
// module is reset before and after each test, since it keeps its state behind audioState() from
// call to call.
class AudioModule : public testing::Test {
protected:
    // Selects OpenAL Soft's null backend before any device is opened, so the suite runs without
    // sound hardware; it overwrites any value already in the environment.
    static void SetUpTestSuite() { setenv("ALSOFT_DRIVERS", "null", 1); }

    void SetUp() override {
        // Every WAV written here is the same 1 s mono 16-bit ramp at 22050 Hz; the tests read back
        // gains, pitches and states, never the content.
        const std::string loop = plainWav(1, 16, 22050, ramp16(22050));  // 1 s
        for (const char* model : {"plain", "idler"}) {
            const std::string folder = std::string("model/") + model + "/";
            halvex::test::writeFileBytes(dir / (folder + "heli_loop.wav"), loop);
            halvex::test::writeFileBytes(dir / (folder + "flip_loop.wav"), loop);
            halvex::test::writeFileBytes(dir / (folder + "heli_crash.wav"), loop);
        }
        // "plain" has a model.cfg without sound keys, so it runs on the defaults and has no idle
        // loop; "idler" names an idle loop at 750 rpm with 2100 as the engine rpm.
        halvex::test::writeFileBytes(dir / "model/plain/model.cfg", "type heli\n");
        halvex::test::writeFileBytes(dir / "model/idler/model.cfg",
                                     "sound_idle idle.wav\nsound_idle_rpm 750\nsound_engine_rpm 2100\n");
        halvex::test::writeFileBytes(dir / "model/idler/idle.wav", loop);
        // "silent" gets only a model.cfg naming an idle file that is never written, and none of
        // the three loops.
        halvex::test::writeFileBytes(dir / "model/silent/model.cfg", "sound_idle gone.wav\n");
        halvex::test::writeFileBytes(dir / "misc/battery.wav", loop);
        halvex::test::writeFileBytes(dir / "misc/water_crash.wav", loop);
        // Clears whatever an earlier test left in the module before this fixture's values are set.
        resetAudioForTests();
        // By default each tick sees a loaded model at 3000 rpm, the reference speed of the simple
        // law, in both the smoothed and the raw rpm.
        heli.partsLoaded = true;
        heli.rotorRpm = heli.rotorRpmRaw = 3000.0f;
    }
    void TearDown() override { resetAudioForTests(); }

    // initAudio reads the model name from the settings, so it must be set first.
    bool start(const std::string& model) {
        settings.model = model;
        return initAudio(settings);
    }
    // One tick with the listener at the helicopter (distance gain 1).
    void tick() {
        // Sound units are world units divided by 10 (DistanceLowersTheGain puts 1000 world units
        // at 100 sound units), so this puts the listener on the helicopter.
        const float at[3] = {heli.position.x / 10, heli.position.y / 10, heli.position.z / 10};
        updateAudio(heli, at, input, forward, up);
    }

    halvex::test::LooseContentDir dir;
    Settings settings;
    HeliState heli;
    InputState input;
    const float forward[3] = {0, 0, -1};
    const float up[3] = {0, 1, 0};
};

}  // namespace

TEST_F(AudioModule, LoadsTheModelsSoundSet) {
    ASSERT_TRUE(start("idler"));
    const AudioState& a = audioState();
    EXPECT_NE(a.engineBuffer, 0u);
    EXPECT_NE(a.flipBuffer, 0u);
    EXPECT_NE(a.crashBuffer, 0u);
    EXPECT_NE(a.splashBuffer, 0u);
    EXPECT_NE(a.batteryBuffer, 0u);
    EXPECT_NE(a.windBufferA, 0u);
    EXPECT_NE(a.windBufferB, 0u);
    EXPECT_TRUE(a.config.hasIdleLoop);
    // Before any update the smoothed rpm starts at the idle rpm read from model.cfg (750), not at
    // the rotor rpm of 3000.
    EXPECT_FLOAT_EQ(a.smoothedRpm, 750.0f);
    // Every loop is started at load and kept playing at gain 0, so an update only sets gains and
    // pitches.
    for (ALuint looping : {a.engineSource, a.flipSource, a.idleSource, a.windSourceA, a.windSourceB}) {
        EXPECT_EQ(sourceState(looping), AL_PLAYING);
        EXPECT_EQ(sourceFloat(looping, AL_GAIN), 0.0f);
    }
    // The crash one-shot is created at full gain but not started.
    EXPECT_EQ(sourceState(a.crashSource), AL_INITIAL);
    EXPECT_EQ(sourceFloat(a.crashSource, AL_GAIN), 1.0f);
    // Wind has rolloff 0, so its level does not change with the listener's distance.
    EXPECT_EQ(sourceFloat(a.windSourceA, AL_ROLLOFF_FACTOR), 0.0f);
}

TEST_F(AudioModule, MissingFilesLeaveSilentSources) {
    testing::internal::CaptureStderr();
    ASSERT_TRUE(start("silent"));  // no WAV files at all, an idle loop named but missing
    const std::string err = testing::internal::GetCapturedStderr();
    // The open failure for the first missing loop and the general load error both reach stderr,
    // and initAudio still returns true.
    EXPECT_NE(err.find("❌ Nelze otevřít WAV soubor: ./model/silent/heli_loop.wav"), std::string::npos);
    EXPECT_NE(err.find("❌ Chyba načítání zvuku."), std::string::npos);
    const AudioState& a = audioState();
    // Without a buffer the engine source still exists; no idle source is made when the named idle
    // file is missing.
    EXPECT_EQ(a.engineBuffer, 0u);
    EXPECT_NE(a.engineSource, 0u);
    EXPECT_FALSE(a.config.hasIdleLoop);
    EXPECT_EQ(a.idleSource, 0u);
    tick();  // updated like any other
    // A source without a buffer still gets the normal gain of 1 at 3000 rpm.
    EXPECT_EQ(sourceFloat(a.engineSource, AL_GAIN), 1.0f);
}

TEST_F(AudioModule, EngineWithoutIdleLoopFollowsTheSimpleLaw) {
    ASSERT_TRUE(start("plain"));
    const AudioState& a = audioState();
    // Each case gives the rotor and raw rpm, the hold, first-start, crash and loaded flags and the
    // roll rate target, with the engine pitch, engine gain and flip gain expected after one tick.
    // The cases run in order on the same fixture.
    const struct {
        const char* name;
        float rpm, raw;
        bool hold, firstStart, crashed, loaded;
        float rollRate;
        float pitch, gain, flipGain;
    } cases[] = {
        {"at the reference speed", 3000, 3000, false, false, false, true, 0, 2.0f, 1.0f, 0.0f},
        {"standstill, motor stopped", 0, 0, false, false, false, true, 0, 0.8f, 0.0f, 0.0f},
        {"throttle hold", 1500, 1500, true, false, false, true, 0, 1.4f, 0.3f, 0.0f},
        {"first start", 1500, 1500, false, true, false, true, 0, 1.4f, 0.3f, 0.0f},
        {"flip", 3000, 3000, false, false, false, true, 2.0f, 2.0f, 1.0f, 0.5f},
        {"crashed", 3000, 0, false, false, true, true, 8.0f, 2.0f, 0.0f, 0.0f},
        {"model not loaded", 3000, 3000, false, false, false, false, 8.0f, 2.0f, 0.0f, 0.0f},
    };
    // The pitch follows simpleEnginePitch with 3000 as the reference: 1500 rpm gives 0.8 + 1.2 ×
    // 0.5 = 1.4. A roll rate target of 2 gives a flip gain of 0.5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        heli.rotorRpm = c.rpm;
        heli.rotorRpmRaw = c.raw;
        heli.crashed = c.crashed;
        heli.partsLoaded = c.loaded;
        heli.rollRateTarget = c.rollRate;
        input.hold = c.hold;
        input.firstStart = c.firstStart;
        tick();
        EXPECT_NEAR(sourceFloat(a.engineSource, AL_PITCH), c.pitch, 1e-5f);
        // The flip loop always plays at 0.75 of the engine pitch, so 2.0 becomes 1.5.
        EXPECT_NEAR(sourceFloat(a.flipSource, AL_PITCH), 0.75f * c.pitch, 1e-5f);
        // A crashed or unloaded model mutes both loops, while the pitch still follows the rpm.
        EXPECT_NEAR(sourceFloat(a.engineSource, AL_GAIN), c.gain, 1e-5f);
        EXPECT_NEAR(sourceFloat(a.flipSource, AL_GAIN), c.flipGain, 1e-5f);
    }
}

TEST_F(AudioModule, DistanceLowersTheGain) {
    ASSERT_TRUE(start("plain"));
    const float listener[3] = {100.0f, 0.0f, 0.0f};  // 100 sound units = 1000 world units away
    updateAudio(heli, listener, input, forward, up);
    // 1000 world units give distanceGain(100) = 1/1.05 on the engine.
    EXPECT_NEAR(sourceFloat(audioState().engineSource, AL_GAIN), 1.0f / 1.05f, 1e-5f);
}

TEST_F(AudioModule, IdleLoopCrossfadesToTheEngine) {
    ASSERT_TRUE(start("idler"));
    const AudioState& a = audioState();
    heli.rotorRpm = 0.0f;
    tick();  // smoothed rpm starts at the idle rpm
    // At a smoothed 750 rpm the idle loop plays at pitch 750/750 = 1 and full gain, and the engine
    // loop is silent: the start of the crossfade.
    EXPECT_NEAR(sourceFloat(a.idleSource, AL_PITCH), 1.0f, 1e-3f);
    EXPECT_NEAR(sourceFloat(a.idleSource, AL_GAIN), 1.0f, 1e-5f);
    EXPECT_NEAR(sourceFloat(a.engineSource, AL_GAIN), 0.0f, 1e-5f);
    // The rise toward 2100 uses the 0.15 s rising time constant. 1.2 s is eight of them, far past
    // the end of the crossfade at 1.7 × 750 = 1275.
    heli.rotorRpm = 2100.0f;
    for (int i = 0; i < 60; ++i) {  // 1.2 s of 20 ms ticks
        // The update measures real elapsed time, so the test has to sleep for the smoothing to
        // advance.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        tick();
    }
    EXPECT_GT(a.smoothedRpm, 1275.0f);
    EXPECT_NEAR(sourceFloat(a.engineSource, AL_GAIN), 1.0f, 1e-5f);
    EXPECT_LT(sourceFloat(a.idleSource, AL_GAIN), 1e-6f);
    // Above the crossfade the engine pitch is 1.64, which is simpleEnginePitch(2100, 3000), scaled
    // by smoothed/2100.
    EXPECT_NEAR(sourceFloat(a.engineSource, AL_PITCH), 1.64f * a.smoothedRpm / 2100.0f, 1e-4f);
    // A crash mutes both loops and sets the smoothed rpm straight back to the idle rpm, with no
    // smoothing.
    heli.crashed = true;
    tick();
    EXPECT_EQ(sourceFloat(a.engineSource, AL_GAIN), 0.0f);
    EXPECT_EQ(sourceFloat(a.idleSource, AL_GAIN), 0.0f);
    EXPECT_FLOAT_EQ(a.smoothedRpm, 750.0f);
}

TEST_F(AudioModule, CrashPlaysOncePerCrashAndNotIntoWater) {
    ASSERT_TRUE(start("plain"));
    const AudioState& a = audioState();
    tick();
    // The model has not crashed at the first tick, so nothing starts.
    EXPECT_EQ(sourceState(a.crashSource), AL_INITIAL);
    heli.crashed = true;
    tick();
    EXPECT_EQ(sourceState(a.crashSource), AL_PLAYING);
    // Stopping by hand shows whether the next tick restarts it.
    alSourceStop(a.crashSource);
    tick();
    EXPECT_EQ(sourceState(a.crashSource), AL_STOPPED) << "still the same crash";
    heli.crashed = false;
    // Clearing the flag for one tick arms the crash again, yet the next crash, into water, still
    // leaves the crash source stopped.
    tick();
    heli.crashed = true;
    heli.waterEntered = true;
    tick();
    EXPECT_EQ(sourceState(a.crashSource), AL_STOPPED) << "a crash into water is heard as the splash";
}

TEST_F(AudioModule, SplashAtEveryNewWaterEntry) {
    ASSERT_TRUE(start("plain"));
    const AudioState& a = audioState();
    heli.waterEntries = 4;  // seen at the first tick: nothing plays
    tick();
    EXPECT_EQ(sourceState(a.splashSource), AL_INITIAL);
    heli.waterEntries = 5;
    heli.waterImpactSpeed = 12.5f;
    tick();
    EXPECT_EQ(sourceState(a.splashSource), AL_PLAYING);
    // 0.725 is splashGainFactor(12.5) times a distance gain of 1.
    EXPECT_NEAR(sourceFloat(a.splashSource, AL_GAIN), 0.725f, 1e-5f);
    // The pitch lies between splashPitch(0) and splashPitch(1), so only that range is checked.
    const float pitch = sourceFloat(a.splashSource, AL_PITCH);
    EXPECT_GE(pitch, 0.92f - 1e-6f);
    EXPECT_LE(pitch, 1.08f + 1e-6f);
    // After a stop and a tick with the same count, the splash is not replayed.
    alSourceStop(a.splashSource);
    tick();
    EXPECT_EQ(sourceState(a.splashSource), AL_STOPPED);

    // A model change forgets the counter: the next entry count is taken as seen, not replayed.
    shutdownAudio();
    ASSERT_TRUE(start("plain"));
    // Count 6 is new to the reloaded module, but its first tick only records it, just as the 4
    // above was recorded.
    heli.waterEntries = 6;
    tick();
    EXPECT_EQ(sourceState(audioState().splashSource), AL_INITIAL);
}

TEST_F(AudioModule, WindLoopsFollowTheWind) {
    ASSERT_TRUE(start("plain"));
    const AudioState& a = audioState();
    heli.wind.running = true;
    heli.wind.outSpeed = 40.0f;  // 27.8 m/s at 1.7 m: every law at its limit
    heli.wind.outDirection = 0.5f;
    for (int i = 0; i < 15; ++i) {  // 1.5 s: ten 0.15 s time constants
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        tick();
    }
    // At full wind the targets are the top values of windTargetGains, 0.78 and 0.32, and of
    // windTargetPitches, 1.5 and 1.7. After ten time constants the gap left is e^-10 of the start,
    // under the 1e-3 tolerance.
    EXPECT_NEAR(sourceFloat(a.windSourceA, AL_GAIN), 0.78f, 1e-3f);
    EXPECT_NEAR(sourceFloat(a.windSourceB, AL_GAIN), 0.32f, 1e-3f);
    EXPECT_NEAR(sourceFloat(a.windSourceA, AL_PITCH), 1.5f, 1e-3f);
    EXPECT_NEAR(sourceFloat(a.windSourceB, AL_PITCH), 1.7f, 1e-3f);
    // The second wind source sits on the unit circle at the wind direction: x = sin(0.5), z =
    // cos(0.5).
    float pos[3] = {};
    alGetSource3f(a.windSourceB, AL_POSITION, &pos[0], &pos[1], &pos[2]);
    EXPECT_NEAR(pos[0], std::sin(0.5f), 1e-5f);
    EXPECT_NEAR(pos[2], std::cos(0.5f), 1e-5f);
    // With the wind off the loops settle to the zero-wind targets: gain 0 and a B pitch of 0.78.
    heli.wind.running = false;
    for (int i = 0; i < 15; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        tick();
    }
    EXPECT_NEAR(sourceFloat(a.windSourceA, AL_GAIN), 0.0f, 1e-3f);
    EXPECT_NEAR(sourceFloat(a.windSourceB, AL_PITCH), 0.78f, 1e-3f);
}

TEST_F(AudioModule, RemotePilotsGetSevenVoices) {
    ASSERT_TRUE(start("plain"));
    const AudioState& a = audioState();
    // Nine pilots for seven voices; in this test voice k follows pilot k.
    std::vector<RemotePilot> pilots(9);
    for (size_t i = 0; i < pilots.size(); ++i) {
        pilots[i].id = uint32_t(i + 1);
        pilots[i].model = "plain";
        pilots[i].modelIsPlainId = true;
        pilots[i].mainRotorRpm = 3000.0f;
        pilots[i].position = glm::vec3(0.0f);
    }
    pilots[1].model = "../plain";  // not a plain id: never a path, not even when marked as one
    pilots[4].modelIsPlainId = false;  // the game client says: unknown model
    pilots[2].model = "nosuch";
    pilots[3].model = "idler";
    const float listener[3] = {0, 0, 0};
    // The first call records each pilot's angles, and the second sees the 0.01 rad roll change.
    updateRemotePilotSounds(pilots, listener);
    pilots[0].roll = 0.01f;  // 0.01 rad since the last tick: a quarter-eighth of the flip gain
    updateRemotePilotSounds(pilots, listener);

    for (int k = 0; k < 7; ++k) EXPECT_TRUE(a.voices[k].created) << k;
    // Four names are cached, one per distinct model name, including the two that load nothing.
    EXPECT_EQ(a.remoteSets.size(), 4u);
    EXPECT_FALSE(a.remoteSets.at("../plain").usable);
    EXPECT_FALSE(a.remoteSets.at("nosuch").usable);
    EXPECT_TRUE(a.remoteSets.at("idler").config.hasIdleLoop);

    const RemoteVoice& v0 = a.voices[0];
    // A voice uses the buffer of the cached set rather than a buffer of its own.
    EXPECT_EQ(v0.engineBuffer, a.remoteSets.at("plain").engineBuffer);
    // The own engine's law holds here too: 3000 rpm gives pitch 2 and flip pitch 1.5, and the 0.01
    // rad change gives remoteFlipGain(0, 0.01, 1) = 0.125.
    EXPECT_NEAR(sourceFloat(v0.engineSource, AL_PITCH), 2.0f, 1e-5f);
    EXPECT_NEAR(sourceFloat(v0.flipSource, AL_PITCH), 1.5f, 1e-5f);
    EXPECT_NEAR(sourceFloat(v0.engineSource, AL_GAIN), 1.0f, 1e-5f);
    EXPECT_NEAR(sourceFloat(v0.flipSource, AL_GAIN), 0.125f, 1e-5f);
    // Voices whose set is unusable, missing or not allowed stay silent; voice 5, a plain model
    // again, sounds.
    EXPECT_EQ(sourceFloat(a.voices[1].engineSource, AL_GAIN), 0.0f);
    EXPECT_EQ(sourceFloat(a.voices[2].engineSource, AL_GAIN), 0.0f);
    EXPECT_EQ(sourceFloat(a.voices[4].engineSource, AL_GAIN), 0.0f);
    EXPECT_NEAR(sourceFloat(a.voices[5].engineSource, AL_GAIN), 1.0f, 1e-5f);

    // A crash starts the crash one-shot once and mutes the loops.
    pilots[0].crashed = true;
    updateRemotePilotSounds(pilots, listener);
    // The one-shot plays while the engine loop of the same voice drops to 0.
    EXPECT_EQ(sourceState(v0.crashSource), AL_PLAYING);
    EXPECT_EQ(sourceFloat(v0.engineSource, AL_GAIN), 0.0f);

    // Two pilots left: the other voices fall silent and forget their angles.
    pilots.resize(2);
    // Voices 2 to 6 lose their pilots, so the next pilot given one has no old angles to take a
    // difference from.
    updateRemotePilotSounds(pilots, listener);
    for (int k = 2; k < 7; ++k) {
        EXPECT_EQ(sourceFloat(a.voices[k].engineSource, AL_GAIN), 0.0f) << k;
        EXPECT_FALSE(a.voices[k].hasPreviousAngles) << k;
    }

    // A model change empties the cache and the voices.
    shutdownAudio();
    // Shutting down deletes the cached sets and the voices along with the context.
    EXPECT_TRUE(audioState().remoteSets.empty());
    EXPECT_FALSE(audioState().voices[0].created);
}

TEST_F(AudioModule, RemoteSoundCacheIsBoundedAndReportsEachFailureOnce) {
    ASSERT_TRUE(start("plain"));
    const AudioState& a = audioState();
    const float listener[3] = {0, 0, 0};
    // Pilot 0 stays on a known model while pilot 1 is renamed at every tick.
    std::vector<RemotePilot> pilots(2);
    for (RemotePilot& p : pilots) {
        p.modelIsPlainId = true;
        p.mainRotorRpm = 3000.0f;
    }
    pilots[0].model = "plain";
    // A server that renames the second pilot's model in every tick, to names without sounds.
    testing::internal::CaptureStderr();
    for (int i = 0; i < 200; ++i) {
        pilots[1].model = "renamed-" + std::to_string(i);
        updateRemotePilotSounds(pilots, listener);
        // The bound holds after every call, not only at the end.
        ASSERT_LE(a.remoteSets.size(), kMaxRemoteSoundSets) << i;
    }
    const std::string err = testing::internal::GetCapturedStderr();
    // 64 sets: "plain" plus renamed-0 to renamed-62. renamed-63 is the first name refused because
    // the cache is full.
    EXPECT_EQ(a.remoteSets.size(), 64u);
    // One line for the first model without sounds, one for the full cache; no per-file lines.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    EXPECT_NE(err.find("no engine sound for model renamed-0"), std::string::npos) << err;
    EXPECT_NE(err.find("renamed-63 and later"), std::string::npos) << err;
    // The pilot whose model was known before still sounds.
    EXPECT_NEAR(sourceFloat(a.voices[0].engineSource, AL_GAIN), 1.0f, 1e-5f);
    // The renamed pilot is silent, and its unusable sets leave voice 0 alone.
    EXPECT_EQ(sourceFloat(a.voices[1].engineSource, AL_GAIN), 0.0f);
    // A known name past the limit keeps its set; a model change empties the cache and its reports.
    pilots[1].model = "plain";
    // "plain" is already cached, so a full cache does not stop it.
    updateRemotePilotSounds(pilots, listener);
    EXPECT_NEAR(sourceFloat(a.voices[1].engineSource, AL_GAIN), 1.0f, 1e-5f);
    // Calling initAudio again, without shutdownAudio, also empties the cache and its record of
    // reported names, so renamed-0 is reported anew.
    ASSERT_TRUE(start("plain"));
    testing::internal::CaptureStderr();
    pilots[1].model = "renamed-0";
    updateRemotePilotSounds(pilots, listener);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("renamed-0"), std::string::npos);
}

TEST_F(AudioModule, WindLoopIsMadeDespiteAnErrorLeftByAnEarlierCall) {
    ASSERT_TRUE(start("plain"));
    for (int variant : {0, 1}) {
        alSourcef(0xFFFFFFu, AL_GAIN, 1.0f);  // no such source: AL_INVALID_NAME stays pending
        const ALuint buffer = synthesizeWindLoop(variant);
        // The expected size is two bytes for each of kWindLoopSamples samples.
        EXPECT_NE(buffer, 0u) << variant;
        EXPECT_TRUE(alIsBuffer(buffer)) << variant;
        ALint size = 0;
        alGetBufferi(buffer, AL_SIZE, &size);
        EXPECT_EQ(size, kWindLoopSamples * 2) << variant;
        alDeleteBuffers(1, &buffer);
        // alGetError returns and clears the pending error, so AL_NO_ERROR here means the error
        // left before synthesizeWindLoop is gone by the time the buffer is deleted. Each variant
        // starts with a fresh pending error.
        EXPECT_EQ(alGetError(), AL_NO_ERROR) << variant;
    }
}

TEST_F(AudioModule, WithoutADeviceEveryCallDoesNothing) {
    // No initAudio: no context. Nothing may touch OpenAL or fail.
    tick();
    std::vector<RemotePilot> pilots(3);
    const float listener[3] = {0, 0, 0};
    updateRemotePilotSounds(pilots, listener);
    playBatterySound();
    shutdownAudio();
    // After every call the module still has no context, no created voice and no state from a
    // previous tick.
    EXPECT_EQ(audioState().context, nullptr);
    EXPECT_FALSE(audioState().voices[0].created);
    EXPECT_FALSE(audioState().havePrevious);
}
