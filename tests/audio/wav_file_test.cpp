// The WAV reader: layouts it accepts, files it refuses, and sizes it must not trust.
#include <gtest/gtest.h>

#include <random>

#include "audio/wav_file.h"
#include "support/loose_content.h"
#include "wav_test_util.h"

using namespace audio_test;

namespace {

// One parse case: the input bytes and expected status, then, for Ok only, the expected fields,
// sample bytes and OpenAL format; refused cases hold zeros there.
struct WavCase {
    const char* name;
    std::string bytes;
    WavStatus status;
    uint16_t channels;
    uint16_t bits;
    uint32_t rate;
    std::string samples;  // expected sample bytes when Ok
    ALenum format;
};

std::vector<WavCase> wavCases() {
    const std::string d16 = ramp16(50);             // 100 bytes
    // Five 8-bit samples, an odd count, so a stereo file holds two whole frames plus one spare
    // byte.
    const std::string d8 = std::string("\x80\x90\xA0\x70\x60", 5);
    const std::string fmtMono16 = chunk("fmt ", fmtPayload(1, 1, 22050, 16));
    std::vector<WavCase> c;
    c.push_back({"mono 16", plainWav(1, 16, 22050, d16), WavStatus::Ok, 1, 16, 22050, d16, AL_FORMAT_MONO16});
    c.push_back({"stereo 16", plainWav(2, 16, 44100, d16), WavStatus::Ok, 2, 16, 44100, d16, AL_FORMAT_STEREO16});
    c.push_back({"mono 8", plainWav(1, 8, 8000, d8), WavStatus::Ok, 1, 8, 8000, d8, AL_FORMAT_MONO8});
    // Samples are cut to whole frames, so 5 bytes of stereo 8-bit keep 4.
    c.push_back({"stereo 8 cut to whole frames", plainWav(2, 8, 8000, d8), WavStatus::Ok, 2, 8, 8000,
                 d8.substr(0, 4), AL_FORMAT_STEREO8});
    // A trailing odd byte of 16-bit data is dropped.
    c.push_back({"16 bit odd byte count", plainWav(1, 16, 22050, d16 + "\x01"), WavStatus::Ok, 1, 16, 22050, d16,
                 AL_FORMAT_MONO16});
    // Chunks are walked in any order and unknown ones skipped; the odd-sized "xyz" chunk is
    // followed by one pad byte, which must be skipped to find "data".
    c.push_back({"list chunk before fmt, odd padded junk before data",
                 riff(chunk("LIST", "INFOabcd") + fmtMono16 + chunk("junk", "xyz") + std::string(1, '\0') + chunk("data", d16)),
                 WavStatus::Ok, 1, 16, 22050, d16, AL_FORMAT_MONO16});
    c.push_back({"longer fmt chunk (extension bytes)",
                 riff(chunk("fmt ", fmtPayload(1, 1, 22050, 16) + le16(0)) + chunk("data", d16)), WavStatus::Ok, 1,
                 16, 22050, d16, AL_FORMAT_MONO16});
    // fmt may come after data.
    c.push_back({"data before fmt", riff(chunk("data", d16) + fmtMono16), WavStatus::Ok, 1, 16, 22050, d16,
                 AL_FORMAT_MONO16});
    // The last argument of chunk overrides the declared size. A data chunk claiming more than the
    // file holds keeps only the bytes present, and a huge RIFF size is not trusted either.
    c.push_back({"cut file: data keeps the bytes held", riff(fmtMono16 + chunk("data", d16, 100000)), WavStatus::Ok,
                 1, 16, 22050, d16, AL_FORMAT_MONO16});
    c.push_back({"huge data size", riff(fmtMono16 + chunk("data", d16, 0xFFFFFFFFll)), WavStatus::Ok, 1, 16, 22050,
                 d16, AL_FORMAT_MONO16});
    c.push_back({"huge RIFF size", "RIFF" + le32(0xFFFFFFFFu) + "WAVE" + fmtMono16 + chunk("data", d16),
                 WavStatus::Ok, 1, 16, 22050, d16, AL_FORMAT_MONO16});
    // Refused.
    c.push_back({"empty", "", WavStatus::NotWav, 0, 0, 0, "", 0});
    // Shorter than the 12-byte RIFF and WAVE header.
    c.push_back({"11 bytes", std::string("RIFF\0\0\0\0WAV", 11), WavStatus::NotWav, 0, 0, 0, "", 0});
    c.push_back({"not RIFF", "RIFX" + plainWav(1, 16, 22050, d16).substr(4), WavStatus::NotWav, 0, 0, 0, "", 0});
    c.push_back({"not WAVE", riff(fmtMono16 + chunk("data", d16), "AVI "), WavStatus::NotWav, 0, 0, 0, "", 0});
    c.push_back({"no fmt chunk", riff(chunk("data", d16)), WavStatus::NotWav, 0, 0, 0, "", 0});
    c.push_back({"no data chunk", riff(fmtMono16), WavStatus::NotWav, 0, 0, 0, "", 0});
    c.push_back({"empty data chunk", riff(fmtMono16 + chunk("data", "")), WavStatus::NotWav, 0, 0, 0, "", 0});
    // 14 bytes stop just before the bits-per-sample field.
    c.push_back({"short fmt chunk", riff(chunk("fmt ", fmtPayload(1, 1, 22050, 16).substr(0, 14)) + chunk("data", d16)),
                 WavStatus::NotWav, 0, 0, 0, "", 0});
    // A fmt size reaching past the end is refused rather than read. A junk size past the end jumps
    // over the data chunk, so no data is found.
    c.push_back({"huge fmt size", riff(chunk("fmt ", fmtPayload(1, 1, 22050, 16), 0xFFFFFFF0ll) + chunk("data", d16)),
                 WavStatus::NotWav, 0, 0, 0, "", 0});
    c.push_back({"huge junk chunk hides the data", riff(fmtMono16 + chunk("junk", "ab", 0xFFFFFFFFll) + chunk("data", d16)),
                 WavStatus::NotWav, 0, 0, 0, "", 0});
    c.push_back({"sample rate 0", plainWav(1, 16, 0, d16), WavStatus::NotWav, 0, 0, 0, "", 0});
    // Format tag 3 gives NotPcm despite its 32-bit samples, so the tag is checked before the bit
    // depth.
    c.push_back({"IEEE float", riff(chunk("fmt ", fmtPayload(3, 1, 22050, 32)) + chunk("data", d16)),
                 WavStatus::NotPcm, 0, 0, 0, "", 0});
    // 99 bytes are whole 3-byte frames, so only the depth is at fault.
    c.push_back({"24 bit", plainWav(1, 24, 22050, d16.substr(0, 99)), WavStatus::UnsupportedBits, 0, 0, 0, "", 0});
    c.push_back({"0 channels", plainWav(0, 16, 22050, d16), WavStatus::UnsupportedChannels, 0, 0, 0, "", 0});
    c.push_back({"6 channels", plainWav(6, 16, 22050, d16), WavStatus::UnsupportedChannels, 0, 0, 0, "", 0});
    return c;
}

}  // namespace

