// The sound keys of model.cfg.
#include <gtest/gtest.h>

#include "audio/sound_config.h"
#include "support/loose_content.h"

// Each case parses one text. Values below 1 are raised to 1, and so are NaN, infinite and
// overflowing ones. "fast" reads as 0 and so becomes 1, and "2050rpm" keeps its leading number. A
// key needs a value and its exact lowercase name, a later line overrides an earlier one, and words
// after the file name are dropped.
TEST(SoundConfig, ReadsTheThreeKeys) {
    const struct {
        const char* name;
        const char* text;
        const char* idleFile;
        float idleRpm;
        float engineRpm;
    } cases[] = {
        {"defaults", "", "", 750.0f, 2100.0f},
        {"all three, other keys ignored",
         "type heli\nmass 3.1\nsound_idle idle_loop.wav trailing words\nsound_idle_rpm 700\nsound_engine_rpm 1900\n",
         "idle_loop.wav", 700.0f, 1900.0f},
        {"later line wins, CRLF", "sound_idle a.wav\r\nsound_idle b.wav\r\nsound_idle_rpm 640.5\r\n", "b.wav", 640.5f,
         2100.0f},
        {"zero and negative raised to 1", "sound_idle_rpm 0\nsound_engine_rpm -5\n", "", 1.0f, 1.0f},
        {"not a number parses as 0, so 1", "sound_idle_rpm fast\nsound_engine_rpm nan\n", "", 1.0f, 1.0f},
        {"infinite and out of float range give 1", "sound_idle_rpm inf\nsound_engine_rpm 1e300\n", "", 1.0f, 1.0f},
        {"key without value skipped", "sound_idle_rpm\nsound_idle\n  \t\n", "", 750.0f, 2100.0f},
        {"case-sensitive keys", "Sound_Idle x.wav\nSOUND_IDLE_RPM 5\n", "", 750.0f, 2100.0f},
        {"leading number", "sound_engine_rpm 2050rpm\n", "", 750.0f, 2050.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SoundConfig config = parseSoundConfig(c.text);
        // Parsing alone never sets hasIdleLoop, even when an idle file is named.
        EXPECT_FALSE(config.hasIdleLoop);
        EXPECT_EQ(config.idleFile, c.idleFile);
        EXPECT_FLOAT_EQ(config.idleRpm, c.idleRpm);
        EXPECT_FLOAT_EQ(config.engineRpm, c.engineRpm);
    }
}

TEST(SoundConfig, ReadsTheModelFolderOrKeepsDefaults) {
    halvex::test::LooseContentDir dir;
    halvex::test::writeFileBytes(dir / "model/m1/model.cfg", "sound_idle i.wav\nsound_idle_rpm 800\n");
    // The folder path ends in a slash and model.cfg is read from it. A missing file yields the
    // defaults 750 and 2100 with no idle file.
    const SoundConfig read = readSoundConfig("./model/m1/");
    EXPECT_EQ(read.idleFile, "i.wav");
    EXPECT_FLOAT_EQ(read.idleRpm, 800.0f);
    const SoundConfig missing = readSoundConfig("./model/none/");
    EXPECT_EQ(missing.idleFile, "");
    EXPECT_FLOAT_EQ(missing.idleRpm, 750.0f);
    EXPECT_FLOAT_EQ(missing.engineRpm, 2100.0f);
}
