// The sounds: the plain 44-byte WAV header that the loader reads, 16-bit PCM mono, loops that join
// without a jump, one-shots that start and end quietly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "app/data_pack.h"
#include "content_test_util.h"

using namespace content_test;

namespace {

// Reads four bytes little-endian from offset at. Each byte is widened through unsigned char first,
// so bytes of 0x80 and above do not sign-extend. Example: 2C 00 00 00 gives 44. There is no bounds
// check: the caller keeps at + 3 within the vector.
uint32_t u32(const std::vector<char>& b, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) | static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 | static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
// Reads two bytes little-endian, in the same way as u32; the caller keeps at + 1 within the
// vector.
uint16_t u16(const std::vector<char>& b, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

// Samples start at byte 44, straight after the header checked below. A trailing odd byte is
// dropped, and each value is reinterpreted as int16_t, so FF FF gives -1.
std::vector<int> samples(const std::vector<char>& b) {
    std::vector<int> s;
    for (size_t i = 44; i + 1 < b.size(); i += 2) s.push_back(static_cast<int16_t>(u16(b, i)));
    return s;
}

// Collects pack entries ending in ".wav", sorted so the order of files is the same on every run.
// The result of usePack is not checked here; the tests assert it before calling.
std::vector<std::string> wavFiles() {
    usePack();
    std::vector<std::string> out;
    for (const std::string& n : packFileNames())
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".wav") == 0) out.push_back(n);
    std::sort(out.begin(), out.end());
    return out;
}

// Any name containing "_loop" is treated as a loop; every other sound is treated as a one-shot.
bool isLoop(const std::string& name) {
    return name.find("_loop") != std::string::npos;
}

}  // namespace

TEST(SoundContent, EveryExpectedSoundIsThere) {
    ASSERT_TRUE(usePack());
    for (const std::string& id : modelIds())
        for (const char* f : {"heli_loop.wav", "flip_loop.wav", "heli_crash.wav"})
            EXPECT_TRUE(packHas("model/" + id + "/" + f)) << id << "/" << f;
    EXPECT_TRUE(packHas("misc/battery.wav"));
    EXPECT_TRUE(packHas("misc/water_crash.wav"));
}

TEST(SoundContent, HeadersAreThePlainPcmLayoutTheLoaderReads) {
    ASSERT_TRUE(usePack());
    const std::vector<std::string> files = wavFiles();
    // Fourteen files at least: the three sounds per model for four models, plus the two misc
    // sounds.
    ASSERT_GE(files.size(), 4u * 3u + 2u);
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        const std::vector<char> b = packBytes(name);
        ASSERT_GE(b.size(), 44u);
        EXPECT_EQ(std::string(b.data(), 4), "RIFF");
        // Together with the data size check below, this means the header is exactly 44 bytes and
        // nothing follows the data chunk.
        EXPECT_EQ(u32(b, 4), b.size() - 8);
        EXPECT_EQ(std::string(b.data() + 8, 4), "WAVE");
        EXPECT_EQ(std::string(b.data() + 12, 4), "fmt ");
        EXPECT_EQ(u32(b, 16), 16u);
        EXPECT_EQ(u16(b, 20), 1);  // PCM
        EXPECT_EQ(u16(b, 22), 1);  // mono
        const uint32_t rate = u32(b, 24);
        EXPECT_GE(rate, 11025u);
        EXPECT_LE(rate, 48000u);
        // For 16-bit mono, the byte rate is twice the sample rate and the block is 2 bytes; for
        // example, 22050 Hz gives 44100.
        EXPECT_EQ(u32(b, 28), rate * 2);
        EXPECT_EQ(u16(b, 32), 2);
        EXPECT_EQ(u16(b, 34), 16);
        EXPECT_EQ(std::string(b.data() + 36, 4), "data");
        EXPECT_EQ(u32(b, 40), b.size() - 44);
        const std::vector<int> s = samples(b);
        int peak = 0;
        double power = 0;
        for (int v : s) {
            peak = std::max(peak, std::abs(v));
            power += double(v) * v;
        }
        EXPECT_LT(peak, 32767);                                // no clipping
        // The RMS must exceed 2 % of full scale, about 655.
        EXPECT_GT(std::sqrt(power / s.size()), 0.02 * 32767);  // not silent
    }
}

TEST(SoundContent, LoopsJoinWithoutAJumpAndOneShotsFadeInAndOut) {
    ASSERT_TRUE(usePack());
    int loops = 0;
    for (const std::string& name : wavFiles()) {
        SCOPED_TRACE(name);
        const std::vector<int> s = samples(packBytes(name));
        ASSERT_GT(s.size(), 1000u);
        if (isLoop(name)) {
            ++loops;
            // The step from the last sample back to the first is an ordinary step of the signal.
            std::vector<int> steps;
            // All sample-to-sample steps are sorted so the seam can be compared with the 99.9th
            // percentile. Example: 100000 samples give 99999 steps, and index 99999 * 999 / 1000 =
            // 99899.
            for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
            std::sort(steps.begin(), steps.end());
            const int seam = std::abs(s.front() - s.back());
            EXPECT_LE(seam, steps[steps.size() * 999 / 1000]) << "seam " << seam;
            // The first and last milliseconds look alike (no fade that would pump at the seam).
            double head = 0, tail = 0;
            // Sums the absolute values of the first and last 2000 samples; the smaller sum must
            // exceed 40 % of the larger.
            for (size_t i = 0; i < 2000; ++i) {
                head += std::abs(s[i]);
                tail += std::abs(s[s.size() - 1 - i]);
            }
            EXPECT_GT(std::min(head, tail), 0.4 * std::max(head, tail));
        } else {
            // A one-shot must begin and end with a magnitude below 800.
            EXPECT_LT(std::abs(s.front()), 800);
            EXPECT_LT(std::abs(s.back()), 800);
        }
    }
    // Eight loops matches heli_loop and flip_loop for each of four models.
    EXPECT_GE(loops, 8);
}