TEST(WavFile, ParsesOrRefusesEachLayout) {
    for (const WavCase& c : wavCases()) {
        SCOPED_TRACE(c.name);
        WavSound sound;
        // ASSERT ends the test at the first wrong status, so fields are never checked on a misread
        // file.
        ASSERT_EQ(parseWav(c.bytes.data(), c.bytes.size(), sound), c.status);
        if (c.status != WavStatus::Ok) continue;
        EXPECT_EQ(sound.channels, c.channels);
        EXPECT_EQ(sound.bitsPerSample, c.bits);
        EXPECT_EQ(sound.sampleRate, c.rate);
        // The samples are compared as strings, so a mismatch prints the bytes.
        EXPECT_EQ(std::string(sound.samples.begin(), sound.samples.end()), c.samples);
        EXPECT_EQ(wavAlFormat(sound), c.format);
    }
}

TEST(WavFile, SurvivesDamagedBytes) {
    // Every cut and random byte damage of a file with extra chunks: parsed or refused, never a read
    // outside the bytes (the sanitizer build checks that) and never more samples than the file holds.
    const std::string good = riff(chunk("LIST", "INFOabc") + std::string(1, '\0') + chunk("fmt ", fmtPayload(1, 2, 22050, 16)) +
                                  chunk("data", ramp16(40)));
    // Every prefix length, from 0 up to the whole file.
    for (size_t cut = 0; cut <= good.size(); ++cut) {
        WavSound sound;
        if (parseWav(good.data(), cut, sound) == WavStatus::Ok) {
            EXPECT_LE(sound.samples.size(), cut);
        }
    }
    // A fixed seed, so the same damage repeats on every run.
    std::mt19937 rng(20);
    for (int i = 0; i < 5000; ++i) {
        std::string bad = good;
        // One to six bytes are overwritten with random values, and then the file is cut to a
        // random length from 0 to its full size.
        const int edits = 1 + int(rng() % 6);
        for (int e = 0; e < edits; ++e) bad[rng() % bad.size()] = char(rng());
        bad.resize(rng() % (bad.size() + 1));
        WavSound sound;
        if (parseWav(bad.data(), bad.size(), sound) == WavStatus::Ok) {
            EXPECT_LE(sound.samples.size(), bad.size());
            // An Ok result holds whole frames. The divisor is never 0, because Ok excludes 0
            // channels and unsupported depths.
            EXPECT_EQ(sound.samples.size() % (sound.channels * sound.bitsPerSample / 8u), 0u);
        }
    }
}

TEST(WavFile, LoadsContentFilesAndNamesWhatIsWrong) {
    halvex::test::LooseContentDir dir;
    halvex::test::writeFileBytes(dir / "misc/ok.wav", plainWav(2, 16, 44100, ramp16(8)));
    halvex::test::writeFileBytes(dir / "misc/bad.wav", "not a wav file at all");
    halvex::test::writeFileBytes(dir / "misc/float.wav", riff(chunk("fmt ", fmtPayload(3, 1, 22050, 32)) + chunk("data", ramp16(8))));
    halvex::test::writeFileBytes(dir / "misc/deep.wav", plainWav(1, 24, 22050, ramp16(9)));
    halvex::test::writeFileBytes(dir / "misc/six.wav", plainWav(6, 16, 22050, ramp16(12)));

    std::vector<char> samples;
    ALenum format = 0;
    ALsizei rate = 0;
    // Paths are given relative to the working folder with "./", the form the module's own error
    // lines show.
    ASSERT_TRUE(loadWavFile("./misc/ok.wav", samples, format, rate));
    // ramp16(8) holds eight 16-bit samples, 16 bytes, which is four stereo frames.
    EXPECT_EQ(samples.size(), 16u);
    EXPECT_EQ(format, AL_FORMAT_STEREO16);
    EXPECT_EQ(rate, 44100);

    const struct {
        const char* path;
        const char* message;
    } refused[] = {
        {"./misc/missing.wav", "❌ Nelze otevřít WAV soubor: ./misc/missing.wav\n"},
        {"./misc/bad.wav", "❌ Soubor není platný WAV: ./misc/bad.wav\n"},
        {"./misc/float.wav", "❌ Nepodporovaný formát WAV (není PCM)\n"},
        {"./misc/deep.wav", "❌ Nepodporovaná bitová hloubka: 24\n"},
        {"./misc/six.wav", "❌ Nepodporovaný počet kanálů: 6\n"},
    };
    // Each refusal returns false and writes exactly one line naming the path or the value at
    // fault; the text is compared whole.
    for (const auto& r : refused) {
        SCOPED_TRACE(r.path);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(loadWavFile(r.path, samples, format, rate));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), r.message);
    }
}
